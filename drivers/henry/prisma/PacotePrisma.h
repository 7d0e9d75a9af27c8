#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The Prisma-family frame, shared by the drivers, the collector and the clock service:
// STX, the payload length in 16 bits (low byte first), the payload, the XOR of the two
// length bytes and every payload byte, ETX. Payloads are 8-bit text (Latin-1) that may
// carry raw template bytes. Pure functions: no sockets, no timers.
namespace Prisma {

inline constexpr char STX = 0x02;
inline constexpr char ETX = 0x03;
inline constexpr qsizetype TamanhoMaximoPayload = 0xFFFF;
inline constexpr qsizetype BytesMoldura = 5; // STX, two length bytes, checksum, ETX

// XOR of the two length bytes of `payload` and of every payload byte.
quint8 Checksum(const QByteArray& payload);

// The whole frame of a payload. Throws ErroSistema when the payload exceeds 65535 bytes.
QByteArray MontaPacote(const QByteArray& payload);

enum class EstadoPacote
{
    Incompleto,
    Completo,
    Invalido
};

struct LeituraPacote
{
    EstadoPacote estado = EstadoPacote::Incompleto;
    qsizetype tamanho = 0; // bytes of the frame (length + 5), once the length bytes are in
    QByteArray payload;    // when complete
    QString motivo;        // why the frame is invalid
};

// The frame at the start of `buffer`: incomplete while fewer than length + 5 bytes are
// in (a payload may hold 0x03); complete when the byte at length + 4 is ETX and the
// checksum matches; invalid when the buffer does not start with STX, the closing byte is
// not ETX or the checksum is wrong. Bytes after the frame are not looked at.
LeituraPacote LePacote(const QByteArray& buffer);

// Request payload: number "+" command "+" return field; with data, then "+" and the data.
QByteArray MontaRequisicao(const char* numero, const char* comando, const char* campoRetorno);
QByteArray MontaRequisicao(const char* numero, const char* comando, const char* campoRetorno,
                           const QByteArray& dados);

// A reply payload by position: index (characters 1-2), command (4-5), result code
// (two digits from 7, three on Superfacil clocks) and the data after the code's "+".
struct RespostaPrisma
{
    QByteArray indice;
    QByteArray comando;
    std::optional<int> codigo; // empty when the code is not made of decimal digits
    QByteArray dados;
    // Set by the exchange: the request was sent more than once before this reply came, so
    // a reply to an earlier send of it may still arrive (or may be this one).
    bool reenviada = false;
};
RespostaPrisma LeResposta(const QByteArray& payload, int digitosCodigo = 2);

// The request a reply must answer, the one rule of every exchange that resends or
// waits: a reply answers it only when it carries the request's command. Nothing else is
// guessed here: whether the lines are those asked is for the collection's reader
// (RodadaColeta) to say, and a late reply of an earlier send is kept away by renewing the
// exchange, never by its bytes.
struct Pedido
{
    QByteArray comando;

    // The request of a request text ("0+RR+00+N]10]21", "01+RR+00+N+10]21"): its command,
    // between the first and the second "+".
    static Pedido De(const QByteArray& requisicao);
};

} // namespace Prisma
