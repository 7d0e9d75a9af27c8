/*
 * Stores AFD records in tbafd on the test schema and reads them back, both directly through
 * GravaRegistrosAFD and through RegistrosPendentes, which stores behind its caller. The line
 * builders give the same bytes for the same NSR, so a test can store a range and compare it with a
 * freshly built one. Clock 7 is the one under test, and rows under clock 8 show that clocks are
 * kept apart. Some tests go on with the same object after a failure, so the order of their steps
 * matters.
 */
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistrosPendentes.h"
#include "core/db/ErroBanco.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/TextoDoErro.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Linha(2) gives 000000002 followed by the rest. Padding only fills up to nine digits, so an NSR
// must stay within 999999999 for the rest to begin at byte 9.
QByteArray Linha(int nsr, const QByteArray& resto = "3010220240800012345678901")
{
    return QByteArray::number(nsr).rightJustified(9, '0') + resto;
}

QList<RegistroAFD> Registros(int de, int ate)
{
    QList<RegistroAFD> registros;
    for (int nsr = de; nsr <= ate; ++nsr)
        registros.append({nsr, Linha(nsr)});
    return registros;
}

QList<QByteArray> Linhas(int de, int ate)
{
    QList<QByteArray> linhas;
    for (const RegistroAFD& r : Registros(de, ate))
        linhas.append(r.linha);
    return linhas;
}

class GravaRegistrosAFDTest : public TesteComEsquema
{
protected:
    static constexpr int Relogio = 7;

    // The tests share clock 7 and compare everything stored under it, so rows left by another test
    // would change their results.
    void SetUp() override { banco().executar(QStringLiteral("delete from tbafd")); }

    // A failed ASSERT here leaves only this helper; the calling test goes on with its next line.
    void grava(int idColetor, const QList<RegistroAFD>& registros)
    {
        ASSERT_NO_THROW(GravaRegistrosAFD(conexao(), idColetor).grava(registros));
    }
};

} // namespace

TEST_F(GravaRegistrosAFDTest, GravaLinhasComoBytesEDevolveEmOrdemDeNsr)
{
    // The byte C3 followed by O is not valid UTF-8, so this line comes back equal only if it is
    // kept as raw bytes.
    const QByteArray comAcento = Linha(2, "5110320241000I012345678903JO\xc3O DA SILVA");
    const QDateTime coletadoEm(QDate(2024, 3, 12), QTime(9, 30, 15));
    GravaRegistrosAFD gravacao(conexao(), Relogio);
    ASSERT_NO_THROW(gravacao.grava({{3, Linha(3)}, {2, comAcento}, {1, Linha(1)}}, coletadoEm));
    ASSERT_NO_THROW(gravacao.grava({{4, Linha(4)}}, coletadoEm));
    // NSRs 1 to 4 now exist under both clocks, which the store must accept.
    grava(Relogio + 1, Registros(1, 9));

    EXPECT_EQ(LinhasArmazenadas(conexao(), Relogio),
              QList<QByteArray>({Linha(1), comAcento, Linha(3), Linha(4)}));
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select distinct datahoracoleta from tbafd where idcoletor = 7")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDateTime(), coletadoEm);
    EXPECT_FALSE(q.next());
}

TEST_F(GravaRegistrosAFDTest, NsrRepetidoEPuladoSemTocarNoArmazenado)
{
    grava(Relogio, {{2, Linha(2, "3ORIGINAL")}});
    // Stored NSR 2 and a second NSR 3 in the same batch are skipped; the rest is stored.
    grava(Relogio, {{1, Linha(1)}, {2, Linha(2, "3OUTRA")}, {3, Linha(3)}, {3, Linha(3, "3REPETIDA")}});
    // The rest of each line tells which copy won: the first one, in the table as well as inside a
    // batch.
    EXPECT_EQ(LinhasArmazenadas(conexao(), Relogio),
              QList<QByteArray>({Linha(1), Linha(2, "3ORIGINAL"), Linha(3)}));
}

TEST_F(GravaRegistrosAFDTest, FalhaQueNaoEDuplicidadeNaoGravaNadaDoLote)
{
    GravaRegistrosAFD gravacao(conexao(), Relogio);
    const QByteArray longa = Linha(2, QByteArray(600, 'X'));
    try {
        gravacao.grava({{1, Linha(1)}, {2, longa}, {3, Linha(3)}});
        ADD_FAILURE() << "a line the column cannot hold was stored";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.doBanco());
        // The message gives the range of the failed statement, 1 to 3, not the NSR of the bad
        // line, 2.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Gravando os registros do NSR 1 ao 3: ")))
            << e.what();
    }
    EXPECT_EQ(TextoDoErro([&] {
                  gravacao.grava({{1, Linha(1)}, {0, Linha(0)}});
              }),
              QStringLiteral("Registro com NSR inválido (0)."));

    // A batch of several statements is one transaction: a bad line in the last
    // statement takes the earlier ones back.
    QList<RegistroAFD> grande = Registros(1, 2500);
    grande.last().linha = longa;
    const QString erro = TextoDoErro([&] { gravacao.grava(grande); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Gravando os registros do NSR 2001 ao 2500: ")))
        << erro.toStdString();
    EXPECT_TRUE(LinhasArmazenadas(conexao(), Relogio).isEmpty());

    // The same store goes on working after a failure.
    ASSERT_NO_THROW(gravacao.grava(Registros(1, 2500)));
    EXPECT_EQ(LinhasArmazenadas(conexao(), Relogio), Linhas(1, 2500));
}

TEST_F(GravaRegistrosAFDTest, PrimeiroNsrFaltanteEMaiorNsr)
{
    struct Caso
    {
        QList<int> armazenados;
        int faltante;
        int maior;
    };
    const Caso casos[] = {
        {{}, 1, 0},           {{1, 2, 3, 4, 5}, 6, 5}, {{2, 3}, 1, 3},
        {{1, 2, 4, 5}, 3, 5}, {{1, 3, 4, 6}, 2, 6},    {{1, 2, 3, 10}, 4, 10},
    };
    // The same stores, as the runs of NSRs up to 8 that a collection asks for.
    const QList<QList<FaixaNsr>> faltantes = {
        {{1, 8}},         {{6, 8}},         {{1, 1}, {4, 8}},
        {{3, 3}, {6, 8}}, {{2, 2}, {5, 5}, {7, 8}}, {{4, 8}},
    };
    // Walks faltantes in step with casos, so both lists need the same length and order. Stored 1,
    // 3, 4 and 6 pair with the runs 2-2, 5-5 and 7-8.
    int indice = 0;
    grava(Relogio + 1, Registros(1, 40)); // another clock's rows do not count
    for (const Caso& caso : casos) {
        banco().executar(QStringLiteral("delete from tbafd where idcoletor = 7"));
        QList<RegistroAFD> registros;
        for (int nsr : caso.armazenados)
            registros.append({nsr, Linha(nsr)});
        // The first case passes an empty list, which must be accepted without an error.
        grava(Relogio, registros);
        EXPECT_EQ(PrimeiroNsrFaltante(conexao(), Relogio), caso.faltante) << caso.armazenados.size();
        EXPECT_EQ(MaiorNsrArmazenado(conexao(), Relogio), caso.maior) << caso.armazenados.size();
        EXPECT_EQ(NsrsFaltantes(conexao(), Relogio, 8), faltantes.at(indice++)) << caso.armazenados.size();
    }
    // Runs end at the last NSR asked about; stored NSRs above it do not count.
    EXPECT_EQ(NsrsFaltantes(conexao(), Relogio, 5), QList<FaixaNsr>({{4, 5}}));
    EXPECT_EQ(NsrsFaltantes(conexao(), Relogio, 0), QList<FaixaNsr>());
}

TEST_F(GravaRegistrosAFDTest, PendentesGravamEmSegundoPlanoEDevolvemAFalha)
{
    const QDateTime coletadoEm(QDate(2024, 3, 12), QTime(9, 30, 15));
    {
        RegistrosPendentes pendentes(conexao(), Relogio, [&] { return coletadoEm; });
        for (int nsr = 1; nsr <= 2505; nsr += 10)
            ASSERT_NO_THROW(pendentes.recebe(Registros(nsr, qMin(nsr + 9, 2505))));
        ASSERT_NO_THROW(pendentes.grava());
        EXPECT_EQ(LinhasArmazenadas(conexao(), Relogio), Linhas(1, 2505));
        ASSERT_NO_THROW(pendentes.grava()); // nothing left: nothing more
    }
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*), min(datahoracoleta) from tbafd where idcoletor = 7")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2505);
    EXPECT_EQ(q.value(1).toDateTime(), coletadoEm);

    banco().executar(QStringLiteral("delete from tbafd"));
    RegistrosPendentes pendentes(conexao(), Relogio, [] { return QDateTime::currentDateTime(); });
    QList<RegistroAFD> ruim = Registros(1, 1000);
    ruim[500].linha = Linha(501, QByteArray(600, 'X'));
    ASSERT_NO_THROW(pendentes.recebe(ruim)); // handed over; the store fails behind
    // The failure behind may come out of either call, so both sit in the lambda. If recebe throws,
    // grava is not reached.
    const QString erro = TextoDoErro([&] {
        pendentes.recebe(Registros(1001, 2000));
        pendentes.grava();
    });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Gravando os registros do NSR 1 ao 1000: "))) << erro.toStdString();
    EXPECT_EQ(PrimeiroNsrFaltante(conexao(), Relogio), 1);
    // The lines that met the failure are kept for the next store.
    ASSERT_NO_THROW(pendentes.grava());
    // The failed 1 to 1000 are not tried again.
    EXPECT_EQ(LinhasArmazenadas(conexao(), Relogio), Linhas(1001, 2000));
}
