/*
 * Exercises the simulated converter driver, which keeps its converters in a file instead of
 * talking to a network. The fixture points Globais::PastaSistema to a temporary folder, so each
 * test starts without that file. Tests write converters or planned failures through the static
 * methods, call the driver as the application would, and read the file back to see what changed.
 * Passwords, addresses and failures are thus checked against stored state and not just return
 * values.
 */
#include "platform/dsm/DsmSimulado.h"

#include "core/Globais.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DsmSimuladoTest : public ::testing::Test
{
protected:
    // The slash is added because QTemporaryDir::path() has none at its end and the folder is used
    // as a prefix. The old value is kept for TearDown, as the global outlives the test.
    void SetUp() override { anterior_ = std::exchange(Globais::PastaSistema, pasta_.path() + u'/'); }
    void TearDown() override { Globais::PastaSistema = anterior_; }

    // Ports, status and blink count are left at the defaults of Conversor; the write test below
    // depends on the default port being 3000.
    static DsmSimulado::Conversor conversor(const QString& mac, const QString& ip, const QString& senha = {})
    {
        DsmSimulado::Conversor c;
        c.mac = mac;
        c.ip = ip;
        c.dono = QStringLiteral("Loja");
        c.dispositivo = QStringLiteral("Portaria");
        c.senha = senha;
        return c;
    }
    // What a search reports: "mac|ip|owner|device" per converter, then the last progress.
    QStringList procura()
    {
        // The handlers write to this list, which is local to the call, so they are set again for
        // each search. Searches in these tests go through this helper for that reason.
        QStringList achados;
        dsm.OnBroadItem = [&](const QString& mac, const QString& ip, const QString& dono,
                              const QString& dispositivo, int, bool valido) {
            achados << QStringList{mac, ip, dono, dispositivo}.join(u'|');
            EXPECT_TRUE(valido);
        };
        // The driver passes the maximum first; the text is turned round to position/maximum, so
        // "1/1" is a finished search over one converter.
        dsm.OnProgress = [&](int maximo, int posicao) {
            progresso = QStringLiteral("%1/%2").arg(posicao).arg(maximo);
        };
        dsm.Procura();
        return achados;
    }

    QTemporaryDir pasta_;
    DsmSimulado dsm;
    QString progresso;

private:
    QString anterior_;
};

} // namespace

TEST_F(DsmSimuladoTest, UmArquivoAusenteNasceComUmConversorQueSoODonoLe)
{
    dsm.Abre();
    EXPECT_TRUE(dsm.aberto());
    QFile arquivo(DsmSimulado::arquivo());
    ASSERT_TRUE(arquivo.exists());
    // The file holds the converters' passwords, so group and others may not read it, nor may
    // others write it.
    EXPECT_EQ(arquivo.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_EQ(procura(), QStringList{QStringLiteral("0.36.119.80.1.2|127.0.0.1|Tibbo|DS100")});
    EXPECT_EQ(progresso, QStringLiteral("1/1"));

    // The record goes in with an empty password, which the converter created by default accepts.
    TConfigTibbo lido;
    ASSERT_TRUE(dsm.LeConfiguracao(QStringLiteral("127.0.0.1"), lido));
    EXPECT_EQ(lido.porta, 3001);
    EXPECT_EQ(lido.mac, QStringLiteral("0.36.119.80.1.2"));
}

TEST_F(DsmSimuladoTest, LeituraPedeASenhaDoConversorEGravacaoAutorizadaPelaSenhaLida)
{
    // The password is stored with the converter, and the driver compares the caller's one with it.
    DsmSimulado::gravaConversores(
        {conversor(QStringLiteral("0.36.1.1.1.1"), QStringLiteral("10.0.0.5"), QStringLiteral("segredo"))});
    struct Caso
    {
        const char* ip;
        const char* senha;
        bool lido;
    };
    // Blank password, wrong password, right password at an address no converter has, and finally
    // the pair that matches.
    for (const Caso& caso : {Caso{"10.0.0.5", "", false}, Caso{"10.0.0.5", "errada", false},
                             Caso{"10.0.0.6", "segredo", false}, Caso{"10.0.0.5", "segredo", true}}) {
        TConfigTibbo registro;
        // The record is both input and output: its password field authorises the read, and the
        // rest is filled in by it.
        registro.senha = QString::fromLatin1(caso.senha);
        EXPECT_EQ(dsm.LeConfiguracao(QString::fromLatin1(caso.ip), registro), caso.lido)
            << caso.ip << " " << caso.senha;
        EXPECT_EQ(registro.senha, QString::fromLatin1(caso.senha)); // never the stored one
    }

    TConfigTibbo novo;
    novo.mac = QStringLiteral("0.36.1.1.1.1");
    novo.ip = QStringLiteral("10.0.0.5");
    novo.dono = QStringLiteral("Fábrica");
    novo.dispositivo = QStringLiteral("Recepção");
    // The assignment sets both ports, and both are read back after the write.
    novo.porta = novo.porta2 = 3005;
    EXPECT_FALSE(dsm.GravaConfiguracao(novo, QStringLiteral("10.0.0.5"), QStringLiteral("errada")));
    // A refused write leaves the file untouched: the port is still the default, not 3005.
    EXPECT_EQ(DsmSimulado::conversores().at(0).porta, 3000);
    // Authorisation comes from the third argument, the password in force until now. The one inside
    // the record is the new password to store, so writing a record without it clears the
    // protection.
    ASSERT_TRUE(dsm.GravaConfiguracao(novo, QStringLiteral("10.0.0.5"), QStringLiteral("segredo")));
    const DsmSimulado::Conversor gravado = DsmSimulado::conversores().at(0);
    EXPECT_EQ(gravado.dono, QStringLiteral("Fábrica"));
    EXPECT_EQ(gravado.porta, 3005);
    EXPECT_EQ(gravado.porta2, 3005);
    EXPECT_TRUE(gravado.senha.isEmpty()); // the new record had none

    EXPECT_FALSE(dsm.MudaIP(QStringLiteral("0.36.9.9.9.9"), QStringLiteral("10.0.0.5"),
                            QStringLiteral("10.0.0.9"), {})); // another converter's MAC
    // The last part, 300, does not fit in an address byte, so the change is refused even though
    // the MAC is right.
    EXPECT_FALSE(dsm.MudaIP(QStringLiteral("0.36.1.1.1.1"), QStringLiteral("10.0.0.5"),
                            QStringLiteral("10.0.0.300"), {}));
    // The last argument is the same in the three calls, so only the MAC and the new address decide
    // between refusal and success.
    ASSERT_TRUE(dsm.MudaIP(QStringLiteral("0.36.1.1.1.1"), QStringLiteral("10.0.0.5"),
                           QStringLiteral("10.0.0.9"), {}));
    EXPECT_EQ(procura(), QStringList{QStringLiteral("0.36.1.1.1.1|10.0.0.9|Fábrica|Recepção")});
}

TEST_F(DsmSimuladoTest, ChamadasFalhamAPedidoDoArquivo)
{
    DsmSimulado::gravaConversores({conversor(QStringLiteral("0.36.1.1.1.1"), QStringLiteral("10.0.0.5"))});
    // Failures are named after the driver's methods. Those not listed keep working, as the read
    // below shows.
    DsmSimulado::defineFalhas({QStringLiteral("Procura"), QStringLiteral("GravaConfiguracao")});
    EXPECT_TRUE(procura().isEmpty());
    TConfigTibbo registro;
    ASSERT_TRUE(dsm.LeConfiguracao(QStringLiteral("10.0.0.5"), registro));
    EXPECT_FALSE(dsm.GravaConfiguracao(registro, QStringLiteral("10.0.0.5"), {}));

    // The new list replaces the old one instead of adding to it: Procura and GravaConfiguracao
    // work again while the read now fails.
    DsmSimulado::defineFalhas({QStringLiteral("LeConfiguracao")});
    EXPECT_EQ(procura().size(), 1);
    EXPECT_FALSE(dsm.LeConfiguracao(QStringLiteral("10.0.0.5"), registro));
    // The record still holds what the successful read above put in it, so it can be changed and
    // written even though reading is failing now.
    registro.porta = registro.porta2 = 3002;
    EXPECT_TRUE(dsm.GravaConfiguracao(registro, QStringLiteral("10.0.0.5"), {}));
    EXPECT_EQ(DsmSimulado::conversores().at(0).porta2, 3002);
}

TEST_F(DsmSimuladoTest, StatusDoConversorETextos)
{
    DsmSimulado::Conversor c = conversor(QStringLiteral("0.36.1.1.1.1"), QStringLiteral("10.0.0.5"));
    // The status is stored in the file, so a test can put a converter in any state without a
    // device.
    c.status = 5;
    DsmSimulado::gravaConversores({c});
    EXPECT_EQ(TextoStatus(dsm.Status(QStringLiteral("10.0.0.5"))), QStringLiteral("Programando..."));
    // An address with no converter gets a text of its own, different from the unknown error given
    // to unlisted codes.
    EXPECT_EQ(TextoStatus(dsm.Status(QStringLiteral("10.0.0.7"))), QStringLiteral("Não disponível"));
    // 7 and -1 lie on either side of the known codes, so both ends fall back to the unknown error.
    const std::pair<int, const char*> textos[] = {{0, "Ok"},
                                                  {1, "Erro"},
                                                  {2, "Upgrade"},
                                                  {3, "IP Inválido"},
                                                  {6, "Overflow"},
                                                  {7, "Erro desconhecido"},
                                                  {-1, "Erro desconhecido"}};
    for (const auto& [valor, texto] : textos)
        EXPECT_EQ(TextoStatus(valor), QString::fromUtf8(texto)) << valor;

    EXPECT_TRUE(dsm.PiscaLED(QStringLiteral("10.0.0.5")));
    EXPECT_FALSE(dsm.PiscaLED(QStringLiteral("10.0.0.7")));
    // Blinks are counted in the file. The count is 1 after two calls, since the call to the absent
    // address added nothing.
    EXPECT_EQ(DsmSimulado::conversores().at(0).piscadas, 1);
}
