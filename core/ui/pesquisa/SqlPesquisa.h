#pragma once

#include <QString>
#include <QStringList>

// What a search selects: the fields (those shown first, then those only returned),
// the table, an optional join and a filter written by the caller.
struct ConsultaPesquisa
{
    QStringList campos;
    int colunas = 1; // the first `colunas` fields are shown, searched and offered as order
    QString tabela;
    QString tabelaJoin;
    QString campoJoin;
    QString filtro; // SQL condition appended with " and "
};

// The statement of one search: two lines, the search pattern bound to :ptexto.
struct ComandoPesquisa
{
    QString sql;
    QString padrao;
};

namespace SqlPesquisa {

inline constexpr const char* Parametro = "ptexto";

// Throws ErroSistema when a table, join or field name is not a plain identifier
// (a field may be qualified once, "tabela.campo"), or the counts do not fit.
void validar(const ConsultaPesquisa& consulta);

// The typed text without quote characters.
QString textoDeBusca(const QString& digitado);
// A LIKE pattern that matches the text literally: anywhere in the value when
// `incremental`, else at its start.
QString padraoLike(const QString& texto, bool incremental, int tipoBanco);
// The limit in force after the limit box shows `textoCaixa`: a number above 0
// replaces it, a 0 keeps it, anything else removes it.
QString proximoLimite(const QString& atual, const QString& textoCaixa);

// The statement for the engine. `limite` counts only as a number above 0; `ordem`
// outside the shown columns orders by the first. Throws ErroSistema (see validar).
ComandoPesquisa montar(const ConsultaPesquisa& consulta, const QString& digitado, bool incremental, int ordem,
                       const QString& limite, int tipoBanco);

} // namespace SqlPesquisa
