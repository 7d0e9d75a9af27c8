/*
 * Drives the Superfacil window against a fake web page to check how it fetches the REP number and
 * what the operator sees on failure. The fixture writes the fake's port to the ini, then each test
 * clicks the send button with a login and a password. The outcome is read from the window's
 * number, its status label and the scripted message boxes.
 */
#include "core/data/Dataset.h"
#include "core/settings/ChavesIni.h"
#include "tests/drivers/henry/superfacil/OperacoesSuperfacilTeste.h"
#include "tests/drivers/henry/superfacil/TemposWebCurtos.h"
#include "tests/fakes/superfacil/PaginaWebSuperfacilFake.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

class TfmSuperFacilREPWebTest : public OperacoesSuperfacilTeste
{
protected:
    void SetUp() override
    {
        OperacoesSuperfacilTeste::SetUp();
        // Without this the window would ask port 80, the default checked below, and not the fake.
        gravar(dm->ArquivoIni, Chaves::PortaWebSuperfacil, pagina.porta());
    }
    QString rotulo(const TfmSuperFacilREP& janela) const
    {
        return janela.findChild<QLabel*>(QStringLiteral("lbStatus"))->text();
    }

    PaginaWebSuperfacilFake pagina;

private:
    // Held as a member so that the short times last for the whole test and the former ones return
    // afterwards.
    TemposWebCurtos tempos_;
};

} // namespace

TEST_F(TfmSuperFacilREPWebTest, NumeroDoREPLidoDaPaginaDoRelogio)
{
    TfmSuperFacilREP janela;
    EXPECT_EQ(Chaves::PortaWebSuperfacil.padrao, 80);
    janela.btnEnviarClick(pagina.login, pagina.senha);
    EXPECT_EQ(janela.NumeroREPWeb, QStringLiteral("0004567"));
    EXPECT_EQ(rotulo(janela), QString());
    // Fatal, because the next check reads the request at index 1.
    ASSERT_GE(pagina.requisicoes().size(), 2);
    EXPECT_TRUE(
        pagina.requisicoes()[1].bruta.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(pagina.porta())));

    // A page without the number: the operator is told and the number is emptied.
    MensagensRoteirizadas mensagens;
    mensagens.espera(Mensagens::Tipo::Informacao,
                     QStringLiteral("Número do REP não encontrado, verifique o login e a senha!"));
    janela.btnEnviarClick(pagina.login, QStringLiteral("111111"));
    EXPECT_EQ(janela.NumeroREPWeb, QString());
    EXPECT_EQ(mensagens.pendentes(), 0);
}

TEST_F(TfmSuperFacilREPWebTest, SemConexaoOuSemRespostaNaoHaNumero)
{
    TfmSuperFacilREP janela;
    // An old value is planted so that an emptied number can be told from one that was not filled
    // in.
    janela.NumeroREPWeb = QStringLiteral("antigo");
    pagina.silenciosa = true;
    MensagensRoteirizadas mensagens;
    mensagens.espera(Mensagens::Tipo::Informacao,
                     QStringLiteral("Sem resposta do equipamento, verifique o login e a senha"));
    janela.btnEnviarClick(pagina.login, pagina.senha);
    EXPECT_EQ(janela.NumeroREPWeb, QString());
    EXPECT_EQ(mensagens.pendentes(), 0);

    // No clock to stand on: no address, no connection and no box.
    janela.NumeroREPWeb = QStringLiteral("antigo");
    // Closing the dataset takes the clock's address away. The label reports it, and no box is
    // scripted.
    dm->tbColetor->fechar();
    janela.btnEnviarClick(pagina.login, pagina.senha);
    EXPECT_EQ(janela.NumeroREPWeb, QString());
    EXPECT_EQ(rotulo(janela), QStringLiteral("Não conectado!"));
}
