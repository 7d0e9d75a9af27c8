/*
 * Brings up what a connection test needs: rows for a company and a clock, made once per suite, and
 * for each test a listening socket whose accepted connections are each handed to a new
 * TSockThread. A test adjusts tempos, relogio or verificaIp after SetUp, calls conecta, then waits
 * on requests or on the database. Server, connection and fake clock share the test's thread, so
 * nothing moves forward unless a wait such as esperaPedidos runs the event loop.
 */
#pragma once

#include "service/BancoServico.h"
#include "service/LogServico.h"
#include "service/TSockThread.h"
#include "tests/fakes/superfacil/RelogioClienteFake.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QHostAddress>
#include <QPointer>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// One identified clock served by a TSockThread on the test's thread, over the test
// database and the fake client-mode clock. A second of the interval lasts 5 ms: the
// tasks first fall due 100 ms after connecting, then every 300 ms (the company's
// interval of one minute).
class ConexaoServicoTeste : public TesteComEsquema
{
public:
    static void SetUpTestSuite()
    {
        TesteComEsquema::SetUpTestSuite();
        idEmpresa = insere(QStringLiteral("insert into tbempresa (razaosocial) values ('EMPRESA')"));
        banco().executar(
            QStringLiteral("insert into tbagendamonitora (idempresa, dtimekyvrelogio, dtimetarvelonkyv, "
                           "dtimeconectividade) values (%1, 1, 20, 20)")
                .arg(idEmpresa));
        idColetor = insere(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ativo) values "
                                          "('SUPERFACIL', 'REPSUP', 'S')"));
        banco().executar(
            QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values "
                           "(%1, '%2', '%3')")
                .arg(idColetor)
                .arg(QString::fromLatin1(NrRep), QString::fromLatin1(RelogioClienteFake::MacPadrao)));
        banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                             .arg(idEmpresa)
                             .arg(idColetor));
    }

protected:
    static inline const QByteArray NrRep = "00014003750000001";

    void SetUp() override
    {
        // The company and clock rows stay for the whole suite; these tables are emptied so that
        // one test's rows do not reach the next.
        for (const char* tabela :
             {"tbafd", "tbafdrecusado", "tbconectividade", "tblogsincronizador", "tblogenviafunc", "tbcolabrep",
              "tbcolaborador", "tbreferencia", "tbcolabcoletor", "tbcolabcoletorbloq"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        // The clock row outlives each test, so a filter set by one test has to be undone here.
        banco().executar(QStringLiteral("update tbcoletor set filtramesmaempresa = null where idcoletor = %1")
                             .arg(idColetor));
        bancoServico = std::make_unique<BancoServico>(QStringLiteral("servico"), banco().parametros(),
                                                      QStringLiteral("now()"));
        log = std::make_unique<LogServico>(pasta.path() + QLatin1Char('/'), true, false);
        tempos.silencioMs = 5000;
        tempos.msPorSegundo = 5;
        tempos.espalhamento = 0;
        relogio.nrRep = NrRep;
        QObject::connect(&servidor, &QTcpServer::newConnection, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // drained.
            while (QTcpSocket* s = servidor.nextPendingConnection()) {
                // Made this late so that a test can still change verificaIp after SetUp; a change
                // after the first connection has no effect.
                if (!portaria)
                    portaria = std::make_unique<PortariaServico>(verificaIp, pasta.path() + QLatin1Char('/'));
                servida = new TSockThread(s, *bancoServico, *log, tempos, *portaria);
                servida->inicia();
            }
        });
        // No port is given, so the system picks a free one, which conecta reads back from the
        // server.
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    }
    void TearDown() override
    {
        // The connection goes first because it was handed *bancoServico by reference. The QPointer
        // is null when no connection was made or it has already been deleted, and deleting null
        // does nothing.
        delete servida.data();
        servidor.close();
        bancoServico.reset();
    }

    void conecta() { relogio.conecta(servidor.serverPort()); }
    // Waits until the clock has been asked `n` times for `comando`.
    bool esperaPedidos(const QByteArray& comando, int n, int ms = 15000)
    {
        // The count runs from the start of the test, so waiting for two further requests means
        // passing the present count plus 2.
        return QTest::qWaitFor([&] { return relogio.contaPedidos(comando) >= n; }, ms);
    }
    // The data of every request of `comando`, in order.
    QList<QByteArray> pedidos(const QByteArray& comando) const
    {
        QList<QByteArray> dados;
        // The command is at positions 2 and 3 of the payload: "0+RH+00" gives "RH".
        for (const auto& p : relogio.pedidos)
            if (p.payload.mid(2, 2) == comando)
                dados << p.payload;
        return dados;
    }
    QString textoLog() const
    {
        return QString::fromUtf8(LeArquivo(log->arquivo(QString::fromLatin1(NrRep))));
    }

    static int insere(const QString& sql)
    {
        QSqlQuery q(TesteComBanco::conexao());
        // A failed insert fails the test but does not stop it here.
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.lastInsertId().toInt();
    }

    static inline int idEmpresa = 0;
    static inline int idColetor = 0;
    QTemporaryDir pasta;
    std::unique_ptr<BancoServico> bancoServico;
    std::unique_ptr<LogServico> log;
    TemposServico tempos;
    bool verificaIp = true; // the portaria is made at the first connection
    std::unique_ptr<PortariaServico> portaria;
    QTcpServer servidor;
    QPointer<TSockThread> servida;
    RelogioClienteFake relogio;
};
