/*
 * Checks the byte layout of the commands for the REP and the reading of its replies, with no
 * serial line: the expected bytes are built by hand and compared with what the ComandosREP
 * functions return. The clock, employee and employer commands end in a four-digit sum made by
 * Soma, while memory blocks end in a two-byte sum tested by BlocoConfere. Field widths are fixed,
 * and LeStatus and LeEmpregador give no value for a block of another size.
 */
#include "drivers/vendor/serialrep/ComandosREP.h"

#include <gtest/gtest.h>

namespace {

using namespace ComandosREP;

// Appends one byte at a time, so zero bytes are kept as data instead of ending the text.
QByteArray Bytes(std::initializer_list<int> valores)
{
    QByteArray bytes;
    for (const int v : valores)
        bytes += char(v);
    return bytes;
}

// After CLK come second, minute, hour, weekday, day, month and two-digit year: 00 30 15 03 14 01
// 25. The sum covers those fourteen digits without the CLK: 14 x 48 + 25 = 697.
TEST(ComandosREP, DataHoraLevaDiaDaSemanaDeDomingoEmDianteESoma)
{
    // Tuesday 14/01/2025 15:30:00: byte sum 697, modulo 256 = 0xB9.
    EXPECT_EQ(DataHora(QDateTime(QDate(2025, 1, 14), QTime(15, 30, 0))), QByteArray("CLK00301503140125"
                                                                                    "00B9"));
    // The weekday runs from Sunday as 01 to Saturday as 07, whereas QDate counts Monday as 1 and
    // Sunday as 7.
    EXPECT_EQ(DataHora(QDateTime(QDate(2025, 1, 12), QTime(0, 0, 0))).mid(9, 2), QByteArray("01")); // Sunday
    EXPECT_EQ(DataHora(QDateTime(QDate(2025, 1, 18), QTime(0, 0, 0))).mid(9, 2),
              QByteArray("07")); // Saturday
}

// The code keeps its last six digits or is filled with zeros on the right (12 gives 120000), while
// matricula, which keeps its last eight, and pis are filled on the left. The name keeps its last
// 51 characters, so that the closing ";" fits in 52. With the line end that makes 6 + 8 + 12 + 52
// + 2 = 80 bytes.
TEST(ComandosREP, FuncionarioTemCamposDeLarguraFixa)
{
    const QString nome60 = QStringLiteral("ABCDEFGHIJ").repeated(6);
    struct Caso
    {
        char acao;
        QString codigo;
        QString matricula;
        QString pis;
        QString nome;
        QByteArray payload;
    } casos[] = {
        {'N', QStringLiteral("1234567"), QStringLiteral("42"), QStringLiteral("1234567890"),
         QStringLiteral("ANA"),
         "234567"
         "00000042"
         "001234567890" +
             QByteArray("ANA;").leftJustified(52, ' ') + "\r\n"},
        {'A', QStringLiteral("12"), QStringLiteral("123456789"), QStringLiteral("12345678901"), nome60,
         "120000"
         "23456789"
         "012345678901" +
             nome60.right(51).toLatin1() + ";\r\n"},
        // A ";" or a control character of the name would end the field early.
        {'E', QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("JO;SÉ\r\n"),
         "100000"
         "00000001"
         "000000000001" +
             QByteArray("JOS\xC9;").leftJustified(52, ' ') + "\r\n"},
    };
    for (const Caso& c : casos) {
        const QByteArray comando = Funcionario(c.acao, c.codigo, c.matricula, c.pis, c.nome);
        ASSERT_EQ(c.payload.size(), 80);
        // The sum leaves out FU and the action letter.
        EXPECT_EQ(comando, QByteArray("FU") + c.acao + c.payload + Soma(c.payload)) << c.codigo.toStdString();
    }
}

// A name that is too long keeps its last 149 characters plus ";". Then come the document, the CEI,
// the place and the line end: 150 + 14 + 12 + 100 + 2 = 278.
TEST(ComandosREP, EmpregadorTemCamposDeLarguraFixa)
{
    const QString razao150 = QStringLiteral("0123456789").repeated(15);
    const QByteArray comando = Empregador('P', razao150, QStringLiteral("12345678000195"),
                                          QStringLiteral("123"), QStringLiteral("RUA A"));
    const QByteArray payload = razao150.right(149).toLatin1() + ";" + "12345678000195" + "000000000123" +
                               QByteArray("RUA A;").leftJustified(100, ' ') + "\r\n";
    ASSERT_EQ(payload.size(), 278);
    EXPECT_EQ(comando, "EMP" + payload + Soma(payload));
    EXPECT_EQ(Empregador('F', {}, {}, {}, {}).left(4), QByteArray("EMF;"));
}

// Ajuste writes in decimal the byte that stands for minus its argument: 3 gives 256 - 3 = 253,
// while 0 stays 0. Memoria appends the address as four raw bytes, highest first, so 6656 = 0x1A00
// becomes 00 00 1A 00. Soma keeps the low byte: 255 + 255 = 510 = 0x1FE gives 00FE.
TEST(ComandosREP, ComandosSemPayload)
{
    const struct
    {
        QByteArray comando;
        QByteArray esperado;
    } casos[] = {
        {Ajuste(3), "ACL253"},
        {Ajuste(0), "ACL0"},
        {Ajuste(1), "ACL255"},
        {Memoria(6656), "MRP" + Bytes({0x00, 0x00, 0x1A, 0x00})},
        {Memoria(0x12345678), "MRP" + Bytes({0x12, 0x34, 0x56, 0x78})},
        {Status(), "TCM"},
        {LeEmpregador(), "PME"},
        {LeMT(), "LMT"},
        {IniciaMT(), "IMT"},
        {LeCache(), "UPA"},
        {IniciaMemoria(), "RMR"},
        {Soma("\xFF\xFF"), "00FE"},
        {Soma({}), "0000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.comando, c.esperado);
}

// Text is read back only when it is exactly eight hexadecimal digits, in upper or lower case.
// "+0001A00" has eight characters but one is a sign, and "000001A00" has nine digits, so both give
// no value.
TEST(ComandosREP, EnderecoComOitoDigitosHexadecimais)
{
    EXPECT_EQ(Endereco(quint32(0x1A00)), QStringLiteral("00001A00"));
    EXPECT_EQ(Endereco(QStringLiteral("00001A00")), quint32(0x1A00));
    EXPECT_EQ(Endereco(QStringLiteral("00001a00")), quint32(0x1A00));
    EXPECT_EQ(Endereco(QStringLiteral("FFFFFFFF")), quint32(0xFFFFFFFF));
    for (const QString& ruim : {QString(), QStringLiteral("1A00"), QStringLiteral("00001G00"),
                                QStringLiteral("+0001A00"), QStringLiteral("000001A00")})
        EXPECT_FALSE(Endereco(ruim).has_value()) << ruim.toStdString();
}

// The block holds seven two-digit texts (second, minute, hour, weekday, day, month, year), two
// bytes of cache size, four of final address, nine characters of NSR, seventeen of serial number,
// two battery bytes and two more: 14 + 2 + 4 + 9 + 17 + 2 + 2 = 50. Binary numbers have the high
// byte first, and the battery is given as hexadecimal text.
TEST(ComandosREP, StatusLidoNasPosicoesDoBloco)
{
    const QByteArray bloco = "05"
                             "04"
                             "03"
                             "03"
                             "14"
                             "01"
                             "25" +
                             Bytes({0x01, 0x02}) + Bytes({0x00, 0x01, 0x1A, 0x00}) + "000000123" +
                             "00004000000000123" + Bytes({0x0B, 0xB8}) + "xx";
    ASSERT_EQ(bloco.size(), 50);
    for (const QByteArray& b : {bloco, bloco + "yy"}) {
        const auto status = LeStatus(b);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->dataHora, QStringLiteral("14/01/25 03:04:05"));
        EXPECT_EQ(status->tamanhoCache, 0x0102);
        EXPECT_EQ(status->enderecoFinal, quint32(0x11A00));
        EXPECT_EQ(status->nsr, QStringLiteral("000000123"));
        EXPECT_EQ(status->serie, QStringLiteral("00004000000000123"));
        EXPECT_EQ(status->bateria, QStringLiteral("0BB8"));
    }
    // 52 bytes are accepted too, but neither 49 nor the 51 in between.
    EXPECT_FALSE(LeStatus(bloco.left(49)));
    EXPECT_FALSE(LeStatus(bloco + "y"));
}

// The ";" that ends a name or place is read as a blank and the padding is kept, so the fields
// return at full width. The block has 1 + 150 + 14 + 12 + 100 + 2 = 279 bytes.
TEST(ComandosREP, EmpregadorLidoComPontoEVirgulaEmBranco)
{
    const QByteArray razao = QByteArray("EMPRESA;").leftJustified(150, ' ');
    const QByteArray local = QByteArray("RUA;").leftJustified(100, ' ');
    const QByteArray bloco = "1" + razao + "12345678000195" + "000000000123" + local + "\r\n";
    ASSERT_EQ(bloco.size(), 279);
    const auto empregador = LeEmpregador(bloco);
    ASSERT_TRUE(empregador);
    EXPECT_EQ(empregador->tipo, 1);
    EXPECT_EQ(empregador->razaoSocial, QString::fromLatin1(QByteArray("EMPRESA ").leftJustified(150, ' ')));
    EXPECT_EQ(empregador->cpfCnpj, QStringLiteral("12345678000195"));
    EXPECT_EQ(empregador->cei, QStringLiteral("000000000123"));
    EXPECT_EQ(empregador->local.size(), 100);
    EXPECT_EQ(LeEmpregador("2" + bloco.mid(1))->tipo, 2);
    EXPECT_EQ(LeEmpregador("x" + bloco.mid(1))->tipo, 2);
    EXPECT_FALSE(LeEmpregador(bloco.left(278)));
}

// "|" separates the fields of the employer's result text: a name, document or CEI that
// holds one is read with a blank there, so the text gives back every field.
TEST(ComandosREP, EmpregadorLidoComBarraVerticalEmBranco)
{
    const QByteArray bloco = "1" + QByteArray("A|B").leftJustified(150, ' ') + "1234567800019|" +
                             "00000000012|" + QByteArray("RUA|10").leftJustified(100, ' ') + "\r\n";
    ASSERT_EQ(bloco.size(), 279);
    const auto empregador = LeEmpregador(bloco);
    ASSERT_TRUE(empregador);
    EXPECT_TRUE(empregador->razaoSocial.startsWith(u"A B "));
    EXPECT_EQ(empregador->cpfCnpj, QStringLiteral("1234567800019 "));
    EXPECT_EQ(empregador->cei, QStringLiteral("00000000012 "));
    EXPECT_TRUE(empregador->local.startsWith(u"RUA 10 "));
    // Type, name, document, CEI and place are five fields, hence four bars.
    EXPECT_EQ(RetornoEmpregador(*empregador).count(u'|'), 4);
}

// The 512 data bytes are followed by their sum modulo 65536, high byte first; the same two bytes
// swapped, or just one of them, fail.
TEST(ComandosREP, BlocoConfereASomaDeDezesseisBits)
{
    QByteArray memoria;
    for (int i = 0; i < 512; ++i)
        memoria += char(i % 256);
    // Sum of 0..255 twice = 65280 = 0xFF00.
    EXPECT_TRUE(BlocoConfere(memoria + Bytes({0xFF, 0x00})));
    EXPECT_FALSE(BlocoConfere(memoria + Bytes({0x00, 0xFF})));
    EXPECT_FALSE(BlocoConfere(memoria + Bytes({0xFF})));
    EXPECT_TRUE(BlocoConfere(QByteArray(512, char(0xFF)) + Bytes({0xFE, 0x00}))); // 130560 & 0xFFFF
}

TEST(ComandosREP, TextosPassamByteAByte)
{
    QByteArray todos;
    for (int i = 0; i < 256; ++i)
        todos += char(i);
    // All 256 byte values, zero included, must survive the way to text and back, while TextoLivre
    // drops the ";", the tab and 0x7F.
    EXPECT_EQ(ParaLinha(DaLinha(todos)), todos);
    EXPECT_EQ(TextoLivre(QStringLiteral("A;B\tC\x7F")), QStringLiteral("ABC"));
    EXPECT_TRUE(TemSeparador(QStringLiteral("12;3")));
    EXPECT_FALSE(TemSeparador(QStringLiteral("123")));
}

} // namespace
