#pragma once

#include "drivers/afd/ColetaAFD.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class IniFile;
struct RelogioColeta;
class QWidget;

// The lines of a Control iD 671 AFD answer (its text, each character one byte of the
// clock's ISO-8859-1 where the answer was not UTF-8), each as its Latin-1 bytes without
// its line break.
QList<QByteArray> LinhasID671(const QString& texto);

// The start of the message of a failed login; the reason follows.
inline const QString FalhaLoginID671 = QStringLiteral("Falha ao realizar login. \n");

// The question that offers a clock's certificate to the operator.
QString TextoConfirmaCertificado(const QString& impressao);
// Asks the operator whether the clock's certificate, shown by its SHA-256, is to be trusted.
using ConfirmaCertificado = std::function<bool(const QString& impressao)>;

class TfID671;

// The login to a Control iD 671 clock at `endereco` trusting the certificate `fixada`
// (empty: none yet): a certificate not confirmed yet is offered to `confirma`, handed to
// `fixa` on yes and the login done again. Empty on success, else why not.
QString EntraID671(TfID671& driver, const QString& endereco, const QString& login, const QString& senha,
                   const QString& fixada, const ConfirmaCertificado& confirma,
                   const std::function<void(const QString& impressao)>& fixa);
// The same for a stored clock, whose confirmed certificate is pinned with its row.
QString EntraID671(TfID671& driver, const RelogioColeta& relogio, const QSqlDatabase& db, int idColetor,
                   const ConfirmaCertificado& confirma);

// The time the AFD answer may take ([CONFIG] TempoAFDCI671, seconds; a value below 1 keeps
// the default), in milliseconds.
int TempoAFDID671Ms(const IniFile& ini);

// The collection of a Control iD 671 clock, with its status window shown over `pai`: the
// login (a certificate not confirmed yet is offered to `confirma`, pinned on yes and the
// login done again), then one run of the collection rule (RodadaColeta, whole-AFD
// answers): the AFD from each NSR the run asks (an answer that keeps coming may take
// `tempoAFDMs`; a renewed request goes over a new connection), its lines handed to the
// run, the records it takes stored in batches and its notices added to `avisos`. The 671
// file of `coleta` is written from every stored record, when there is one. Empty when
// the run completed; else the message for the operator: "Falha ao realizar login. " or
// "Falha ao coletar." with the reason on the next line: the run's message where the
// clock stopped answering (what was stored, where the next run goes on) or where another
// clock's records answered (nothing stored, no file). Throws ErroSistema when the file
// cannot be written.
QString ColetaID671(const RelogioColeta& relogio, int idColetor, const QSqlDatabase& db,
                    const ColetaAFD& coleta, const ConfirmaCertificado& confirma, int tempoAFDMs,
                    QStringList& avisos, QWidget* pai);
