#pragma once

#include <QAbstractSocket>
#include <QString>

namespace Prisma {

// Text of a clock result code from 1 to 122 ("Reservado (n)" for the gaps of the
// table); empty for any other code.
QString TextoCodigo(int codigo);

// Text the Prisma driver gives a code without a text of its own.
inline const QString SemRespostaDoEquipamento = QStringLiteral("Não houve resposta do equipamento.");

// Status line of an RQ reply key ("PP", "SP", "TP", "MRPE", "SEMP", "QP"); empty for
// other keys.
QString LinhaStatus(const QString& chave);

// Text of a socket error of the family's exchanges, while connecting or afterwards.
QString TextoErroSocket(QAbstractSocket::SocketError erro, bool conectando);

} // namespace Prisma
