/*
 * Builds a JSON object by appending members to one buffer in call order. The typed adders turn
 * their value into JSON text and go through membro, which returns the object so that calls can be
 * chained. Repeated keys are not detected.
 */
#include "core/util/JsonOrdenado.h"

JsonOrdenado& JsonOrdenado::texto(const char* chave, const QString& valor)
{
    return membro(chave, Texto(valor));
}

JsonOrdenado& JsonOrdenado::numero(const char* chave, qint64 valor)
{
    return membro(chave, QByteArray::number(valor));
}

JsonOrdenado& JsonOrdenado::logico(const char* chave, bool valor)
{
    return membro(chave, valor ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}

JsonOrdenado& JsonOrdenado::valor(const char* chave, const QByteArray& json)
{
    return membro(chave, json);
}

JsonOrdenado& JsonOrdenado::membro(const char* chave, const QByteArray& json)
{
    if (!membros_.isEmpty())
        membros_ += ',';
    // Adding texto("a", "x") and then numero("b", 5) leaves "a":"x","b":5 here; objeto() puts the
    // braces around it.
    membros_ += Texto(QString::fromUtf8(chave)) + ':' + json;
    return *this;
}

QByteArray JsonOrdenado::Texto(const QString& valor)
{
    const QByteArray utf8 = valor.toUtf8();
    QByteArray saida;
    saida.reserve(utf8.size() + 2);
    saida += '"';
    // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character are 0x80 or above
    // and match no case.
    for (const char c : utf8) {
        switch (c) {
        case '"':
            saida += "\\\"";
            break;
        case '\\':
            saida += "\\\\";
            break;
        case '\b':
            saida += "\\b";
            break;
        case '\f':
            saida += "\\f";
            break;
        case '\n':
            saida += "\\n";
            break;
        case '\r':
            saida += "\\r";
            break;
        case '\t':
            saida += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                saida +=
                    "\\u00" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                saida += c;
        }
    }
    saida += '"';
    return saida;
}

QByteArray JsonOrdenado::Lista(const QList<QByteArray>& valores)
{
    QByteArray saida = "[";
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (i > 0)
            saida += ',';
        saida += valores[i];
    }
    return saida + ']';
}
