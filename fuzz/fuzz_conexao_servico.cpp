// drennic serving one clock over loopback TCP against a database of its own on the test
// MariaDB (KYV_DB_HOST, KYV_DB_PORT, KYV_DB_USER, KYV_DB_PASSWORD, as scripts/db.sh env
// gives them): the input answers each request the service sends, with a frame of that
// command and any data, any frame, raw bytes or the clock's identification, or closes
// the connection. Whatever comes, the connection ends when the peer goes, its buffer
// stays within one identification answer until the peer is admitted and within one frame
// after, and every frame the service sends is whole. The debug log with frame dumps is
// on, so the redaction runs on every frame.
#include "core/Globais.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/schema/TdmCriaBanco.h"
#include "core/util/Erros.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "service/BancoServico.h"
#include "service/LogServico.h"
#include "service/PortariaServico.h"
#include "service/TSockThread.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

const QByteArray NrRep = "00014003750000001";
const QByteArray Mac = "AA:BB:CC:00:00:01";

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

[[noreturn]] void Desiste(const QString& motivo)
{
    std::fprintf(stderr, "fuzz_conexao_servico: %s\n", qPrintable(motivo));
    std::exit(1);
}

// A database of this process, dropped at exit.
class Banco
{
public:
    Banco()
    {
        parametros_.tipoBanco = TiposBanco::MySQL;
        parametros_.host = qEnvironmentVariable("KYV_DB_HOST");
        parametros_.porta = qEnvironmentVariableIntValue("KYV_DB_PORT");
        parametros_.usuario = qEnvironmentVariable("KYV_DB_USER");
        parametros_.senha = qEnvironmentVariable("KYV_DB_PASSWORD");
        if (parametros_.host.isEmpty() || parametros_.porta == 0 || parametros_.usuario.isEmpty())
            Desiste(QStringLiteral("start the test database (scripts/db.sh start) and source its env file"));
        parametros_.banco = QStringLiteral("kyvf_servico_%1").arg(QCoreApplication::applicationPid());
        executa(abre(QStringLiteral("fuzz_admin"), {}),
                QStringLiteral("create database `%1` character set utf8mb4 collate utf8mb4_unicode_ci")
                    .arg(parametros_.banco));
        db_ = abre(QStringLiteral("fuzz_dados"), parametros_.banco);
        Globais::TipoBanco = TiposBanco::MySQL;
        Globais::SufixoNoLock.clear();
        try {
            TdmCriaBanco(db_, TiposBanco::MySQL, QStringLiteral("senha-fuzz")).CriaBanco();
            AtualizaVersaoBanco(db_, TiposBanco::MySQL);
        } catch (const ErroSistema& e) {
            Desiste(e.mensagem());
        }
        preenche();
    }
    ~Banco() { executa(db_, QStringLiteral("drop database if exists `%1`").arg(parametros_.banco)); }

    const ParametrosConexao& parametros() const { return parametros_; }
    int idColetor() const { return idColetor_; }

    // The rows a run may change back as they were, so that each input meets the same data.
    void restaura()
    {
        for (const char* tabela : {"tbafd", "tbconectividade", "tblogsincronizador", "tblogenviafunc"})
            executa(db_, QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        executa(db_, QStringLiteral("delete from tbdigitais where dedo > 1"));
        executa(db_, QStringLiteral("update tbcolabrep set reenviar = 'S', reenviadigital = 'S', acaobiometria = "
                                    "case when pis like '%1' then 'RECOLHER' else 'ENVIAR' end")
                         .arg(QStringLiteral("1%")));
    }

private:
    QSqlDatabase abre(const QString& nome, const QString& banco) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
        db.setHostName(parametros_.host);
        db.setPort(parametros_.porta);
        db.setUserName(parametros_.usuario);
        db.setPassword(parametros_.senha);
        db.setDatabaseName(banco);
        if (!db.open())
            Desiste(db.lastError().text());
        return db;
    }
    static int executa(const QSqlDatabase& db, const QString& sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql))
            Desiste(sql + QStringLiteral(": ") + q.lastError().text());
        return q.lastInsertId().toInt();
    }
    // A company with a one-minute interval, its Superfacil clock, and employees for every
    // queue: sent again, templates to take and templates to give.
    void preenche()
    {
        const int empresa = executa(db_, QStringLiteral("insert into tbempresa (razaosocial) values ('EMPRESA')"));
        executa(db_, QStringLiteral("insert into tbagendamonitora (idempresa, dtimekyvrelogio, dtimetarvelonkyv, "
                                    "dtimeconectividade) values (%1, 1, 20, 20)")
                         .arg(empresa));
        idColetor_ = executa(db_, QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ativo) values "
                                                 "('SUPERFACIL', 'REPSUP', 'S')"));
        executa(db_, QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values (%1, '%2', '%3')")
                         .arg(idColetor_)
                         .arg(QString::fromLatin1(NrRep), QString::fromLatin1(Mac)));
        executa(db_, QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                         .arg(empresa)
                         .arg(idColetor_));
        const char* pis[] = {"012345678901", "112345678902", "212345678903"};
        for (int i = 0; i < 3; ++i) {
            const int id = executa(
                db_, QStringLiteral("insert into tbcolaborador (nome, matricula, pis, cpf, idempresa, demitido, "
                                    "usadigital) values ('FULANO %1', '%2', '%3', '', %4, 'N', 'S')")
                         .arg(i)
                         .arg(i + 1, 20, 10, QLatin1Char('0'))
                         .arg(QLatin1String(pis[i]))
                         .arg(empresa));
            executa(db_, QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (%1, %2)")
                             .arg(id)
                             .arg(idColetor_));
            executa(db_, QStringLiteral("insert into tbcolabrep (pis, codigocoletor, reenviar, numenvio) values "
                                        "('%1', '%2', 'S', 0)")
                             .arg(QLatin1String(pis[i]))
                             .arg(idColetor_));
            executa(db_, QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) "
                                        "values (%1, 1, 'PRISMA', '%2')")
                             .arg(id)
                             .arg(QString(768, u'A')));
        }
        restaura();
    }

    ParametrosConexao parametros_;
    QSqlDatabase db_;
    int idColetor_ = 0;
};

struct Ambiente
{
    Ambiente() : servico(QStringLiteral("fuzz_servico"), banco.parametros(), QStringLiteral("now()"))
    {
        Verifica(pasta.isValid());
        tempos.silencioMs = 20;
        tempos.primeiraEsperaRC = 1;
        tempos.tempoSincronismo = QStringLiteral("00:00:01");
        tempos.msPorSegundo = 1;
        Verifica(servidor.listen(QHostAddress::LocalHost));
    }

    Banco banco;
    BancoServico servico;
    QTemporaryDir pasta;
    TemposServico tempos;
    PortariaServico portaria{true, pasta.path() + QLatin1Char('/')}; // the clock's row holds no address
    QTcpServer servidor;
};

// Runs the events until `pronto` holds or `ms` pass.
template <class Condicao> bool Espera(Condicao pronto, int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!pronto()) {
        if (relogio.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The next whole frame the service sent, taken from `recebidos`.
std::optional<QByteArray> Requisicao(QByteArray& recebidos)
{
    const Prisma::LeituraPacote leitura = Prisma::LePacote(recebidos);
    if (leitura.estado == Prisma::EstadoPacote::Incompleto)
        return std::nullopt;
    Verifica(leitura.estado == Prisma::EstadoPacote::Completo); // the service sends whole frames only
    recebidos.remove(0, leitura.tamanho);
    return leitura.payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char nome[] = "fuzz_conexao_servico";
    static char* argv[] = {nome, nullptr};
    static QCoreApplication aplicacao(argc, argv);
    static Ambiente ambiente;

    FuzzedDataProvider dados(data, size);
    ambiente.banco.restaura();
    QDir(ambiente.pasta.path()).removeRecursively();
    QDir().mkpath(ambiente.pasta.path());
    const LogServico log(ambiente.pasta.path() + u'/', true, true);

    QPointer<TSockThread> servida;
    const auto conexao = QObject::connect(&ambiente.servidor, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = ambiente.servidor.nextPendingConnection()) {
            servida = new TSockThread(s, ambiente.servico, log, ambiente.tempos, ambiente.portaria);
            servida->inicia();
        }
    });
    QTcpSocket relogio;
    relogio.connectToHost(QHostAddress::LocalHost, ambiente.servidor.serverPort());
    Verifica(Espera([&] { return relogio.state() == QAbstractSocket::ConnectedState && servida; }, 5000));

    QByteArray recebidos;
    QByteArray pedido = "0+RC+00+";
    for (int rodada = 0; rodada < 48 && dados.remaining_bytes() > 0 && servida; ++rodada) {
        Espera(
            [&] {
                recebidos += relogio.readAll();
                if (const std::optional<QByteArray> requisicao = Requisicao(recebidos)) {
                    pedido = *requisicao;
                    return true;
                }
                return !servida;
            },
            30);
        if (servida)
            Verifica(
                servida->tamanhoRecepcao() <=
                (servida->Admitido() ? QuadrosRecebidos::MaiorQuadro : QuadrosRecebidos::MaiorIdentificacao));
        const QByteArray comando = pedido.mid(2, 2);
        const std::string texto = dados.ConsumeRandomLengthString(1024);
        const QByteArray bytes(texto.data(), static_cast<qsizetype>(texto.size()));
        switch (dados.ConsumeIntegralInRange(0, 4)) {
        case 0: // an answer to the request, with any data
            relogio.write(Prisma::MontaPacote("00+" + comando + bytes));
            break;
        case 1:
            relogio.write(Prisma::MontaPacote(bytes));
            break;
        case 2:
            relogio.write(bytes);
            break;
        case 3:
            relogio.write(Prisma::MontaPacote("00+" + comando + "+000+NR_REP[" + NrRep + "]MAC[" + Mac + "]"));
            break;
        default:
            relogio.abort();
            break;
        }
        relogio.flush();
    }
    relogio.abort();
    // The peer has gone: the connection ends and deletes itself.
    Verifica(Espera([&] { return !servida; }, 5000));
    QObject::disconnect(conexao);
    return 0;
}
