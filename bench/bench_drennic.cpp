#include "bench/BancoBench.h"
#include "core/settings/ChavesIni.h"
#include "core/settings/IniFile.h"
#include "tests/fakes/superfacil/RelogioClienteFake.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

// drennic serving 1,000 and 10,000 client-mode Superfacil fake clocks that call it at
// once over loopback, as after a restart of the service, on a database of its own on the
// server of scripts/db.sh (KYV_DB_HOST, KYV_DB_PORT, KYV_DB_USER, KYV_DB_PASSWORD). The
// clocks run in child processes of this program, 1,250 in each, so that they are not
// the bottleneck. Each clock holds 100 AFD records and has one employee to include;
// the company's interval is 5 minutes; every clock row holds 127.0.0.1, so the service
// checks each peer's address. Reported in one run: clocks served, the time from
// connecting until every record is in tbafd and every employee in tbcolabrep (goal:
// within one interval), the service's database connections (goal: at most 2 x cores),
// its peak resident memory (goal: under 500 MB), its CPU over 30 s of the steady state
// in which every clock's cycles run with nothing to collect (goal: under 2 % of one
// core), and the time SIGTERM takes with every connection open (goal: under 5 s), with
// the stored records checked for gaps afterwards. Beside the CPU figure: the idle cycles
// that ran in those 30 s against the rate of cycles spread evenly over the interval (so
// a window that catches cycles bunched up, or misses them, shows), the context switches
// and the database requests each cycle cost (statements executed, prepared statements
// reset, selects). The machine's load average is printed beside them. The benchmark's
// arguments: the clocks and the company's interval in minutes.

namespace {

constexpr int RegistrosPorRelogio = 100;
constexpr int RelogiosPorProcesso = 1250;
constexpr int PrimeiroColetor = 100000;
QString NomeBanco;

// A fresh database with one company and `relogios` clocks linked to it, each with its
// REP number, address and one employee authorised on it that it does not hold yet.
bool CriaBanco(int relogios, int intervaloMinutos)
{
    if (!CriaBancoComEsquema(NomeBanco))
        return false;
    QSqlQuery empresa(Banco());
    if (!empresa.exec(QStringLiteral("insert into tbempresa (razaosocial) values ('EMPRESA')")))
        return false;
    const int idEmpresa = empresa.lastInsertId().toInt();
    if (!Executa(QStringLiteral("insert into tbagendamonitora (idempresa, dtimekyvrelogio, dtimetarvelonkyv, "
                                "dtimeconectividade) values (%1, %2, 20, 20)")
                     .arg(idEmpresa)
                     .arg(intervaloMinutos)))
        return false;
    for (int inicio = 1; inicio <= relogios; inicio += 1000) {
        QStringList coletores, configs, vinculos, colaboradores, autorizacoes;
        for (int i = inicio; i < inicio + 1000 && i <= relogios; ++i) {
            coletores << QStringLiteral("(%1, 'SF', 'REPSUP', '127.0.0.1', 'S')").arg(PrimeiroColetor + i);
            configs << QStringLiteral("(%1, '%2', '%3')")
                           .arg(PrimeiroColetor + i)
                           .arg(i, 17, 10, QLatin1Char('0'))
                           .arg(QString::fromLatin1(RelogioClienteFake::MacPadrao));
            vinculos << QStringLiteral("(%1, %2)").arg(idEmpresa).arg(PrimeiroColetor + i);
            colaboradores << QStringLiteral("(%1, 'COLABORADOR %1', '%2', '%3', %4, 'N', 'N')")
                                 .arg(i)
                                 .arg(i, 20, 10, QLatin1Char('0'))
                                 .arg(10000000000LL + i)
                                 .arg(idEmpresa);
            autorizacoes << QStringLiteral("(%1, %2)").arg(i).arg(PrimeiroColetor + i);
        }
        if (!Executa(QStringLiteral(
                         "insert into tbcoletor (idcoletor, descricao, tipoequipamento, ip, ativo) values ") +
                     coletores.join(u',')) ||
            !Executa(QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values ") +
                     configs.join(u',')) ||
            !Executa(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values ") +
                     vinculos.join(u',')) ||
            !Executa(
                QStringLiteral("insert into tbcolaborador (idcolaborador, nome, matricula, pis, idempresa, "
                               "demitido, usadigital) values ") +
                colaboradores.join(u',')) ||
            !Executa(QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values ") +
                     autorizacoes.join(u',')))
            return false;
    }
    return true;
}

QByteArray LeProc(qint64 pid, const char* arquivo)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(arquivo)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A memory figure of /proc/<pid>/status in MB ("VmRSS:", "VmHWM:").
double Memoria(qint64 pid, const QByteArray& campo)
{
    for (const QByteArray& linha : LeProc(pid, "status").split('\n'))
        if (linha.startsWith(campo))
            return linha.mid(campo.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Context switches of all the process's threads, voluntary or not.
qint64 TrocasContexto(qint64 pid)
{
    qint64 trocas = 0;
    const QDir tarefas(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tarefa : tarefas.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tarefas.filePath(tarefa + QStringLiteral("/status")));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& linha : f.readAll().split('\n'))
            if (linha.contains("ctxt_switches:"))
                trocas += linha.mid(linha.indexOf(':') + 1).trimmed().toLongLong();
    }
    return trocas;
}

// CPU time in seconds: the scheduler's own count of every thread's time on a CPU,
// exact where the user and system times of /proc/<pid>/stat are sampled at each tick.
double TempoCpu(qint64 pid)
{
    const QDir tarefas(QStringLiteral("/proc/%1/task").arg(pid));
    qint64 ns = 0;
    bool lido = false;
    for (const QString& tarefa : tarefas.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tarefas.filePath(tarefa + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly)) {
            ns += f.readAll().split(' ').first().toLongLong();
            lido = true;
        }
    }
    if (lido)
        return static_cast<double>(ns) / 1e9;
    const QByteArray stat = LeProc(pid, "stat");
    const QList<QByteArray> campos = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return -1;
    return (campos[11].toDouble() + campos[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The machine's busy and total CPU time (/proc/stat), in clock ticks.
std::pair<double, double> CpuMaquina()
{
    QFile f(QStringLiteral("/proc/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QList<QByteArray> campos = f.readLine().simplified().split(' ');
    double total = 0;
    double ocioso = 0;
    for (int i = 1; i < campos.size(); ++i) {
        total += campos[i].toDouble();
        if (i == 4 || i == 5) // idle, iowait
            ocioso += campos[i].toDouble();
    }
    return {total - ocioso, total};
}

double Carga()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').first().toDouble() : -1;
}

void Espera(const std::function<bool()>& pronto, qint64 ms, int passoMs = 1000)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!pronto() && relogio.elapsed() < ms)
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(passoMs, ms - relogio.elapsed() + 1)));
}

// A child process: the clocks `primeiro` to `primeiro` + `quantidade` - 1, calling
// `porta` until their standard input closes. A clock whose connection drops calls again
// five seconds later, as a clock does.
int RodaRelogios(quint16 porta, int primeiro, int quantidade)
{
    std::vector<std::unique_ptr<RelogioClienteFake>> relogios;
    for (int i = primeiro; i < primeiro + quantidade; ++i) {
        auto relogio = std::make_unique<RelogioClienteFake>();
        relogio->nrRep = QByteArray::number(i).rightJustified(17, '0');
        relogio->origem = QHostAddress::LocalHost;
        relogio->memoria.adicionaMarcacoes(RegistrosPorRelogio);
        RelogioClienteFake* r = relogio.get();
        QObject::connect(r, &RelogioClienteFake::desconectado, r,
                         [r, porta] { QTimer::singleShot(5000, r, [r, porta] { r->conecta(porta); }); });
        relogios.push_back(std::move(relogio));
    }
    for (auto& relogio : relogios)
        relogio->conecta(porta);
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    return QCoreApplication::exec();
}

void BM_Drennic(benchmark::State& state)
{
    const int relogios = static_cast<int>(state.range(0));
    const int intervaloMinutos = static_cast<int>(state.range(1));
    QTemporaryDir pasta;
    const QString programa = pasta.filePath(QStringLiteral("drennic"));
    QTcpServer livre;
    if (!CriaBanco(relogios, intervaloMinutos) || !pasta.isValid() ||
        !QFile::copy(QStringLiteral(DRENNIC_PROGRAMA), programa) || !livre.listen(QHostAddress::LocalHost)) {
        state.SkipWithError("no database, folder, program or port");
        return;
    }
    const quint16 porta = livre.serverPort();
    livre.close();
    IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
    gravar(ini, Chaves::HostName, qEnvironmentVariable("KYV_DB_HOST"));
    ini.gravarTexto(QStringLiteral("DADOS"), QStringLiteral("porta"), qEnvironmentVariable("KYV_DB_PORT"));
    gravar(ini, Chaves::Database, NomeBanco);
    gravarCredenciais(ini, {qEnvironmentVariable("KYV_DB_USER"), qEnvironmentVariable("KYV_DB_PASSWORD")});
    gravar(ini, Chaves::PortaTcp, porta);

    for (auto _ : state) {
        const double cargaInicio = Carga();
        QProcess drennic;
        drennic.start(programa, {});
        if (!drennic.waitForStarted()) {
            state.SkipWithError("drennic did not start");
            return;
        }
        const qint64 pid = drennic.processId();
        QThread::sleep(6); // it listens five seconds after start
        std::vector<std::unique_ptr<QProcess>> processos;
        QElapsedTimer desdeConexao;
        desdeConexao.start();
        for (int primeiro = 1; primeiro <= relogios; primeiro += RelogiosPorProcesso) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--relogios"), QString::number(porta), QString::number(primeiro),
                      QString::number(std::min(RelogiosPorProcesso, relogios - primeiro + 1))});
            processos.push_back(std::move(p));
        }
        const qint64 registros = static_cast<qint64>(relogios) * RegistrosPorRelogio;
        const qint64 intervaloMs = intervaloMinutos * 60 * 1000LL;
        Espera(
            [&] {
                return Conta(QStringLiteral("select count(*) from tbafd")) >= registros &&
                       Conta(QStringLiteral("select count(*) from tbcolabrep")) >= relogios;
            },
            intervaloMs + 60000);
        const double segundosAteArmazenar = desdeConexao.elapsed() / 1000.0;
        const qint64 armazenados = Conta(QStringLiteral("select count(*) from tbafd"));
        const qint64 incluidos = Conta(QStringLiteral("select count(*) from tbcolabrep"));
        const qint64 atendidos = Conta(QStringLiteral("select count(*) from tbconectividade"));
        const qint64 conexoes =
            Conta(QStringLiteral("select count(*) from information_schema.processlist where db = '%1'")
                      .arg(NomeBanco)) -
            1;
        // The steady state: every task's third cycle has begun, two intervals after its first
        // (the first ones start 20 s to half an interval after connecting). The first cycle
        // collects and sends the employee; the second builds the lists again after the
        // changes of the first ones; from the third on nothing changes.
        Espera([] { return false; },
               std::max<qint64>(2000, 2 * intervaloMs + 60000 - desdeConexao.elapsed()));
        const auto estado = [](const char* variavel) {
            return Conta(QStringLiteral("select variable_value from information_schema.global_status "
                                        "where variable_name = '%1'")
                             .arg(QLatin1String(variavel)));
        };
        const QString semBatidas =
            QStringLiteral("select count(*) from tblogsincronizador where logdescricao = 'SEM BATIDAS'");
        const qint64 ciclosAntes = Conta(semBatidas);
        const qint64 execucoesAntes = estado("COM_STMT_EXECUTE");
        const qint64 preparosAntes = estado("COM_STMT_PREPARE");
        const qint64 reinicios = estado("COM_STMT_RESET");
        const qint64 selecoesAntes = estado("COM_SELECT");
        const auto maquinaAntes = CpuMaquina();
        const double cpuAntes = TempoCpu(pid);
        const qint64 trocasAntes = TrocasContexto(pid);
        Espera([] { return false; }, 30000);
        const double cpu = (TempoCpu(pid) - cpuAntes) / 30.0 * 100.0;
        const qint64 trocas = TrocasContexto(pid) - trocasAntes;
        const auto maquinaDepois = CpuMaquina();
        const double ocupacao = 100.0 * (maquinaDepois.first - maquinaAntes.first) /
                                std::max(1.0, maquinaDepois.second - maquinaAntes.second);
        const qint64 ciclos = Conta(semBatidas) - ciclosAntes;
        const double trocasPorCiclo =
            static_cast<double>(trocas) / static_cast<double>(std::max<qint64>(ciclos, 1));
        const double execucoesPorCiclo =
            static_cast<double>(estado("COM_STMT_EXECUTE") - execucoesAntes) / std::max<qint64>(ciclos, 1);
        const double preparosPorCiclo =
            static_cast<double>(estado("COM_STMT_PREPARE") - preparosAntes) / std::max<qint64>(ciclos, 1);
        const double reiniciosPorCiclo =
            static_cast<double>(estado("COM_STMT_RESET") - reinicios) / std::max<qint64>(ciclos, 1);
        const double selecoesPorCiclo =
            static_cast<double>(estado("COM_SELECT") - selecoesAntes) / std::max<qint64>(ciclos, 1);
        const qint64 abertas = Conta(QStringLiteral("select count(*) from tbconectividade"));
        const double memoria = Memoria(pid, "VmHWM:");
        QElapsedTimer termino;
        termino.start();
        drennic.terminate();
        const bool terminou = drennic.waitForFinished(30000);
        const double segundosTermino = termino.elapsed() / 1000.0;
        if (!terminou)
            drennic.kill();
        for (auto& p : processos) {
            p->closeWriteChannel();
            if (!p->waitForFinished(20000))
                p->kill();
        }
        const qint64 comLacuna =
            Conta(QStringLiteral("select count(*) from (select idcoletor from tbafd group by "
                                 "idcoletor having max(nsr) <> count(*)) lacunas"));
        const double cargaFim = Carga();
        state.counters["clocks_served"] = static_cast<double>(atendidos);
        state.counters["records_stored"] = static_cast<double>(armazenados);
        state.counters["s_until_stored"] = segundosAteArmazenar;
        state.counters["db_connections"] = static_cast<double>(conexoes);
        state.counters["peak_rss_MB"] = memoria;
        state.counters["idle_cpu_pct"] = cpu;
        state.counters["idle_cycles_per_s"] = static_cast<double>(ciclos) / 30.0;
        state.counters["idle_cpu_ms_per_cycle"] = cpu * 300.0 / std::max<qint64>(ciclos, 1);
        state.counters["sigterm_s"] = segundosTermino;
        std::printf(
            "drennic, %d clocks at once (%zu clock processes, load %.0f to %.0f on %d cores): %lld served; "
            "%lld of %lld records and %lld of %d employees stored %.1f s after connecting (goal < %d); "
            "%lld database connections (goal <= %d); peak %.1f MB resident (goal < 500); %.2f %% of one "
            "core over 30 s of cycles with nothing to collect (goal < 2; the machine %.0f %% busy then), "
            "%.1f "
            "such cycles a second (evenly spread: %.1f), each %.2f ms of CPU and %.1f context switches, with "
            "%.1f "
            "prepared statements executed, %.1f reset, %.1f prepared and %.1f selects; SIGTERM with %lld "
            "clocks "
            "connected ended in %.2f s (goal < 5)%s; clocks with a gap in tbafd: %lld\n",
            relogios, processos.size(), cargaInicio, cargaFim, QThread::idealThreadCount(),
            static_cast<long long>(atendidos), static_cast<long long>(armazenados),
            static_cast<long long>(registros), static_cast<long long>(incluidos), relogios,
            segundosAteArmazenar, intervaloMinutos * 60, static_cast<long long>(conexoes),
            2 * QThread::idealThreadCount(), memoria, cpu, ocupacao, static_cast<double>(ciclos) / 30.0,
            static_cast<double>(relogios) / (intervaloMinutos * 60.0),
            cpu * 300.0 / static_cast<double>(std::max<qint64>(ciclos, 1)), trocasPorCiclo, execucoesPorCiclo,
            reiniciosPorCiclo, preparosPorCiclo, selecoesPorCiclo, static_cast<long long>(abertas),
            segundosTermino, terminou && drennic.exitCode() == 0 ? "" : " (did not end cleanly)",
            static_cast<long long>(comLacuna));
        std::fflush(stdout);
    }
}
BENCHMARK(BM_Drennic)
    ->Args({1000, 5})
    ->Args({10000, 5})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--relogios")
        return RodaRelogios(static_cast<quint16>(QByteArray(argv[2]).toUInt()), QByteArray(argv[3]).toInt(),
                            QByteArray(argv[4]).toInt());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    NomeBanco = QStringLiteral("kyvb_drennic_%1").arg(QCoreApplication::applicationPid());
    int resultado = 1;
    if (AbreServidor(QStringLiteral("bench_drennic"))) {
        benchmark::RunSpecifiedBenchmarks();
        resultado = 0;
    }
    DescartaBanco(NomeBanco);
    benchmark::Shutdown();
    return resultado;
}
