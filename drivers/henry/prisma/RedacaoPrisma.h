#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What of a Prisma-family frame may reach a communication log: template bytes, the
// PIS or CPF of an employee (in punch records too) and the values of password and
// login settings never do.
namespace Prisma {

struct Trecho
{
    qsizetype inicio;
    qsizetype tamanho;
};

// Ranges of a request or reply payload, whole or cut short, that a log must omit:
// the template bytes of ED requests and RD replies, the PIS (or CPF) of EU requests
// and RU replies, each punch record of RR replies past its NSR and type, and the
// values of keys holding "SENHA" or "LOGIN" in EC requests and RC replies. A template
// record whose layout breaks off is omitted to its end.
QList<Trecho> TrechosSigilosos(const QByteArray& payload);

// Frame bytes (or the received part of a frame) for a log, each omitted range shown as
// "<n bytes omitidos>": as upper-case hexadecimal pairs each followed by a blank, as
// characters, and as one line per byte ("decimal - character").
QString HexaParaLog(const QByteArray& pacote);
QString TextoParaLog(const QByteArray& pacote);
QStringList BytesParaLog(const QByteArray& pacote);

} // namespace Prisma
