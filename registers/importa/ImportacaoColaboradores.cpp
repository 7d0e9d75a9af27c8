#include "registers/importa/ImportacaoColaboradores.h"

#include "core/data/Dataset.h"
#include "core/data/SuspendeRegras.h"
#include "core/data/TdmDados.h"
#include "drivers/henry/prisma/DadosPrisma.h"

namespace {

// A char column gives its text back without the trailing blanks.
QString ComoGravado(QString nome)
{
    while (nome.endsWith(u' '))
        nome.chop(1);
    return nome;
}

} // namespace

ImportacaoColaboradores::ImportacaoColaboradores(TdmDados& dados) : dados_(dados) {}

QList<ImportacaoColaboradores::Efeito> ImportacaoColaboradores::Importa(const QStringList& linhas,
                                                                        const LayoutLinha& layout)
{
    const SuspendeRegras suspensas(*dados_.tbcolaborador);
    QList<Efeito> efeitos;
    efeitos.reserve(linhas.size());
    for (const QString& linha : linhas)
        efeitos << importa(LinhaImportada::Corta(linha, layout));
    return efeitos;
}

ImportacaoColaboradores::Efeito ImportacaoColaboradores::importa(const ColaboradorLinha& c)
{
    const Dataset& achado = Prisma::Abre(*dados_.qyAchaColaborador, {{"pmat", c.matricula}});
    Dataset& colaborador = *dados_.tbcolaborador;
    Efeito efeito = Efeito::Incluido;
    if (!achado.vazio()) {
        if (achado.texto(QStringLiteral("nome")) == ComoGravado(c.nome) &&
            achado.texto(QStringLiteral("pis")) == c.pis)
            return Efeito::Nenhum;
        Prisma::Abre(colaborador, {{"pidcolaborador", achado.campo(QStringLiteral("idcolaborador"))}});
        colaborador.editar();
        efeito = Efeito::Alterado;
    } else {
        Prisma::Abre(colaborador, {{"pidcolaborador", -1}});
        colaborador.inserir();
        colaborador.setCampo(QStringLiteral("matricula"), c.matricula);
        colaborador.setCampo(QStringLiteral("usadigital"), QStringLiteral("N"));
    }
    colaborador.setCampo(QStringLiteral("nome"), c.nome);
    colaborador.setCampo(QStringLiteral("pis"), c.pis);
    colaborador.setCampo(QStringLiteral("cpf"), c.cpf);
    Prisma::Grava(colaborador, c.matricula);
    return efeito;
}
