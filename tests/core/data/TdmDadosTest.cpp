/*
 * Runs the data module dm against a MySQL test schema: it opens the read datasets, stores punches
 * and clock memory blocks, and uses the small services that depend on the module's connection and
 * settings. Most tests act through dm and then check the tables with a query of their own, so a
 * wrong write cannot be hidden by the module's own reading. Failures take two routes, since
 * InsereRegistro shows a message and returns false while GravaMemoriaREP throws to its caller.
 */
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/util/Erros.h"
#include "tests/core/data/DadosTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QTableView>

namespace {

class TdmDadosTest : public DadosTeste
{
protected:
    // Builds a punch that is valid in every field and differs only by matricula. The collector is
    // 4, the number that the company and employee links further down refer to.
    static RegistroKernel registro(const QString& matricula)
    {
        RegistroKernel r;
        r.idcoletor = 4;
        r.matricula = matricula;
        r.datahora = QDateTime(QDate(2024, 3, 5), QTime(8, 1, 2));
        r.funcao = 1;
        r.flag = QStringLiteral("E");
        r.numerorelogio = QStringLiteral("01");
        r.idsensor = 2;
        r.datahoracoleta = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
        return r;
    }
};

TEST_F(TdmDadosTest, TodoDatasetDeLeituraAbreSobreOEsquema)
{
    // The datasets are children of the module, so a newly added one is covered without being
    // listed here. Those whose text does not begin with a lower-case select are skipped.
    for (Dataset* ds : dm->findChildren<Dataset*>()) {
        if (!ds->sql().startsWith(QLatin1String("select")))
            continue;
        EXPECT_NO_THROW(ds->abrir()) << ds->objectName().toStdString();
        EXPECT_TRUE(ds->ativo()) << ds->objectName().toStdString();
    }
}

TEST_F(TdmDadosTest, RegistroDeMatriculaDesconhecidaFicaComZeros)
{
    banco().executar(
        QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome, idempresa, iddepto) "
                       "values (8, '00000000000000000042', 'Ana', 3, 6)"));
    EXPECT_TRUE(dm->InsereRegistro(registro(QStringLiteral("00000000000000000099"))));
    EXPECT_TRUE(dm->InsereRegistro(registro(QStringLiteral("00000000000000000042"))));
    // Matricula 99 matches nobody and is stored with zeros, while 42 takes company 3, department 6
    // and employee 8 from the row above. concat_ws leaves out nulls, so a null in place of a zero
    // would shorten the line and fail the test.
    EXPECT_EQ(
        linhas(
            QStringLiteral("select concat_ws('|', matricula, idempresa, iddepto, idcolaborador, idcoletor, "
                           "datahora, flag, numerorelogio, idsensor, datahoracoleta) from tbregistro order "
                           "by idregistro")),
        QStringList(
            {QStringLiteral("00000000000000000099|0|0|0|4|2024-03-05 08:01:02|E|01|2|2024-03-05 09:00:00"),
             QStringLiteral("00000000000000000042|3|6|8|4|2024-03-05 08:01:02|E|01|2|2024-03-05 "
                            "09:00:00")}));
}

// Two companies use matricula 42: a punch is of the employee the clock names by it, the
// one it holds, else the one of its company; of none (zeros) when no single one fits.
TEST_F(TdmDadosTest, RegistroDeMatriculaDeDuasEmpresasEhDoColaboradorDoRelogio)
{
    banco().executar(QStringLiteral(
        "insert into tbcolaborador (idcolaborador, matricula, nome, idempresa, iddepto, pis) values "
        "(8, '00000000000000000042', 'Ana', 3, 6, '010000000202'), "
        "(9, '00000000000000000042', 'Bia', 5, 7, '010000000300')"));
    // Reads just the newest punch, which lets each step below check its own insertion while
    // earlier ones remain in the table.
    const QString sql = QStringLiteral("select concat_ws('|', idempresa, iddepto, idcolaborador) from "
                                       "tbregistro order by idregistro desc limit 1");
    const RegistroKernel r = registro(QStringLiteral("00000000000000000042"));

    // Nothing ties collector 4 to either employee yet, so the match is ambiguous and no one is
    // chosen.
    EXPECT_TRUE(dm->InsereRegistro(r));
    EXPECT_EQ(linhas(sql), QStringList{QStringLiteral("0|0|0")});

    // Collector 4 now belongs to company 5, which leaves Bia as the single match.
    banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (5, 4)"));
    EXPECT_TRUE(dm->InsereRegistro(r));
    EXPECT_EQ(linhas(sql), QStringList{QStringLiteral("5|7|9")});

    // Ana's PIS is now held by collector 4 itself. This outranks the company link, which is still
    // there and still points to Bia.
    banco().executar(
        QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values ('010000000202', '4')"));
    EXPECT_TRUE(dm->InsereRegistro(r));
    EXPECT_EQ(linhas(sql), QStringList{QStringLiteral("3|6|8")});
}

TEST_F(TdmDadosTest, ErroAoGravarRegistroEMostradoESegue)
{
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    RegistroKernel r = registro(QStringLiteral("1"));
    r.numerorelogio = QStringLiteral("123"); // longer than the column
    EXPECT_FALSE(dm->InsereRegistro(r));
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_EQ(mensagens.caixas()[0].tipo, Mensagens::Tipo::Informacao);
    EXPECT_TRUE(mensagens.caixas()[0].texto.contains(QLatin1String("numerorelogio")));
    // A valid punch goes in right after the failed one, and the count of 1 shows that the failed
    // one left no row.
    EXPECT_TRUE(dm->InsereRegistro(registro(QStringLiteral("1"))));
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbregistro")), QStringList{QStringLiteral("1")});
}

TEST_F(TdmDadosTest, MemoriaREPGravadaDuasVezesFicaComASegunda)
{
    dm->GravaMemoriaREP(QStringLiteral("00004000000000123"), QStringLiteral("MRP1"),
                        QStringLiteral("primeiro"));
    const QStringList primeira = linhas(QStringLiteral("select dthcoleta from tbmemoriarep"));
    // The same clock and block name replace the content instead of adding a row, while MRP2 is
    // kept apart. The ç also checks that accented text survives the round trip.
    dm->GravaMemoriaREP(QStringLiteral("00004000000000123"), QStringLiteral("MRP1"),
                        QStringLiteral("segundo ç"));
    dm->GravaMemoriaREP(QStringLiteral("00004000000000123"), QStringLiteral("MRP2"),
                        QStringLiteral("outro bloco"));
    EXPECT_EQ(
        linhas(QStringLiteral("select concat_ws('|', idrep, mrp, conteudo) from tbmemoriarep order by mrp")),
        QStringList({QStringLiteral("00004000000000123|MRP1|segundo ç"),
                     QStringLiteral("00004000000000123|MRP2|outro bloco")}));
    // Equality is allowed because both writes may carry the same time; the second must just not be
    // older.
    EXPECT_GE(linhas(QStringLiteral("select dthcoleta from tbmemoriarep where mrp = 'MRP1'")).value(0),
              primeira.value(0));
    // The module's own connection is untouched and its dataset reads the blocks in order.
    dm->tbMemoriaREP->setParametro(QStringLiteral("pidrep"), QStringLiteral("00004000000000123"));
    dm->tbMemoriaREP->abrir();
    ASSERT_EQ(dm->tbMemoriaREP->registros(), 2);
    EXPECT_EQ(dm->tbMemoriaREP->texto(QStringLiteral("mrp")), QStringLiteral("MRP1"));
}

TEST_F(TdmDadosTest, MemoriaREPSemServidorFalhaParaQuemChama)
{
    ParametrosConexao p = dm->ConexaoBD.parametros();
    // Port 1 stands for a server that does not answer. GravaMemoriaREP has to pick up the changed
    // parameters, and the error reaches the caller instead of a message box.
    p.porta = 1;
    dm->ConexaoBD.configura(p);
    EXPECT_THROW(dm->GravaMemoriaREP(QStringLiteral("1"), QStringLiteral("MRP1"), QStringLiteral("x")),
                 ErroSistema);
}

TEST_F(TdmDadosTest, GradeMostraODatasetDoModulo)
{
    QTableView grade;
    // The model is attached while the dataset is still closed, so the grid has to follow the
    // opening by itself.
    grade.setModel(dm->tbVersao->modelo());
    dm->tbVersao->abrir();
    const QStringList versoes = linhas(QStringLiteral("select numeroversao from tbversao"));
    ASSERT_EQ(grade.model()->rowCount(), versoes.size());
    // Guards the use of versoes[0] below, which needs at least one row.
    ASSERT_GT(versoes.size(), 0);
    const int coluna = dm->tbVersao->campos().indexOf(QStringLiteral("numeroversao"));
    EXPECT_EQ(grade.model()->index(0, coluna).data().toString(), versoes[0]);
}

TEST_F(TdmDadosTest, RemoveNoLockSoForaDoSqlServer)
{
    QObject dono;
    // The dataset hangs from a local owner, showing that RemoveNoLock works on the children of the
    // object it is given. The owner also deletes it.
    auto* ds = new Dataset(QStringLiteral("qyX"), &dono);
    const QString sql = QStringLiteral("select * from tbversao with (nolock) ");
    ds->setSql(sql);
    Globais::TipoBanco = TiposBanco::SqlServer;
    dm->RemoveNoLock(&dono);
    EXPECT_EQ(ds->sql(), sql);
    Globais::TipoBanco = TiposBanco::MySQL;
    dm->RemoveNoLock(&dono);
    // Only the hint goes; the space on each side of it stays, hence the two at the end.
    EXPECT_EQ(ds->sql(), QStringLiteral("select * from tbversao  "));
}

TEST_F(TdmDadosTest, ServicosUsamConexaoEConfiguracaoDoModulo)
{
    // An empty table counts as 0, so a caller can add one to the result without a special case.
    EXPECT_EQ(dm->MaiorCodigo(QStringLiteral("idcolaborador"), QStringLiteral("tbcolaborador")), 0);
    banco().executar(QStringLiteral("insert into tbcolaborador (idcolaborador, nome) values (12, 'Ana')"));
    EXPECT_EQ(dm->MaiorCodigo(QStringLiteral("idcolaborador"), QStringLiteral("tbcolaborador")), 12);
    // The last digit is the check digit. With weights 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 the first ten
    // digits add up to 189, the remainder by 11 is 2, and 11 - 2 gives 9, so an ending in 0 is
    // wrong.
    EXPECT_TRUE(dm->ValidaPIS(QStringLiteral("12034567899")));
    EXPECT_FALSE(dm->ValidaPIS(QStringLiteral("12034567890")));
    // With the setting off, the number refused just above is accepted.
    dm->ArquivoIni.gravarBooleano(QStringLiteral("CONFIG"), QStringLiteral("VALIDAPIS"), false);
    EXPECT_TRUE(dm->ValidaPIS(QStringLiteral("12034567890")));
}

} // namespace
