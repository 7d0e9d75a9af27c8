/*
 * Runs real command exchanges against a fake Superfacil clock to check how replies are cut, how
 * codes become texts, and when a request is sent again. Some tests go through the window and read
 * its code, text and status lines; others use the exchange alone with very short times. The number
 * of requests the fake received shows how many sends took place, and it keeps growing within a
 * test, so later checks add to earlier totals. The last test needs no clock and covers only the
 * parsing of a status reply.
 */
#include "drivers/henry/superfacil/TrocaSuperfacil.h"
#include "core/Globais.h"
#include "drivers/henry/prisma/TrocaPrisma.h"
#include "drivers/henry/superfacil/FamiliaSuperfacil.h"
#include "drivers/henry/superfacil/TfmSuperFacilREP.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/fakes/superfacil/RelogioSuperfacilFake.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <gtest/gtest.h>

using Falha = RelogioPrismaFake::Falha;

namespace {

const QString Local = QStringLiteral("127.0.0.1");

class TrocaSuperfacilTest : public ::testing::Test
{
protected:
    // The command data are a global, so they are emptied on both sides to keep one test's data out
    // of the next.
    void SetUp() override { Globais::DadosComando.clear(); }
    void TearDown() override { Globais::DadosComando.clear(); }

    // The data go into the global before the window opens the exchange. exec() then runs the event
    // loop until the dialog closes, and its result tells success from failure.
    int executa(TfmSuperFacilREP& janela, const QString& comando, const QString& dados = {})
    {
        Globais::DadosComando = dados;
        janela.AbreComunicacao(Local, relogio.porta(), comando);
        return janela.exec();
    }

    // An exchange connected to the clock, set for a Superfacil clock or not.
    std::unique_ptr<TrocaPrisma> conecta(bool superfacil, const TrocaPrisma::Tempos& tempos)
    {
        auto troca = std::make_unique<TrocaPrisma>();
        if (superfacil)
            Superfacil::ConfiguraTroca(*troca);
        // Set after the Superfacil configuration, so the caller's times are the ones in force, and
        // before connecting.
        troca->defineTempos(tempos);
        // A non-fatal check, because ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(troca->Conecta(Local, relogio.porta()));
        return troca;
    }

    RelogioSuperfacilFake relogio;

private:
    TemposCurtos tempos_;
};

} // namespace

TEST_F(TrocaSuperfacilTest, CodigosDeTresDigitosDaoSeusTextos)
{
    struct Caso
    {
        int codigo;
        const char* texto;
    };
    const Caso casos[] = {
        {0, ""},   {22, "Usuário não cadastrado"}, {57, "Reservado (57)"}, {122, "Colaborador sem digital"},
        {130, ""}, // above the table: no text
    };
    TfmSuperFacilREP janela;
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Comunicação com superfacil rep"));
    // Code 0 goes through the same path as the errors but must end as accepted with no text. A
    // code with no text, such as 130, is still a rejection.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        relogio.falhaSempre(Falha::CodigoErro, c.codigo);
        const int modal = executa(janela, QStringLiteral("EC"), QStringLiteral("NR_EQUIP[1]CORTE_PAPEL[T]"));
        EXPECT_EQ(modal, c.codigo == 0 ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(janela.CodigoRetorno(), c.codigo);
        EXPECT_EQ(janela.TextoRetorno(), QString::fromUtf8(c.texto));
        // The data must reach the clock unchanged after the command's prefix.
        EXPECT_EQ(relogio.requisicoes().last().payload, QByteArray("4+EC+00+NR_EQUIP[1]CORTE_PAPEL[T]"));
    }
}

TEST_F(TrocaSuperfacilTest, DadosComecamNoDecimoPrimeiroCaractere)
{
    relogio.memoria.dataHora = QStringLiteral("31/12/24 23:59:58");
    relogio.memoria.inicioVerao = QStringLiteral("03/11/24");
    relogio.memoria.fimVerao = QStringLiteral("16/02/25");
    TfmSuperFacilREP janela;
    ASSERT_EQ(executa(janela, QStringLiteral("RH")), QDialog::Accepted)
        << janela.TextoRetorno().toStdString();
    // With three code digits a reply starts like "01+RH+000+", which is ten characters, so the
    // data start at the eleventh. Cutting one place off would spoil the first value, "31/12/24
    // 23:59:58".
    EXPECT_EQ(janela.mmStatus(), QStringList({"31/12/24 23:59:58", "03/11/24", "16/02/25"}));

    relogio.memoria.empregador =
        EmpregadorFake{"1", "11222333000181", "0", QStringLiteral("Empresa"), QStringLiteral("Rua A")};
    ASSERT_EQ(executa(janela, QStringLiteral("RE")), QDialog::Accepted);
    EXPECT_EQ(janela.mmStatus(), QStringList({"1", "11222333000181", "0", "Empresa", "Rua A"}));
}

TEST_F(TrocaSuperfacilTest, CodigoQueNaoENumeroTerminaComMenosUm)
{
    // A clock answering with two digits ("01+EC+00+") has no number in characters 7-9.
    relogio.protocolo.digitosCodigo = 2;
    struct Caso
    {
        const char* comando;
        const char* dados;
        const char* erro; // the box, or none
    };
    // The three commands that send data also raise a box, while the plain read RH ends without
    // one. The code and text left in the window are the same for all four.
    const Caso casos[] = {
        {"EC", "NR_EQUIP[1]", "erro 5"},
        {"EE", "1]11222333000181]0]Empresa]Rua A", "erro 5"},
        {"EH", "01/02/24 10:20:30]00/00/00]00/00/00", "erro 5"},
        {"RH", "", nullptr},
    };
    TfmSuperFacilREP janela;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.comando);
        MensagensRoteirizadas mensagens;
        if (c.erro)
            mensagens.espera(Mensagens::Tipo::Erro, QString::fromUtf8(c.erro));
        // The fake's list grows over the loop, so each case counts from where the last one ended.
        const qsizetype antes = relogio.requisicoes().size();
        EXPECT_EQ(executa(janela, QString::fromUtf8(c.comando), QString::fromUtf8(c.dados)),
                  QDialog::Rejected);
        EXPECT_EQ(janela.CodigoRetorno(), -1);
        EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Resposta inválida do equipamento."));
        EXPECT_EQ(relogio.requisicoes().size(), antes + 1); // answered, so never sent again
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
}

TEST_F(TrocaSuperfacilTest, BytesDaRespostaRecomecamAContagemDeEnvios)
{
    // Six replies cut in half, then a whole one.
    for (int i = 1; i <= 6; ++i)
        relogio.falhaNaRequisicao(i, Falha::Metade);
    // The second time is the number of sends allowed, five here. Six cut replies would use that
    // up, so reaching the whole reply on request 7 proves that received bytes restart the count.
    auto superfacil = conecta(true, {30, 5, 5000});
    const auto resposta = superfacil->Envia("0+RH+0");
    ASSERT_TRUE(resposta) << superfacil->TextoRetorno().toStdString();
    EXPECT_EQ(resposta->codigo, 0);
    EXPECT_EQ(relogio.requisicoes().size(), 7);

    // Where bytes do not count, the fifth send is the last.
    relogio.limpaFalhas();
    // Requests 1 to 7 belong to the first part. Seven more are set to be cut, though only five
    // should be made.
    for (int i = 8; i <= 14; ++i)
        relogio.falhaNaRequisicao(i, Falha::Metade);
    auto prisma = conecta(false, {30, 5, 5000});
    // Gives the plain exchange the same code width, so that the handling of partial replies is the
    // difference under test.
    prisma->defineDigitosCodigo(3);
    EXPECT_FALSE(prisma->Envia("0+RH+0"));
    EXPECT_EQ(prisma->TextoRetorno(), QStringLiteral("TIMEOUT - Sem resposta"));
    EXPECT_EQ(relogio.requisicoes().size(), 7 + 5);
}

TEST_F(TrocaSuperfacilTest, PassoTemLimiteMesmoComBytesQueNuncaCompletamOQuadro)
{
    relogio.falhaSempre(Falha::Metade);
    auto troca = conecta(true, {20, 3, 5000});
    EXPECT_FALSE(troca->Envia("0+RH+0"));
    EXPECT_EQ(troca->CodigoRetorno(), -1);
    EXPECT_EQ(troca->TextoRetorno(), QStringLiteral("TIMEOUT - Sem resposta"));
    // Every reply brings some bytes and so restarts the count, yet the step still ends after three
    // times the allowed sends: 3 * 3 = 9 requests.
    EXPECT_EQ(relogio.requisicoes().size(), 3 * 3);

    // A silent clock is asked as many times as the count allows, no more.
    relogio.falhaSempre(Falha::Silencio);
    auto silencio = conecta(true, {20, 3, 5000});
    EXPECT_FALSE(silencio->Envia("0+RH+0"));
    EXPECT_EQ(silencio->TextoRetorno(), QStringLiteral("TIMEOUT - Sem resposta"));
    // With no bytes at all nothing restarts the count, so three sends are added to the nine
    // before.
    EXPECT_EQ(relogio.requisicoes().size(), 3 * 3 + 3);
}

TEST(FamiliaSuperfacil, ChaveDoStatusDepoisDoMais)
{
    struct Caso
    {
        const char* dados;
        const char* chave;
        const char* valor;
    };
    // Only the part up to the first plus is dropped, so "a+b+D]7" keeps "b+D" as its key. Without
    // a bracket the whole text is the key and the value is empty.
    const Caso casos[] = {
        {"R]25", "R", "25"}, {"1+U]3", "U", "3"},  {"a+b+D]7", "b+D", "7"},
        {"PP]1", "PP", "1"}, {"SEMP", "SEMP", ""},
    };
    const FamiliaSuperfacil familia;
    for (const Caso& c : casos) {
        const Prisma::StatusPrisma status = familia.LeStatus(c.dados);
        EXPECT_EQ(status.chave, QString::fromUtf8(c.chave)) << c.dados;
        EXPECT_EQ(status.valor, QString::fromUtf8(c.valor)) << c.dados;
    }
    // The default family leaves the prefix in the key, so dropping it belongs to the Superfacil
    // family alone.
    EXPECT_EQ(FamiliaPrisma::Padrao().LeStatus("1+U]3").chave, QStringLiteral("1+U"));
}
