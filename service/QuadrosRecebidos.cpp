/*
 * Buffers received bytes and cuts them into frames, keeping an incomplete tail for the next read.
 * The caller adds at most espaco() bytes, then repeats proximo until it returns nothing; the
 * discard details describe only the latest call.
 */
#include "service/QuadrosRecebidos.h"

#include "core/util/Erros.h"

void QuadrosRecebidos::acrescenta(const QByteArray& bytes)
{
    if (bytes.size() > espaco())
        throw ErroSistema(QStringLiteral("recepção acima do limite de %1 bytes").arg(limite_));
    recepcao_ += bytes;
}

std::optional<QuadrosRecebidos::Quadro> QuadrosRecebidos::proximo()
{
    descarte_.clear();
    descartados_ = 0;
    acimaDoLimite_ = false;
    while (!recepcao_.isEmpty()) {
        Prisma::LeituraPacote leitura = Prisma::LePacote(recepcao_);
        // Such a frame could never be completed within the buffer, so waiting for the rest would
        // stall the connection.
        if (leitura.estado == Prisma::EstadoPacote::Incompleto && leitura.tamanho > limite_) {
            leitura.estado = Prisma::EstadoPacote::Invalido;
            leitura.motivo =
                QStringLiteral("pacote de %1 bytes acima do limite de %2").arg(leitura.tamanho).arg(limite_);
            acimaDoLimite_ = true;
        }
        if (leitura.estado == Prisma::EstadoPacote::Incompleto)
            return std::nullopt;
        if (leitura.estado == Prisma::EstadoPacote::Invalido) {
            if (descarte_.isEmpty())
                descarte_ = leitura.motivo;
            // Searching from 1 guarantees progress even when the bad frame itself starts with STX.
            // With the next STX at 4, four bytes go.
            const qsizetype stx = recepcao_.indexOf(Prisma::STX, 1);
            const qsizetype fim = stx < 0 ? recepcao_.size() : stx;
            descartados_ += fim;
            recepcao_.remove(0, fim);
            continue;
        }
        Quadro quadro{leitura.payload, recepcao_.left(leitura.tamanho)};
        recepcao_.remove(0, leitura.tamanho);
        return quadro;
    }
    return std::nullopt;
}
