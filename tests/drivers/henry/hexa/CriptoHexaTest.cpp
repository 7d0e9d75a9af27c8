/*
 * Checks the AES and RSA helpers of the Hexa protocol against a published vector, against a fake
 * clock that holds the private key, and on input they must refuse with ErroSistema. An AES message
 * is the 16-byte IV followed by the encrypted blocks, filled up with zeros. A public key arrives
 * as modulus and exponent in Base64.
 */
#include "drivers/henry/hexa/CriptoHexa.h"
#include "core/util/Erros.h"
#include "tests/fakes/hexa/CriptoFake.h"

#include <gtest/gtest.h>

using namespace Hexa;

namespace {

// fromHex skips characters that are not hex digits, so a typo in a vector shortens the result
// instead of failing here.
QByteArray hex(const char* texto)
{
    return QByteArray::fromHex(texto);
}

ChavePublica chaveDe(const ChaveRSAFake& chave)
{
    return {chave.modulo(), chave.expoente()};
}

// ']' is not in the Base64 alphabet, so it cannot occur inside either half.
QByteArray dadosRA(const QByteArray& modulo, const QByteArray& expoente)
{
    return modulo.toBase64() + ']' + expoente.toBase64();
}

} // namespace

TEST(CriptoHexa, DecifraOVetorDoNist)
{
    // NIST SP 800-38A, F.2.2 (CBC-AES128.Decrypt), first block.
    const QByteArray chave = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(DecifraAES(iv + hex("7649abac8119b246cee98e9b12e9197d"), chave),
              hex("6bc1bee22e409f96e93d7e117393172a"));
}

TEST(CriptoHexa, CifraComIVNovoEZerosAteOBloco)
{
    const QByteArray chave = BytesAleatorios(16);
    const QByteArray curto = CifraAES("01+RH+00", chave);
    // 16 bytes of IV plus one block, made of 8 characters and 8 zeros. The zeros are still there
    // after decryption.
    ASSERT_EQ(curto.size(), 32);
    EXPECT_EQ(DecifraAES(curto, chave), QByteArray("01+RH+00") + QByteArray(8, '\0'));
    EXPECT_EQ(CriptoFake::decifra(curto, chave), QByteArray("01+RH+00") + QByteArray(8, '\0'));

    const QByteArray dezesseis(16, 'x');
    EXPECT_EQ(CifraAES(dezesseis, chave).size(), 32) << "a whole block gets no zero block";
    EXPECT_NE(CifraAES("01+RH+00", chave), curto) << "every encryption draws its own IV";
}

TEST(CriptoHexa, RecusaDadosCifradosForaDoTamanho)
{
    const QByteArray chave = BytesAleatorios(16);
    // 0 and 15 are too short to hold the IV; 31 and 33 do not end on a whole block.
    for (const int tamanho : {0, 15, 31, 33})
        EXPECT_THROW(DecifraAES(QByteArray(tamanho, 'a'), chave), ErroSistema) << tamanho;
    EXPECT_THROW(CifraAES("x", QByteArray(8, 'k')), ErroSistema);
}

TEST(CriptoHexa, CifraRSAQueARelogioDecifra)
{
    const ChaveRSAFake relogio(1024);
    // The line end after the key must not upset the reading.
    const ChavePublica chave = LeChavePublica(dadosRA(relogio.modulo(), relogio.expoente()) + "\r\n");
    EXPECT_EQ(chave.bits(), 1024);
    const QByteArray texto(chave.maximoTexto(), 'L');
    const QByteArray cifrado = CifraRSA(chave, texto);
    // The result is as long as the modulus: 1024 / 8 = 128 bytes.
    EXPECT_EQ(cifrado.size(), 128);
    EXPECT_EQ(relogio.decifra(cifrado), texto);
    EXPECT_THROW(CifraRSA(chave, texto + 'L'), ErroSistema);
}

TEST(CriptoHexa, LeChavePublicaRecusaChavesFracasOuIlegiveis)
{
    const ChaveRSAFake boa(1024);
    const ChaveRSAFake curta(512);
    const QByteArray n = boa.modulo();
    struct Caso
    {
        const char* nome;
        QByteArray dados;
        bool aceita;
    };
    // Exponent 1 would leave the text as it is, 0 would turn it into 1, and 2 is even, so it has
    // no matching private exponent. AQAB is a valid 65537, which leaves the modulus as the bad
    // half of that case.
    const Caso casos[] = {
        {"1024 bits, 65537", dadosRA(n, boa.expoente()), true},
        {"exponent 3", dadosRA(n, hex("03")), true},
        {"leading zero byte", dadosRA(QByteArray(1, '\0') + n, boa.expoente()), true},
        {"512 bits", dadosRA(curta.modulo(), curta.expoente()), false},
        {"exponent 1", dadosRA(n, hex("01")), false},
        {"exponent 2", dadosRA(n, hex("02")), false},
        {"exponent 0", dadosRA(n, hex("00")), false},
        {"no separator", n.toBase64(), false},
        {"not Base64", "@@@@]AQAB", false},
        {"empty", "", false},
    };
    for (const Caso& caso : casos) {
        if (caso.aceita)
            EXPECT_NO_THROW(LeChavePublica(caso.dados)) << caso.nome;
        else
            EXPECT_THROW(LeChavePublica(caso.dados), ErroSistema) << caso.nome;
    }
}

TEST(CriptoHexa, ImpressaoDigitalIdentificaAChave)
{
    const ChaveRSAFake a(1024);
    const ChaveRSAFake b(1024);
    const QString impressao = chaveDe(a).impressaoDigital();
    EXPECT_TRUE(impressao.startsWith(QStringLiteral("SHA256:")));
    EXPECT_LE(impressao.size(), 100) << "fits tbconfighexa.chave_publica";
    // Leading zeros do not change the modulus as a number, so the fingerprint must match. The
    // extra parentheses stop the macro from splitting at the commas inside the braces.
    EXPECT_EQ((ChavePublica{QByteArray(2, '\0') + a.modulo(), a.expoente()}.impressaoDigital()), impressao);
    EXPECT_NE(chaveDe(b).impressaoDigital(), impressao);
    EXPECT_NE((ChavePublica{a.modulo(), hex("03")}.impressaoDigital()), impressao);
}
