/*
 * Checks that work queued by PIS in tbcolabrep (resend an employee, send or collect templates) is
 * done for the employee of the clock's own company when two companies share that PIS. Each test
 * arranges rows on top of SetUp, starts the service with inicia, then serves a fake clock until
 * the database or the clock's requests show the outcome. The result is read from four places: the
 * requests the fake recorded, the fake's memory, tbdigitais and tblogenviafunc. Rows the first
 * cycle must see are written before inicia; later changes are picked up by the cycles that follow.
 */
#include "tests/service/DrennicTeste.h"

#include <QSqlQuery>

namespace {

// The real drennic and a client-mode clock over two companies. ANA works for E1
// (matricula 5, on E1's clock) and for E2 (matricula 3, the same PIS); BRUNO has
// matricula 3 in E1. E1's clock holds ANA and BRUNO; it takes the employees of its
// company.
class DrennicPessoaTest : public DrennicTeste
{
protected:
    static inline const QString PisAna = QStringLiteral("012345678901");
    static inline const QString PisBruno = QStringLiteral("098765432109");
    // Matricula 3 is the trap: on E1's clock it is BRUNO, yet ANA of E2 has it too, so taking the
    // wrong ANA would read or overwrite BRUNO's data. The zeros are part of the value, since it is
    // compared as text in requests and as a key in the fake's memory.
    static inline const QString Matricula5 = QStringLiteral("00000000000000000005");
    static inline const QString Matricula3 = QStringLiteral("00000000000000000003");

    // One repeated letter makes a template recognisable from its start: 'a' is 0x61, so digital
    // stores "6161..." and digitais returns "1 6161" for finger 1.
    static QByteArray Modelo(char letra) { return QByteArray(384, letra); }

    void SetUp() override
    {
        DrennicTeste::SetUp();
        // Empties the tables so the companies, employees and clocks created below are the only
        // ones in them. Rows that point at an employee, clock or company go before the row they
        // point at, with tbempresa last.
        for (const char* tabela : {"tbdigitais", "tblogenviafunc", "tbcolabrep", "tbcolaborador", "tbempresarep",
                                   "tbconfigrepsup", "tbcoletor", "tbagendamonitora", "tbempresa"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        e1 = cadastraEmpresaDeUmMinuto(QStringLiteral("E1"));
        e2 = cadastraEmpresaDeUmMinuto(QStringLiteral("E2"));
        relogioE1 = relogioDas(NrE1, {e1});
        anaE1 = colaborador(e1, Matricula5, QStringLiteral("ANA"), PisAna);
        anaE2 = colaborador(e2, Matricula3, QStringLiteral("ANA"), PisAna);
        bruno = colaborador(e1, Matricula3, QStringLiteral("BRUNO"), PisBruno);
        // The queue rows and the fake's memory below must agree with the employees above; a
        // difference would give the service something to send and break the test that expects no
        // EU request.
        noRelogio(PisAna, relogioE1);
        noRelogio(PisBruno, relogioE1);
        relogio.nrRep = NrE1;
        relogio.memoria.colaboradores = {{PisAna, QStringLiteral("ANA"), true, Matricula5, {}},
                                         {PisBruno, QStringLiteral("BRUNO"), true, Matricula3, {}}};
    }

    // An active clock of client mode that takes the employees of its companies.
    int relogioDas(const QByteArray& nrRep, const QList<int>& empresas)
    {
        // The helper takes a single company, so the loop starts at 1 and links only the others;
        // {e1, e2} adds one row here, {e1} none.
        const int id = cadastraRelogioCliente(nrRep, empresas.value(0));
        for (qsizetype i = 1; i < empresas.size(); ++i)
            banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                                 .arg(empresas[i])
                                 .arg(id));
        banco().executar(
            QStringLiteral("update tbcoletor set ativo = 'S', filtramesmaempresa = 'S' where idcoletor = %1").arg(id));
        return id;
    }
    int colaborador(int empresa, const QString& matricula, const QString& nome, const QString& pis)
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("insert into tbcolaborador (idempresa, matricula, nome, pis, cpf, usadigital, "
                                 "demitido) values (:empresa, :matricula, :nome, :pis, '', 'S', 'N')"));
        q.bindValue(QStringLiteral(":empresa"), empresa);
        q.bindValue(QStringLiteral(":matricula"), matricula);
        q.bindValue(QStringLiteral(":nome"), nome);
        q.bindValue(QStringLiteral(":pis"), pis);
        EXPECT_TRUE(q.exec());
        return q.lastInsertId().toInt();
    }
    // The row names a PIS and a clock, not an employee, which is why a PIS shared by two employees
    // has to be resolved by the service. It starts with nothing to resend, and the default action
    // is stored as an empty string.
    static void noRelogio(const QString& pis, int idColetor, const QString& acao = {})
    {
        banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor, reenviar, acaobiometria) "
                                        "values ('%1', '%2', 'N', '%3')")
                             .arg(pis)
                             .arg(idColetor)
                             .arg(acao));
    }
    static void defineAcao(const QString& pis, int idColetor, const QString& acao)
    {
        // The two-argument arg fills %1 and %2 in one pass; the next one takes the lowest marker
        // left, %3.
        banco().executar(QStringLiteral("update tbcolabrep set acaobiometria = '%1' where pis = '%2' and "
                                        "codigocoletor = '%3'")
                             .arg(acao, pis)
                             .arg(idColetor));
    }
    // A null action reads as empty, while a missing row gives its own text. A wait for the action
    // to change would also end on a missing row, so the tests check the exact value afterwards.
    static QString acao(const QString& pis, int idColetor)
    {
        return banco()
            .linhas(QStringLiteral("select coalesce(acaobiometria, '') from tbcolabrep where pis = '%1' and "
                                   "codigocoletor = '%2'")
                        .arg(pis)
                        .arg(idColetor))
            .value(0, QStringLiteral("<sem linha>"));
    }
    // Returns void because ASSERT_TRUE needs it; callers wrap it in ASSERT_NO_FATAL_FAILURE so
    // that a failed insert ends the test too.
    void digital(int idColaborador, int dedo, const QByteArray& modelo)
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) values "
                                 "(:id, :dedo, 'PRISMA', :digital)"));
        q.bindValue(QStringLiteral(":id"), idColaborador);
        q.bindValue(QStringLiteral(":dedo"), dedo);
        q.bindValue(QStringLiteral(":digital"), modelo.toHex().toUpper());
        ASSERT_TRUE(q.exec());
    }
    static QStringList digitais(int idColaborador)
    {
        return banco().linhas(QStringLiteral("select concat(dedo, ' ', left(digital, 4)) from tbdigitais where "
                                             "idcolaborador = %1 order by dedo")
                                  .arg(idColaborador));
    }
    // "employee action status" of the clock's operation log.
    static QStringList logEnvios(int idColetor)
    {
        // Rows come in the order they were written. Tests compare the whole list, so an extra or
        // repeated operation fails them as well as a missing one.
        return banco().linhas(QStringLiteral("select concat_ws(' ', idcolaborador, acao, status) from "
                                             "tblogenviafunc where idcoletor = %1 order by idlogenviafunc")
                                  .arg(idColetor));
    }
    QList<QByteArray> pedidos(const RelogioClienteFake& fake, const QByteArray& comando) const
    {
        QList<QByteArray> dados;
        // The command is the two characters after the first separator: in "0+EU+00+1+A[" positions
        // 2 and 3 hold EU.
        for (const auto& p : fake.pedidos)
            if (p.payload.mid(2, 2) == comando)
                dados << p.payload;
        return dados;
    }
    // Serves `fake` until it was asked its records `ciclos` more times.
    bool ciclos(RelogioClienteFake& fake, int ciclos)
    {
        // The fake counts requests over its whole life, so the wait is relative to the count at
        // the call: with 4 already seen and 2 wanted, it ends at 6.
        const int antes = fake.contaPedidos("RQ");
        return atendeAte(fake, [&] { return fake.contaPedidos("RQ") >= antes + ciclos; }, 30000);
    }
    // Read afresh at each call. This is the program's own log, apart from the clock's log that
    // registro shows in failure messages.
    QString logDoPrograma() const { return QString::fromUtf8(LeArquivo(pasta.filePath(QStringLiteral("log.txt")))); }

    static inline const QByteArray NrE1 = "00014003750000051";
    int e1 = 0;
    int e2 = 0;
    int relogioE1 = 0;
    int anaE1 = 0;
    int anaE2 = 0;
    int bruno = 0;
    RelogioClienteFake relogio;
};

// Cycles of employee sending leave ANA and BRUNO as the clock holds them: ANA of E2 is not
// the clock's ANA, nothing deletes her. Marked for resending, ANA goes as the clock's ANA,
// matricula 5.
TEST_F(DrennicPessoaTest, EnvioDeColaboradoresSoAoDoRelogio)
{
    ASSERT_NO_FATAL_FAILURE(inicia());
    ASSERT_TRUE(ciclos(relogio, 3)) << registro(NrE1);
    EXPECT_TRUE(pedidos(relogio, "EU").isEmpty()) << pedidos(relogio, "EU").value(0).toStdString();
    ASSERT_EQ(relogio.memoria.colaboradores.size(), 2);
    // Still in the first position: she was not removed and added again at the end.
    EXPECT_EQ(relogio.memoria.posicaoPorPis(PisAna), 0);

    banco().executar(QStringLiteral("update tbcolabrep set reenviar = 'S' where pis = '%1'").arg(PisAna));
    ASSERT_TRUE(atendeAte(relogio, [&] { return !pedidos(relogio, "EU").isEmpty(); }, 30000)) << registro(NrE1);
    // Cycles go on after the first EU, so a second one, repeated or for ANA of E2, would show in
    // the count below.
    ASSERT_TRUE(ciclos(relogio, 2));
    const QList<QByteArray> eu = pedidos(relogio, "EU");
    ASSERT_EQ(eu.size(), 1);
    EXPECT_TRUE(eu[0].startsWith(("0+EU+00+1+A[" + PisAna + "[ANA[1[1[" + Matricula5).toLatin1()))
        << eu[0].toStdString();
    EXPECT_EQ(relogio.memoria.colaboradores.size(), 2);
    EXPECT_EQ(logEnvios(relogioE1), QStringList{QStringLiteral("%1 Alteração OK").arg(anaE1)});
}

// ANA's PIS queued to receive her templates on E1's clock: her E1 templates go under
// matricula 5, BRUNO's matricula 3 gets nothing, ANA of E2's template stays hers.
TEST_F(DrennicPessoaTest, DigitaisEnviadasSoAoDoRelogio)
{
    // Same finger as ANA of E1's first template but other bytes, so a choice by PIS alone would
    // show up as 'c' on the clock.
    ASSERT_NO_FATAL_FAILURE(digital(anaE2, 1, Modelo('c'))); // first of the PIS, as by finger
    ASSERT_NO_FATAL_FAILURE(digital(anaE1, 1, Modelo('a')));
    ASSERT_NO_FATAL_FAILURE(digital(anaE1, 2, Modelo('b')));
    defineAcao(PisAna, relogioE1, QStringLiteral("ENVIAR"));
    ASSERT_NO_FATAL_FAILURE(inicia());
    // Waits for any change, not for success, so a failed sending is reported by the next check
    // instead of by the timeout.
    ASSERT_TRUE(atendeAte(relogio, [&] { return acao(PisAna, relogioE1) != u"ENVIAR"; }, 30000))
        << registro(NrE1);
    EXPECT_EQ(acao(PisAna, relogioE1), QStringLiteral("ENVIADA"));
    const QList<QByteArray> ed = pedidos(relogio, "ED");
    ASSERT_EQ(ed.size(), 1);
    EXPECT_TRUE(ed[0].startsWith(("0+ED+00+D]" + Matricula5 + "}2}").toLatin1())) << ed[0].left(40).toStdString();
    // Both templates travel in the single ED request and are kept in finger order: 'a' for finger
    // 1, 'b' for finger 2.
    EXPECT_EQ(relogio.memoria.digitais.value(Matricula5), (QList<QByteArray>{Modelo('a'), Modelo('b')}));
    EXPECT_FALSE(relogio.memoria.digitais.contains(Matricula3));
    EXPECT_EQ(logEnvios(relogioE1), QStringList{QStringLiteral("%1 Enviar biometria OK").arg(anaE1)});
}

// ANA's PIS queued to hand over her templates on E1's clock: asked by matricula 5 and
// stored as ANA of E1's; ANA of E2 and BRUNO keep theirs, and E2's clock, where the PIS
// names ANA of E2, is not queued for them.
TEST_F(DrennicPessoaTest, DigitaisRecolhidasSoDoRelogio)
{
    // No fake plays this clock; only its queue row matters, whose action must still be empty at
    // the end.
    const int relogioE2 = relogioDas("00014003750000052", {e2});
    noRelogio(PisAna, relogioE2);
    ASSERT_NO_FATAL_FAILURE(digital(anaE2, 1, Modelo('c')));
    relogio.memoria.digitais.insert(Matricula5, {Modelo('a')});
    // BRUNO's template exists only on the clock, so any row for him in tbdigitais would mean that
    // matricula 3 was asked for as well.
    relogio.memoria.digitais.insert(Matricula3, {Modelo('z')});
    defineAcao(PisAna, relogioE1, QStringLiteral("RECOLHER"));
    ASSERT_NO_FATAL_FAILURE(inicia());
    ASSERT_TRUE(atendeAte(relogio, [&] { return acao(PisAna, relogioE1) != u"RECOLHER"; }, 30000))
        << registro(NrE1);
    EXPECT_EQ(acao(PisAna, relogioE1), QStringLiteral("RECEBIDA"));
    EXPECT_EQ(pedidos(relogio, "RD"), QList<QByteArray>{("0+RD+00+D]" + Matricula5).toLatin1()});
    EXPECT_EQ(digitais(anaE1), QStringList{QStringLiteral("1 6161")});
    EXPECT_EQ(digitais(anaE2), QStringList{QStringLiteral("1 6363")});
    EXPECT_TRUE(digitais(bruno).isEmpty());
    EXPECT_EQ(acao(PisAna, relogioE2), QString());
    EXPECT_EQ(logEnvios(relogioE1), QStringList{QStringLiteral("%1 Recolher biometria OK").arg(anaE1)});
}

// A clock of both companies names nobody by ANA's PIS: its rows of the PIS are refused,
// written to the program's log and marked failed; nothing about the PIS reaches the
// clock, and BRUNO is sent as usual.
TEST_F(DrennicPessoaTest, PisDeDoisColaboradoresDoRelogioRecusado)
{
    const QByteArray nrAmbos = "00014003750000053";
    const int ambos = relogioDas(nrAmbos, {e1, e2});
    noRelogio(PisAna, ambos, QStringLiteral("RECOLHER"));
    // noRelogio writes 'N', so the resend mark is set afterwards; the row now asks for both a
    // collection and a resend.
    banco().executar(QStringLiteral("update tbcolabrep set reenviar = 'S' where codigocoletor = '%1'").arg(ambos));
    ASSERT_NO_FATAL_FAILURE(digital(anaE1, 1, Modelo('a')));
    ASSERT_NO_FATAL_FAILURE(digital(anaE2, 1, Modelo('c')));
    RelogioClienteFake fake;
    fake.nrRep = nrAmbos;
    // BRUNO is neither in this clock's memory nor in its queue, so he is due as an inclusion.
    fake.memoria.colaboradores = {{PisAna, QStringLiteral("ANA"), true, Matricula5, {}}};
    fake.memoria.digitais.insert(Matricula5, {Modelo('a')});
    ASSERT_NO_FATAL_FAILURE(inicia());
    ASSERT_TRUE(atendeAte(fake, [&] { return acao(PisAna, ambos) != u"RECOLHER"; }, 30000)) << registro(nrAmbos);
    EXPECT_EQ(acao(PisAna, ambos), QStringLiteral("FALHARECEPCAO"));
    ASSERT_TRUE(atendeAte(fake, [&] { return fake.memoria.posicaoPorPis(PisBruno) >= 0; }, 30000))
        << registro(nrAmbos);

    // The action column holds one value at a time, so sending is queued only after the collection
    // has been refused.
    defineAcao(PisAna, ambos, QStringLiteral("ENVIAR"));
    // A refused sending leaves the action at ENVIAR, unlike a refused collection, so the wait
    // looks for the log row instead.
    ASSERT_TRUE(atendeAte(
        fake, [&] { return logEnvios(ambos).contains(QStringLiteral("%1 Enviar biometria FALHA").arg(anaE2)); },
        30000))
        << registro(nrAmbos);
    // ENVIAR is still queued during these cycles; the exact log comparison below then shows that
    // the refusal is recorded once, not once a cycle.
    ASSERT_TRUE(ciclos(fake, 2));
    EXPECT_EQ(acao(PisAna, ambos), QStringLiteral("ENVIAR"));
    EXPECT_TRUE(pedidos(fake, "RD").isEmpty());
    EXPECT_TRUE(pedidos(fake, "ED").isEmpty());
    const QList<QByteArray> eu = pedidos(fake, "EU");
    ASSERT_EQ(eu.size(), 1);
    EXPECT_TRUE(eu[0].startsWith(("0+EU+00+1+I[" + PisBruno).toLatin1())) << eu[0].toStdString();
    EXPECT_EQ(fake.memoria.colaboradores.value(0).matricula, Matricula5);

    QStringList esperado;
    // Three refused operations for each ANA plus BRUNO's inclusion make seven rows.
    for (const int id : {anaE1, anaE2})
        esperado << QStringLiteral("%1 Recolher biometria FALHA").arg(id)
                 << QStringLiteral("%1 Alteração FALHA").arg(id) << QStringLiteral("%1 Enviar biometria FALHA").arg(id);
    esperado << QStringLiteral("%1 Inclusão OK").arg(bruno);
    QStringList log = logEnvios(ambos);
    // Sorting drops the order between operations but keeps duplicates, so a refusal logged twice
    // still fails the comparison.
    log.sort();
    esperado.sort();
    EXPECT_EQ(log, esperado);

    const QString programa = logDoPrograma();
    const QString ambiguo = QStringLiteral(": o PIS é de mais de um colaborador (%1 - ANA, %2 - ANA), e não de um só "
                                           "de empresa do relógio")
                                .arg(Matricula5, Matricula3);
    // Template refusals name both employees in one line, while the refused resend has a line for
    // each of them.
    for (const QString& linha : {QStringLiteral("Digital não recolhida") + ambiguo,
                                 QStringLiteral("Digital não enviada") + ambiguo,
                                 QStringLiteral("Colaborador 00000000000000000005 - ANA não enviado (ALTERAR)"),
                                 QStringLiteral("Colaborador 00000000000000000003 - ANA não enviado (ALTERAR)")})
        EXPECT_TRUE(programa.contains(linha)) << linha.toStdString() << "\n" << programa.toStdString();
    // The log identifies people by matricula and name; the PIS itself must not be written there.
    EXPECT_FALSE(programa.contains(PisAna));
}

} // namespace
