#pragma once

#include "drivers/henry/prisma/TrocaPrisma.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

class Kernel7x;
class MotorBanco;
class QSqlRecord;

// How a collector run ended.
struct ResultadoQuillom
{
    enum class Fim
    {
        SemAgendamento,    // no schedule row of that id
        SemColetor,        // the schedule's clock is gone
        ModeloNaoColetado, // a model other than PRISMA and 7X
        Ocupado,           // another run held the clock for the whole wait
        Falha,             // the clock could not be collected
        Sucesso,
    };
    Fim fim = Fim::Falha;
    int idLogColeta = 0; // the run's tblogcoleta row; 0 when none was appended
    QString caminhoAFD;  // the AFD file of the run (written only when lines came)
    QString texto;       // what went wrong
};

// The run of the collector for one schedule row: reads the schedule and its clock,
// appends the run's tblogcoleta row ('N'), holds the clock for the run (a database
// lock named after the clock; a second run waits for it, then ends 'N'), collects,
// and sets the row 'S' only when every record asked for was stored. PRISMA clocks go
// through the Prisma record collection in batches of 50 with one send of each request,
// stamped with the server's time; whatever the outcome, the 1510 file of the run holds
// every stored line not yet in a file of the collector (ArquivosColetor), so that the
// lines of a run that failed or was killed come in the next; a clock that does not hold
// the highest stored record (another device answers) gets no file and its run is logged.
// What the clock cannot give goes to PastaSistema + "prisma<idcoletor>.err" and the log,
// once. 7X clocks download the
// AFD from the schedule's first day through the Kernel component, within a deadline; the
// run holds the clock before the component is called.
// After a successful run the hand-over, when set, gets the lines awaiting it, also those
// of a hand-over that failed before. The file name of the run is never another's (a
// suffix "_2" ... when taken). A run that ends without collecting, or a failed
// hand-over, leaves a line in the log. Throws ErroBanco when the schedule or the clock
// cannot be read.
class ColetaQuillom
{
public:
    struct Opcoes
    {
        QString pastaSistema;          // ends in "/": the AFD folder is made in it
        int esperaTravaSegundos = 600; // wait for a clock another run holds
        int pausaFinal7xMs = 10000;    // pause after a 7X download, before the hand-over
        int esperaColeta7xMs = 30 * 60 * 1000; // a 7X download not ended by then fails
        TrocaPrisma::Tempos tempos{10000, 1, 15000};
        std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };
    };
    // Hands the punches of the written AFD file over; throws ErroSistema on failure.
    using Entrega = std::function<void(const QString& caminhoAFD)>;
    using Log = std::function<void(const QString& linha)>;

    ColetaQuillom(QSqlDatabase db, const MotorBanco& motor, Kernel7x& kernel, Opcoes opcoes, Log log,
                  Entrega entrega = {});

    ResultadoQuillom executa(int idAgendamento);

private:
    class Trava;

    // Appends the run's tblogcoleta row ('N').
    void registraColeta(ResultadoQuillom& r, int idColetor);
    // Holds the clock for the run; false (Ocupado) when another run held it for the whole wait.
    bool obtemTrava(ResultadoQuillom& r, int idColetor, std::optional<Trava>& trava);
    void coletaPrisma(ResultadoQuillom& r, int idColetor, const QString& ip, int porta);
    void coleta7x(ResultadoQuillom& r, int idColetor, const QSqlRecord& coletor, const QDate& inicio);
    void concluiRegistro(int idLogColeta);
    // The database server's time, as tbafd.datahoracoleta takes it (the computer's time
    // on an engine without that expression).
    QDateTime horaServidor() const;

    QSqlDatabase db_;
    const MotorBanco& motor_;
    Kernel7x& kernel_;
    Opcoes opcoes_;
    Log log_;
    Entrega entrega_;
};

// The schedule id of the collector's command line: exactly one argument, a whole
// number; nothing otherwise.
std::optional<int> IdAgendamentoDosArgumentos(const QStringList& argumentos);

// The text in lower case with every character outside "a" to "z" removed.
QString ApenasLetras(const QString& texto);
