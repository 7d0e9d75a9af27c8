#pragma once

#include "drivers/afd/ColetaAFD.h"
#include "drivers/afd/RegistrosRecusados.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class IniFile;
struct RelogioColeta;
class QWidget;

// A Control iD 671 AFD answer to a request from `ultimoDado` (LeAFDRecebido): its new
// records, and the lines and NSRs the clock could not give.
LoteRecebido RegistrosNovosID671(const QString& texto, int ultimoDado);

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
// login done again), the AFD from the last NSR the clock gave (an answer that keeps
// coming may take `tempoAFDMs`), the new records stored in batches, what the clock could
// not give recorded once (RegistrosRecusados, its notices added to `avisos`), and the
// 671 file of `coleta` from every stored record. Empty on success; else
// the message for the operator ("Falha ao realizar login. " or "Falha ao coletar." with
// the reason on the next line). Nothing is written to the file unless every record was
// stored. Throws ErroSistema when the file cannot be written.
QString ColetaID671(const RelogioColeta& relogio, int idColetor, const QSqlDatabase& db,
                    const ColetaAFD& coleta, const ConfirmaCertificado& confirma, int tempoAFDMs,
                    QStringList& avisos, QWidget* pai);
