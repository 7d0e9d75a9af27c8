#include "service/QuadrosRecebidos.h"

#include "core/util/Erros.h"

void QuadrosRecebidos::acrescenta(const QByteArray& bytes)
{
    if (bytes.size() > espaco())
        throw ErroSistema(QStringLiteral("recepção acima do maior quadro"));
    recepcao_ += bytes;
}

std::optional<QuadrosRecebidos::Quadro> QuadrosRecebidos::proximo()
{
    while (!recepcao_.isEmpty()) {
        const Prisma::LeituraPacote leitura = Prisma::LePacote(recepcao_);
        if (leitura.estado == Prisma::EstadoPacote::Incompleto)
            return std::nullopt;
        if (leitura.estado == Prisma::EstadoPacote::Invalido) {
            const qsizetype stx = recepcao_.indexOf(Prisma::STX, 1);
            recepcao_.remove(0, stx < 0 ? recepcao_.size() : stx);
            continue;
        }
        Quadro quadro{leitura.payload, recepcao_.left(leitura.tamanho)};
        recepcao_.remove(0, leitura.tamanho);
        return quadro;
    }
    return std::nullopt;
}
