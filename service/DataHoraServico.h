#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class TSockThread;

// Task C of a clock connection: reads the clock's time (RH) and, when it is 5 minutes
// or more off the computer's, sets it (EH), sending back the daylight-saving dates the
// clock gave ("00/00/00" when it gave none) so that they are kept.
class DataHoraServico
{
public:
    explicit DataHoraServico(TSockThread& conexao);

    bool RecebeDataHora();

    // The clock's time in an RH answer's data: "dd/mm/yy hh:nn:ss", year 2000 + yy.
    static std::optional<QDateTime> LeHoraRelogio(const QByteArray& dados);
    // More than 5 minutes apart means a time within (agora - 5 min, agora + 5 min).
    static bool PrecisaAcertar(const QDateTime& relogio, const QDateTime& agora);

private:
    void respostaHora(const QByteArray& payload);
    void EnviaDataHora(const QString& inicioVerao, const QString& fimVerao);
    void respostaAcerto(const QByteArray& payload);

    TSockThread& conexao_;
};
