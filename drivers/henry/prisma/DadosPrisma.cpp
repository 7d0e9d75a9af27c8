#include "drivers/henry/prisma/DadosPrisma.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/util/Erros.h"

namespace Prisma {

Dataset& Abre(Dataset& dataset, std::initializer_list<std::pair<const char*, QVariant>> parametros)
{
    dataset.fechar();
    for (const auto& [nome, valor] : parametros)
        dataset.setParametro(QString::fromUtf8(nome), valor);
    dataset.abrir();
    return dataset;
}

void Grava(Dataset& dataset, const QString& matricula)
{
    try {
        dataset.gravar();
    } catch (const OperacaoAbortada&) {
        dataset.cancelar();
        throw ErroSistema(QStringLiteral("Colaborador de matrícula %1 não gravado.").arg(matricula));
    } catch (...) {
        dataset.cancelar();
        throw;
    }
}

Dataset& AchaColaborador(TdmDados& dados, const QString& matricula)
{
    Dataset& achado = Abre(*dados.qyAchaColaborador, {{"pmat", matricula}});
    if (achado.vazio())
        throw ErroSistema(QStringLiteral("Colaborador de matrícula %1 não cadastrado.").arg(matricula));
    return achado;
}

} // namespace Prisma
