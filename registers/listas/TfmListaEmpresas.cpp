/*
 * Describes the company list and builds its statement, narrowed by IdColetor. The constructor runs
 * no query, so a caller can set IdColetor before the first fill.
 */
#include "registers/listas/TfmListaEmpresas.h"

namespace {

DefinicaoLista definicaoEmpresas()
{
    DefinicaoLista d;
    d.nome = QStringLiteral("fmListaEmpresas");
    d.cabecalho = QStringLiteral("Pesquisa de empresas");
    d.rotulo = QStringLiteral("Digite a razão ou o cnpj:");
    // The last value is the position in d.ordens: CNPJ/CPF selects item 1 and Razão Social item 0,
    // while CEI has no order item.
    d.colunas = {{QStringLiteral("CNPJ/CPF"), QStringLiteral("cpfcnpj"), 1},
                 {QStringLiteral("Razão Social"), QStringLiteral("razaosocial"), 0},
                 {QStringLiteral("CEI"), QStringLiteral("cei"), -1}};
    d.ordens = {{QStringLiteral("Razão Social"), QStringLiteral("razaosocial")},
                {QStringLiteral("CNPJ"), QStringLiteral("cpfcnpj")}};
    d.chave = QStringLiteral("idempresa");
    d.campoChave = true;
    d.shiftEnterSim = true;
    d.preencheAoMostrar = true;
    return d;
}

} // namespace

TfmListaEmpresas::TfmListaEmpresas(QWidget* pai) : TfmLista(definicaoEmpresas(), pai) {}

ComandoLista TfmListaEmpresas::comando(const QString& texto, const QString& campoOrdem) const
{
    return SqlListas::empresas(SessaoLista::atual(), texto, campoOrdem, IdColetor);
}
