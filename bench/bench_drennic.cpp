#include "core/Globais.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/schema/TdmCriaBanco.h"
#include "core/settings/ChavesIni.h"
#include "core/settings/IniFile.h"
#include "core/util/Erros.h"
#include "tests/fakes/superfacil/RelogioClienteFake.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

// 1,000 client-mode Superfacil fake clocks (this process) call one drennic process at
// once, over loopback, on a database of its own on the server of scripts/db.sh
// (KYV_DB_HOST, KYV_DB_PORT, KYV_DB_USER, KYV_DB_PASSWORD). Each clock holds 100 AFD
// records and has one employee to include. Reported: clocks served (identified, with
// their tbconectividade row), the time from connecting until every record is in tbafd
// and every employee in tbcolabrep (the tasks first fall due 20 s after connecting,
// and an employee send puts the AFD collection one interval later), the service's
// database connections (goal: at most 2 x cores), its resident memory (goal: under
// 300 MB) and its CPU over 30 s once idle (goal: under 2 % of one core).

namespace {

constexpr int Relogios = 1000;
constexpr int RegistrosPorRelogio = 100;
constexpr int PrimeiroColetor = 100000;
const QString Conexao = QStringLiteral("bench_drennic");
QString NomeBanco;

QSqlDatabase Banco()
{
    return QSqlDatabase::database(Conexao);
}

bool Executa(const QString& sql)
{
    QSqlQuery q(Banco());
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", sql.left(200).toUtf8().constData(),
                 q.lastError().text().toUtf8().constData());
    return false;
}

qint64 Conta(const QString& sql)
{
    QSqlQuery q(Banco());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

bool CriaBanco()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), Conexao);
    db.setHostName(qEnvironmentVariable("KYV_DB_HOST"));
    db.setPort(qEnvironmentVariableIntValue("KYV_DB_PORT"));
    db.setUserName(qEnvironmentVariable("KYV_DB_USER"));
    db.setPassword(qEnvironmentVariable("KYV_DB_PASSWORD"));
    if (!db.open()) {
        std::fprintf(stderr, "bench_drennic: no database server (source the env file of scripts/db.sh): %s\n",
                     db.lastError().text().toUtf8().constData());
        return false;
    }
    if (!Executa(QStringLiteral("create database `%1` character set utf8mb4").arg(NomeBanco)) ||
        !Executa(QStringLiteral("use `%1`").arg(NomeBanco)))
        return false;
    Globais::TipoBanco = TiposBanco::MySQL;
    try {
        TdmCriaBanco(db, TiposBanco::MySQL, QStringLiteral("bench")).CriaBanco();
        AtualizaVersaoBanco(db, TiposBanco::MySQL);
    } catch (const ErroSistema& e) {
        std::fprintf(stderr, "bench_drennic: %s\n", e.mensagem().toUtf8().constData());
        return false;
    }
    // One company, 1,000 clocks linked to it, each with its REP number.
    QSqlQuery empresa(Banco());
    if (!empresa.exec(QStringLiteral("insert into tbempresa (razaosocial) values ('EMPRESA')")))
        return false;
    const int idEmpresa = empresa.lastInsertId().toInt();
    if (!Executa(QStringLiteral("insert into tbagendamonitora (idempresa, dtimekyvrelogio, dtimetarvelonkyv, "
                                "dtimeconectividade) values (%1, 20, 20, 20)")
                     .arg(idEmpresa)))
        return false;
    // One employee authorised on each clock, which does not hold him yet.
    QStringList coletores, configs, vinculos, colaboradores, autorizacoes;
    for (int i = 1; i <= Relogios; ++i) {
        coletores << QStringLiteral("(%1, 'SF', 'REPSUP')").arg(PrimeiroColetor + i);
        configs
            << QStringLiteral("(%1, '%2', 'M%1')").arg(PrimeiroColetor + i).arg(i, 17, 10, QLatin1Char('0'));
        vinculos << QStringLiteral("(%1, %2)").arg(idEmpresa).arg(PrimeiroColetor + i);
        colaboradores << QStringLiteral("(%1, 'COLABORADOR %1', '%2', '%3', %4, 'N', 'N')")
                             .arg(i)
                             .arg(i, 20, 10, QLatin1Char('0'))
                             .arg(10000000000LL + i)
                             .arg(idEmpresa);
        autorizacoes << QStringLiteral("(%1, %2)").arg(i).arg(PrimeiroColetor + i);
    }
    return Executa(QStringLiteral("insert into tbcoletor (idcoletor, descricao, tipoequipamento) values ") +
                   coletores.join(u',')) &&
           Executa(QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values ") +
                   configs.join(u',')) &&
           Executa(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values ") +
                   vinculos.join(u',')) &&
           Executa(
               QStringLiteral("insert into tbcolaborador (idcolaborador, nome, matricula, pis, idempresa, "
                              "demitido, usadigital) values ") +
               colaboradores.join(u',')) &&
           Executa(QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values ") +
                   autorizacoes.join(u','));
}

QByteArray LeProc(qint64 pid, const char* arquivo)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(arquivo)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Resident memory in MB.
double MemoriaResidente(qint64 pid)
{
    for (const QByteArray& linha : LeProc(pid, "status").split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// User and system CPU time in seconds.
double TempoCpu(qint64 pid)
{
    const QByteArray stat = LeProc(pid, "stat");
    const QList<QByteArray> campos = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return -1;
    return (campos[11].toDouble() + campos[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Espera(const std::function<bool()>& pronto, int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!pronto() && relogio.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void BM_DrennicMilRelogios(benchmark::State& state)
{
    QTemporaryDir pasta;
    const QString programa = pasta.filePath(QStringLiteral("drennic"));
    QTcpServer livre;
    if (!pasta.isValid() || !QFile::copy(QStringLiteral(DRENNIC_PROGRAMA), programa) ||
        !livre.listen(QHostAddress::LocalHost)) {
        state.SkipWithError("no folder, program or port");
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
        QProcess drennic;
        drennic.start(programa, {});
        if (!drennic.waitForStarted()) {
            state.SkipWithError("drennic did not start");
            return;
        }
        const qint64 pid = drennic.processId();
        QThread::sleep(6); // it listens five seconds after start
        std::vector<std::unique_ptr<RelogioClienteFake>> relogios;
        for (int i = 1; i <= Relogios; ++i) {
            auto relogio = std::make_unique<RelogioClienteFake>();
            relogio->nrRep = QByteArray::number(i).rightJustified(17, '0');
            relogio->memoria.adicionaMarcacoes(RegistrosPorRelogio);
            relogios.push_back(std::move(relogio));
        }
        QElapsedTimer desdeConexao;
        desdeConexao.start();
        for (auto& relogio : relogios)
            relogio->conecta(porta);
        const QString servidos = QStringLiteral("select count(*) from tbconectividade");
        Espera([&] { return Conta(servidos) >= Relogios; }, 60000);
        const qint64 registros = static_cast<qint64>(Relogios) * RegistrosPorRelogio;
        Espera(
            [&] {
                return Conta(QStringLiteral("select count(*) from tbafd")) >= registros &&
                       Conta(QStringLiteral("select count(*) from tbcolabrep")) >= Relogios;
            },
            300000);
        const double segundosAteArmazenar = desdeConexao.elapsed() / 1000.0;
        const qint64 armazenados = Conta(QStringLiteral("select count(*) from tbafd"));
        const qint64 incluidos = Conta(QStringLiteral("select count(*) from tbcolabrep"));
        Espera([] { return false; }, 2000);
        const qint64 atendidos = Conta(servidos);
        const qint64 conexoes =
            Conta(QStringLiteral("select count(*) from information_schema.processlist where db = '%1'")
                      .arg(NomeBanco)) -
            1;
        const double memoria = MemoriaResidente(pid);
        const double cpuAntes = TempoCpu(pid);
        Espera([] { return false; }, 30000);
        const double cpu = (TempoCpu(pid) - cpuAntes) / 30.0 * 100.0;
        drennic.terminate();
        drennic.waitForFinished(10000);
        state.counters["clocks_served"] = static_cast<double>(atendidos);
        state.counters["records_stored"] = static_cast<double>(armazenados);
        state.counters["employees_included"] = static_cast<double>(incluidos);
        state.counters["s_until_stored"] = segundosAteArmazenar;
        state.counters["db_connections"] = static_cast<double>(conexoes);
        state.counters["rss_MB"] = memoria;
        state.counters["idle_cpu_pct"] = cpu;
        std::printf("drennic, %d clocks at once: %lld served; %lld of %lld records and %lld of %d employees "
                    "stored %.1f s after connecting; %lld database connections (goal <= %d), "
                    "%.1f MB resident (goal < 300), %.2f %% of one core over 30 s idle (goal < 2)\n",
                    Relogios, static_cast<long long>(atendidos), static_cast<long long>(armazenados),
                    static_cast<long long>(registros), static_cast<long long>(incluidos), Relogios,
                    segundosAteArmazenar, static_cast<long long>(conexoes), 2 * QThread::idealThreadCount(),
                    memoria, cpu);
    }
}
BENCHMARK(BM_DrennicMilRelogios)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    NomeBanco = QStringLiteral("kyvb_drennic_%1").arg(QCoreApplication::applicationPid());
    int resultado = 1;
    if (CriaBanco()) {
        benchmark::RunSpecifiedBenchmarks();
        resultado = 0;
    }
    if (Banco().isOpen())
        Executa(QStringLiteral("drop database if exists `%1`").arg(NomeBanco));
    QSqlDatabase::removeDatabase(Conexao);
    benchmark::Shutdown();
    return resultado;
}
