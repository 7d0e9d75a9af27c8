/*
 * Drives the TfmPrisma window against the fake clock to check how employees travel both ways.
 * Receiving asks the clock for its user count, then for one user at a time, and turns the answers
 * into employees, links to the clock and reference codes. Sending builds one frame from a stored
 * employee, or refuses before anything leaves. The tests compare the requests the fake recorded
 * with the rows left in the database, and both accumulate within a test, so later checks depend on
 * the steps before them.
 */
#include "core/data/Dataset.h"
#include "tests/drivers/henry/prismaops/OperacoesPrismaTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QProgressBar>
#include <gtest/gtest.h>

using Falha = RelogioPrismaFake::Falha;

namespace {

// The full 20-digit, zero-filled form: it is both the key the window looks up and the text
// expected inside the frame.
const QString MatriculaAna = QStringLiteral("00000000000000000042");

class ColaboradoresPrismaTest : public OperacoesPrismaTeste
{
protected:
    // New employees are stored under idEmpresa, so it is set before the command runs. The default
    // 5 differs from the stored employee's company, which lets the test tell a new row from an
    // updated one.
    int recebe(TfmPrisma& janela, int idEmpresa = 5)
    {
        janela.IdEmpresa = idEmpresa;
        return executa(janela, QStringLiteral("RQU"));
    }
    // One line per link as pis/clock/mark. A null mark shows as '-', which keeps "never marked"
    // apart from S.
    QStringList colabRep() const
    {
        return linhas(
            QStringLiteral("select concat(pis, '/', codigocoletor, '/', coalesce(reenviar, '-')) from "
                           "tbcolabrep order by pis, codigocoletor"));
    }
    QString coletor() const { return QString::number(idColetor); }
};

} // namespace

TEST_F(ColaboradoresPrismaTest, UsuariosDoRelogioViramColaboradoresEVinculos)
{
    // Stored with 12 PIS digits while the clock will answer with the 11 digits 20020003000: the
    // two match only once the clock's PIS is filled with a zero in front.
    insereColaborador(QStringLiteral("00000000000000000002"), QStringLiteral("Beto Antigo"),
                      QStringLiteral("020020003000"));
    // A link to a second clock with no mark yet, so an S found there later can only come from the
    // reading.
    banco().executar(
        QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values ('020020003000', '999')"));
    relogio.memoria.colaboradores = {
        {QStringLiteral("12345678900"),
         QStringLiteral("JOAO DA SILVA"),
         true,
         QStringLiteral("87"),
         {QStringLiteral("555"), QStringLiteral("777")}},
        {QStringLiteral("20020003000"), QStringLiteral("BETO NOVO"), false, QStringLiteral("2"), {}},
        // No name and a PIS not stored: linked to the clock, no employee made.
        {QStringLiteral("12030405061"), QString(), false, QStringLiteral("3"), {}},
    };

    TfmPrisma janela;
    ASSERT_EQ(recebe(janela), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    // The count comes first, then one request per user, indexed from 0: three users give indexes
    // 0, 1 and 2.
    EXPECT_EQ(pedidos(), QList<QByteArray>({"0+RQ+0+U", "0+RU+00+1]0", "0+RU+00+1]1", "0+RU+00+1]2"}));
    // Beto keeps his matricula, company 1 and null status and changes only in name. Joao is new:
    // 87 is filled to 20 digits and he gets the window's company 5.
    EXPECT_EQ(
        linhas(QStringLiteral("select concat(matricula, '/', idempresa, '/', coalesce(status, '-'), '/', "
                              "nome, '/', pis, '/', usadigital) from tbcolaborador order by matricula")),
        QStringList({"00000000000000000002/1/-/BETO NOVO/020020003000/S",
                     "00000000000000000087/5/BROWSE/JOAO DA SILVA/012345678900/S"}));
    // The changed name marks the employee for sending again to his other clock.
    EXPECT_EQ(colabRep(), QStringList({"012030405061/" + coletor() + "/-", "012345678900/" + coletor() + "/-",
                                       "020020003000/" + coletor() + "/-", "020020003000/999/S"}));
    EXPECT_EQ(linhas(QStringLiteral("select r.codigoref from tbreferencia r join tbcolaborador c on "
                                    "c.idcolaborador = r.idcolaborador order by r.codigoref")),
              QStringList({"555", "777"}));
    // The bar counts users read, not employees made, so the one without a name counts too.
    EXPECT_EQ(janela.findChild<QProgressBar*>(QStringLiteral("pbItens"))->value(), 3);

    // A second reading adds nothing.
    ASSERT_EQ(recebe(janela), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbcolaborador")), QStringList({"2"}));
    EXPECT_EQ(colabRep().size(), 4);
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbreferencia")), QStringList({"2"}));
}

TEST_F(ColaboradoresPrismaTest, CadeiaDeUsuariosParaNoPrimeiroErro)
{
    // The second PIS differs from the first only in its check digit. The weighted sum of
    // 1234567890 is 231, a multiple of 11, so that digit must be 0 and the 1 is refused.
    relogio.memoria.colaboradores = {
        {QStringLiteral("12345678900"), QStringLiteral("JOAO"), false, QStringLiteral("87"), {}},
        {QStringLiteral("12345678901"), QStringLiteral("PIS ERRADO"), false, QStringLiteral("9"), {}},
        {QStringLiteral("20020003000"), QStringLiteral("BETO"), false, QStringLiteral("2"), {}},
    };
    TfmPrisma janela;

    // Request 1 is the count and request 2 is user 0, so the third is user 1: Joao is already
    // stored when the error arrives, and Beto is never asked for.
    relogio.falhaNaRequisicao(3, Falha::CodigoErro, 22);
    EXPECT_EQ(recebe(janela), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), 22);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Usuário não cadastrado"));
    EXPECT_EQ(relogio.requisicoes().size(), 3);
    EXPECT_EQ(linhas(QStringLiteral("select nome from tbcolaborador")), QStringList({"JOAO"}));

    // The record rules refuse the second user: their box, then the chain stops.
    relogio.limpaFalhas();
    // The expected box is registered before the reading, because it opens while the window is
    // still running.
    MensagensRoteirizadas caixas;
    caixas.espera(Mensagens::Tipo::Informacao, QStringLiteral("Campo PIS inválido"));
    EXPECT_EQ(recebe(janela), QDialog::Rejected);
    // A refusal decided on this side gives -1, unlike the 22 above, which came from the clock.
    EXPECT_EQ(janela.CodigoRetorno(), -1);
    EXPECT_EQ(janela.TextoRetorno(),
              QStringLiteral("Colaborador de matrícula 00000000000000000009 não gravado."));
    EXPECT_EQ(caixas.pendentes(), 0);
    // The refused record must not stay open for editing in the dataset, which the window shares
    // with the rest of the data module.
    EXPECT_EQ(dm->tbcolaborador->estado(), Dataset::Estado::Navegando);
    EXPECT_EQ(linhas(QStringLiteral("select nome from tbcolaborador")), QStringList({"JOAO"}));
    // The last request is for index 1, so user 2 was not asked for after the refusal.
    EXPECT_EQ(pedidos(relogio.requisicoes().size() - 1), QList<QByteArray>({"0+RU+00+1]1"}));
}

TEST_F(ColaboradoresPrismaTest, EnvioDeColaboradorLimpaONomeERecusaReferenciaComSeparador)
{
    // The name holds every separator plus an accent. Separators are dropped with no space in their
    // place and ú becomes u, hence "SilvaJunior" as one word.
    const int id = insereColaborador(MatriculaAna, QStringLiteral("Ana [da] Silva+{Júnior}"),
                                     QStringLiteral("012345678900"));
    banco().executar(
        QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (%1, '123')").arg(id));
    TfmPrisma janela;

    janela.AbreComunicacaoColaborador(Local, relogio.porta(), 0, MatriculaAna, QStringLiteral("Inclusão"));
    ASSERT_EQ(janela.exec(), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    EXPECT_EQ(pedidos(), QList<QByteArray>({"0+EU+00+1+I[012345678900[Ana da SilvaJunior[1[2[" +
                                            MatriculaAna.toLatin1() + "}123"}));
    ASSERT_EQ(relogio.memoria.colaboradores.size(), 1);
    EXPECT_EQ(relogio.memoria.colaboradores[0].nome, QStringLiteral("Ana da SilvaJunior"));

    // From a list row: its operation and fingerprint columns.
    janela.ModoColaborador = false;
    janela.ListaOrigem = {{MatriculaAna, QStringLiteral("Não"), QStringLiteral("Exclusão")}};
    janela.IndiceLista = 0;
    ASSERT_EQ(executa(janela, QStringLiteral("EU")), QDialog::Accepted)
        << janela.TextoRetorno().toStdString();
    EXPECT_EQ(pedidos(1), QList<QByteArray>({"0+EU+00+1+E[012345678900[Ana da SilvaJunior[0[2[" +
                                             MatriculaAna.toLatin1() + "}123"}));
    EXPECT_TRUE(relogio.memoria.colaboradores.isEmpty());

    // An unknown employee: nothing is sent.
    janela.AbreComunicacaoColaborador(Local, relogio.porta(), 0, QStringLiteral("99"),
                                      QStringLiteral("Inclusão"));
    EXPECT_EQ(janela.exec(), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), -1);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Colaborador de matrícula 99 não cadastrado."));
    // Still the two requests from before: the lookup fails ahead of any sending.
    EXPECT_EQ(relogio.requisicoes().size(), 2);

    // A reference code is sent as it is stored: one holding a separator is refused, not changed.
    banco().executar(
        QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (%1, '45]6')").arg(id));
    janela.AbreComunicacaoColaborador(Local, relogio.porta(), 0, MatriculaAna, QStringLiteral("Inclusão"));
    EXPECT_EQ(janela.exec(), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), -1);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("O campo referência contém um caractere que não pode ser "
                                                    "enviado ao equipamento (+ [ ] { } ou de controle)."));
    EXPECT_EQ(relogio.requisicoes().size(), 2);
}
