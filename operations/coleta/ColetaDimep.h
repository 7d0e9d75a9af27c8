#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class MotorBanco;
class TfREPDimep;

// The records of a Dimep punch text ("NSR;3;DDMMYYYY;HHMM;PIS|" and one line-break
// character each) as AFD lines of type 3: the five fields without separators, the PIS
// left-padded with "0" to 12 digits, 34 characters. A record without five fields or
// without its "|" comes as it is, for the reader to refuse and keep.
QList<QByteArray> LinhasDimep(const QString& texto);

struct [[nodiscard]] ResultadoColetaDimep
{
    bool sucesso = false;
    QString mensagem; // "Coleta finalizada!", or why not
    QString arquivo;  // the file written; empty when none
    int linhas = 0;   // lines written and stored
    // The HR hand-over's failures, shown besides the outcome: the import (information)
    // and the removal of the imported batch (error).
    QString falhaImportacaoRH;
    QString falhaLimpezaRH;
    // The records and NSRs the clock could not give, recorded by this collection.
    QStringList avisos;
};

// Where the lines stored by a collection go next: the HR product, with the clock's
// serial number (17 characters at least).
using EntregaRHDimep =
    std::function<void(const QStringList& linhas, const QString& serie, ResultadoColetaDimep& resultado)>;

// The HR hand-over of a Dimep collection on the HR database `conexao`: the lines and
// spInsereLista under a new stamp (one transaction), then the stamp's importaafd rows
// removed ("Erro ao deletar " + the HR login + ".importaafd" when that fails). Failures are written into `resultado`.
void EntregaColetaDimepRH(QSqlDatabase conexao, const MotorBanco& motor, const QStringList& linhas,
                          const QString& serie, ResultadoColetaDimep& resultado);

// The collection of a Dimep clock as one run of the collection rule (RodadaColeta, punches
// only, the clock's current NSR its last): every punch from each NSR the run asks, read
// through the driver (its IP, Porta and TimeOut set; each read a new session). The punches
// it takes go as AFD lines into tbafd (duplicates skipped) and into PastaSistema +
// "COLETAMDREP/" + the collection stamp "yyyymmddhhnnss" + ".txt", lines ending in CR LF;
// the NSRs between punches are the clock's other records, never gaps. A punch that is no
// AFD line or breaks the rise of the numbering is read again and refused in its place, its
// bytes kept; the notices go into the result. A read that fails keeps the punches before
// it but the last one read (its successor never came) and gives the driver's MSG; one that
// fails before any punch writes no file. A store that fails gives its text. The lines
// stored go to `entrega` when given, also when a read failed after some.
ResultadoColetaDimep ColetaDimep(TfREPDimep& driver, const QSqlDatabase& db, int idColetor,
                                 const EntregaRHDimep& entrega = {},
                                 const QDateTime& agora = QDateTime::currentDateTime());
