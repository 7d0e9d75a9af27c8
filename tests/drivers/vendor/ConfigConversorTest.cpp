/*
 * Exercises the set-up of serial converters over a simulated library: search, choice with a
 * password, writing names and port, blinking, status and change of address. The order matters,
 * because a search fills the list that the indexes refer to, and choosing a converter reads its
 * settings and supplies the password that later writes rely on. Results are checked twice, in what
 * the set-up object reports and in what the simulated converters hold.
 */
#include "drivers/vendor/conversor/ConfigConversor.h"

#include "core/Globais.h"
#include "platform/dsm/DsmSimulado.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The set-up over simulated converters: one open at 10.0.0.5, one with the password
// "segredo" at 10.0.0.6 whose port is already 3001.
class ConfigConversorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The system folder is a global, so it points to a temporary folder during the test and
        // the old value is kept for TearDown.
        anterior_ = std::exchange(Globais::PastaSistema, pasta_.path() + u'/');
        const DsmSimulado::Conversor aberto =
            conversor(QStringLiteral("0.36.1.1.1.1"), QStringLiteral("10.0.0.5"), QStringLiteral("Portaria"));
        DsmSimulado::Conversor fechado =
            conversor(QStringLiteral("0.36.2.2.2.2"), QStringLiteral("10.0.0.6"), QStringLiteral("Fundos"));
        fechado.porta = fechado.porta2 = 3001;
        fechado.senha = QStringLiteral("segredo");
        // The converters must exist before the search below. Their order gives the indexes used in
        // the tests: 0 is the open one, 1 the one with a password.
        DsmSimulado::gravaConversores({aberto, fechado});
        config = std::make_unique<ConfigConversor>(dsm);
        config->procura();
    }
    void TearDown() override
    {
        // The set-up object goes first, while the temporary folder is still the one in force.
        config.reset();
        Globais::PastaSistema = anterior_;
    }
    static DsmSimulado::Conversor conversor(const QString& mac, const QString& ip, const QString& dispositivo)
    {
        DsmSimulado::Conversor c;
        c.mac = mac;
        c.ip = ip;
        c.dono = QStringLiteral("Loja");
        c.dispositivo = dispositivo;
        return c;
    }
    // Builds the password prompt as a callback. An empty optional stands for an operator who gives
    // no password, and the counter, when passed, must outlive the callback since only its address
    // is kept.
    static std::function<std::optional<QString>()> responde(std::optional<QString> senha,
                                                            int* pedidos = nullptr)
    {
        return [senha, pedidos]() {
            if (pedidos)
                ++*pedidos;
            return senha;
        };
    }
    // Goes round the set-up object, so that the tests see what was written and not what the object
    // remembers.
    static DsmSimulado::Conversor noArquivo(int i) { return DsmSimulado::conversores().at(i); }

    QTemporaryDir pasta_;
    DsmSimulado dsm;
    std::unique_ptr<ConfigConversor> config;

private:
    QString anterior_;
};

} // namespace

TEST_F(ConfigConversorTest, SemConfigurarPortaGrava3000NasDuasPortas)
{
    ASSERT_EQ(config->lista().size(), 2);
    EXPECT_EQ(ConfigConversor::TextoItem(config->lista().at(1)), QStringLiteral("10.0.0.6 - Loja/Fundos"));
    int pedidos = 0;
    ASSERT_EQ(config->escolhe(0, responde(std::nullopt, &pedidos)), ConfigConversor::Escolha::Lida);
    EXPECT_EQ(pedidos, 0); // no password asked of an open converter
    EXPECT_EQ(config->porta(), QStringLiteral("3000"));

    // The flag is false, so the typed 4000 is ignored and both ports become 3000. The empty
    // password suits a converter that has none.
    const Retorno gravado = config->grava(
        0, {QStringLiteral("Matriz"), QStringLiteral("Recepção"), {}, false, QStringLiteral("4000")});
    ASSERT_TRUE(gravado.sucesso()) << gravado.texto.toStdString();
    EXPECT_FALSE(dsm.aberto()); // closed once written
    const DsmSimulado::Conversor c = noArquivo(0);
    EXPECT_EQ(QStringList({c.dono, c.dispositivo, c.ip}).join(u'|'),
              QStringLiteral("Matriz|Recepção|10.0.0.5"));
    EXPECT_EQ(c.porta, 3000);
    EXPECT_EQ(c.porta2, 3000);
    EXPECT_EQ(config->escolhido(0).ip, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(config->escolhido(0).porta, 3000);
}

TEST_F(ConfigConversorTest, PortaDigitadaEGravadaEAQueOChamadorRecebe)
{
    // Choosing with the right password comes before the write, which has to be authorised with
    // "segredo" although "novas" is the password being stored.
    ASSERT_EQ(config->escolhe(1, responde(QStringLiteral("segredo"))), ConfigConversor::Escolha::Lida);
    EXPECT_EQ(config->porta(), QStringLiteral("3001"));
    EXPECT_EQ(config->senha(), QStringLiteral("segredo"));

    // Written with the password read; the converter keeps the one typed in the box.
    ASSERT_TRUE(config
                    ->grava(1, {QStringLiteral("Loja"), QStringLiteral("Fundos"), QStringLiteral("novas"),
                                true, QStringLiteral("3005")})
                    .sucesso());
    const DsmSimulado::Conversor c = noArquivo(1);
    EXPECT_EQ(c.porta, 3005);
    EXPECT_EQ(c.porta2, 3005);
    EXPECT_EQ(c.senha, QStringLiteral("novas"));
    // The object must follow the write: its port was 3001 when read, and the caller has to receive
    // 3005.
    EXPECT_EQ(config->porta(), QStringLiteral("3005"));
    EXPECT_EQ(config->escolhido(1).porta, 3005);
    EXPECT_EQ(config->escolhido(1).ip, QStringLiteral("10.0.0.6"));
}

TEST_F(ConfigConversorTest, SenhaErradaOuNenhumaDeixaAPortaVazia)
{
    int pedidos = 0;
    EXPECT_EQ(config->escolhe(1, responde(QStringLiteral("errada"), &pedidos)),
              ConfigConversor::Escolha::SenhaInvalida);
    // A wrong password is not asked for again within the same choice.
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(config->porta().isEmpty());
    EXPECT_EQ(config->escolhe(1, responde(std::nullopt)), ConfigConversor::Escolha::SemSenha);
    EXPECT_TRUE(config->porta().isEmpty());
    // The list holds indexes 0 and 1, so -1 and 2 are the nearest values outside it on each side.
    EXPECT_EQ(config->escolhe(-1, responde(std::nullopt)), ConfigConversor::Escolha::SemConversor);
    EXPECT_EQ(config->escolhe(2, responde(std::nullopt)), ConfigConversor::Escolha::SemConversor);

    // Read refused: the write, authorised by nothing read, is refused too.
    config->escolhe(1, responde(QStringLiteral("errada")));
    const Retorno recusado = config->grava(1, {QStringLiteral("X"), QStringLiteral("Y"), {}, false, {}});
    EXPECT_FALSE(recusado.sucesso());
    EXPECT_EQ(recusado.texto, QStringLiteral("O conversor não aceitou a configuração!"));
    // The refused write must leave the old owner in place.
    EXPECT_EQ(noArquivo(1).dono, QStringLiteral("Loja"));
    EXPECT_TRUE(dsm.aberto());
    // The message goes to the operator, so it must not show the converter's password.
    EXPECT_FALSE(recusado.texto.contains(QStringLiteral("segredo")));
}

TEST_F(ConfigConversorTest, PortaForaDe1A65535OuSemConversorNaoGravaNada)
{
    ASSERT_EQ(config->escolhe(0, responde(std::nullopt)), ConfigConversor::Escolha::Lida);
    // Covers both sides of the range, text that is not a number, and an empty field. 70000 would
    // wrap to 4464 in 16 bits, so it must be checked before it is narrowed.
    for (const char* porta : {"0", "65536", "70000", "30a0", "", "-1"}) {
        const Retorno r =
            config->grava(0, {QStringLiteral("Matriz"), {}, {}, true, QString::fromLatin1(porta)});
        EXPECT_EQ(r.texto, QStringLiteral("Informe uma porta de 1 a 65535!")) << porta;
    }
    EXPECT_EQ(config->grava(-1, {}).texto, QStringLiteral("Selecione um conversor"));
    EXPECT_EQ(noArquivo(0).dono, QStringLiteral("Loja"));
    // The port read earlier survives the refused writes.
    EXPECT_EQ(config->porta(), QStringLiteral("3000"));
    EXPECT_EQ(PortaConversor(QStringLiteral("65535")), 65535);
    // Blanks around the digits are accepted, and 1 is the lowest port allowed.
    EXPECT_EQ(PortaConversor(QStringLiteral(" 1 ")), 1);
}

TEST_F(ConfigConversorTest, AcoesDoConversorEscolhido)
{
    EXPECT_FALSE(config->piscaLED(-1));
    EXPECT_FALSE(config->status(-1));
    // Blinking works on the protected converter without a password, and it must select index 1
    // first so that the right device blinks.
    ASSERT_TRUE(config->piscaLED(1));
    EXPECT_EQ(dsm.selecionado(), 1);
    EXPECT_EQ(noArquivo(1).piscadas, 1);
    EXPECT_EQ(config->status(0), QStringLiteral("Status: Ok"));

    // The new address needs the password typed for the converter.
    config->mudaIP(1, QStringLiteral("10.0.0.16"));
    EXPECT_EQ(noArquivo(1).ip, QStringLiteral("10.0.0.6"));
    config->escolhe(1, responde(QStringLiteral("segredo")));
    config->mudaIP(1, QStringLiteral("10.0.0.16"));
    EXPECT_EQ(noArquivo(1).ip, QStringLiteral("10.0.0.16"));
    // Searching again rebuilds the list, so the new address comes from the converter itself.
    config->procura();
    EXPECT_EQ(config->lista().at(1).ip, QStringLiteral("10.0.0.16"));
}
