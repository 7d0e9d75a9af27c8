/*
 * Derives the owner number from a matricula and packs it before a template's bytes, or splits the
 * two again.
 */
#include "platform/kernel7x/Digital7x.h"

#include <QtEndian>

namespace digital7x {

QString Matricula20(const QString& matricula)
{
    if (matricula.isEmpty() || matricula.size() > 20)
        return {};
    for (const QChar c : matricula) {
        if (c < u'0' || c > u'9')
            return {};
    }
    return matricula.rightJustified(20, u'0');
}

bool Dono(const QString& texto, quint32& dono)
{
    // Eight characters are taken as the owner itself. Otherwise matricula 12345, padded to 20,
    // gives "00012345" and owner 12345.
    const QString parte = texto.size() == 8 ? texto : texto.mid(12, 8);
    bool ok = false;
    dono = parte.size() == 8 ? parte.toUInt(&ok) : 0;
    return ok;
}

QByteArray Monta(quint32 dono, const QByteArray& corpo)
{
    QByteArray digital(TamanhoCabecalho, '\0');
    qToLittleEndian(dono, digital.data());
    return digital + corpo;
}

bool Le(const QByteArray& digital, quint32& dono, QByteArray& corpo)
{
    // A header with nothing behind it is refused too.
    if (digital.size() <= TamanhoCabecalho)
        return false;
    dono = qFromLittleEndian<quint32>(digital.constData());
    corpo = digital.mid(TamanhoCabecalho);
    return true;
}

} // namespace digital7x
