/*
 * Runs one connection per case between a fake clock and the server, then looks for the expected
 * phrases in the debug log. A case can alter the clock before it connects, alter the connection
 * once accepted, or make the clock hang up. The last phrase of a case also ends the wait, so it
 * must be one written after the others.
 */
#include "core/util/Erros.h"
#include "tests/service/ConexaoServicoTeste.h"

#include <QDir>

#include <functional>

namespace {

// The debug log tells what the connection went through, in the words of the log.
class FrasesLogServicoTest : public ConexaoServicoTeste
{
protected:
    // An empty number selects the general file, where the cases of the unknown number and of the
    // wrong checksum are read.
    QString texto(bool doRelogio) const
    {
        return doRelogio ? textoLog() : QString::fromUtf8(LeArquivo(log->arquivo(QString())));
    }
};

TEST_F(FrasesLogServicoTest, EventosDaConexaoNoLog)
{
    const QByteArray Desconhecido = "99999999999999999";
    const struct
    {
        const char* caso;
        std::function<void(RelogioClienteFake&)> prepara;
        std::function<void(TSockThread&)> ajusta; // the connection, once accepted
        bool desconecta;                          // the clock hangs up once identified
        bool doRelogio;                           // the clock's file, else "log.txt"
        QStringList frases;                       // in this order
    } casos[] = {
        {"filas de digitais vazias",
         {},
         {},
         false,
         true,
         {QStringLiteral("Verificando digitais a receber"), QStringLiteral("Nenhuma digital a receber"),
          QStringLiteral("Nenhuma digital a enviar")}},
        {"o relógio desliga",
         {},
         {},
         true,
         true,
         {QStringLiteral("finalizando comunicação"), QStringLiteral("vou fechar Socket"),
          QStringLiteral("socket = nil "), QStringLiteral("objetos liberados da memoria"),
          QStringLiteral("Finalizando comunicação"), QStringLiteral("end")}},
        {"o serviço fecha",
         [&](RelogioClienteFake& r) { r.nrRep = Desconhecido; },
         {},
         false,
         false,
         {QStringLiteral("Relógio NÃO EXISTE no banco de dados"), QStringLiteral("vou fechar Socket"),
          QStringLiteral("socket connected"), QStringLiteral("objetos liberados da memoria"),
          QStringLiteral("end")}},
        {"checksum errado",
         [](RelogioClienteFake& r) { r.checksumsErrados = 1; },
         {},
         false,
         false,
         {QStringLiteral("Perguntando qual o número do rep"), QStringLiteral("erro 3 - checksum inválido")}},
        {"erro escapa de uma tarefa",
         {},
         [](TSockThread& c) {
             // The task is replaced by one that throws, so the log must show the message and then
             // the usual closing phrases.
             c.defineTarefa(TSockThread::Colaboradores, [](TSockThread&) -> bool {
                 throw ErroSistema(QStringLiteral("falha de teste"));
             });
         },
         false,
         true,
         {QStringLiteral("exception: falha de teste"), QStringLiteral("socket connected"),
          QStringLiteral("end")}},
    };
    // Declared outside the loop because a single slot, connected once, holds it by reference; each
    // case only assigns its own function. The slot skips the adjustment if servida is not yet set.
    std::function<void(TSockThread&)> ajusta;
    QObject::connect(&servidor, &QTcpServer::newConnection, [&] {
        if (servida && ajusta)
            ajusta(*servida);
    });
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The previous connection goes before its files do, so that it cannot write into the next
        // case's log. Phrases such as "end" recur between cases, and an old file would satisfy the
        // wait at once.
        delete servida.data();
        for (const QString& arquivo : QDir(pasta.path()).entryList(QDir::Files))
            QFile::remove(pasta.filePath(arquivo));
        ajusta = c.ajusta;
        // Held by pointer so that a case can destroy the clock midway, which is how it hangs up.
        auto r = std::make_unique<RelogioClienteFake>();
        r->nrRep = NrRep;
        if (c.prepara)
            c.prepara(*r);
        r->conecta(servidor.serverPort());
        const auto escrito = [&] { return texto(c.doRelogio).contains(c.frases.last()); };
        if (c.desconecta) {
            // A company id other than 0 shows that the clock was identified.
            ASSERT_TRUE(QTest::qWaitFor([&] { return servida && servida->IdEmpresa() != 0; }, 10000));
            r.reset();
        }
        // A timeout does not stop the case: the loop below then tells which phrase is missing.
        EXPECT_TRUE(QTest::qWaitFor(escrito, 10000));
        const QString log = texto(c.doRelogio);
        qsizetype posicao = 0;
        for (const QString& frase : c.frases) {
            const qsizetype achada = log.indexOf(frase, posicao);
            EXPECT_GE(achada, 0) << frase.toStdString() << "\n" << log.toStdString();
            // A missing phrase gives -1 and leaves the position alone: after one found at 40, the
            // next is still searched from 40.
            posicao = std::max(achada, posicao);
        }
    }
}

} // namespace
