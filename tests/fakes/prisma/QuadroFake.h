#pragma once

#include <QByteArray>

#include <optional>

// The clock's own frame code, kept apart from the driver's so that a fault shared by
// both cannot hide: 0x02, payload length (low byte, high byte), payload, XOR of the
// length bytes and the payload, 0x03.
namespace QuadroFake {

QByteArray monta(const QByteArray& payload);

struct Quadro
{
    QByteArray bruto;
    QByteArray payload;
    bool checksumOk = false;
};

// Takes the first whole frame off the front of `buffer`, dropping bytes that cannot
// start one; nothing while the frame is incomplete.
std::optional<Quadro> retira(QByteArray& buffer);

} // namespace QuadroFake
