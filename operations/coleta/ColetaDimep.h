#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class TfREPDimep;

// The records of a Dimep punch text ("NSR;3;DDMMYYYY;HHMM;PIS|" and one line-break
// character each) as AFD lines of type 3: the five fields without separators, 34
// characters. Throws ErroSistema naming a record that lacks a field.
QList<QByteArray> LinhasDimep(const QString& texto);

struct [[nodiscard]] ResultadoColetaDimep
{
    bool sucesso = false;
    QString mensagem; // "Coleta finalizada!", or why not
    QString arquivo;  // the file written; empty when none
    int linhas = 0;   // lines written and stored
};

// The collection of a Dimep clock: every punch after the clock's highest NSR in tbafd,
// read through the driver (its IP, Porta and TimeOut set), goes as an AFD line into
// tbafd (duplicates skipped) and into PastaSistema + "COLETAMDREP/" + the collection
// stamp "yyyymmddhhnnss" + ".txt", lines ending in CR LF. A read that fails keeps the
// lines read before it and gives the driver's MSG; a store that fails gives its text.
ResultadoColetaDimep ColetaDimep(TfREPDimep& driver, const QSqlDatabase& db, int idColetor,
                                 const QDateTime& agora = QDateTime::currentDateTime());
