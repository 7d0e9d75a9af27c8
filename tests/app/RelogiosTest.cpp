/*
 * Checks how a collector record is turned into what a clock list displays and into connection
 * settings: the picture number, the location text, the SComConfig and the details panel. Each test
 * builds its record with the coletor helper, changes the fields it is about and compares the
 * results of static ListaRelogios calls. No window, database or device takes part, so the tests
 * share no state and can run in any order. Most cases sit in tables, where one row is one
 * combination of model, link and mode.
 */
#include "app/Relogios.h"

#include <QPair>
#include <gtest/gtest.h>

namespace {

DadosColetor coletor(const char* modelo, const char* ativo = "S", const char* ligacao = "T")
{
    DadosColetor c;
    c.tipoequipamento = QString::fromLatin1(modelo);
    c.ativo = QString::fromLatin1(ativo);
    c.tipocomunicacao = QString::fromLatin1(ligacao);
    c.ip = QStringLiteral("10.1.2.3");
    c.portaip = QStringLiteral("3000");
    c.com = QStringLiteral("4");
    return c;
}

} // namespace

TEST(ListaRelogios, ImagemELocalPorModelo)
{
    struct Caso
    {
        const char* modelo;
        int ativo;
        int inativo;
        const char* local;
    };
    // An inactive clock's picture is the active one's plus one, except TOPD, which has 18 for
    // both. REPIP gives "COM4" although the helper leaves its link at "T", so its location does
    // not follow the link code as that of a 7X does.
    const Caso casos[] = {
        {"PRISMA", 6, 7, "10.1.2.3:3000"},
        {"REPSUP", 6, 7, "10.1.2.3:3000"},
        {"REPSUP671", 6, 7, "10.1.2.3:3000"},
        {"SFADV", 6, 7, "10.1.2.3:3000"},
        {"REPIP", 8, 9, "COM4"},
        {"MDREP", 10, 11, "10.1.2.3:3000"},
        {"HEXA", 12, 13, "10.1.2.3:3000"},
        {"COMPAC", 14, 15, "10.1.2.3:3000"},
        {"CI671", 16, 17, "10.1.2.3:3000"},
        {"CLASS", 16, 17, "10.1.2.3:3000"},
        {"TOPD", 18, 18, "10.1.2.3:3000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        EXPECT_EQ(ListaRelogios::Imagem(coletor(c.modelo, "S")), c.ativo);
        EXPECT_EQ(ListaRelogios::Imagem(coletor(c.modelo, "N")), c.inativo);
        EXPECT_EQ(ListaRelogios::Local(coletor(c.modelo)), QString::fromLatin1(c.local));
    }
    // A model code outside the tables: caption only.
    EXPECT_EQ(ListaRelogios::Imagem(coletor("XPTO")), ListaRelogios::SemImagem);
    // The unknown model has no location at all (nullopt), which is not the same as the empty text
    // that a 7X with an unknown link gives in LocalEConexao7XPorLigacao.
    EXPECT_EQ(ListaRelogios::Local(coletor("XPTO")), std::nullopt);
}

// A Control iD 671 clock is reached on the HTTPS port unless another is stored.
TEST(ListaRelogios, LocalDoControlIdMostraAPortaForaDaHttps)
{
    // An empty port counts as the default one, and " 443 " shows that spaces around the stored
    // text are ignored before the comparison. Only 3102 is a different port, so only that row
    // keeps its suffix.
    const QPair<const char*, const char*> casos[] = {
        {"3102", "10.1.2.3:3102"}, {"443", "10.1.2.3"}, {"", "10.1.2.3"}, {" 443 ", "10.1.2.3"}};
    for (const auto& [porta, local] : casos) {
        DadosColetor c = coletor("CI671");
        c.portaip = QString::fromLatin1(porta);
        EXPECT_EQ(ListaRelogios::Local(c), QString::fromLatin1(local)) << porta;
    }
}

TEST(ListaRelogios, Imagem7XPorPlacaCatracaEConfiguracao)
{
    struct Caso
    {
        int placa;
        const char* catraca;
        const char* recebeuconfig;
        const char* ativo;
        int imagem;
    };
    // The odd pictures go with recebeuconfig "S", not with an inactive clock: the second row is
    // active and still gets 1. Board 3 gives 4 or 5 whether catraca is "N" or "S".
    const Caso casos[] = {
        {0, "N", "N", "S", 0}, {0, "N", "S", "S", 1}, {1, "S", "N", "S", 2},
        {1, "S", "S", "N", 3}, {3, "N", "N", "S", 4}, {3, "S", "S", "N", 5},
    };
    for (const Caso& c : casos) {
        DadosColetor d = coletor("7X", c.ativo);
        d.placa = c.placa;
        d.catraca = QString::fromLatin1(c.catraca);
        d.recebeuconfig = QString::fromLatin1(c.recebeuconfig);
        EXPECT_EQ(ListaRelogios::Imagem(d), c.imagem) << c.placa << c.catraca << c.recebeuconfig;
    }
}

TEST(ListaRelogios, LocalEConexao7XPorLigacao)
{
    struct Caso
    {
        const char* ligacao;
        const char* local;
        int tipoConexao;
    };
    // The codes "X" and "" stand for any link outside the known ones: the connection type falls
    // back to Serial232 while the location is an empty text, not nullopt.
    const Caso casos[] = {
        {"T", "10.1.2.3:3000", SComConfig::TcpIp},
        {"2", "COM4", SComConfig::Serial232},
        {"4", "COM4", SComConfig::Serial485},
        {"M", "COM4", SComConfig::Modem},
        {"U", "USB", SComConfig::Usb},
        {"X", "", SComConfig::Serial232},
        {"", "", SComConfig::Serial232},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ligacao);
        DadosColetor d = coletor("7X", "S", c.ligacao);
        // Every source field is filled in for each link, so the empty and zero values expected
        // below prove that Conexao copies only the group belonging to the link. A Modem row, for
        // instance, must leave tcpip and serial untouched.
        d.numrel = QStringLiteral("07");
        d.velocidade = 2;
        d.telefone = QStringLiteral("1133334444");
        d.modocom = QStringLiteral("3");
        d.catraca = QStringLiteral("S");
        EXPECT_EQ(ListaRelogios::Local(d), QString::fromLatin1(c.local));
        const SComConfig s = ListaRelogios::Conexao(d);
        EXPECT_EQ(s.tipoConexao, c.tipoConexao);
        EXPECT_EQ(s.modo, 3);
        EXPECT_TRUE(s.catraca);
        const bool tcp = c.tipoConexao == SComConfig::TcpIp;
        EXPECT_EQ(s.tcpip.ip, tcp ? QStringLiteral("10.1.2.3") : QString());
        EXPECT_EQ(s.tcpip.porta, tcp ? 3000 : 0);
        // The connection type alone cannot decide this, because "X" and "" also report Serial232
        // yet carry no serial settings. The link code "2" is therefore compared directly. For "2"
        // and "4" the clock number 7 comes from the text "07".
        const bool serial =
            c.tipoConexao == SComConfig::Serial485 || QLatin1String(c.ligacao) == QLatin1String("2");
        EXPECT_EQ(s.serial.porta, serial ? QStringLiteral("COM4") : QString());
        EXPECT_EQ(s.serial.velocidade, serial ? 2 : 0);
        EXPECT_EQ(s.serial.numeroRelogio, serial ? 7 : 0);
        const bool modem = c.tipoConexao == SComConfig::Modem;
        EXPECT_EQ(s.modem.telefone, modem ? QStringLiteral("1133334444") : QString());
        EXPECT_EQ(s.modem.porta, modem ? QStringLiteral("COM4") : QString());
    }
    // A mode that is not a number reads as 0, and a record whose catraca was never set counts as
    // having none.
    DadosColetor semModo = coletor("7X");
    semModo.modocom = QStringLiteral("x");
    EXPECT_EQ(ListaRelogios::Conexao(semModo).modo, 0);
    EXPECT_FALSE(ListaRelogios::Conexao(semModo).catraca);
}

TEST(ListaRelogios, DetalhesPorLigacaoModoEModelo)
{
    struct Caso
    {
        const char* modelo;
        const char* ligacao;
        const char* modocom;
        // In these optional fields nullopt means that no value is given, while an empty QString is
        // a value that blanks the text. The comparisons below keep the two apart, so a row must
        // use the right one.
        std::optional<QString> ligacaoTexto;
        std::optional<int> imagem;
        std::optional<QString> modo;
        QString registros;
    };
    // The record count is padded with zeros to six digits: 12 becomes "000012".
    const QString doze = QStringLiteral("000012 registros");
    // The mode is matched as text: "1" gives "Online", but "01" gives nullopt although both are
    // the number 1. The link picture is 0 for "T", 1 for both serial links, 2 for "M" and 3 for
    // "U".
    const Caso casos[] = {
        {"HEXA", "T", "2", QStringLiteral("IP: 10.1.2.3:3000"), 0, QStringLiteral("On/offline"), doze},
        {"7X", "2", "0", QStringLiteral("Serial 232 - COM 4"), 1, QStringLiteral("Offline"), doze},
        {"7X", "4", "3", QStringLiteral("Serial 485 - COM 4"), 1, QStringLiteral("On/Off ctrl"), doze},
        {"7X", "U", "1", QStringLiteral("USB"), 3, QStringLiteral("Online"), doze},
        {"7X", "M", "1", QStringLiteral("Modem - Tel: 5511"), 2, QStringLiteral("Online"), doze},
        // Another link or mode leaves the label and the picture as they were.
        {"7X", "X", "4", std::nullopt, std::nullopt, std::nullopt, doze},
        {"7X", "T", "01", QStringLiteral("IP: 10.1.2.3:3000"), 0, std::nullopt, doze},
        // PRISMA empties the mode and the records; REPIP and MDREP show the REP number.
        {"PRISMA", "T", "1", QStringLiteral("IP: 10.1.2.3:3000"), 0, QString(), QString()},
        {"REPIP", "2", "1", QStringLiteral("Serial 232 - COM 4"), 1, QStringLiteral("00004000000012345"),
         QString()},
        {"MDREP", "T", "1", QStringLiteral("IP: 10.1.2.3:3000"), 0, QStringLiteral("00004000000012345"),
         QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + " " + c.ligacao + " " + c.modocom);
        // The variable hides the helper of the same name from its own initializer on, so the call
        // needs the leading :: to reach the function.
        DadosColetor coletor = ::coletor(c.modelo, "S", c.ligacao);
        coletor.descricao = QStringLiteral("Portaria");
        coletor.modocom = QString::fromLatin1(c.modocom);
        coletor.telefone = QStringLiteral("5511");
        coletor.codigocoletor = QStringLiteral("00004000000012345");
        coletor.qtderegistros = 12;
        const ListaRelogios::Detalhes d = ListaRelogios::DetalhesDoColetor(coletor);
        // The maker's simulated component is said beside the name.
        EXPECT_EQ(d.descricao, qstrcmp(c.modelo, "MDREP") == 0 ? QStringLiteral("Portaria (simulado)")
                                                               : QStringLiteral("Portaria"));
        EXPECT_EQ(d.ligacao, c.ligacaoTexto);
        EXPECT_EQ(d.imagemLigacao, c.imagem);
        EXPECT_EQ(d.modo, c.modo);
        EXPECT_EQ(d.registros, c.registros);
        EXPECT_EQ(d.dataColeta, std::nullopt); // no collection yet: the box is hidden
    }
}

TEST(ListaRelogios, DetalhesDaUltimaColeta)
{
    DadosColetor c = coletor("HEXA");
    // Day and month come out with two digits and the day first, so 5 March gives "05/03/2024". The
    // time 17:40 must not show up in the text.
    c.ultimacoleta = QDateTime(QDate(2024, 3, 5), QTime(17, 40));
    c.dadosultimacoleta = QStringLiteral("42 registros coletados");
    const ListaRelogios::Detalhes d = ListaRelogios::DetalhesDoColetor(c);
    EXPECT_EQ(d.dataColeta, QStringLiteral("Data: 05/03/2024"));
    EXPECT_EQ(d.dadosColeta, QStringLiteral("42 registros coletados"));
}
