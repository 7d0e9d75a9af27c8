/*
 * Checks Dataset against a real MySQL table: opening with parameters, moving through rows,
 * inserting, editing, deleting, cancelling, hooks and the item model shown in a grid. Each test
 * starts from the same three people and usually compares two views, what the dataset reports and
 * what a separate query finds in the table. The last test uses a table without a key, where rows
 * are found again by their old values.
 */
#include "core/data/Dataset.h"
#include "tests/support/BancoTeste.h"

#include <QSqlQuery>
#include <QTableView>

namespace {

class DatasetTest : public TesteComBanco
{
protected:
    void SetUp() override
    {
        // Dropping the table also resets auto_increment, so Ana, Bia and Caio get ids 1, 2 and 3
        // in every test.
        banco().executar(QStringLiteral("drop table if exists tbpessoa"));
        banco().executar(QStringLiteral("create table tbpessoa (idpessoa int auto_increment primary key, "
                                        "nome varchar(40), idade int)"));
        banco().executar(QStringLiteral(
            "insert into tbpessoa (nome, idade) values ('Ana', 30), ('Bia', 40), ('Caio', 50)"));
        ds.setConexao(conexao().connectionName());
        // MySQL has no "with (nolock)" hint, so these tests also require Dataset to cope with SQL
        // that carries it.
        ds.setSql(
            QStringLiteral("select * from tbpessoa with (nolock) where idade >= :pidade order by idpessoa"));
        ds.setTabela(QStringLiteral("tbpessoa"), {QStringLiteral("idpessoa")});
        // No age is below 0, so all three rows are loaded unless a test sets another limit.
        ds.setParametro(QStringLiteral("pidade"), 0);
    }

    // Reads the table with its own query, so it shows what was stored and not what the dataset
    // holds in memory.
    QStringList nomesNoBanco()
    {
        QSqlQuery q(conexao());
        q.exec(QStringLiteral("select nome from tbpessoa order by idpessoa"));
        QStringList nomes;
        while (q.next())
            nomes << q.value(0).toString();
        return nomes;
    }

    Dataset ds{QStringLiteral("tbPessoa")};
};

TEST_F(DatasetTest, AbreComParametroENavega)
{
    ds.setParametro(QStringLiteral("pidade"), 40);
    ds.abrir();
    EXPECT_EQ(ds.registros(), 2);
    QStringList vistos;
    // The column is nome, so reading it as "NOME" also checks that field names ignore case.
    for (ds.primeiro(); !ds.eof(); ds.proximo())
        vistos << ds.texto(QStringLiteral("NOME"));
    EXPECT_EQ(vistos, QStringList({QStringLiteral("Bia"), QStringLiteral("Caio")}));
    // The loop has left the cursor past the end, so the search must also find rows that lie before
    // it.
    EXPECT_TRUE(ds.localizar(QStringLiteral("nome"), QStringLiteral("Bia")));
    EXPECT_EQ(ds.inteiro(QStringLiteral("idade")), 40);
    // The new value counts from the next abrir; 99 is above the highest age, 50, and the result is
    // empty.
    ds.setParametro(QStringLiteral("pidade"), 99);
    ds.abrir();
    EXPECT_TRUE(ds.vazio());
    EXPECT_TRUE(ds.eof());
}

TEST_F(DatasetTest, InsereComChaveDoBancoEditaEExclui)
{
    ds.abrir();
    ds.inserir();
    ds.setCampo(QStringLiteral("nome"), QStringLiteral("Davi"));
    ds.gravar();
    QSqlQuery q(conexao());
    q.exec(QStringLiteral("select idpessoa from tbpessoa where nome = 'Davi'"));
    ASSERT_TRUE(q.next());
    // After gravar the current row must already hold the key the database generated, without
    // reopening.
    EXPECT_EQ(ds.inteiro(QStringLiteral("idpessoa")), q.value(0).toInt());

    ds.localizar(QStringLiteral("nome"), QStringLiteral("Bia"));
    ds.editar();
    ds.setCampo(QStringLiteral("nome"), QStringLiteral("Beatriz"));
    ds.gravar();
    ds.localizar(QStringLiteral("nome"), QStringLiteral("Ana"));
    ds.excluir();
    EXPECT_EQ(nomesNoBanco(),
              QStringList({QStringLiteral("Beatriz"), QStringLiteral("Caio"), QStringLiteral("Davi")}));
    // Three rows plus Davi minus Ana leaves three.
    EXPECT_EQ(ds.registros(), 3);
}

TEST_F(DatasetTest, InsercaoSemValoresTomaOsPadroesDoBanco)
{
    ds.abrir();
    ds.inserir();
    ds.gravar();
    // Ids 1 to 3 are taken, so the empty insert receives 4.
    EXPECT_EQ(ds.inteiro(QStringLiteral("idpessoa")), 4);
    // coalesce turns a null name into the text 'nulo', which tells it apart from an empty string.
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select coalesce(nome, 'nulo') from tbpessoa where idpessoa = 4")),
        QStringList{QStringLiteral("nulo")});
}

TEST_F(DatasetTest, CancelarDesfazSemGravar)
{
    ds.abrir();
    ds.editar();
    ds.setCampo(QStringLiteral("nome"), QStringLiteral("X"));
    ds.cancelar();
    // abrir leaves the cursor on the first row, so Ana is the record that was edited and must be
    // restored.
    EXPECT_EQ(ds.texto(QStringLiteral("nome")), QStringLiteral("Ana"));
    ds.inserir();
    ds.setCampo(QStringLiteral("nome"), QStringLiteral("Y"));
    ds.cancelar();
    EXPECT_EQ(ds.registros(), 3);
    EXPECT_EQ(nomesNoBanco(),
              QStringList({QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio")}));
}

TEST_F(DatasetTest, GanchosNaOrdemEAbortoMantemEstado)
{
    QStringList ordem;
    ds.antesInserir = [&](Dataset&) { ordem << QStringLiteral("antesInserir"); };
    ds.aoNovoRegistro = [&](Dataset& d) {
        ordem << QStringLiteral("novo");
        d.setCampo(QStringLiteral("idade"), 18);
    };
    // Throwing here stops the write before it reaches the database; an empty name is the trigger.
    ds.antesGravar = [&](Dataset& d) {
        ordem << QStringLiteral("antesGravar");
        if (d.texto(QStringLiteral("nome")).isEmpty())
            throw OperacaoAbortada();
    };
    ds.depoisGravar = [&](Dataset&) { ordem << QStringLiteral("depoisGravar"); };
    ds.antesExcluir = [&](Dataset&) { throw OperacaoAbortada(); };
    ds.abrir();
    ds.inserir();
    EXPECT_THROW(ds.gravar(), OperacaoAbortada);
    // The aborted record stays open for insertion, so the name can be filled in and gravar called
    // again.
    EXPECT_EQ(ds.estado(), Dataset::Estado::Inserindo);
    ds.setCampo(QStringLiteral("nome"), QStringLiteral("Eva"));
    ds.gravar();
    // antesGravar appears twice, once for the aborted attempt and once for the good one, while
    // depoisGravar follows only the good one.
    EXPECT_EQ(ordem, QStringList({QStringLiteral("antesInserir"), QStringLiteral("novo"),
                                  QStringLiteral("antesGravar"), QStringLiteral("antesGravar"),
                                  QStringLiteral("depoisGravar")}));
    EXPECT_THROW(ds.excluir(), OperacaoAbortada);
    EXPECT_EQ(nomesNoBanco().size(), 4);
}

TEST_F(DatasetTest, ErroDoBancoDeixaEmEdicao)
{
    ds.abrir();
    ds.editar();
    // Sixty characters do not fit varchar(40); the error depends on MySQL's strict mode, which
    // otherwise cuts the text and only warns.
    ds.setCampo(QStringLiteral("nome"), QString(60, u'x'));
    EXPECT_THROW(ds.gravar(), ErroBanco);
    EXPECT_EQ(ds.estado(), Dataset::Estado::Editando);
    ds.cancelar();
    Dataset leitura(QStringLiteral("qyLeitura"));
    leitura.setConexao(conexao().connectionName());
    leitura.setSql(QStringLiteral("select count(*) as n from tbpessoa"));
    leitura.abrir();
    EXPECT_EQ(leitura.inteiro(QStringLiteral("n")), 3);
    // This dataset has SQL but no setTabela call, so it can be read but not edited.
    EXPECT_THROW(leitura.editar(), ErroBanco);
}

TEST_F(DatasetTest, GradeMostraAsLinhas)
{
    QTableView grade;
    // The model is attached before the dataset is opened, so the grid must follow the later load.
    grade.setModel(ds.modelo());
    ds.abrir();
    ASSERT_EQ(grade.model()->rowCount(), 3);
    EXPECT_EQ(grade.model()->index(2, 1).data().toString(), QStringLiteral("Caio"));
    EXPECT_EQ(grade.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("nome"));
    ds.inserir();
    // The new row is visible as soon as inserir runs, before anything is saved, and cancelar
    // removes it again.
    EXPECT_EQ(grade.model()->rowCount(), 4);
    ds.cancelar();
    EXPECT_EQ(grade.model()->rowCount(), 3);
}

} // namespace

TEST_F(DatasetTest, SemChaveAlteraEExcluiPelosValoresAntigosComNuloIgualANulo)
{
    banco().executar(QStringLiteral("drop table if exists tbsemchave"));
    banco().executar(QStringLiteral("create table tbsemchave (hora char(5), duracao char(2), dia char(1))"));
    banco().executar(QStringLiteral("insert into tbsemchave values ('06:30', '10', 'S'), ('06:30', '10', 'S'), "
                                    "('07:00', null, 'N'), ('07:00', '5', 'N'), ('08:00', null, null)"));
    Dataset semChave{QStringLiteral("tbSemChave")};
    semChave.setConexao(conexao().connectionName());
    semChave.setSql(QStringLiteral("select * from tbsemchave order by hora, duracao"));
    // With an empty key list, updates and deletes have to identify the row by the values it had
    // when loaded.
    semChave.setTabela(QStringLiteral("tbsemchave"), {});
    const auto linhas = [] {
        QSqlQuery q(conexao());
        // concat_ws skips nulls, so ifnull puts '-' in their place and keeps the positions, as in
        // "07:00/-/N".
        q.exec(QStringLiteral("select concat_ws('/', hora, ifnull(duracao, '-'), ifnull(dia, '-')) from "
                              "tbsemchave order by hora, duracao, dia"));
        QStringList l;
        while (q.next())
            l << q.value(0).toString();
        return l;
    };
    semChave.abrir();

    // Two identical rows change together.
    ASSERT_TRUE(semChave.localizar(QStringLiteral("hora"), QStringLiteral("06:30")));
    semChave.editar();
    semChave.setCampo(QStringLiteral("duracao"), QStringLiteral("20"));
    semChave.gravar();
    // A null column matches only the row whose column is null.
    ASSERT_TRUE(semChave.localizar(QStringLiteral("hora"), QStringLiteral("07:00")));
    // MySQL sorts nulls first, so of the two 07:00 rows the search stops at the one with a null
    // duration.
    ASSERT_TRUE(semChave.campo(QStringLiteral("duracao")).isNull());
    semChave.editar();
    semChave.setCampo(QStringLiteral("dia"), QStringLiteral("S"));
    semChave.gravar();
    EXPECT_EQ(linhas(), QStringList({QStringLiteral("06:30/20/S"), QStringLiteral("06:30/20/S"),
                                     QStringLiteral("07:00/-/S"), QStringLiteral("07:00/5/N"),
                                     QStringLiteral("08:00/-/-")}));

    // Two columns of this row are null; a plain "=" is never true for null, so the delete would
    // find nothing without a null-aware comparison.
    ASSERT_TRUE(semChave.localizar(QStringLiteral("hora"), QStringLiteral("08:00")));
    semChave.excluir();
    semChave.abrir();
    ASSERT_TRUE(semChave.localizar(QStringLiteral("duracao"), QStringLiteral("5")));
    semChave.excluir();
    EXPECT_EQ(linhas(), QStringList({QStringLiteral("06:30/20/S"), QStringLiteral("06:30/20/S"),
                                     QStringLiteral("07:00/-/S")}));
    // Five rows less the two deleted ones.
    EXPECT_EQ(semChave.registros(), 3);
}
