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

    // The clock's time in an RH answer's data: "dd/mm/yy hh:nn:ss", year 2000 + yy. It
    // is the time on the clock's face, kept as UTC so that reading it asks no zone.
    static std::optional<QDateTime> LeHoraRelogio(const QByteArray& dados);
    // The clock's face against the computer's: set when 5 minutes or more apart.
    static bool PrecisaAcertar(const QDateTime& relogio, const QDateTime& agora);
    // The computer's time, at the offset from UTC it has this minute: the zone is asked
    // once a minute per thread (each question reads the zone file's status), and offsets
    // change only at whole minutes.
    static QDateTime AgoraLocal();

private:
    void respostaHora(const QByteArray& payload);
    void EnviaDataHora(const QString& inicioVerao, const QString& fimVerao);
    void respostaAcerto(const QByteArray& payload);

    TSockThread& conexao_;
};
