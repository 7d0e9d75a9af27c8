/*
 * Checks the bytes and text of the Prisma protocol without a clock or a socket. MontaPacote wraps
 * a payload in STX, length, checksum and ETX, and LePacote reads a buffer back and reports
 * Completo, Incompleto or Invalido. Known hex frames pin both directions, while the other frame
 * tests damage, cut or lengthen what MontaPacote built. The last tests leave the frame aside and
 * work on payload text: building a request, reading a reply by position and finding the command a
 * request carries.
 */
#include "drivers/henry/prisma/PacotePrisma.h"
#include "core/util/Erros.h"

#include <gtest/gtest.h>

using namespace Prisma;

namespace {

QByteArray hex(const char* texto)
{
    return QByteArray::fromHex(texto);
}

QByteArray modeloCom03()
{
    // Starts with 384 bytes equal to ETX and overwrites each seventh one with its index, so the
    // data holds many false frame ends and also a zero byte at index 0.
    QByteArray modelo(384, '\x03');
    for (int i = 0; i < modelo.size(); i += 7)
        modelo[i] = static_cast<char>(i & 0xFF);
    return modelo;
}

} // namespace

TEST(PacotePrisma, MontaPacoteComBytesConhecidos)
{
    struct Caso
    {
        QByteArray payload;
        QByteArray pacote;
    } casos[] = {
        // The RH request: 1C is the XOR of 06, 00 and the six payload bytes.
        {"0+RH+0", hex("020600302B52482B301C03")},
        {"", hex("0200000003")},
        {"4+EC+00+", hex("020800342B45432B30302B") +
                         char(0x08 ^ '4' ^ '+' ^ 'E' ^ 'C' ^ '+' ^ '0' ^ '0' ^ '+') + char(0x03)},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(MontaPacote(c.payload), c.pacote) << c.payload.toStdString();
        const LeituraPacote leitura = LePacote(c.pacote);
        EXPECT_EQ(leitura.estado, EstadoPacote::Completo);
        EXPECT_EQ(leitura.payload, c.payload);
        EXPECT_EQ(leitura.tamanho, c.pacote.size());
    }
}

TEST(PacotePrisma, ComprimentoDeDoisBytesEMaximo)
{
    const QByteArray payload(300, 'A'); // 300 = 0x012C
    const QByteArray pacote = MontaPacote(payload);
    ASSERT_EQ(pacote.size(), 305);
    // The length goes low byte first: 0x012C is sent as 2C 01. Payload byte n sits at index 3 + n,
    // so after 300 bytes the checksum is at 303 and ETX at 304.
    EXPECT_EQ(static_cast<quint8>(pacote[1]), 0x2C);
    EXPECT_EQ(static_cast<quint8>(pacote[2]), 0x01);
    EXPECT_EQ(static_cast<quint8>(pacote[303]), Checksum(payload));

    const QByteArray maximo(TamanhoMaximoPayload, 'x');
    EXPECT_EQ(LePacote(MontaPacote(maximo)).payload, maximo);
    // One byte over the limit throws; the payload is neither cut nor sent with a wrapped length.
    EXPECT_THROW(MontaPacote(QByteArray(TamanhoMaximoPayload + 1, 'x')), ErroSistema);
}

TEST(PacotePrisma, RemontaDePedacosDeUmByteComETXNosDados)
{
    // Template bytes full of 0x03: the frame ends only at the announced length.
    const QByteArray payload = "01+RD+00+D]00000000000000000042}1}0{" + modeloCom03();
    const QByteArray pacote = MontaPacote(payload);
    QByteArray buffer;
    // Growing the buffer a byte at a time tries each possible cut, as a socket may deliver them.
    // The payload is 36 + 384 bytes, so the frame completes at byte 425 and at no earlier one.
    for (qsizetype i = 0; i < pacote.size(); ++i) {
        buffer += pacote[i];
        const LeituraPacote leitura = LePacote(buffer);
        if (i + 1 < pacote.size()) {
            ASSERT_EQ(leitura.estado, EstadoPacote::Incompleto) << "byte " << i;
            // Three bytes hold STX and the length, so the full frame size is known from there on,
            // long before the frame is complete.
            if (buffer.size() >= 3) {
                EXPECT_EQ(leitura.tamanho, pacote.size());
            }
        } else {
            ASSERT_EQ(leitura.estado, EstadoPacote::Completo);
            EXPECT_EQ(leitura.payload, payload);
        }
    }
}

TEST(PacotePrisma, PacotesRecusados)
{
    const QByteArray bom = MontaPacote("01+EC+00+");
    QByteArray checksumErrado = bom;
    // The checksum is the last byte but one, just before ETX. Flipping one bit leaves length and
    // ETX right, so only the checksum can be the reason for refusal.
    checksumErrado[checksumErrado.size() - 2] =
        static_cast<char>(checksumErrado[checksumErrado.size() - 2] ^ 0x40);
    QByteArray semEtx = bom;
    semEtx[semEtx.size() - 1] = 'x';
    QByteArray payloadAlterado = bom;
    // Index 5 is payload byte 2, the first "+"; the stored checksum no longer fits the changed
    // data.
    payloadAlterado[5] = 'X';

    struct Caso
    {
        QByteArray buffer;
        EstadoPacote estado;
        const char* motivo;
    } casos[] = {
        {checksumErrado, EstadoPacote::Invalido, "checksum inválido"},
        {payloadAlterado, EstadoPacote::Invalido, "checksum inválido"},
        {semEtx, EstadoPacote::Invalido, "pacote não termina com ETX"},
        {"x" + bom, EstadoPacote::Invalido, "pacote não começa com STX"},
        {{}, EstadoPacote::Incompleto, ""},
        {bom.left(2), EstadoPacote::Incompleto, ""},
        {bom.left(bom.size() - 1), EstadoPacote::Incompleto, ""},
    };
    for (const Caso& c : casos) {
        const LeituraPacote leitura = LePacote(c.buffer);
        EXPECT_EQ(leitura.estado, c.estado) << c.buffer.toHex().toStdString();
        EXPECT_EQ(leitura.motivo, QString::fromUtf8(c.motivo));
        // The payload stays empty unless the frame is complete, so a caller never gets data from a
        // refused one.
        EXPECT_TRUE(leitura.payload.isEmpty());
    }
    // Bytes after a whole frame do not spoil it.
    EXPECT_EQ(LePacote(bom + "\x02\x05").estado, EstadoPacote::Completo);
}

TEST(PacotePrisma, Requisicao)
{
    EXPECT_EQ(MontaRequisicao("0", "RH", "0"), QByteArray("0+RH+0"));
    EXPECT_EQ(MontaRequisicao("4", "EC", "00", ""), QByteArray("4+EC+00+"));
    EXPECT_EQ(MontaRequisicao("0", "RQ", "0", "D"), QByteArray("0+RQ+0+D"));
}

TEST(PacotePrisma, LeRespostaPorPosicao)
{
    struct Caso
    {
        QByteArray payload;
        int digitos;
        QByteArray comando;
        std::optional<int> codigo;
        QByteArray dados;
    } casos[] = {
        {"01+RH+00+01/02/24 10:20:30]00/00/00]00/00/00", 2, "RH", 0, "01/02/24 10:20:30]00/00/00]00/00/00"},
        {"01+EC+22+", 2, "EC", 22, ""},
        {"01+EC+22", 2, "EC", 22, ""},
        {"01+EC+022+", 3, "EC", 22, ""},
        {"01+EC+130+x+y", 3, "EC", 130, "x+y"},
        {"01+EC+00+", 3, "EC", std::nullopt, ""}, // a two-digit code where three are due
        {"01+EC+0a+", 2, "EC", std::nullopt, ""},
        {"01+EC+", 2, "EC", std::nullopt, ""},
        {"", 2, "", std::nullopt, ""},
    };
    for (const Caso& c : casos) {
        // The code is cut out by width, not by searching for the next "+". With three digits
        // "01+EC+00+" yields "00+", which is no number, so codigo stays empty while the command is
        // still read. Data after the code may itself hold "+", as in "x+y".
        const RespostaPrisma r = LeResposta(c.payload, c.digitos);
        EXPECT_EQ(r.comando, c.comando) << c.payload.toStdString();
        EXPECT_EQ(r.codigo, c.codigo) << c.payload.toStdString();
        EXPECT_EQ(r.dados, c.dados) << c.payload.toStdString();
    }
}

// What answers a request: its command, between the first and the second "+" of the
// request text, whatever the index before it or the data after it.
TEST(PacotePrisma, PedidoPeloComando)
{
    const std::pair<QByteArray, QByteArray> casos[] = {
        {"0+RQ+00+R", "RQ"}, {"0+RR+00+N]10]11", "RR"},    {"01+RR+00+N+10]21", "RR"},
        {"01+RH+00", "RH"},  {"0+RC+00+NR_REP]MAC", "RC"}, {"0+EU+00+1+I[", "EU"},
    };
    for (const auto& [requisicao, comando] : casos)
        EXPECT_EQ(Prisma::Pedido::De(requisicao).comando, comando) << requisicao.toStdString();
}
