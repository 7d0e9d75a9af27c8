#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// JSON text written in the order the caller gives, for peers that read keys in a fixed
// order (QJsonObject sorts them). Every text is escaped: quote, backslash and control
// characters; the rest goes as UTF-8. Compact: no blanks between tokens.
class JsonOrdenado
{
public:
    JsonOrdenado& texto(const char* chave, const QString& valor);
    JsonOrdenado& numero(const char* chave, qint64 valor);
    JsonOrdenado& logico(const char* chave, bool valor);
    // A value that is already JSON text (an object, an array), put in as it is.
    JsonOrdenado& valor(const char* chave, const QByteArray& json);

    // The object, "{}" when no key was added.
    QByteArray objeto() const { return '{' + membros_ + '}'; }

    // A text between quotes, escaped.
    static QByteArray Texto(const QString& valor);
    // An array of JSON values.
    static QByteArray Lista(const QList<QByteArray>& valores);

private:
    JsonOrdenado& membro(const char* chave, const QByteArray& json);

    QByteArray membros_;
};
