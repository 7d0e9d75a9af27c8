/*
 * Checks the small helpers shared by the program: Base64, hexadecimal and buffer conversion,
 * document number validation, text and code handling, tag and employee record parsing, dates and
 * address lookup. The tests are independent and mostly compare fixed inputs with fixed results.
 * The PIS test alone needs a settings file, because a key there switches the validation off.
 */
#include "core/util/Rotinas.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Base64.h"
#include "core/util/Erros.h"
#include "core/util/LowLevel.h"
#include "core/util/Validacoes.h"

#include <QTemporaryDir>
#include <limits>
#include <gtest/gtest.h>

using namespace Rotinas;

TEST(Base64, CodificaEDecodifica)
{
    EXPECT_EQ(CodificaBase64("abc"), QByteArray("YWJj"));
    EXPECT_EQ(CodificaBase64("ab"), QByteArray("YWI="));
    EXPECT_EQ(CodificaBase64(""), QByteArray());
    EXPECT_EQ(DecodificaBase64("YWJj"), QByteArray("abc"));
    EXPECT_EQ(DecodificaBase64("YWI="), QByteArray("ab"));
    EXPECT_EQ(DecodificaBase64("YQ=="), QByteArray("a"));
    QByteArray todos;
    for (int i = 0; i < 256; ++i)
        todos += char(i);
    // Steps of 37 give lengths that leave 0, 1 and 2 bytes over a multiple of three, so the
    // unpadded form and both padded forms are covered.
    for (int n = 0; n <= 256; n += 37)
        EXPECT_EQ(DecodificaBase64(CodificaBase64(todos.left(n))), todos.left(n));
}

TEST(Base64, EntradaInvalidaDaVazio)
{
    // Apart from the empty text, these have a wrong length, a character outside the alphabet, or
    // padding that is too long or not at the end. Nothing is decoded in part: "YQ==YWJj" gives
    // empty although both halves are valid alone.
    for (const char* entrada : {"", "YWJ", "YW J", "YQ=a", "Y===", "=QQQ", "YWJj====", "YW*j", "YQ==YWJj"})
        EXPECT_EQ(DecodificaBase64(entrada), QByteArray()) << entrada;
}

TEST(LowLevel, PadStrEHexToStr)
{
    // With true the text is aligned right: it keeps its last characters when too long and is
    // filled on the left when short. With false it keeps the first ones.
    EXPECT_EQ(lowlevel::PadStr(QStringLiteral("98765"), u'0', 3, true), QStringLiteral("765"));
    EXPECT_EQ(lowlevel::PadStr(QStringLiteral("98765"), u'0', 3, false), QStringLiteral("987"));
    EXPECT_EQ(lowlevel::PadStr(QStringLiteral("7"), u'0', 3, true), QStringLiteral("007"));
    EXPECT_EQ(lowlevel::HexToStr(QStringLiteral("4142")), QByteArray("AB"));
    // With an odd number of digits the first one is dropped, leaving 4142.
    EXPECT_EQ(lowlevel::HexToStr(QStringLiteral("14142")), QByteArray("AB"));
    EXPECT_EQ(lowlevel::HexToStr(QStringLiteral("ff03")), QByteArray("\xff\x03"));
}

TEST(LowLevel, ErrosComSeuTexto)
{
    try {
        // Dropping the odd digit leaves no pair to convert, which is an error and not an empty
        // result.
        lowlevel::HexToStr(QStringLiteral("4"));
        FAIL();
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Endereços para BuftoChr inválidos"));
    }
    EXPECT_THROW(lowlevel::HexToStr(QStringLiteral("4G")), ErroSistema);
    EXPECT_THROW(lowlevel::BuftoChr(QByteArray("abc"), 1, 5), ErroSistema);
    // Positions start at zero and include both ends, so 1 to 2 of "abcd" is "bc". A start just
    // after the end gives an empty result, while an end beyond the buffer throws.
    EXPECT_EQ(lowlevel::BuftoChr(QByteArray("abc"), 2, 1), QByteArray());
    EXPECT_EQ(lowlevel::BuftoChr(QByteArray("abcd"), 1, 2), QByteArray("bc"));
    EXPECT_THROW(lowlevel::BufToStr(QByteArray()), ErroSistema);
}

TEST(LowLevel, HexToBufRecusaEnderecosDistantes)
{
    // So far apart that their distance does not fit an int: refused, the buffer untouched.
    QByteArray buffer("abc");
    // 1 minus the smallest int is 2147483649, two more than an int can hold.
    EXPECT_THROW(lowlevel::HexToBuf(QStringLiteral("41"), buffer, 1, std::numeric_limits<int>::min()),
                 ErroSistema);
    EXPECT_THROW(lowlevel::HexToBuf(QStringLiteral("41"), buffer, std::numeric_limits<int>::max(), -1),
                 ErroSistema);
    EXPECT_EQ(buffer, QByteArray("abc"));
    // With the smaller address first nothing is thrown, and the buffer still stays as it was.
    lowlevel::HexToBuf(QStringLiteral("41"), buffer, std::numeric_limits<int>::min(), 1);
    EXPECT_EQ(buffer, QByteArray("abc"));
}

TEST(Validacoes, CpfCnpj)
{
    // For 529982247 the weights 10 down to 2 add up to 295, and 2950 mod 11 gives the first check
    // digit, 2. Punctuation is refused in a CPF but accepted in a CNPJ.
    struct Caso
    {
        const char* texto;
        bool cpf;
        bool cnpj;
    } casos[] = {
        {"52998224725", true, false},
        {"529.982.247-25", false, false},
        {"52998224726", false, false},
        {"11111111111", false, false}, // check digits fit, but every digit is the same
        {"11222333000181", false, true},
        {"11.222.333/0001-81", false, true},
        {"11222333000182", false, false},
        {"00000000000000", false, false},
        {"", false, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Validacoes::ValidaCPF(QString::fromLatin1(c.texto)), c.cpf) << c.texto;
        EXPECT_EQ(Validacoes::ValidaCNPJ(QString::fromLatin1(c.texto)), c.cnpj) << c.texto;
    }
}

TEST(Validacoes, PisComAChaveValidaPis)
{
    // For 1205469753 the weights 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 add up to 205; 205 mod 11 is 7 and
    // 11 - 7 gives the check digit 4. For 1234567890 the sum 231 leaves 0, and the resulting 11
    // counts as digit 0.
    struct Caso
    {
        const char* texto;
        bool valido;
    } casos[] = {
        {"12054697534", true},
        {"120.54697.53-4", true},
        {"012054697534", false},
        {"12054697535", false},
        {"00000000000", false},
        {"1205469753", false},
        {"", false},
        {"17012345673", true},
        {"12345678900", true},
        {"120546975341234567890", false},
    };
    QTemporaryDir pasta;
    // The file does not exist yet, so the first loop runs with the key's default, which is to
    // validate.
    IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
    for (const Caso& c : casos)
        EXPECT_EQ(Rotinas::ValidaPIS(QString::fromLatin1(c.texto), ini), c.valido) << c.texto;
    // With the key off every text in the table passes, even the empty one.
    gravar(ini, Chaves::ValidaPis, false);
    for (const Caso& c : casos)
        EXPECT_TRUE(Rotinas::ValidaPIS(QString::fromLatin1(c.texto), ini)) << c.texto;
}

TEST(Rotinas, TextosECodigos)
{
    EXPECT_EQ(CompletaTexto(QStringLiteral("87"), 20, false, QStringLiteral("0")),
              QStringLiteral("00000000000000000087"));
    EXPECT_EQ(CompletaTexto(QStringLiteral("abc"), 5, true), QStringLiteral("abc  "));
    EXPECT_EQ(CompletaTexto(QStringLiteral("abcdef"), 3, true), QStringLiteral("abc"));
    EXPECT_EQ(CompletaTexto(QStringLiteral("a"), 4, true, QString()), QStringLiteral("a   "));
    // The filler is added whole until the width is reached: 1, 3, then 5 characters, one more than
    // asked.
    EXPECT_EQ(CompletaTexto(QStringLiteral("a"), 4, true, QStringLiteral("xy")), QStringLiteral("axyxy"));
    // The result is searched again: "aabb" becomes "aab", which still holds "ab" and becomes "aa".
    EXPECT_EQ(SubstituiTexto(QStringLiteral("ab"), QStringLiteral("a"), QStringLiteral("aabb")),
              QStringLiteral("aa"));
    // Case is ignored but spacing is not: the text without the space, below, stays unchanged.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("with (nolock)"), QString(),
                             QStringLiteral("select * from tb WITH (NOLOCK) where")),
              QStringLiteral("select * from tb  where"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("with (nolock)"), QString(), QStringLiteral("tb with(nolock)")),
              QStringLiteral("tb with(nolock)"));
    // The three results agree with removing leading zeros from the first code alone: "0" becomes
    // empty and differs from "00", while "000" equals the empty text.
    EXPECT_TRUE(ComparaCodigos(QStringLiteral("0004567"), QStringLiteral("4567")));
    EXPECT_FALSE(ComparaCodigos(QStringLiteral("0"), QStringLiteral("00")));
    EXPECT_TRUE(ComparaCodigos(QStringLiteral("000"), QString()));
    EXPECT_EQ(ApenasDigitos(QStringLiteral("12.a3-4")), QStringLiteral("1234"));
}

TEST(Rotinas, RemoveAcentos)
{
    EXPECT_EQ(RemoveAcentos(QStringLiteral("Conceição & Cia Ltda")), QStringLiteral("Conceicao E Cia Ltda"));
    EXPECT_EQ(RemoveAcentos(QStringLiteral("ÀÁÃÂÉÊÍÓÕÔÚÜÇàáãâéêíóõôúüçªº")),
              QStringLiteral("AAAAEEIOOOUUCaaaaeeiooouucao"));
    // Accented letters outside the conversion set pass through unchanged.
    EXPECT_EQ(RemoveAcentos(QStringLiteral("ÈÌÒÙñ")), QStringLiteral("ÈÌÒÙñ"));
}

TEST(Rotinas, ExtraiTag)
{
    EXPECT_EQ(ExtraiTag(QStringLiteral("<html><NumRep>00004000</numrep></html>"), QStringLiteral("NUMREP")),
              QStringLiteral("00004000"));
    EXPECT_EQ(ExtraiTag(QStringLiteral("<a>x</a><b>Valor</B>"), QStringLiteral("b")),
              QStringLiteral("Valor"));
    EXPECT_EQ(ExtraiTag(QStringLiteral("<b>sem fim"), QStringLiteral("b")), QString());
    // A closing tag that comes before the opening one does not count as its end.
    EXPECT_EQ(ExtraiTag(QStringLiteral("</b>antes<b>"), QStringLiteral("b")), QString());
    EXPECT_EQ(ExtraiTag(QStringLiteral("sem inicio</b>"), QStringLiteral("b")), QString());
}

TEST(Rotinas, LeColabHenry)
{
    TColabHenry c;
    // Fields are separated by "[" and the codes by "}". The text up to "+" is not part of the PIS.
    LeColabHenry(QStringLiteral("00+012054697534[JOSE DA SILVA[1[2[123}456"), c);
    EXPECT_EQ(c.Pis, QStringLiteral("012054697534"));
    EXPECT_EQ(c.Nome, QStringLiteral("JOSE DA SILVA"));
    EXPECT_TRUE(c.VerificaDigital);
    EXPECT_EQ(c.Codigos, QStringList({QStringLiteral("123"), QStringLiteral("456")}));

    // The same record is filled again without the prefix, so the earlier codes must be replaced.
    // An empty last field gives one empty code, not an empty list.
    LeColabHenry(QStringLiteral("012054697534[MARIA[0[1["), c);
    EXPECT_FALSE(c.VerificaDigital);
    EXPECT_EQ(c.Codigos, QStringList({QString()}));
}

TEST(Rotinas, VersoesEDataPorExtenso)
{
    EXPECT_EQ(FormataVersao(QStringLiteral("2.4.1.37")), QStringLiteral("2.4.1.37"));
    // The short form leaves out the third of the four parts.
    EXPECT_EQ(FormataVersaoCurta(QStringLiteral("2.4.1.37")), QStringLiteral("2.4.37"));
    EXPECT_EQ(FormataVersaoCurta(QStringLiteral("sem versao")), QString());
    EXPECT_FALSE(VersaoExe().isEmpty());
    EXPECT_EQ(DataPorExtenso(QDate(2024, 3, 5)), QStringLiteral("Terça, 05 de Março de 2024"));
    EXPECT_EQ(DataPorExtenso(QDate(2026, 12, 13)), QStringLiteral("Domingo, 13 de Dezembro de 2026"));
}

TEST(Rotinas, ResolveIP)
{
    EXPECT_EQ(ResolveIP(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
    // The .invalid domain is reserved and does not resolve, so the failure does not depend on a
    // real host.
    EXPECT_THROW(ResolveIP(QStringLiteral("nao-existe.invalid")), ErroSistema);
}
