#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/schema/TdmCriaBanco.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "drivers/henry/hexa/ComandosHexa.h"
#include "drivers/henry/hexa/LogHexa.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "operations/coleta/TfmColetaREP.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

// A collection of 100,000 punch records as the operator runs it: the collection window
// (offscreen) with its driver window, "&Coletar", at the default batch, from a fake
// clock over loopback (a thread of its own) into MariaDB, the AFD file included; for a
// Prisma and for a Hexa clock. In the same run, the two limits of that collection: the
// same request/reply sequence by a bare client without a database (the Hexa one with
// its session and AES), and the same lines inserted in 1,000-row multi-row inserts, one
// transaction each. Prints the three times and (protocol + insert) / collection. Runs
// against the database server of scripts/db.sh (KYV_DB_HOST, KYV_DB_PORT, KYV_DB_USER,
// KYV_DB_PASSWORD) in a database of its own.

namespace {

constexpr int Registros = 100'000;
constexpr int Lote = 10;           // [COMUNICA] NUMREGISTRO and NUMREGISTROHEXA by default
constexpr int LinhasPorInsercao = 1000;

enum Modelo
{
    ModeloPrisma = 0,
    ModeloHexa = 1
};
const char* const Nomes[] = {"PRISMA", "HEXA"};

// A fake clock with the records in memory, serving from a thread of its own.
template <class Relogio> class RelogioEmThread : public QThread
{
public:
    quint16 porta() const { return porta_; }
    void inicia()
    {
        start();
        pronto_.acquire();
    }

protected:
    void run() override
    {
        Relogio relogio;
        relogio.memoria.adicionaMarcacoes(Registros);
        porta_ = relogio.porta();
        pronto_.release();
        exec();
    }

private:
    quint16 porta_ = 0;
    QSemaphore pronto_;
};

// Answers every message box with OK and keeps the last text.
class Caixas : public Mensagens::Apresentador
{
public:
    Mensagens::Resposta mostrar(const Mensagens::Caixa& caixa) override
    {
        ultima = caixa.texto;
        return Mensagens::Resposta::Ok;
    }
    QString ultima;
};

struct Ambiente
{
    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    RelogioEmThread<RelogioPrismaFake> prisma;
    RelogioEmThread<RelogioHexaFake> hexa;
    int idColetor[2] = {0, 0};
    Caixas caixas;
};
Ambiente* Amb = nullptr;

QSqlDatabase Banco()
{
    return Amb->dm->banco();
}

bool Executa(const QString& sql)
{
    QSqlQuery q(Banco());
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", sql.toUtf8().constData(), q.lastError().text().toUtf8().constData());
    return false;
}

// The clock's tbcoletor row, linked to the company with a REP number; its key.
int Relogio(Modelo modelo, quint16 porta, int idEmpresa)
{
    QSqlQuery q(Banco());
    q.prepare(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip, loginhexa, "
                             "senhahexa) values (:pdescricao, :pmodelo, '127.0.0.1', :pporta, 'rep', '1234')"));
    q.bindValue(QStringLiteral(":pdescricao"), QString::fromLatin1(Nomes[modelo]));
    q.bindValue(QStringLiteral(":pmodelo"), QString::fromLatin1(Nomes[modelo]));
    q.bindValue(QStringLiteral(":pporta"), QString::number(porta));
    if (!q.exec()) {
        std::fprintf(stderr, "bench_coleta: %s\n", q.lastError().text().toUtf8().constData());
        return 0;
    }
    const int id = q.lastInsertId().toInt();
    const QString config = modelo == ModeloPrisma ? QStringLiteral("tbconfigprisma") : QStringLiteral("tbconfighexa");
    if (!Executa(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                     .arg(idEmpresa)
                     .arg(id)) ||
        !Executa(QStringLiteral("insert into %1 (idcoletor, nr_rep) values (%2, '00004004330054321')")
                     .arg(config)
                     .arg(id)))
        return 0;
    return id;
}

void BM_ColetaPelaJanela(benchmark::State& state)
{
    const auto modelo = static_cast<Modelo>(state.range(0));
    const int id = Amb->idColetor[modelo];
    Amb->dm->tbColetor->setParametro(QStringLiteral("pidcoletor"), id);
    Amb->dm->tbColetor->abrir();
    TfmColetaREP janela(nullptr);
    janela.IdColetor = id;
    janela.show();
    QCoreApplication::processEvents(); // the employer query opens once the window is on screen
    const QString arquivo = Amb->pasta.filePath(QStringLiteral("AFD%1.TXT").arg(modelo));
    janela.Edit1->setText(arquivo);
    for (auto _ : state) {
        state.PauseTiming();
        Executa(QStringLiteral("delete from tbafd where idcoletor = %1").arg(id));
        QFile::remove(arquivo); // no question before replacing the file of the iteration before
        Amb->caixas.ultima.clear();
        state.ResumeTiming();
        janela.actColetar->trigger();
        if (Amb->caixas.ultima != QStringLiteral("Arquivo coletado!")) {
            state.SkipWithError(Amb->caixas.ultima.toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * Registros);
}
BENCHMARK(BM_ColetaPelaJanela)
    ->Arg(ModeloPrisma)
    ->Arg(ModeloHexa)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The Prisma requests of the collection, each frame written at once and its reply read
// whole by a blocking socket.
void BM_ProtocoloPrisma(benchmark::State& state)
{
    for (auto _ : state) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), Amb->prisma.porta());
        if (!socket.waitForConnected(5000)) {
            state.SkipWithError("no connection");
            return;
        }
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const auto troca = [&socket](const QByteArray& payload) {
            socket.write(Prisma::MontaPacote(payload));
            QByteArray recebido;
            while (socket.waitForReadyRead(5000)) {
                recebido += socket.readAll();
                if (Prisma::LePacote(recebido).estado != Prisma::EstadoPacote::Incompleto)
                    return Prisma::LePacote(recebido).estado == Prisma::EstadoPacote::Completo;
            }
            return false;
        };
        bool ok = troca(Prisma::RequisicaoRQ(QStringLiteral("R")));
        for (int nsr = 1; ok && nsr <= Registros; nsr += Lote)
            ok = troca(Prisma::RequisicaoRR(Lote, nsr));
        if (!ok) {
            state.SkipWithError("no reply");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Registros);
}
BENCHMARK(BM_ProtocoloPrisma)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The Hexa requests of the collection through the session alone: connection, key,
// login, then every request and reply under AES.
void BM_ProtocoloHexa(benchmark::State& state)
{
    for (auto _ : state) {
        LogHexa log;
        SessaoHexa sessao(log);
        sessao.ConfiguraConexao(QStringLiteral("127.0.0.1"), Amb->hexa.porta(), QStringLiteral("rep"),
                                QStringLiteral("1234"));
        bool ok = sessao.Inicia() && sessao.Envia(Hexa::RequisicaoStatus(u'R').toLatin1());
        for (int nsr = 1; ok && nsr <= Registros; nsr += Lote)
            ok = sessao.Envia(Hexa::RequisicaoRegistros(Lote, nsr).toLatin1()).has_value();
        if (!ok) {
            state.SkipWithError(sessao.TextoRetorno().toStdString().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Registros);
}
BENCHMARK(BM_ProtocoloHexa)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

QString Insercao(int linhas)
{
    QStringList valores;
    for (int i = 0; i < linhas; ++i)
        valores << QStringLiteral("(?, ?, ?, ?)");
    return QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo, datahoracoleta) values ") +
           valores.join(QStringLiteral(", "));
}

// The same lines straight into tbafd, a thousand per statement, each statement its own
// transaction.
void BM_Insercao(benchmark::State& state)
{
    MemoriaPrisma memoria;
    memoria.adicionaMarcacoes(Registros);
    const QList<QByteArray> linhas = memoria.registros.values();
    const int id = Amb->idColetor[ModeloPrisma];
    for (auto _ : state) {
        state.PauseTiming();
        Executa(QStringLiteral("delete from tbafd where idcoletor = %1").arg(id));
        state.ResumeTiming();
        QSqlQuery q(Banco());
        q.prepare(Insercao(LinhasPorInsercao));
        const QDateTime agora = QDateTime::currentDateTime();
        for (int inicio = 0; inicio < Registros; inicio += LinhasPorInsercao) {
            int parametro = 0;
            for (int i = inicio; i < inicio + LinhasPorInsercao; ++i) {
                q.bindValue(parametro++, id);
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
BENCHMARK(BM_Insercao)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps each run's mean seconds for the closing ratios.
class Relator : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& execucoes) override
    {
        for (const Run& execucao : execucoes) {
            if (!execucao.error_occurred && execucao.run_type == Run::RT_Iteration)
                segundos[execucao.benchmark_name()] =
                    execucao.GetAdjustedRealTime() / 1000.0; // the benchmarks report in ms
        }
        ConsoleReporter::ReportRuns(execucoes);
    }
    std::map<std::string, double> segundos;
};

// A database of its own on the test server with the system's schema, a company and one
// clock of each model on the fake clocks.
bool Prepara(const QString& nome)
{
    ParametrosConexao p;
    p.tipoBanco = TiposBanco::MySQL;
    p.host = qEnvironmentVariable("KYV_DB_HOST");
    p.porta = qEnvironmentVariableIntValue("KYV_DB_PORT");
    p.usuario = qEnvironmentVariable("KYV_DB_USER");
    p.senha = qEnvironmentVariable("KYV_DB_PASSWORD");
    {
        QSqlDatabase servidor = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("servidor"));
        servidor.setHostName(p.host);
        servidor.setPort(p.porta);
        servidor.setUserName(p.usuario);
        servidor.setPassword(p.senha);
        if (!servidor.open() ||
            !QSqlQuery(servidor).exec(QStringLiteral("create database `%1` character set utf8mb4").arg(nome))) {
            std::fprintf(stderr, "bench_coleta: no database server (source the env file of scripts/db.sh): %s\n",
                         servidor.lastError().text().toUtf8().constData());
            return false;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("servidor"));
    p.banco = nome;
    Globais::TipoBanco = TiposBanco::MySQL;
    Globais::SufixoNoLock.clear();
    Globais::PastaSistema = Amb->pasta.path() + QLatin1Char('/');
    Amb->dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_bench"));
    Amb->dm->ArquivoIni = IniFile(Amb->pasta.filePath(QStringLiteral("sistema.ini")));
    Amb->dm->ConexaoBD.configura(p);
    if (!Amb->dm->ConexaoBD.abre()) {
        std::fprintf(stderr, "bench_coleta: %s\n", Amb->dm->ConexaoBD.ultimoErro().toUtf8().constData());
        return false;
    }
    dmDados = Amb->dm.get();
    try {
        TdmCriaBanco(Banco(), TiposBanco::MySQL, QStringLiteral("bench")).CriaBanco();
        AtualizaVersaoBanco(Banco(), TiposBanco::MySQL);
    } catch (const ErroSistema& e) {
        std::fprintf(stderr, "bench_coleta: %s\n", e.mensagem().toUtf8().constData());
        return false;
    }
    QSqlQuery q(Banco());
    if (!q.exec(QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, cei) values "
                               "('EMPRESA DE TESTE LTDA', 'J', '12345678000199', '')"))) {
        std::fprintf(stderr, "bench_coleta: %s\n", q.lastError().text().toUtf8().constData());
        return false;
    }
    const int idEmpresa = q.lastInsertId().toInt();
    Amb->prisma.inicia();
    Amb->hexa.inicia();
    Amb->idColetor[ModeloPrisma] = Relogio(ModeloPrisma, Amb->prisma.porta(), idEmpresa);
    Amb->idColetor[ModeloHexa] = Relogio(ModeloHexa, Amb->hexa.porta(), idEmpresa);
    return Amb->idColetor[ModeloPrisma] && Amb->idColetor[ModeloHexa];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString nome = QStringLiteral("kyvb_coleta_%1").arg(QCoreApplication::applicationPid());
    Ambiente ambiente;
    Amb = &ambiente;
    Mensagens::definirApresentador(&ambiente.caixas);
    int resultado = 1;
    if (ambiente.pasta.isValid() && Prepara(nome)) {
        Relator relator;
        benchmark::RunSpecifiedBenchmarks(&relator);
        std::printf("\n");
        const double insercao = relator.segundos["BM_Insercao/iterations:3/real_time"];
        for (const Modelo modelo : {ModeloPrisma, ModeloHexa}) {
            const std::string m = std::to_string(modelo);
            const double coleta = relator.segundos["BM_ColetaPelaJanela/" + m + "/iterations:3/real_time"];
            const double protocolo = relator.segundos[std::string(modelo == ModeloPrisma ? "BM_ProtocoloPrisma"
                                                                                   : "BM_ProtocoloHexa") +
                                                      "/iterations:3/real_time"];
            if (coleta > 0 && protocolo > 0 && insercao > 0)
                std::printf("%s, %d records, batch %d: collection through the window %.2f s, protocol alone "
                            "%.2f s, %d-row inserts %.2f s: (protocol + insert) / collection = %.2f (goal >= "
                            "0.90)\n",
                            Nomes[modelo], Registros, Lote, coleta, protocolo, LinhasPorInsercao, insercao,
                            (protocolo + insercao) / coleta);
        }
        resultado = 0;
    }
    Mensagens::definirApresentador(nullptr);
    ambiente.prisma.quit();
    ambiente.hexa.quit();
    ambiente.prisma.wait();
    ambiente.hexa.wait();
    if (ambiente.dm && ambiente.dm->ConexaoBD.aberta())
        Executa(QStringLiteral("drop database if exists `%1`").arg(nome));
    dmDados = nullptr;
    ambiente.dm.reset();
    benchmark::Shutdown();
    return resultado;
}
