/*
 * Describes the department list, fills it on creation and passes the typed text and the chosen
 * order to SqlListas.
 */
#include "registers/listas/TfmListaDeptos.h"

namespace {

DefinicaoLista definicaoDeptos()
{
    DefinicaoLista d;
    d.nome = QStringLiteral("fmListaDeptos");
    d.titulo = QStringLiteral("Procura ");
    d.rotulo = QStringLiteral("Digite a descrição ou o código:");
    // The last value points into d.ordens, not at the column's own place: the code column comes
    // first but orders by item 1, as Descrição is item 0.
    d.colunas = {{QStringLiteral("Código para exportação"), QStringLiteral("codigoexporta"), 1},
                 {QStringLiteral("Descrição"), QStringLiteral("nomedepto"), 0}};
    d.ordens = {{QStringLiteral("Descrição"), QStringLiteral("nomedepto")},
                {QStringLiteral("Código"), QStringLiteral("codigoexporta")}};
    d.shiftEnterSim = true;
    return d;
}

} // namespace

TfmListaDeptos::TfmListaDeptos(QWidget* pai) : TfmLista(definicaoDeptos(), pai)
{
    Timer1Timer();
}

ComandoLista TfmListaDeptos::comando(const QString& texto, const QString& campoOrdem) const
{
    return SqlListas::deptos(SessaoLista::atual(), texto, campoOrdem);
}
