#pragma once

#include "drivers/henry/prisma/PacotePrisma.h"

#include <QByteArray>

#include <optional>

// The byte stream of a clock connection cut into Prisma frames. Bytes that cannot start
// a frame are dropped up to the next STX, so the buffer never holds more than one whole
// frame and, once every frame in it is taken, always has room for more bytes.
class QuadrosRecebidos
{
public:
    static constexpr qsizetype MaiorQuadro = Prisma::TamanhoMaximoPayload + Prisma::BytesMoldura;

    struct Quadro
    {
        QByteArray payload;
        QByteArray bytes; // the whole frame as it came
    };

    // How many bytes the buffer takes now.
    qsizetype espaco() const { return MaiorQuadro - recepcao_.size(); }
    // Appends bytes read from the connection: at most espaco().
    void acrescenta(const QByteArray& bytes);
    // The next complete frame, dropping what cannot start one; empty while the frame at
    // the start is incomplete or nothing is left.
    std::optional<Quadro> proximo();
    qsizetype tamanho() const { return recepcao_.size(); }
    void limpa() { recepcao_.clear(); }

private:
    QByteArray recepcao_;
};
