/*
 * Wraps a payload in a byte frame and takes frames back out of a receive buffer, which keeps an
 * incomplete frame for the next call.
 */
#include "tests/fakes/prisma/QuadroFake.h"

namespace QuadroFake {

QByteArray monta(const QByteArray& payload)
{
    const int n = static_cast<int>(payload.size());
    QByteArray q;
    q.append('\x02');
    q.append(static_cast<char>(n % 256));
    q.append(static_cast<char>(n / 256));
    q.append(payload);
    // The check byte covers the two length bytes and the payload, not STX or ETX: payload "A"
    // gives 02 01 00 41 40 03.
    unsigned char x = static_cast<unsigned char>(n % 256) ^ static_cast<unsigned char>(n / 256);
    for (char c : payload)
        x ^= static_cast<unsigned char>(c);
    q.append(static_cast<char>(x));
    q.append('\x03');
    return q;
}

std::optional<Quadro> retira(QByteArray& buffer)
{
    for (;;) {
        const qsizetype stx = buffer.indexOf('\x02');
        if (stx < 0) {
            buffer.clear();
            return std::nullopt;
        }
        buffer.remove(0, stx);
        if (buffer.size() < 3)
            return std::nullopt;
        const int n = static_cast<unsigned char>(buffer[1]) + 256 * static_cast<unsigned char>(buffer[2]);
        if (buffer.size() < n + 5)
            return std::nullopt;
        if (buffer[n + 4] != '\x03') {
            // Only the false STX is dropped, since a real frame may start within the length it
            // announced.
            buffer.remove(0, 1);
            continue;
        }
        Quadro quadro;
        quadro.bruto = buffer.left(n + 5);
        quadro.payload = buffer.mid(3, n);
        // A wrong check byte does not stop the frame from being consumed and returned.
        quadro.checksumOk = monta(quadro.payload) == quadro.bruto;
        buffer.remove(0, n + 5);
        return quadro;
    }
}

} // namespace QuadroFake
