/*
 * Builds the SELECT of a search as text for the database engine in use. montar calls validar
 * first, because table and field names are joined into the statement as they stand; the typed text
 * travels apart, as the value of a bound parameter. What differs between engines, such as the
 * place of the row limit and the LIKE escape, comes from MotorBanco. No state is kept between
 * calls.
 */
#include "core/ui/pesquisa/SqlPesquisa.h"

#include "core/db/MotorBanco.h"
#include "core/util/Erros.h"

namespace SqlPesquisa {

namespace {

void exigirIdentificador(const QString& nome, bool qualificado = false)
{
    // "cliente.nome" splits into two parts and passes only when qualificado is set; "a.b.c" has
    // three and is refused in either case.
    const QStringList partes = nome.split(u'.');
    bool valido = partes.size() <= (qualificado ? 2 : 1);
    for (const QString& parte : partes)
        valido = valido && IdentificadorSeguro(parte);
    if (!valido)
        throw ErroSistema(QStringLiteral("Nome inválido na pesquisa: \"%1\"").arg(nome));
}

int numeroLimite(const QString& limite)
{
    bool ok = false;
    const int n = limite.toInt(&ok);
    // "50" gives 50; an empty text, "abc", "-3" or a number too large for an int gives 0, meaning
    // no limit.
    return ok && n > 0 ? n : 0;
}

} // namespace

void validar(const ConsultaPesquisa& c)
{
    // Six is also the size of ResultadoPesquisa, which receives one element per field.
    if (c.campos.isEmpty() || c.campos.size() > 6 || c.colunas < 1 || c.colunas > c.campos.size())
        throw ErroSistema(
            QStringLiteral("Pesquisa em %1: de 1 a 6 campos, ao menos um por coluna exibida").arg(c.tabela));
    exigirIdentificador(c.tabela);
    for (const QString& campo : c.campos)
        exigirIdentificador(campo, true);
    if (!c.tabelaJoin.isEmpty())
        exigirIdentificador(c.tabelaJoin);
    if (!c.campoJoin.isEmpty())
        exigirIdentificador(c.campoJoin);
}

QString textoDeBusca(const QString& digitado)
{
    QString texto = digitado;
    // Typing D'AVILA searches for DAVILA.
    texto.remove(u'"');
    texto.remove(u'\'');
    return texto;
}

QString padraoLike(const QString& texto, bool incremental, int tipoBanco)
{
    // "ANA" becomes "%ANA%" when incremental and "ANA%" otherwise. Just the typed text is escaped,
    // so the added signs keep working as wildcards. An empty text matches any value that is not
    // null.
    return (incremental ? QStringLiteral("%") : QString()) + MotorBanco::exige(tipoBanco).escapaLike(texto) +
           u'%';
}

QString proximoLimite(const QString& atual, const QString& textoCaixa)
{
    bool ok = false;
    const int n = textoCaixa.toInt(&ok);
    if (!ok)
        return {};
    // With "50" in force, "20" gives "20" and "0" gives "50".
    return n > 0 ? textoCaixa : atual;
}

ComandoPesquisa montar(const ConsultaPesquisa& c, const QString& digitado, bool incremental, int ordem,
                       const QString& limite, int tipoBanco)
{
    validar(c);
    const int linhas = numeroLimite(limite);
    const bool comJoin = !c.tabelaJoin.isEmpty() && !c.campoJoin.isEmpty();

    const MotorBanco& motor = MotorBanco::exige(tipoBanco);
    QString l1 = QStringLiteral("SELECT distinct ");
    if (const QString inicio = motor.limiteNoInicio(linhas); !inicio.isEmpty())
        l1 += u' ' + inicio.toUpper(); // the search's head is in capitals
    l1 += u' ';
    QStringList selecionados;
    for (const QString& campo : c.campos) {
        // The join field exists in both tables, so its bare name would be ambiguous. With table
        // "venda" and join field "codcli", the field "CODCLI" is selected as "venda.CODCLI".
        const bool doJoin = !c.campoJoin.isEmpty() && campo.toUpper() == c.campoJoin.toUpper();
        selecionados << (doJoin ? c.tabela + u'.' + campo : campo);
    }
    l1 += selecionados.join(u',') + QStringLiteral(" FROM ") + c.tabela;
    if (comJoin)
        l1 += QStringLiteral(" INNER JOIN %1 ON %1.%2 = %3.%2").arg(c.tabelaJoin, c.campoJoin, c.tabela);

    // The conditions share one named parameter, so a single bound value serves the shown columns
    // together.
    const QString like = QStringLiteral(" LIKE :") + QString::fromUtf8(Parametro) +
                         motor.clausulaEscape();
    QStringList condicoes;
    for (int i = 0; i < c.colunas; ++i)
        condicoes << c.tabela + u'.' + c.campos[i] + like;
    // The parentheses keep the OR list together when the filter follows, since AND binds tighter.
    // For the same reason a filter with an OR of its own must bring its own parentheses.
    l1 += QStringLiteral(" WHERE (") + condicoes.join(QStringLiteral(" OR ")) + u')';
    if (!c.filtro.isEmpty())
        l1 += QStringLiteral(" and ") + c.filtro;

    // A combo box without a selection gives -1, which falls back to the first field.
    const int indiceOrdem = ordem >= 0 && ordem < c.colunas ? ordem : 0;
    QString l2 = QStringLiteral("order by ") + c.campos[indiceOrdem] + u' ';
    // Only the engine's own clause: the search has never limited Oracle's rows.
    if (const QString fim = motor.limiteNoFim(linhas, false); !fim.isEmpty())
        l2 += u' ' + fim;

    return {l1 + u'\n' + l2, padraoLike(textoDeBusca(digitado), incremental, tipoBanco)};
}

} // namespace SqlPesquisa
