/*
 * Checks the maximum-code lookup and the statement runner against a real test database. One table
 * is created for the whole suite and shared by both tests, so a test deletes its rows at the end
 * to hand the next one an empty table.
 */
#include "core/db/ServicosBanco.h"
#include "core/db/ErroBanco.h"
#include "tests/support/BancoTeste.h"

#include <QSqlQuery>

class ServicosBanco : public TesteComBanco
{
public:
    static void SetUpTestSuite()
    {
        TesteComBanco::SetUpTestSuite();
        banco().executar(
            QStringLiteral("create table tbteste (idteste int not null auto_increment, nome varchar(20), "
                           "primary key (idteste))"));
    }
};

TEST_F(ServicosBanco, MaiorCodigoDaZeroParaTabelaVaziaEOMaiorDepois)
{
    Globais::SufixoNoLock.clear();
    EXPECT_EQ(MaiorCodigo(conexao(), QStringLiteral("idteste"), QStringLiteral("tbteste")), 0);
    // The higher code goes in first and there are two rows, so 7 can be neither the last row nor
    // the row count.
    banco().executar(QStringLiteral("insert into tbteste (idteste, nome) values (7, 'a'), (3, 'b')"));
    EXPECT_EQ(MaiorCodigo(conexao(), QStringLiteral("idteste"), QStringLiteral("tbteste")), 7);
    EXPECT_THROW(MaiorCodigo(conexao(), QStringLiteral("idteste"), QStringLiteral("tbnenhuma")), ErroBanco);
    EXPECT_THROW(
        MaiorCodigo(conexao(), QStringLiteral("idteste) from tbteste; --"), QStringLiteral("tbteste")),
        ErroSistema);
    banco().executar(QStringLiteral("delete from tbteste"));
}

TEST_F(ServicosBanco, ExecutaSQLAbreUmSelectEExecutaOResto)
{
    QSqlQuery q(conexao());
    EXPECT_FALSE(ExecutaSQL(q, QStringLiteral("insert into tbteste (nome) values ('x')")));
    EXPECT_TRUE(ExecutaSQL(q, QStringLiteral("SELECT nome from tbteste")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("x"));

    // The leading space is enough for the text not to be opened as a select: the call returns
    // false and q has no rows, while the uppercase SELECT above was opened.
    EXPECT_FALSE(ExecutaSQL(q, QStringLiteral(" select nome from tbteste")));
    EXPECT_FALSE(q.isActive());
    EXPECT_FALSE(q.next());

    try {
        ExecutaSQL(q, QStringLiteral("update tbnenhuma set a = 1"));
        ADD_FAILURE() << "an error must reach the caller";
    } catch (const ErroBanco& e) {
        // The server's own error code for the missing table arrives as text.
        EXPECT_EQ(e.codigo(), QStringLiteral("1146"));
    }
    banco().executar(QStringLiteral("delete from tbteste"));
}
