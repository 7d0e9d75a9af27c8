#include "core/schema/Gatilhos.h"

#include "core/Globais.h"
#include "core/schema/Esquema.h"

#include <utility>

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

QStringList TextoCriacao(const QString& tabela, int tipoBanco)
{
    if (tipoBanco == TiposBanco::MySQL) {
        const QString conta =
            QStringLiteral("insert into tbversaolistas (fatia, versao) values (connection_id() % %1, 1) "
                           "on duplicate key update versao = versao + 1")
                .arg(FatiasVersaoListas);
        QStringList gatilhos;
        for (const auto& [sufixo, evento] : {std::pair{"i", "insert"}, {"a", "update"}, {"e", "delete"}})
            gatilhos << QStringLiteral("create trigger tg_%1_%2 after %3 on %1 for each row ")
                                .arg(tabela, QLatin1String(sufixo), QLatin1String(evento)) +
                            conta;
        return gatilhos;
    }
    if (tipoBanco == TiposBanco::SqlServer)
        return {QStringLiteral("create trigger tg_%1_lista on %1 after insert, update, delete as\n"
                               "begin\n"
                               "  set nocount on;\n"
                               "  merge tbversaolistas with (holdlock) as v\n"
                               "  using (select @@spid % %2 as fatia) as n on v.fatia = n.fatia\n"
                               "  when matched then update set versao = v.versao + 1\n"
                               "  when not matched then insert (fatia, versao) values (n.fatia, 1);\n"
                               "end")
                    .arg(tabela)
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
    return QStringList{Esquema::tabela(QStringLiteral("tbversaolistas")).sqlCriacao(tipoBanco)} + gatilhos;
}

QString SqlVersaoListas()
{
    return QStringLiteral("select (select max(numeroversao) from tbversao), coalesce(sum(versao), 0) "
                          "from tbversaolistas");
}

} // namespace Gatilhos
