/*
 * Checks that the test database works from end to end: it creates a table, inserts a name through
 * a bound parameter and reads it back with its accents unchanged.
 */
#include "tests/support/BancoTeste.h"

#include <QSqlQuery>

class SmokeBanco : public TesteComBanco
{
};

TEST_F(SmokeBanco, CriaTabelaGravaELeEmUtf8)
{
    banco().executar(
        QStringLiteral("create table tbteste (id int auto_increment primary key, nome varchar(40))"));
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into tbteste (nome) values (:nome)")));
    q.bindValue(QStringLiteral(":nome"), QStringLiteral("Conceição"));
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.exec(QStringLiteral("select nome from tbteste")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Conceição"));
}
