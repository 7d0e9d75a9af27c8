#pragma once

#include <QByteArray>
#include <QString>

// RFC 4648 Base64, standard alphabet, "=" filler, no line breaks.
QByteArray CodificaBase64(const QByteArray& bytes);
// Empty when the input is not strictly valid (length, alphabet, filler position).
QByteArray DecodificaBase64(const QByteArray& base64);

// Bytes as text: UTF-8 when valid, else Latin-1 (values written by older programs).
QString TextoDeBytes(const QByteArray& bytes);
