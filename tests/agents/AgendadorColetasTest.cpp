/*
 * Checks which schedule rows a pass of AgendadorColetas starts and the status it leaves on them.
 * The tests insert rows at times relative to the fixed `agora`, hand the scheduler a function that
 * starts a collector, call passo(agora) and read the status column back. A start that returns true
 * leaves the row EXECUTADO and its id in the result; one that fails leaves it ABERTO, with a line
 * in the log.
 */
#include "agents/tarvelon/AgendadorColetas.h"

#include "tests/support/EsquemaTeste.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AgendadorColetasTest : public TesteComEsquema
{
protected:
    // A row left by an earlier test would be due here too.
    void SetUp() override { banco().executar(QStringLiteral("delete from tbagendamento")); }

    int agenda(const QDateTime& quando, const QString& status = QStringLiteral("ABERTO"))
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("insert into tbagendamento (idcoletor, datahoraexec, inicio, status) values "
                                 "(1, :q, :i, :s)"));
        q.bindValue(QStringLiteral(":q"), quando);
        q.bindValue(QStringLiteral(":i"), quando.date().addDays(-1));
        q.bindValue(QStringLiteral(":s"), status);
        EXPECT_TRUE(q.exec());
        return q.lastInsertId().toInt();
    }
    // A row that is gone gives an empty string, so the comparison fails instead of the read.
    QString status(int id)
    {
        const QStringList s =
            banco().linhas(QStringLiteral("select status from tbagendamento where idagendamento = %1").arg(id));
        return s.value(0);
    }

    const QDateTime agora = QDateTime(QDate(2026, 5, 4), QTime(19, 0));
    QStringList log;
};

} // namespace

TEST_F(AgendadorColetasTest, IniciaCadaAgendamentoDevidoComSeuId)
{
    const int a = agenda(agora.addDays(-1));
    const int b = agenda(agora.addSecs(-60));
    const int c = agenda(agora); // due in the same pass
    const int futuro = agenda(agora.addSecs(60));
    // Two days overdue: its status alone keeps it out of the pass.
    const int executado = agenda(agora.addDays(-2), QStringLiteral("EXECUTADO"));

    QList<int> iniciados;
    AgendadorColetas agendador(
        conexao(),
        [&](int id, QString&) {
            iniciados.append(id);
            return true;
        },
        [&](const QString& l) { log.append(l); });
    EXPECT_EQ(agendador.passo(agora), QList<int>({a, b, c}));
    EXPECT_EQ(iniciados, QList<int>({a, b, c}));
    for (const int id : {a, b, c, executado})
        EXPECT_EQ(status(id), QStringLiteral("EXECUTADO")) << id;
    EXPECT_EQ(status(futuro), QStringLiteral("ABERTO"));
    // The same instant again: a, b and c are no longer ABERTO and `futuro` is still 60 seconds
    // ahead.
    EXPECT_TRUE(agendador.passo(agora).isEmpty());
    EXPECT_TRUE(log.isEmpty());
}

// A second scheduler reads the due rows while the first is starting its collectors:
// each row is started by one of them only.
TEST_F(AgendadorColetasTest, DoisAgendadoresIniciamCadaLinhaUmaVez)
{
    const QList<int> ids = {agenda(agora.addSecs(-120)), agenda(agora.addSecs(-60)), agenda(agora)};
    const QString nomeOutra = QStringLiteral("agendador_b");
    {
        QSqlDatabase outra = banco().novaConexao(nomeOutra);
        QList<int> iniciados;
        const auto registra = [&](int id, QString&) {
            iniciados.append(id);
            return true;
        };
        AgendadorColetas segundo(outra, registra, [](const QString&) {});
        bool primeiraChamada = true;
        AgendadorColetas primeiro(
            conexao(),
            [&](int id, QString& erro) {
                // True on the first call alone: the second scheduler makes its whole pass inside
                // the first one's first start.
                if (std::exchange(primeiraChamada, false))
                    segundo.passo(agora);
                return registra(id, erro);
            },
            [](const QString&) {});
        primeiro.passo(agora);
        // Which scheduler starts which row does not matter. Sorting keeps duplicates, so a row
        // started twice would make the list longer than `ids`.
        std::sort(iniciados.begin(), iniciados.end());
        EXPECT_EQ(iniciados, ids);
    }
    // Outside the block, because Qt wants no QSqlDatabase or query of a connection alive when it
    // is removed.
    QSqlDatabase::removeDatabase(nomeOutra);
}

TEST_F(AgendadorColetasTest, ColetorAusenteDeixaALinhaAbertaEUmaLinhaNoLog)
{
    const int id = agenda(agora);
    // An empty folder, so there is no collector program to start.
    QTemporaryDir semColetor;
    AgendadorColetas agendador(
        conexao(), [&](int i, QString& erro) { return IniciaQuillom(semColetor.path(), i, erro); },
        [&](const QString& l) { log.append(l); });
    EXPECT_TRUE(agendador.passo(agora).isEmpty());
    EXPECT_EQ(status(id), QStringLiteral("ABERTO"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains(QString::number(id)));
    EXPECT_TRUE(log.first().contains(QStringLiteral("quillom")));
}
