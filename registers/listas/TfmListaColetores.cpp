/*
 * Sets up the lookup list of clocks and fills it on creation, with a statement built from the
 * typed text and CondicaoExtra.
 */
#include "registers/listas/TfmListaColetores.h"

namespace {

DefinicaoLista definicaoColetores()
{
    DefinicaoLista d;
    d.nome = QStringLiteral("fmListaColetores");
    d.titulo = QStringLiteral("Coletores");
    d.rotulo = QStringLiteral("Digite a descrição do coletor");
    d.colunas = {{QStringLiteral("Descrição"), QStringLiteral("descricao"), -1}};
    d.chave = QStringLiteral("idcoletor");
    return d;
}

} // namespace

TfmListaColetores::TfmListaColetores(QWidget* pai) : TfmLista(definicaoColetores(), pai)
{
    // CondicaoExtra is still empty in this first fill; a caller that sets it needs another
    // Timer1Timer.
    Timer1Timer();
}

ComandoLista TfmListaColetores::comando(const QString& texto, const QString&) const
{
    return SqlListas::coletores(SessaoLista::atual(), texto, CondicaoExtra);
}
