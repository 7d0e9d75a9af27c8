#pragma once

#include "core/ui/Mensagens.h"
#include "core/util/Retorno.h"
#include "operations/coleta/ColetaID671.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TdmDados;
class QWidget;
struct RelogioColeta;

// The pieces that set or read one clock's date and time, shared by the "Atual" command
// and the date/time windows.

// A daylight-saving period.
struct PeriodoVerao
{
    QDate inicio;
    QDate fim;
};

// The Control iD request body for `dataHora`: day, month, year, hour, minute and second,
// without leading zeros, one blank after each colon and none after the commas.
QByteArray CorpoDataHoraID671(const QDateTime& dataHora);

// The date ("dd/MM/yyyy") and time ("HH:mm", seconds 00) an operator typed; none when
// either does not exist.
std::optional<QDateTime> DataHoraDigitada(const QString& data, const QString& hora);
inline const QString DataHoraInexistente =
    QStringLiteral("Data/hora inválida! Informe uma data e uma hora que existam.");

// A clock's date and time and its period, as read.
struct DataHoraLida
{
    QDateTime dataHora;
    std::optional<PeriodoVerao> verao;
};
// The lines of a Henry-family "RH" answer: the clock's "DD/MM/YY HH:NN:SS", the period's
// start and its end "DD/MM/YY" (a start of "00/00/00": no period). None when they are not that.
std::optional<DataHoraLida> LeDataHoraHenry(const QStringList& linhas);
// A Control iD answer to the date/time read: the clock's time from "day", "month",
// "year", "hour" and "minute"; none when it does not hold a time that exists.
std::optional<QDateTime> LeDataHoraID671(const QString& resposta);

// One command to a Henry-family clock through its driver window, shown modally over `pai`:
// for the Prisma family `comando` with `dados` in Globais::DadosComando, for the Hexa family
// "01+" comando "+00" and "+" dados when there are any. The outcome and the answer's lines;
// none for a model of neither family.
struct TrocaHenry
{
    Retorno retorno;
    QStringList linhas;
};
std::optional<TrocaHenry> ComandoHenry(const RelogioColeta& relogio, const QString& comando,
                                       const QString& dados, QWidget* pai);

// Sets a Control iD 671 clock to `dataHora` with its driver window shown over `pai` (login
// by the pinned certificate, a new one offered to `confirma`): the box for the operator.
Mensagens::Caixa EnviaDataHoraID671(const RelogioColeta& relogio, const QSqlDatabase& db, int idColetor,
                                    const ConfirmaCertificado& confirma, const QDateTime& dataHora,
                                    QWidget* pai);

// Sets the serial REP of the clock on which dmDados.tbColetor stands (port tbcoletor.com)
// to the time `dataHora` gives when the request is built: its status is read first (with
// its retries, up to half a minute), and a REP other than the registered one is refused
// with its serial number; nothing is sent then. The box for the operator.
Mensagens::Caixa EnviaDataHoraREPSerial(TdmDados& dados, const std::function<QDateTime()>& dataHora,
                                        QWidget* pai);
