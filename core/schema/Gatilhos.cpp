/*
 * Builds, as text only, the SQL that lets a reader notice changes to the employee list tables;
 * nothing here runs a statement. The table list and the naming helper feed both the create
 * statements and the check for lacking triggers, so the two agree on what must exist. On an engine
 * other than MySQL and SQL Server the names come out empty, and that emptiness makes the creation
 * list and the check empty too.
 */
#include "core/schema/Gatilhos.h"

#include "core/Globais.h"
#include "core/schema/Esquema.h"

namespace Gatilhos {

const QStringList& TabelasDaListaDeColaboradores()
{
    static const QStringList tabelas{
        QStringLiteral("tbcolaborador"),      QStringLiteral("tbcolabcoletor"),
        QStringLiteral("tbcolabcoletorbloq"), QStringLiteral("tbdeptocoletor"),
        QStringLiteral("tbempresarep"),       QStringLiteral("tbcoletor"),
        QStringLiteral("tbcolabrep"),
    };
    return tabelas;
}

namespace {

// MySQL's triggers of a table, one per event; the suffix ends its name.
struct EventoMySql
{
    const char* sufixo;
    const char* evento;
};
// TextoCriacao pairs entry i here with name i from nomes, so both must follow this order: for
// tbcoletor, tg_tbcoletor_i goes with insert and tg_tbcoletor_e with delete.
constexpr EventoMySql EventosMySql[] = {{"i", "insert"}, {"a", "update"}, {"e", "delete"}};

QStringList nomes(const QString& tabela, int tipoBanco)
{
    QStringList nomes;
    if (tipoBanco == TiposBanco::MySQL) {
        for (const EventoMySql& e : EventosMySql)
            nomes << QStringLiteral("tg_%1_%2").arg(tabela, QLatin1String(e.sufixo));
    } else if (tipoBanco == TiposBanco::SqlServer) {
        nomes << QStringLiteral("tg_%1_lista").arg(tabela);
    }
    return nomes;
}

} // namespace

QStringList TextoCriacao(const QString& tabela, int tipoBanco)
{
    if (tipoBanco == TiposBanco::MySQL) {
        // The remainder picks a row from 0 to 15: connection 35 writes fatia 3. The first write
        // inserts it with 1 and later ones add 1, which relies on fatia being a unique key.
        const QString conta =
            QStringLiteral("insert into tbversaolistas (fatia, versao) values (connection_id() % %1, 1) "
                           "on duplicate key update versao = versao + 1")
                .arg(FatiasVersaoListas);
        const QStringList nomesTabela = nomes(tabela, tipoBanco);
        QStringList gatilhos;
        for (qsizetype i = 0; i < nomesTabela.size(); ++i)
            gatilhos << QStringLiteral("create trigger %1 after %2 on %3 for each row ")
                                .arg(nomesTabela.at(i), QLatin1String(EventosMySql[i].evento), tabela) +
                            conta;
        return gatilhos;
    }
    // SQL Server fires once per statement, not per row, so an update of many rows adds 1. The
    // holdlock keeps two sessions with the same fatia from both inserting it.
    if (tipoBanco == TiposBanco::SqlServer)
        return {QStringLiteral("create trigger %1 on %2 after insert, update, delete as\n"
                               "begin\n"
                               "  set nocount on;\n"
                               "  merge tbversaolistas with (holdlock) as v\n"
                               "  using (select @@spid % %3 as fatia) as n on v.fatia = n.fatia\n"
                               "  when matched then update set versao = v.versao + 1\n"
                               "  when not matched then insert (fatia, versao) values (n.fatia, 1);\n"
                               "end")
                    .arg(nomes(tabela, tipoBanco).constFirst(), tabela)
                    .arg(FatiasVersaoListas)};
    return {};
}

QStringList CriacaoVersaoListas(int tipoBanco)
{
    QStringList gatilhos;
    for (const QString& tabela : TabelasDaListaDeColaboradores())
        gatilhos << TextoCriacao(tabela, tipoBanco);
    if (gatilhos.isEmpty())
        return {};
    // The table goes first: a trigger in place without it would make every write to the watched
    // table fail.
    return QStringList{Esquema::tabela(QStringLiteral("tbversaolistas")).sqlCriacao(tipoBanco)} + gatilhos;
}

QString SqlGatilhosFaltantes(int tipoBanco)
{
    // Seven tables give 21 names on MySQL and 7 on SQL Server; the select subtracts those found,
    // so 0 means none is lacking.
    QStringList todos;
    for (const QString& tabela : TabelasDaListaDeColaboradores())
        todos << nomes(tabela, tipoBanco);
    if (todos.isEmpty())
        return {};
    const QString lista = u'\'' + todos.join(QStringLiteral("', '")) + u'\'';
    if (tipoBanco == TiposBanco::SqlServer)
        return QStringLiteral(
                   "select %1 - count(*) from sys.triggers where parent_class = 1 and name in (%2)")
            .arg(todos.size())
            .arg(lista);
    return QStringLiteral("select %1 - count(*) from information_schema.triggers "
                          "where trigger_schema = database() and trigger_name in (%2)")
        .arg(todos.size())
        .arg(lista);
}

QString SqlVersaoListas()
{
    // With no rows yet sum gives null, which coalesce turns into 0.
    return QStringLiteral("select (select max(numeroversao) from tbversao), coalesce(sum(versao), 0) "
                          "from tbversaolistas");
}

} // namespace Gatilhos
