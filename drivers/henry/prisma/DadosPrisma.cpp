/*
 * Opens, posts and searches the datasets of the data module for the Prisma operations. The
 * datasets are shared, so opening one again replaces the rows an earlier caller was reading.
 * Failures leave as exceptions, with a pending edit cancelled first.
 */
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
        // Cancelling comes before the throw, so that the shared dataset is not left with the
        // refused row still being edited.
        dataset.cancelar();
        throw ErroSistema(QStringLiteral("Colaborador de matrícula %1 não gravado.").arg(matricula));
    } catch (...) {
        dataset.cancelar();
        throw;
    }
}

Dataset& AchaColaborador(TdmDados& dados, const QString& matricula, int idColaborador)
{
    Dataset& achado = Abre(*dados.qyAchaColaborador, {{"pmat", matricula}});
    if (idColaborador > 0) {
        // Several employees may share the matrícula, so the rows are searched for the id.
        // Returning inside the loop leaves the dataset on the matching row, which the caller then
        // reads.
        for (int i = 0; i < achado.registros(); ++i) {
            achado.irPara(i);
            if (achado.inteiro(QStringLiteral("idcolaborador")) == idColaborador)
                return achado;
        }
    } else if (achado.registros() > 1) {
        throw ErroSistema(
            QStringLiteral("A matrícula %1 pertence a mais de um colaborador; colaborador não enviado.")
                .arg(matricula));
    } else if (!achado.vazio()) {
        return achado;
    }
    throw ErroSistema(QStringLiteral("Colaborador de matrícula %1 não cadastrado.").arg(matricula));
}

} // namespace Prisma
