#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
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
};
RespostaPrisma LeResposta(const QByteArray& payload, int digitosCodigo = 2);

// The request a reply must answer, the one rule of every exchange that resends or
// waits: a reply answers it only when it carries the request's command and, for a
// batch of records (RR), the records asked for. A late reply to an earlier send, or a
// reply to another command, answers nothing: the exchange drops it and waits on.
struct Pedido
{
    QByteArray comando;
    int nsr = 0;                                     // RR: the first NSR asked
    int ultimoNsr = std::numeric_limits<int>::max(); // RR: the clock's last NSR for this collection
    QByteArray loteAnterior;                         // RR: the data of the batch the exchange took last

    // The request of a request text ("0+RR+00+N]10]21", "01+RR+00+N+10]21"): its command,
    // between the first and the second "+", and for RR the NSR after the last "]".
    static Pedido De(const QByteArray& requisicao, int ultimoNsr = std::numeric_limits<int>::max());

    // A batch of records is a late reply to an earlier send (the twin of a resent request)
    // when most of the NSRs its lines give themselves within the clock's count lie before
    // the NSR asked and every line of it is a line of the batch taken last. A lone wrong
    // number (a repeated NSR heading the batch, one past the count), or a batch whose lines
    // the exchange never took, leaves the batch this request's, its lines refused in their
    // place: so a clock that numbers a record as the one before never stops its collections.
    bool respondidoPor(const QByteArray& comandoResposta, const QByteArray& dados) const;
    // For the logs: why a reply was dropped.
    QString descarte() const;
};

} // namespace Prisma
