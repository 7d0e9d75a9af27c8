#pragma once

#include <QString>

// The status of a serial REP as its status query leaves it in RetornoREP: "0;" + date and
// time (17 characters) + ";" + NSR (9) + ";" + serial number (17) + ";". A shorter text
// gives shorter or empty fields, as they stand.
struct InfoREP
{
    QString dataHora;
    QString nsr;
    QString numeroSerie;

    static InfoREP De(const QString& retornoREP);

    // The REP's memory, in records, and the part the NSR says is used.
    static constexpr qint64 Capacidade = 61356675;
    qint64 espacoUsado() const { return nsr.trimmed().toLongLong(); }
    qint64 espacoLivre() const { return Capacidade - espacoUsado(); }
};
