#pragma once

#include "drivers/henry/prisma/PacotePrisma.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The byte stream of a clock connection cut into Prisma frames. Bytes that cannot start
// a frame are dropped up to the next STX, and so is a frame that announces more than the
// bound, so the buffer never holds more than the bound and, once every frame in it is
// taken, always has room for more bytes. Until the peer is admitted (admite()) the bound
// is its identification answer; then the largest frame.
class QuadrosRecebidos
{
public:
    static constexpr qsizetype MaiorQuadro = Prisma::TamanhoMaximoPayload + Prisma::BytesMoldura;
    // The identification answer "01+RC+000+NR_REP[" + 17 digits + "]MAC[" + 17 characters
    // + "]", framed (62 bytes); four times that leaves room for longer values.
    static constexpr qsizetype MaiorIdentificacao =
        4 * (static_cast<qsizetype>(sizeof("01+RC+000+NR_REP[]MAC[]")) - 1 + 2 * 17 + Prisma::BytesMoldura);

    struct Quadro
    {
        QByteArray payload;
        QByteArray bytes; // the whole frame as it came
    };

    // The peer was admitted: frames up to MaiorQuadro are taken from now on.
    void admite() { limite_ = MaiorQuadro; }
    qsizetype limite() const { return limite_; }
    // How many bytes the buffer takes now.
    qsizetype espaco() const { return limite_ - recepcao_.size(); }
    // Appends bytes read from the connection: at most espaco().
    void acrescenta(const QByteArray& bytes);
    // The next complete frame, dropping what cannot start one; empty while the frame at
    // the start is incomplete or nothing is left.
    std::optional<Quadro> proximo();
    // Why the last proximo() dropped bytes: the reason of the first run it dropped (empty
    // when it dropped none); acimaDoLimite() when a frame it dropped announced more than
    // the bound.
    const QString& descarte() const { return descarte_; }
    // How many bytes the last proximo() dropped.
    qsizetype descartados() const { return descartados_; }
    bool acimaDoLimite() const { return acimaDoLimite_; }
    qsizetype tamanho() const { return recepcao_.size(); }
    void limpa() { recepcao_.clear(); }

private:
    QByteArray recepcao_;
    qsizetype limite_ = MaiorIdentificacao;
    QString descarte_;
    qsizetype descartados_ = 0;
    bool acimaDoLimite_ = false;
};
