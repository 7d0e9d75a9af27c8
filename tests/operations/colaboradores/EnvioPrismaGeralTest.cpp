/*
 * Sets up a third company with its own clocks and people, lets EnvioPrismaGeral decide who must be
 * included in or excluded from which clock, and checks the resulting rows. MontaListaGeral fills
 * Linhas and Envia then works through those same rows, so the build has to come first; fake clocks
 * on local ports show what reached each one. MontaSemPonto fills Linhas in another way, with
 * people held by a clock who have no punch there in the last 45 days. The reading of a punch line
 * and the SQL join are tested without the fixture.
 */
#include "operations/colaboradores/EnvioPrismaGeral.h"

#include "core/data/Dataset.h"
#include "core/Globais.h"
#include "core/db/MotorBanco.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"

#include <QStringList>

namespace {

// The tests hang their people on TERCEIRA and choose by hand which clocks serve it, so each
// expected row can be traced to a line of the test.
class EnvioPrismaGeralTest : public ColaboradoresREPTeste
{
protected:
    void SetUp() override
    {
        ColaboradoresREPTeste::SetUp();
        // A punch left in either table could count as recent and take someone off the list of
        // MontaSemPonto, so both start empty.
        for (const char* tabela : {"tbregistro", "tbafd"})
            banco().executar(QStringLiteral("delete from ") + QString::fromUtf8(tabela));
        // The fixture's clock stays out of the Prisma lists.
        banco().executar(QStringLiteral("update tbcoletor set tipoequipamento = 'HEXA' where idcoletor = %1")
                             .arg(idRelogio));
        idTerceira = insereEmpresa(QStringLiteral("TERCEIRA"));
    }

    // The description matters because rows name their clock by it, as in "PRIMME A: XAVIER
    // Inclusão". A test that only builds lists can leave porta at 0; one that sends must pass the
    // port of a running fake.
    int relogio(const QString& modelo, const QString& descricao, int porta = 0)
    {
        const int id = insereRelogio(modelo, porta);
        insere(QStringLiteral("update tbcoletor set descricao = :pd where idcoletor = :pc"),
               {{QStringLiteral("pd"), descricao}, {QStringLiteral("pc"), id}});
        return id;
    }

    // Once linked, an active Prisma clock is due every TERCEIRA employee who is not dismissed,
    // blocked there or already in it.
    void ligaEmpresa(int idColetor)
    {
        insere(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (:pe, :pc)"),
               {{QStringLiteral("pe"), idTerceira}, {QStringLiteral("pc"), idColetor}});
    }

    // The employee must be inserted before this call, because ids.value gives a default value for
    // a name it lacks and the block would not point at the person meant. A blocked person whom the
    // clock still holds becomes an Exclusão.
    void suspende(const QString& nome, int idColetor)
    {
        insere(QStringLiteral("insert into tbcolabcoletorbloq (idcolaborador, idcoletor) values (:pi, :pc)"),
               {{QStringLiteral("pi"), ids.value(nome)}, {QStringLiteral("pc"), idColetor}});
    }

    // The pause is cut to 1 ms to keep sends quick. The caller still has to build Linhas with one
    // of the Monta calls before reading or sending it.
    EnvioPrismaGeral envio()
    {
        EnvioPrismaGeral e(*dm);
        e.PausaMs = 1;
        return e;
    }

    // "clock: name operation" of each row.
    static QStringList resumo(const QList<LinhaGeral>& linhas)
    {
        QStringList r;
        for (const LinhaGeral& l : linhas)
            r << l.coletor + QStringLiteral(": ") + l.nome + u' ' + l.operacao;
        return r;
    }

    // Filled anew by SetUp for each test; ligaEmpresa and the inserted employees depend on it.
    int idTerceira = 0;
};

// A stored line yields a punch only if its type, length and date all fit. The key's kind depends
// on the layout: porCpf is false for the 1510 line, whose key is a PIS, and true for the 671
// lines, whose key is a CPF.
TEST(MarcacaoDaLinha, LeDiaEQuemMarcouNosDoisLeiautes)
{
    const QString cpf671 = QStringLiteral("040000000010");
    struct Caso
    {
        const char* nome;
        QString linha;
        std::optional<MarcacaoAFD> esperada;
    };
    // The valid 1510 line splits into 000000012, type 3, 03022026, 0800 and the key 010000000016,
    // 34 characters in all; one less and it is refused. The clock adjustment is also 34 characters
    // long, so only its type 4 tells it from a punch. The impossible day is 31 February. In both
    // 671 lines the key follows the first date and time, so the second timestamp of type 7 must
    // not be taken for the punch.
    const Caso casos[] = {
        {"1510", QStringLiteral("000000012303022026080001000000001"), std::nullopt}, // 33 characters
        {"1510 tipo 3", QStringLiteral("0000000123030220260800010000000016"),
         MarcacaoAFD{QDate(2026, 2, 3), QStringLiteral("010000000016"), false}},
        {"671 tipo 3",
         QStringLiteral("0000000013") + QStringLiteral("2026-02-03T08:00:00-0300") + cpf671 + "AB12",
         MarcacaoAFD{QDate(2026, 2, 3), cpf671, true}},
        {"671 tipo 7",
         QStringLiteral("0000000017") + QStringLiteral("2026-03-01T17:30:00-0300") + cpf671 +
             QStringLiteral("2026-03-01T17:30:05-0300") + QStringLiteral("011") + QString(64, u'f'),
         MarcacaoAFD{QDate(2026, 3, 1), cpf671, true}},
        {"ajuste de relógio", QStringLiteral("0000000124030220260800030220260900"), std::nullopt},
        {"dia que não existe", QStringLiteral("0000000123310220260800010000000016"), std::nullopt},
        {"curta", QStringLiteral("000000001"), std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::optional<MarcacaoAFD> lida = MarcacaoDaLinha(c.linha);
        ASSERT_EQ(lida.has_value(), c.esperada.has_value());
        // An expected refusal ends here, since reading either empty optional below would be
        // undefined.
        if (!lida)
            continue;
        EXPECT_EQ(lida->dia, c.esperada->dia);
        EXPECT_EQ(lida->chave, c.esperada->chave);
        EXPECT_EQ(lida->porCpf, c.esperada->porCpf);
    }
}

// One person can give two rows: XAVIER is due in PRIMME A through his company and must leave
// PRIMME B, which holds him but blocks him. A dismissed person gives a row only where a clock
// still holds them.
TEST_F(EnvioPrismaGeralTest, IncluiAquiExcluiLaEDemitidoSoOndeEsta)
{
    const int a = relogio(QStringLiteral("PRISMA"), QStringLiteral("PRIMME A"));
    const int b = relogio(QStringLiteral("PRISMA"), QStringLiteral("PRIMME B"));
    const int inativo = relogio(QStringLiteral("PRISMA"), QStringLiteral("PRIMME INATIVO"));
    banco().executar(QStringLiteral("update tbcoletor set ativo = 'N' where idcoletor = %1").arg(inativo));
    const int superfacil = relogio(QStringLiteral("REPSUP"), QStringLiteral("SUPERFACIL"));
    // PRIMME B is left unlinked on purpose. The inactive clock and the REPSUP one are linked, so
    // their absence from the result comes from their state and model, not from a missing link.
    for (const int id : {a, inativo, superfacil})
        ligaEmpresa(id);
    insereColaborador(QStringLiteral("XAVIER"), idTerceira, QStringLiteral("20000000018"),
                      QStringLiteral("40000000010"));
    noRelogio(QStringLiteral("20000000018"), b);
    suspende(QStringLiteral("XAVIER"), b);
    insereColaborador(QStringLiteral("DEMITIDO DENTRO"), idTerceira, QStringLiteral("20000000026"),
                      QStringLiteral("40000000109"), {}, QStringLiteral("S"));
    noRelogio(QStringLiteral("20000000026"), a);
    insereColaborador(QStringLiteral("DEMITIDO FORA"), idTerceira, QStringLiteral("20000000034"),
                      QStringLiteral("40000000280"), {}, QStringLiteral("S"));
    // Linked, active and already held by PRIMME A, so there is nothing to do and no row may
    // appear.
    insereColaborador(QStringLiteral("JA NO RELOGIO"), idTerceira, QStringLiteral("20000000042"),
                      QStringLiteral("40000000361"));
    noRelogio(QStringLiteral("20000000042"), a);

    EnvioPrismaGeral e = envio();
    QList<std::pair<int, int>> progresso;
    e.aoMontar = [&](int posicao, int maximo) { progresso.append({posicao, maximo}); };
    e.MontaListaGeral();
    EXPECT_EQ(resumo(e.Linhas), QStringList({QStringLiteral("PRIMME A: DEMITIDO DENTRO Exclusão"),
                                             QStringLiteral("PRIMME A: XAVIER Inclusão"),
                                             QStringLiteral("PRIMME B: XAVIER Exclusão")}));
    ASSERT_EQ(e.Linhas.size(), 3);
    EXPECT_EQ(e.Linhas[1].idcoletor, a);
    EXPECT_EQ(e.Linhas[2].idcoletor, b);
    EXPECT_EQ(e.Linhas[2].matricula, matricula(QStringLiteral("XAVIER")));
    EXPECT_EQ(e.Linhas[2].pis, QStringLiteral("20000000018"));
    // The maximum is 2 because just PRIMME A and PRIMME B qualify; the position counts from 1 and
    // ends at the maximum.
    EXPECT_EQ(progresso, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
}

// Follows both of XAVIER's rows through to the clocks, the row statuses and the database.
// Fingerprints belong to the inclusion alone.
TEST_F(EnvioPrismaGeralTest, EnviaCadaOperacaoAoSeuRelogioEDigitaisSoNaInclusao)
{
    // The fakes come before the clock records because those need the ports.
    RelogioPrismaFake fakeA;
    RelogioPrismaFake fakeB;
    const int a = relogio(QStringLiteral("PRISMA"), QStringLiteral("PRIMME A"), fakeA.porta());
    const int b = relogio(QStringLiteral("PRISMA"), QStringLiteral("PRIMME B"), fakeB.porta());
    ligaEmpresa(a);
    insereColaborador(QStringLiteral("XAVIER"), idTerceira, QStringLiteral("20000000018"),
                      QStringLiteral("40000000010"));
    noRelogio(QStringLiteral("20000000018"), b);
    suspende(QStringLiteral("XAVIER"), b);
    digital(QStringLiteral("XAVIER"), QStringLiteral("PRISMA"), QByteArray(384, '\x21').toHex().toUpper());
    // The clock's own memory must hold XAVIER as well as the database; otherwise the empty memory
    // checked at the end would prove nothing about the exclusion.
    fakeB.memoria.colaboradores.append({QStringLiteral("20000000018"),
                                        QStringLiteral("XAVIER"),
                                        true,
                                        matricula(QStringLiteral("XAVIER")),
                                        {}});

    EnvioPrismaGeral e = envio();
    e.MontaListaGeral();
    ASSERT_EQ(e.Linhas.size(), 2);
    e.Envia();

    // Row 0 is the inclusion in PRIMME A and row 1 the exclusion from PRIMME B. An exclusion
    // leaves statusDigital empty instead of "OK", as no fingerprint was due.
    EXPECT_EQ(e.Linhas[0].statusOperacao, QStringLiteral("OK"));
    EXPECT_EQ(e.Linhas[0].statusDigital, QStringLiteral("OK"));
    EXPECT_EQ(e.Linhas[0].imagem, 2);
    EXPECT_EQ(e.Linhas[1].statusOperacao, QStringLiteral("OK"));
    EXPECT_TRUE(e.Linhas[1].statusDigital.isEmpty());
    ASSERT_EQ(fakeA.memoria.colaboradores.size(), 1);
    EXPECT_EQ(fakeA.memoria.digitais.value(matricula(QStringLiteral("XAVIER"))).size(), 1);
    EXPECT_TRUE(fakeB.memoria.colaboradores.isEmpty());
    EXPECT_EQ(fakeB.comandos().count("ED"), 0);
    // The records must follow the clocks: XAVIER's PIS is now tied to PRIMME A alone, the entry
    // for PRIMME B being gone.
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select codigocoletor from tbcolabrep where pis = '20000000018' and "
                                      "datahora is not null")),
        QStringList{QString::number(a)});
    EXPECT_EQ(banco().linhas(QStringLiteral("select status from tbcolaborador where idcolaborador = %1")
                                 .arg(ids.value(QStringLiteral("XAVIER")))),
              QStringList{QStringLiteral("BROWSE")});
    EXPECT_EQ(dm->tbcolaborador->Tag, 0);
}

// A punch counts only if it was made on the clock that holds the person, falls inside the window
// and matches by the right key. It may sit in tbregistro or in tbafd. Unlike the general list,
// this one also covers the 7X and 671 models and an inactive clock.
TEST_F(EnvioPrismaGeralTest, MarcacaoNosUltimos45DiasEmQualquerTabelaTiraDaLista)
{
    // Leaves the people placed below as the only ones any clock holds.
    banco().executar(QStringLiteral("delete from tbcolabrep"));
    const int r7 = relogio(QStringLiteral("7X"), QStringLiteral("A 7X"));
    const int rp = relogio(QStringLiteral("PRISMA"), QStringLiteral("B PRISMA"));
    const int r6 = relogio(QStringLiteral("REPSUP671"), QStringLiteral("C 671"));
    banco().executar(QStringLiteral("update tbcoletor set ativo = 'N' where idcoletor = %1").arg(r6));
    const QDate hoje(2026, 3, 20); // 45 days before: 03/02/2026
    struct Pessoa
    {
        const char* nome;
        const char* pis;
        const char* cpf;
        int relogio;
    };
    const Pessoa pessoas[] = {
        {"A7 DENTRO", "21000000011", "41000000014", r7}, {"A7 FORA", "21000000029", "41000000103", r7},
        {"A7 OUTRO", "21000000037", "41000000286", r7},  {"BP DENTRO", "21000000045", "41000000367", rp},
        {"BP FORA", "21000000053", "41000000448", rp},   {"C6 DENTRO", "21000000061", "41000000529", r6},
        {"C6 PIS", "21000000070", "41000000600", r6},
    };
    for (const Pessoa& p : pessoas) {
        insereColaborador(QString::fromUtf8(p.nome), idTerceira, QString::fromUtf8(p.pis),
                          QString::fromUtf8(p.cpf));
        noRelogio(QString::fromUtf8(p.pis), p.relogio);
    }
    const auto registro = [this](const char* nome, int idColetor, const char* datahora) {
        insere(QStringLiteral(
                   "insert into tbregistro (idcolaborador, idcoletor, datahora) values (:pi, :pc, :pd)"),
               {{QStringLiteral("pi"), ids.value(QString::fromUtf8(nome))},
                {QStringLiteral("pc"), idColetor},
                {QStringLiteral("pd"), QString::fromUtf8(datahora)}});
    };
    // The window opens at midnight of its first day: 2026-02-03 00:00:00 keeps A7 DENTRO off the
    // list, while one second earlier leaves A7 FORA on it.
    registro("A7 DENTRO", r7, "2026-02-03 00:00:00");
    registro("A7 FORA", r7, "2026-02-02 23:59:59");
    // Recent, but made on B PRISMA while A 7X is the clock that holds this person, so the
    // exclusion from A 7X stands.
    registro("A7 OUTRO", rp, "2026-03-19 08:00:00");
    // Shared by the calls below, giving 1 to 4, the same numbers that open the four lines.
    int nsr = 0;
    const auto afd = [&](int idColetor, const QString& linha) {
        insere(QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo) values (:pc, :pn, :pl)"),
               {{QStringLiteral("pc"), idColetor},
                {QStringLiteral("pn"), ++nsr},
                {QStringLiteral("pl"), linha}});
    };
    // The prefix ends in a zero that pads the 11-digit PIS to the 12 characters of the key. These
    // two lines differ by one day, 3 and 2 February, on either side of the limit.
    afd(rp, QStringLiteral("00000000130302202608000") + QStringLiteral("21000000045"));
    afd(rp, QStringLiteral("00000000230202202608000") + QStringLiteral("21000000053"));
    afd(r6, QStringLiteral("0000000033") + QStringLiteral("2026-02-03T08:00:00-0300") +
                QStringLiteral("041000000529") + QStringLiteral("AB12"));
    afd(r6, QStringLiteral("0000000043") + QStringLiteral("2026-03-19T08:00:00-0300") +
                QStringLiteral("021000000070") + QStringLiteral("AB12")); // C6 PIS's PIS where the CPF goes

    EnvioPrismaGeral e = envio();
    e.MontaSemPonto(hoje);
    EXPECT_EQ(resumo(e.Linhas),
              QStringList(
                  {QStringLiteral("A 7X: A7 FORA Exclusão"), QStringLiteral("A 7X: A7 OUTRO Exclusão"),
                   QStringLiteral("B PRISMA: BP FORA Exclusão"), QStringLiteral("C 671: C6 PIS Exclusão")}));
}

} // namespace

// The clock's integer key meets the VARCHAR codigocoletor, which also holds 17-digit
// REP numbers: SQL Server compares them as text, not as numbers.
TEST(EnvioPrismaGeralSql, SemPontoComparaORelogioComoTexto)
{
    // In a comparison of an integer with text, SQL Server turns the text into an integer, and a
    // 17-digit number overflows it and fails the query. Converting the key avoids that; the MySQL
    // join stays plain.
    const struct
    {
        int tipo;
        const char* juncao;
    } casos[] = {
        {TiposBanco::MySQL, "inner join tbcoletor on (tbcoletor.idcoletor = tbcolabrep.codigocoletor)"},
        {TiposBanco::SqlServer,
         "inner join tbcoletor on (convert(Varchar(20), tbcoletor.idcoletor) = tbcolabrep.codigocoletor)"},
    };
    for (const auto& c : casos)
        EXPECT_TRUE(EnvioPrismaGeral::SqlColaboradoresNosRelogios(*MotorBanco::para(c.tipo))
                        .contains(QLatin1String(c.juncao)))
            << c.tipo;
}
