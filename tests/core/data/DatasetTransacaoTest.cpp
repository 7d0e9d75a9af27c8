/*
 * Checks that a delete and the work of its hook succeed or fail as one transaction, and that
 * database errors on saving pass through an error hook. The hook removes the children of the
 * current parent on the same connection; a flag makes it abort afterwards, and a grandchild row
 * makes the parent's own delete fail. Each test then compares the counts of parents and children,
 * which start at 2 and 3.
 */
#include "core/data/Dataset.h"
#include "tests/support/BancoTeste.h"

#include <QSqlQuery>

namespace {

// A parent row with children the delete hook removes and a grandchild it may leave,
// which then keeps the parent (foreign key).
class DatasetTransacaoTest : public TesteComBanco
{
protected:
    void SetUp() override
    {
        banco().executar(QStringLiteral("drop table if exists tbneto, tbfilho, tbpai"));
        // InnoDB is required, since an engine without transactions could neither undo the hook's
        // deletes nor enforce the foreign key.
        banco().executar(
            QStringLiteral("create table tbpai (idpai int primary key, nome varchar(5)) engine=InnoDB"));
        banco().executar(QStringLiteral("create table tbfilho (idpai int) engine=InnoDB"));
        banco().executar(
            QStringLiteral("create table tbneto (idpai int, foreign key (idpai) references tbpai "
                           "(idpai)) engine=InnoDB"));
        banco().executar(QStringLiteral("insert into tbpai values (1, 'a'), (2, 'b')"));
        banco().executar(QStringLiteral("insert into tbfilho values (1), (1), (2)"));
        ds.setConexao(conexao().connectionName());
        ds.setSql(QStringLiteral("select * from tbpai where idpai = :PIdPai"));
        ds.setTabela(QStringLiteral("tbpai"), {QStringLiteral("idpai")});
        ds.exclusaoEmTransacao = true;
        ds.antesExcluir = [this](Dataset& d) {
            QSqlQuery q(conexao());
            q.prepare(QStringLiteral("delete from tbfilho where idpai = ?"));
            // The hook runs before the parent is deleted, so the current row still supplies its
            // key.
            q.addBindValue(d.campo(QStringLiteral("idpai")));
            ASSERT_TRUE(q.exec());
            // The abort comes after the children are gone, so there is something to roll back.
            if (abortar)
                throw OperacaoAbortada();
        };
    }

    QString contagens()
    {
        QSqlQuery q(conexao());
        q.exec(QStringLiteral(
            "select concat((select count(*) from tbpai), '/', (select count(*) from tbfilho))"));
        return q.next() ? q.value(0).toString() : QString();
    }

    Dataset ds{QStringLiteral("tbPai")};
    bool abortar = false;
};

TEST_F(DatasetTransacaoTest, ParametrosSemDiferencaDeCaixa)
{
    // The SQL says :PIdPai; the name must match with or without the leading colon and in any case.
    ds.setParametro(QStringLiteral(":pidpai"), 2);
    EXPECT_EQ(ds.parametro(QStringLiteral("PIDPAI")).toInt(), 2);
    ds.abrir();
    ASSERT_EQ(ds.registros(), 1);
    EXPECT_EQ(ds.texto(QStringLiteral("nome")), QStringLiteral("b"));
}

TEST_F(DatasetTransacaoTest, ExclusaoConfirmaGanchoEExclusaoJuntos)
{
    ds.setParametro(QStringLiteral("pidpai"), 1);
    ds.abrir();
    ds.excluir();
    // Parent 1 takes its two children along: 2 - 1 parents and 3 - 2 children.
    EXPECT_EQ(contagens(), QStringLiteral("1/1"));
    EXPECT_TRUE(ds.vazio());
}

TEST_F(DatasetTransacaoTest, AbortoNoGanchoDesfazOQueEleFez)
{
    abortar = true;
    ds.setParametro(QStringLiteral("pidpai"), 1);
    ds.abrir();
    EXPECT_THROW(ds.excluir(), OperacaoAbortada);
    EXPECT_EQ(contagens(), QStringLiteral("2/3"));
    // The row must also stay in the dataset, not just in the table.
    EXPECT_EQ(ds.registros(), 1);
}

TEST_F(DatasetTransacaoTest, FalhaDaExclusaoDesfazOGancho)
{
    // The hook does not touch this row, so the foreign key rejects the delete of parent 1 with
    // MySQL error 1451 after its children were already removed.
    banco().executar(QStringLiteral("insert into tbneto values (1)"));
    ds.setParametro(QStringLiteral("pidpai"), 1);
    ds.abrir();
    try {
        ds.excluir();
        FAIL() << "the delete should fail";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.doBanco());
        EXPECT_EQ(e.erroBanco().nativeErrorCode(), QStringLiteral("1451"));
    }
    EXPECT_EQ(contagens(), QStringLiteral("2/3"));
    // The connection is out of the transaction: later statements commit on their own.
    ds.setParametro(QStringLiteral("pidpai"), 2);
    ds.abrir();
    ds.excluir();
    // Parent 2 has a single child, which leaves one parent and two children.
    EXPECT_EQ(contagens(), QStringLiteral("1/2"));
}

TEST_F(DatasetTransacaoTest, ErroAoGravarPassaPeloGancho)
{
    QString codigo;
    // The hook sees the error first: throwing replaces ErroBanco with the abort, while returning
    // lets ErroBanco reach the caller.
    ds.aoErroGravar = [&](Dataset&, const ErroBanco& e) {
        codigo = e.erroBanco().nativeErrorCode();
        if (codigo == QLatin1String("1062"))
            throw OperacaoAbortada();
    };
    ds.setParametro(QStringLiteral("pidpai"), 1);
    ds.abrir();
    ds.inserir();
    // Key 2 already exists in the table although this dataset loaded only parent 1, so the
    // database reports a duplicate, 1062.
    ds.setCampo(QStringLiteral("idpai"), 2);
    EXPECT_THROW(ds.gravar(), OperacaoAbortada);
    EXPECT_EQ(codigo, QStringLiteral("1062"));
    EXPECT_EQ(ds.estado(), Dataset::Estado::Inserindo);
    ds.setCampo(QStringLiteral("idpai"), 3);
    // Twelve characters exceed varchar(5). In strict mode that gives 1406, which the hook records
    // but lets through.
    ds.setCampo(QStringLiteral("nome"), QStringLiteral("longo demais"));
    EXPECT_THROW(ds.gravar(), ErroBanco);
    EXPECT_EQ(codigo, QStringLiteral("1406"));
}

} // namespace
