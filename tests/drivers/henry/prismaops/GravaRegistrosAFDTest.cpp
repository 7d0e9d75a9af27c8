/*
 * Checks how clock records are stored in tbafd and read back by collector id. One test compares
 * the insert text built for three database engines and needs no connection. The others start from
 * an empty tbafd, write through GravaRegistrosAFD and read through LinhasArmazenadas,
 * PrimeiroNsrFaltante and MaiorNsrArmazenado. Together they pin that a repeated NSR is skipped,
 * while another error undoes the whole call.
 */
#include "drivers/afd/GravaRegistrosAFD.h"
#include "tests/support/EsquemaTeste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Puts the NSR, zero-filled to nine digits, before the rest of the line: Linha(3) starts with
// "000000003". With the default rest of 25 characters the line has 34.
QByteArray Linha(int nsr, const QByteArray& resto = "3010220240800012345678901")
{
    return QByteArray::number(nsr).rightJustified(9, '0') + resto;
}

// Both ends are included, and `de` greater than `ate` gives an empty list.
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
    // Two tests write this id as a literal 7 in their SQL, so a change here has to be made there
    // too.
    static constexpr int Relogio = 7;

    // Empties the rows of every collector, since the tests also write under Relogio + 1.
    void SetUp() override { banco().executar(QStringLiteral("delete from tbafd")); }

    void grava(int idColetor, const QList<RegistroAFD>& registros)
    {
        // A new store for each call, so nothing carries over between batches except what is in the
        // table. A failed ASSERT here leaves only this helper; the calling test goes on to its own
        // checks.
        GravaRegistrosAFD gravacao(conexao(), idColetor);
        const ResultadoGravacaoAFD r = gravacao.grava(registros);
        ASSERT_EQ(r.codigo, 0) << r.texto.toStdString();
    }
};

} // namespace

TEST(GravaRegistrosAFDSql, InsercaoQuePulaNsrArmazenadoPorMotor)
{
    // Setting nsr to itself leaves the stored row as it is and turns a duplicate key into a
    // success, while errors of other kinds still fail the statement.
    EXPECT_EQ(
        GravaRegistrosAFD::SqlInsercao(TiposBanco::MySQL, 2),
        QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo, datahoracoleta) values (?, ?, ?, ?), "
                       "(?, ?, ?, ?) on duplicate key update nsr = nsr"));
    // The values become a derived table `v`, so that each row can be compared with tbafd by
    // collector and NSR before it is inserted.
    EXPECT_EQ(
        GravaRegistrosAFD::SqlInsercao(TiposBanco::SqlServer, 2),
        QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo, datahoracoleta) select v.idcoletor, "
                       "v.nsr, v.conteudo, v.datahoracoleta from (values (?, ?, ?, ?), (?, ?, ?, ?)) as v "
                       "(idcoletor, nsr, conteudo, datahoracoleta) where not exists (select 1 from tbafd t "
                       "where t.idcoletor = v.idcoletor and t.nsr = v.nsr)"));
    // Here each row is a select from dual, joined by union all, in place of the values list; the
    // filter on stored NSRs is the same.
    EXPECT_EQ(
        GravaRegistrosAFD::SqlInsercao(TiposBanco::Oracle, 2),
        QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo, datahoracoleta) select v.idcoletor, "
                       "v.nsr, v.conteudo, v.datahoracoleta from (select ? idcoletor, ? nsr, ? conteudo, ? "
                       "datahoracoleta from dual union all select ? idcoletor, ? nsr, ? conteudo, ? "
                       "datahoracoleta from dual) v where not exists (select 1 from tbafd t where "
                       "t.idcoletor = v.idcoletor and t.nsr = v.nsr)"));
    // At four parameters a row, SQL Server's limit of 2100 parameters holds.
    EXPECT_LE(GravaRegistrosAFD::LinhasPorInsercao(TiposBanco::SqlServer) * 4, 2100);
}

TEST_F(GravaRegistrosAFDTest, GravaLinhasComoBytesEDevolveEmOrdemDeNsr)
{
    // The byte C3 followed by "O" is a Latin-1 letter but not valid UTF-8, so a trip through text
    // decoding would change the line and fail the comparison.
    const QByteArray comAcento = Linha(2, "5110320241000I012345678903JO\xc3O DA SILVA");
    const QDateTime coletadoEm(QDate(2024, 3, 12), QTime(9, 30, 15));
    GravaRegistrosAFD gravacao(conexao(), Relogio);
    // Handed over as 3, 2, 1, so the ascending result below cannot come from the order of
    // insertion.
    ASSERT_EQ(gravacao.grava({{3, Linha(3)}, {2, comAcento}, {1, Linha(1)}}, coletadoEm).codigo, 0);
    ASSERT_EQ(gravacao.grava({{4, Linha(4)}}, coletadoEm).codigo, 0);
    // The same NSRs under another collector: they must neither collide with those of Relogio nor
    // show up among its lines.
    grava(Relogio + 1, Registros(1, 9));

    EXPECT_EQ(LinhasArmazenadas(conexao(), Relogio),
              QList<QByteArray>({Linha(1), comAcento, Linha(3), Linha(4)}));
    QSqlQuery q(conexao());
    // Distinct leaves a single row only if both batches stored the time they were given; a second
    // value would make the last next() succeed.
    ASSERT_TRUE(q.exec(QStringLiteral("select distinct datahoracoleta from tbafd where idcoletor = 7")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDateTime(), coletadoEm);
    EXPECT_FALSE(q.next());
}

TEST_F(GravaRegistrosAFDTest, NsrRepetidoEPuladoSemTocarNoArmazenado)
{
    // The contents differ from one writing of an NSR to the next, so an overwrite would be
    // visible. For NSR 3 the first of the two lines is the one expected to stay.
    grava(Relogio, {{2, Linha(2, "3ORIGINAL")}});
    // Stored NSR 2 and a second NSR 3 in the same batch are skipped; the rest is stored.
    grava(Relogio, {{1, Linha(1)}, {2, Linha(2, "3OUTRA")}, {3, Linha(3)}, {3, Linha(3, "3REPETIDA")}});
    EXPECT_EQ(LinhasArmazenadas(conexao(), Relogio),
              QList<QByteArray>({Linha(1), Linha(2, "3ORIGINAL"), Linha(3)}));
}

TEST_F(GravaRegistrosAFDTest, FalhaQueNaoEDuplicidadeNaoGravaNadaDoLote)
{
    GravaRegistrosAFD gravacao(conexao(), Relogio);
    // Nine digits and 600 fillers make 609 bytes, which the database is expected to refuse with an
    // error that is not a duplicate key.
    const QByteArray longa = Linha(2, QByteArray(600, 'X'));
    ResultadoGravacaoAFD r = gravacao.grava({{1, Linha(1)}, {2, longa}, {3, Linha(3)}});
    EXPECT_EQ(r.codigo, -1);
    EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Gravando os registros do NSR 1 ao 3: ")))
        << r.texto.toStdString();

    // An NSR of 0 is refused with a message of its own, without the "Gravando os registros"
    // prefix, and the valid NSR 1 beside it is not stored either.
    r = gravacao.grava({{1, Linha(1)}, {0, Linha(0)}});
    EXPECT_EQ(r.codigo, -1);
    EXPECT_EQ(r.texto, QStringLiteral("Registro com NSR inválido (0)."));

    // A batch of several statements is one transaction: a bad line in the last
    // statement takes the earlier ones back.
    QList<RegistroAFD> grande = Registros(1, 2500);
    // Only the line is replaced: the record keeps its nsr of 2500, which is why the message names
    // the range 2001 to 2500 although the text begins with NSR 2.
    grande.last().linha = longa;
    r = gravacao.grava(grande);
    EXPECT_EQ(r.codigo, -1);
    EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Gravando os registros do NSR 2001 ao 2500: ")))
        << r.texto.toStdString();
    // Covers the three failures at once, since nothing was deleted between them: a row left by any
    // of them would show here.
    EXPECT_TRUE(LinhasArmazenadas(conexao(), Relogio).isEmpty());

    // The same store goes on working after a failure.
    ASSERT_EQ(gravacao.grava(Registros(1, 2500)).codigo, 0);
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
    // Each case gives the stored NSRs, the first missing one and the highest. An empty table gives
    // 1 and 0, an unbroken 1 to 5 gives 6 and 5, and with several gaps the lowest counts: 1, 3, 4,
    // 6 gives 2.
    const Caso casos[] = {
        {{}, 1, 0},           {{1, 2, 3, 4, 5}, 6, 5}, {{2, 3}, 1, 3},
        {{1, 2, 4, 5}, 3, 5}, {{1, 3, 4, 6}, 2, 6},    {{1, 2, 3, 10}, 4, 10},
    };
    grava(Relogio + 1, Registros(1, 40)); // another clock's rows do not count
    for (const Caso& caso : casos) {
        // Deletes only this collector's rows, so the 40 rows of the other one stay present through
        // all the cases.
        banco().executar(QStringLiteral("delete from tbafd where idcoletor = 7"));
        QList<RegistroAFD> registros;
        for (int nsr : caso.armazenados)
            registros.append({nsr, Linha(nsr)});
        // The first case passes an empty list, which has to succeed without storing anything.
        grava(Relogio, registros);
        EXPECT_EQ(PrimeiroNsrFaltante(conexao(), Relogio), caso.faltante) << caso.armazenados.size();
        EXPECT_EQ(MaiorNsrArmazenado(conexao(), Relogio), caso.maior) << caso.armazenados.size();
    }
}
