#pragma once

#include <QByteArray>
#include <QString>

// What of a Hexa-family request or reply text may reach the driver's log: the login
// blob, template bytes and texts, every PIS or CPF and the record lines (which carry
// them), and the values of password and login settings never do. Omitted ranges read
// "<n bytes omitidos>"; zero bytes are left out.
namespace Hexa {

QString RequisicaoParaLog(const QByteArray& texto);
QString RespostaParaLog(const QByteArray& texto);
// The reply's text from `inicio` on (its data), secrets omitted as above.
QString RespostaParaLog(const QByteArray& texto, qsizetype inicio);

} // namespace Hexa
