/*
 * Finds the open schedules that are due and starts the collector for each, as a separate process
 * when IniciaQuillom is the start function. A schedule is claimed by a change of status before its
 * start and reopened if the start fails. The returned ids are those started, which says nothing
 * about how their collections end.
 */
#include "agents/tarvelon/AgendadorColetas.h"

#include "core/db/ErroBanco.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QVariant>

AgendadorColetas::AgendadorColetas(QSqlDatabase db, IniciaColetor inicia, Log log)
    : db_(std::move(db)), inicia_(std::move(inicia)), log_(std::move(log))
{
}

QList<int> AgendadorColetas::passo(const QDateTime& agora)
{
    QList<int> devidos;
    {
        // The list is read whole and its query closed before the updates below use the same
        // connection.
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "select idagendamento from tbagendamento where status = 'ABERTO' and datahoraexec <= :PHora"
            " order by datahoraexec, idagendamento"));
        q.bindValue(QStringLiteral(":PHora"), agora);
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Procurando os agendamentos a executar"), q.lastError());
        while (q.next())
            devidos.append(q.value(0).toInt());
    }
    QList<int> iniciados;
    for (const int id : std::as_const(devidos)) {
        // The schedule is no longer open, for instance because another scheduler claimed it after
        // the list was read.
        if (!reivindica(id))
            continue;
        QString erro;
        if (inicia_(id, erro)) {
            iniciados.append(id);
            continue;
        }
        // Its time is unchanged, so the next pass finds it due and tries again.
        reabre(id);
        log_(QStringLiteral("Não foi possível iniciar a coleta do agendamento %1: %2").arg(id).arg(erro));
    }
    return iniciados;
}

bool AgendadorColetas::reivindica(int idAgendamento)
{
    QSqlQuery q(db_);
    // Testing the status within the update makes the claim one step: if two schedulers try the
    // same id, one changes a row and the other changes none.
    q.prepare(QStringLiteral("update tbagendamento set status = 'EXECUTADO' where idagendamento = :pid and "
                             "status = 'ABERTO'"));
    q.bindValue(QStringLiteral(":pid"), idAgendamento);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Marcando o agendamento %1 como executado").arg(idAgendamento),
                        q.lastError());
    return q.numRowsAffected() == 1;
}

void AgendadorColetas::reabre(int idAgendamento)
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("update tbagendamento set status = 'ABERTO' where idagendamento = :pid"));
    q.bindValue(QStringLiteral(":pid"), idAgendamento);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Reabrindo o agendamento %1").arg(idAgendamento), q.lastError());
}

bool IniciaQuillom(const QString& pasta, int idAgendamento, QString& erro)
{
    // The path is made absolute because the process is also given `pasta` as its working
    // directory, against which a relative path could be resolved differently.
    const QString programa = QFileInfo(pasta + QStringLiteral("/quillom")).absoluteFilePath();
    if (!QFileInfo(programa).isExecutable()) {
        erro = QStringLiteral("programa %1 não encontrado").arg(programa);
        return false;
    }
    // The process is detached and outlives the scheduler; success here means only that it started.
    if (!QProcess::startDetached(programa, {QString::number(idAgendamento)}, pasta)) {
        erro = QStringLiteral("falha ao executar %1").arg(programa);
        return false;
    }
    return true;
}
