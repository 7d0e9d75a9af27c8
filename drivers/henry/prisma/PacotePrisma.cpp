/*
 * Builds and reads frames and the request and reply texts they carry. Outgoing data goes through
 * MontaRequisicao and then MontaPacote. Incoming bytes are gathered by the caller and given to
 * LePacote until it stops answering Incompleto; its payload then goes to LeResposta. LePacote
 * leaves the buffer untouched, so the caller must itself remove the `tamanho` bytes of a complete
 * frame.
 */
#include "drivers/henry/prisma/PacotePrisma.h"

#include "core/util/Erros.h"

namespace Prisma {

static quint8 xorDe(const QByteArray& bytes, qsizetype inicio, qsizetype fim)
{
    quint8 soma = 0;
    for (qsizetype i = inicio; i < fim; ++i)
        soma ^= static_cast<quint8>(bytes[i]);
    return soma;
}

quint8 Checksum(const QByteArray& payload)
{
    const auto tamanho = static_cast<quint16>(payload.size());
    // For 300 bytes (0x012C) the length contributes 0x2C ^ 0x01 = 0x2D.
    return static_cast<quint8>((tamanho & 0xFF) ^ (tamanho >> 8)) ^ xorDe(payload, 0, payload.size());
}

QByteArray MontaPacote(const QByteArray& payload)
{
    // A longer payload would not fit the 16-bit length, and the receiver would look for the
    // frame's end in the wrong place.
    if (payload.size() > TamanhoMaximoPayload)
        throw ErroSistema(QStringLiteral("Pacote de %1 bytes excede o limite de %2 bytes")
                              .arg(payload.size())
                              .arg(TamanhoMaximoPayload));
    QByteArray pacote;
    pacote.reserve(payload.size() + BytesMoldura);
    pacote += STX;
    pacote += static_cast<char>(payload.size() & 0xFF);
    pacote += static_cast<char>((payload.size() >> 8) & 0xFF);
    pacote += payload;
    pacote += static_cast<char>(Checksum(payload));
    pacote += ETX;
    return pacote;
}

LeituraPacote LePacote(const QByteArray& buffer)
{
    LeituraPacote leitura;
    if (buffer.isEmpty())
        return leitura;
    if (buffer[0] != STX) {
        leitura.estado = EstadoPacote::Invalido;
        leitura.motivo = QStringLiteral("pacote não começa com STX");
        return leitura;
    }
    // Without both length bytes the frame's size is unknown, so `tamanho` stays 0.
    if (buffer.size() < 3)
        return leitura;
    // The casts keep bytes from 0x80 up from turning negative where char is signed.
    const qsizetype n = static_cast<quint8>(buffer[1]) | (static_cast<quint8>(buffer[2]) << 8);
    leitura.tamanho = n + BytesMoldura;
    if (buffer.size() < leitura.tamanho)
        return leitura;
    // With a payload of 2 bytes the frame has 7: the checksum is at index 5, ETX at 6, and the XOR
    // below covers indexes 1 to 4.
    if (buffer[n + 4] != ETX) {
        leitura.estado = EstadoPacote::Invalido;
        leitura.motivo = QStringLiteral("pacote não termina com ETX");
        return leitura;
    }
    if (static_cast<quint8>(buffer[n + 3]) != xorDe(buffer, 1, n + 3)) {
        leitura.estado = EstadoPacote::Invalido;
        leitura.motivo = QStringLiteral("checksum inválido");
        return leitura;
    }
    leitura.estado = EstadoPacote::Completo;
    leitura.payload = buffer.mid(3, n);
    return leitura;
}

QByteArray MontaRequisicao(const char* numero, const char* comando, const char* campoRetorno)
{
    return QByteArray(numero) + '+' + comando + '+' + campoRetorno;
}

QByteArray MontaRequisicao(const char* numero, const char* comando, const char* campoRetorno,
                           const QByteArray& dados)
{
    return MontaRequisicao(numero, comando, campoRetorno) + '+' + dados;
}

RespostaPrisma LeResposta(const QByteArray& payload, int digitosCodigo)
{
    RespostaPrisma resposta;
    resposta.indice = payload.left(2);
    resposta.comando = payload.mid(3, 2);
    const QByteArray codigo = payload.mid(6, digitosCodigo);
    // A cut-off payload gives fewer characters and so no code. Digits are tested one by one
    // because toInt would also accept a sign, as in "-1".
    bool digitos = codigo.size() == digitosCodigo;
    for (const char c : codigo)
        digitos = digitos && c >= '0' && c <= '9';
    if (digitos)
        resposta.codigo = codigo.toInt();
    // In "01+RR+00+X" the data starts at 9; with a three-digit code it starts at 10.
    resposta.dados = payload.mid(7 + digitosCodigo);
    return resposta;
}

Pedido Pedido::De(const QByteArray& requisicao)
{
    Pedido pedido;
    const qsizetype mais = requisicao.indexOf('+');
    const qsizetype seguinte = mais < 0 ? -1 : requisicao.indexOf('+', mais + 1);
    // "0+RR+00" gives "RR". Without a second "+" the command runs to the end; without any, it is
    // the whole text.
    pedido.comando = requisicao.mid(mais + 1, seguinte < 0 ? -1 : seguinte - mais - 1);
    return pedido;
}

} // namespace Prisma
