/*
 * Compares two ways of filling tbafd, each run at batch sizes 10 and 100. main creates the
 * database, starts the clock's thread and only then runs the benchmarks, which reach both through
 * the connection name and two global pointers. Each iteration empties the table with the timer
 * stopped, so both ways start from the same state. Relator collects the rates while the library
 * reports them, and main pairs them by batch size afterwards. The thread is stopped before the
 * database is dropped and the connection removed.
 */
#include "core/Globais.h"
#include "core/schema/TdmCriaBanco.h"
#include "core/util/Erros.h"
#include "drivers/henry/prisma/ColetaPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

// A collection of 100,000 punch records from the fake Prisma clock (its own thread,
// over loopback) into MariaDB through the driver's collection (RQ, RR batches, stored
// batch by batch, then the AFD file of every stored line), and the same rows stored
// with one plain multi-row insert per batch straight into tbafd; prints both rates and
// their ratio per batch size. Runs against the database server of scripts/db.sh
// (KYV_DB_HOST, KYV_DB_PORT, KYV_DB_USER, KYV_DB_PASSWORD) in a database of its own.

namespace {

constexpr int Registros = 100'000;
constexpr int IdColetor = 1;
const QString Conexao = QStringLiteral("bench_coleta_prisma");

// The fake clock with the records in memory, serving from a thread of its own.
class RelogioEmThread : public QThread
{
public:
    // Valid only after inicia has returned; before that it may still be 0.
    quint16 porta() const { return porta_; }
    void inicia()
    {
        start();
        // Waits until run has filled the clock's memory and stored the port, so a caller can
        // connect right away.
        pronto_.acquire();
    }

protected:
    void run() override
    {
        // Built here and not as a member, so that the clock belongs to this thread and its events
        // are handled by the exec below. It is destroyed when quit ends that loop.
        RelogioPrismaFake relogio;
        relogio.memoria.adicionaMarcacoes(Registros);
        porta_ = relogio.porta();
        // The release comes after porta_ is written; the acquire in inicia then makes the value
        // visible to the other thread.
        pronto_.release();
        exec();
    }

private:
    quint16 porta_ = 0;
    QSemaphore pronto_;
};

// Both point to locals of main, set before the benchmarks run and used only while they do.
RelogioEmThread* Relogio = nullptr;
QTemporaryDir* Pasta = nullptr;

QSqlDatabase Banco()
{
    return QSqlDatabase::database(Conexao);
}

bool Executa(const QString& sql)
{
    QSqlQuery q(Banco());
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", sql.toUtf8().constData(), q.lastError().text().toUtf8().constData());
    return false;
}

// The measured time includes the connection to the clock, made anew for each iteration. The
// collection and the inserts go through the same database connection as the cleaning.
void BM_ColetaPrisma(benchmark::State& state)
{
    const int lote = static_cast<int>(state.range(0));
    ColetaAFD coleta;
    coleta.arquivo = Pasta->filePath(QStringLiteral("AFD.TXT"));
    coleta.empregador = {QStringLiteral("J"), QStringLiteral("12345678000199"), QString(),
                         QStringLiteral("EMPRESA DE TESTE LTDA"), QStringLiteral("00004004330012345")};
    for (auto _ : state) {
        state.PauseTiming();
        Executa(QStringLiteral("delete from tbafd"));
        state.ResumeTiming();
        TrocaPrisma troca;
        if (troca.Conecta(QStringLiteral("127.0.0.1"), Relogio->porta())) {
            ContextoPrisma contexto{troca, Banco(), IdColetor};
            Prisma::RecebeAFD(contexto, lote, coleta);
        }
        // One check serves both steps: a failed connection skips the collection and is reported
        // here along with the collection's own errors.
        if (troca.CodigoRetorno() != 0) {
            state.SkipWithError(troca.TextoRetorno().toStdString().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Registros);
}
// Real time is used because the clock's thread and the database server work outside this thread's
// CPU time.
BENCHMARK(BM_ColetaPrisma)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The clock's lines, as the fake holds them.
const QList<QByteArray>& Linhas()
{
    // Built on the first call and kept. The insert benchmark makes that call before its loop, so
    // generating the lines is not measured.
    static const QList<QByteArray> linhas = [] {
        MemoriaPrisma memoria;
        memoria.adicionaMarcacoes(Registros);
        return memoria.registros.values();
    }();
    return linhas;
}

// Builds one statement with four placeholders per row: for 2 rows it ends in "(?, ?, ?, ?), (?, ?,
// ?, ?)". It needs at least one row, since an empty values list is not valid SQL.
QString Insercao(int linhas)
{
    QStringList valores;
    for (int i = 0; i < linhas; ++i)
        valores << QStringLiteral("(?, ?, ?, ?)");
    return QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo, datahoracoleta) values ") +
           valores.join(QStringLiteral(", "));
}

void BM_InsercaoDireta(benchmark::State& state)
{
    const int lote = static_cast<int>(state.range(0));
    const QList<QByteArray>& linhas = Linhas();
    for (auto _ : state) {
        state.PauseTiming();
        Executa(QStringLiteral("delete from tbafd"));
        state.ResumeTiming();
        // One prepared statement per row count. Both registered sizes divide 100,000 evenly and
        // need just one; a batch of 30 would leave 10 rows and prepare a second. The map is new in
        // each iteration, so preparing is part of the measured time.
        std::map<int, QSqlQuery> insercoes;
        const QDateTime agora = QDateTime::currentDateTime();
        for (int inicio = 0; inicio < Registros; inicio += lote) {
            const int n = qMin(lote, Registros - inicio);
            auto it = insercoes.find(n);
            if (it == insercoes.end()) {
                QSqlQuery q(Banco());
                q.prepare(Insercao(n));
                it = insercoes.emplace(n, q).first;
            }
            QSqlQuery& q = it->second;
            // Placeholders are numbered across the whole statement and start again at 0 for each
            // batch. With batches of 10 and inicio at 20, rows 20 to 29 take the positions 0 to 39
            // and the nsr values 21 to 30.
            int parametro = 0;
            for (int i = inicio; i < inicio + n; ++i) {
                q.bindValue(parametro++, IdColetor);
                q.bindValue(parametro++, i + 1);
                q.bindValue(parametro++, QString::fromLatin1(linhas[i]));
                q.bindValue(parametro++, agora);
            }
            if (!q.exec()) {
                state.SkipWithError(q.lastError().text().toStdString().c_str());
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * Registros);
}
BENCHMARK(BM_InsercaoDireta)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Keeps each run's items per second for the closing ratios.
class Relator : public benchmark::ConsoleReporter
{
public:
    // The key is the function name and its argument, such as "BM_ColetaPrisma/10", without the
    // iteration and real-time suffixes of the full name; main looks the rates up in that form.
    // Failed runs and aggregates are left out, and with repetitions the last one stays.
    void ReportRuns(const std::vector<Run>& execucoes) override
    {
        for (const Run& execucao : execucoes) {
            const auto taxa = execucao.counters.find("items_per_second");
            if (!execucao.error_occurred && execucao.run_type == Run::RT_Iteration &&
                taxa != execucao.counters.end())
                porSegundo[execucao.run_name.function_name + "/" + execucao.run_name.args] =
                    taxa->second.value;
        }
        ConsoleReporter::ReportRuns(execucoes);
    }
    std::map<std::string, double> porSegundo;
};

// A database of its own on the test server, with the system's schema.
bool CriaBanco(const QString& nome)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), Conexao);
    db.setHostName(qEnvironmentVariable("KYV_DB_HOST"));
    db.setPort(qEnvironmentVariableIntValue("KYV_DB_PORT"));
    db.setUserName(qEnvironmentVariable("KYV_DB_USER"));
    db.setPassword(qEnvironmentVariable("KYV_DB_PASSWORD"));
    if (!db.open()) {
        std::fprintf(stderr,
                     "bench_coleta_prisma: no database server (source the env file of scripts/db.sh): %s\n",
                     db.lastError().text().toUtf8().constData());
        return false;
    }
    // There is no drop first, so an existing database of that name makes this fail. The "use"
    // makes the new database current for the connection, which later statements rely on because
    // they name tables alone.
    if (!Executa(QStringLiteral("create database `%1` character set utf8mb4").arg(nome)) ||
        !Executa(QStringLiteral("use `%1`").arg(nome)))
        return false;
    Globais::TipoBanco = TiposBanco::MySQL;
    Globais::SufixoNoLock.clear();
    try {
        TdmCriaBanco(db, TiposBanco::MySQL, QStringLiteral("bench")).CriaBanco();
    } catch (const ErroSistema& e) {
        std::fprintf(stderr, "bench_coleta_prisma: %s\n", e.mensagem().toUtf8().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The process id keeps runs going on at the same time in separate databases.
    const QString nome = QStringLiteral("kyvb_coleta_%1").arg(QCoreApplication::applicationPid());
    QTemporaryDir pasta;
    RelogioEmThread relogio;
    Pasta = &pasta;
    Relogio = &relogio;
    int resultado = 1;
    if (pasta.isValid() && CriaBanco(nome)) {
        relogio.inicia();
        Relator relator;
        benchmark::RunSpecifiedBenchmarks(&relator);
        for (const char* lote : {"10", "100"}) {
            // A benchmark that failed or was filtered out has no entry, and the lookup then gives
            // 0. The test below leaves out its line and also prevents a division by zero. Rates of
            // 30,000 and 50,000 would print a ratio of 0.60.
            const double coleta = relator.porSegundo[std::string("BM_ColetaPrisma/") + lote];
            const double direta = relator.porSegundo[std::string("BM_InsercaoDireta/") + lote];
            if (coleta > 0 && direta > 0) {
                std::printf(
                    "batch %s: collection %.0f records/s, plain multi-row insert %.0f records/s: ratio "
                    "%.2f (goal >= 0.50)\n",
                    lote, coleta, direta, coleta / direta);
            }
        }
        relogio.quit();
        // The thread must have ended before relogio goes out of scope, because Qt aborts the
        // program when a running QThread is destroyed.
        relogio.wait();
        resultado = 0;
    }
    // Also reached when the preparation failed. If the connection was never added, Banco() gives
    // an invalid object that is not open, and the drop is skipped.
    if (Banco().isOpen())
        Executa(QStringLiteral("drop database if exists `%1`").arg(nome));
    QSqlDatabase::removeDatabase(Conexao);
    benchmark::Shutdown();
    return resultado;
}
