#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// One polling pass of the scheduler over tbagendamento. Each open row due by now is
// claimed first (its status goes from 'ABERTO' to 'EXECUTADO' in one update that
// only an open row passes), so that of two schedulers only the one that changed the
// row starts its collector. A collector that cannot be started puts its row back to
// 'ABERTO' and leaves a line in the log.
class AgendadorColetas
{
public:
    // Starts the collector for a schedule id; false, with the reason, when it cannot.
    using IniciaColetor = std::function<bool(int idAgendamento, QString& erro)>;
    using Log = std::function<void(const QString& linha)>;

    AgendadorColetas(QSqlDatabase db, IniciaColetor inicia, Log log);

    // The ids whose collector was started, in the order read. Throws ErroBanco when
    // the rows cannot be read or claimed.
    QList<int> passo(const QDateTime& agora);

private:
    bool reivindica(int idAgendamento);
    void reabre(int idAgendamento);

    QSqlDatabase db_;
    IniciaColetor inicia_;
    Log log_;
};

// The collector started by absolute path from `pasta` with the id as its one argument,
// detached; false with the reason when it cannot be started.
bool IniciaQuillom(const QString& pasta, int idAgendamento, QString& erro);
