#pragma once

#include <QByteArray>
#include <QString>

// Byte buffers and hexadecimal text. The routines that fail throw ErroSistema.
namespace lowlevel {

QByteArray BuftoChr(const QByteArray& buffer, int primeiro, int ultimo);
QByteArray BufToStr(const QByteArray& buffer);
QString PadStr(const QString& texto, QChar preenchimento, int tamanho, bool aEsquerda);
void HexToBuf(const QString& hex, QByteArray& buffer, int ultimo, int primeiro);
void HexToBuf(const QString& hex, QByteArray& buffer);
QByteArray HexToStr(const QString& hex);

} // namespace lowlevel
