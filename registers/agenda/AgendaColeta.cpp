/*
 * Looks up, writes and deletes the rows of tbagendamento whose status is 'ABERTO'. Adiciona calls
 * Insere only after ExisteAgendamento has found the minute free, and Projeta repeats Adiciona over
 * a range of days inside one transaction. The stored time and the searched time both pass through
 * NoMinuto, and the duplicate test depends on that agreement.
 */
#include "registers/agenda/AgendaColeta.h"

#include "core/db/ErroBanco.h"
#include "core/db/Transacao.h"
#include "core/util/MomentoLocal.h"

#include <QSqlQuery>
#include <QVariant>

namespace AgendaColeta {

namespace {

// Rebuilds the time from hour and minute alone, so 08:30:45 becomes 08:30:00.
QDateTime NoMinuto(const QDateTime& momento)
{
    return MomentoLocal(momento.date(), QTime(momento.time().hour(), momento.time().minute()));
}

void Insere(const QSqlDatabase& db, int idColetor, const QDate& inicio, const QDateTime& datahoraexec)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into tbagendamento (idcoletor, inicio, datahoraexec, status) values "
                             "(:pidcoletor, :pinicio, :pdatahoraexec, 'ABERTO')"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    q.bindValue(QStringLiteral(":pinicio"), inicio);
    q.bindValue(QStringLiteral(":pdatahoraexec"), NoMinuto(datahoraexec));
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Gravando o agendamento"), q.lastError());
}

} // namespace

bool ExisteAgendamento(QSqlDatabase db, int idColetor, const QDateTime& datahoraexec)
{
    // The minute as written, not an instant: where a night repeats an hour, the instant a
    // minute stands for, plus 60 s, may fall back before it.
    const QDateTime escrito = NoMinuto(datahoraexec); // as Insere writes it
    const QDate dia = escrito.date();
    const QTime minuto = escrito.time();
    // QTime wraps at midnight: 23:59 plus 60 s is 00:00, which is less than 23:59. That comparison
    // is what moves the upper bound to the next day, so 23:59 on 31 March is searched from
    // 03-31T23:59:00 up to, but not including, 04-01T00:00:00.
    const QTime seguinte = minuto.addSecs(60);
    const auto texto = [](const QDate& d, const QTime& t) {
        return d.toString(Qt::ISODate) + u'T' + t.toString(QStringLiteral("HH:mm:ss"));
    };
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select count(*) from tbagendamento where idcoletor = :pidcoletor and status = "
                             "'ABERTO' and datahoraexec >= :pde and datahoraexec < :pate"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    q.bindValue(QStringLiteral(":pde"), texto(dia, minuto));
    q.bindValue(QStringLiteral(":pate"), texto(seguinte < minuto ? dia.addDays(1) : dia, seguinte));
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Procurando agendamento do coletor"), q.lastError());
    return q.next() && q.value(0).toInt() > 0;
}

bool Adiciona(QSqlDatabase db, int idColetor, const QDate& inicio, const QDateTime& datahoraexec)
{
    if (ExisteAgendamento(db, idColetor, datahoraexec))
        return false;
    Insere(db, idColetor, inicio, datahoraexec);
    return true;
}

int Projeta(QSqlDatabase db, int idColetor, Frequencia frequencia, const QDate& de, const QDate& ate,
            const QTime& hora)
{
    // The enumerator's value is the step in days; it must stay above zero or the loop would not
    // advance.
    const int passo = static_cast<int>(frequencia);
    int adicionados = 0;
    Transacao transacao(db, QStringLiteral("projeção dos agendamentos"));
    // Weekly from 10 to 24 March gives rows due on the 10th, 17th and 24th, collecting from the
    // 3rd, 10th and 17th. When `de` is after `ate` the loop does not run and the result is 0.
    for (QDate dia = de; dia <= ate; dia = dia.addDays(passo)) {
        if (Adiciona(db, idColetor, dia.addDays(-passo), MomentoLocal(dia, hora)))
            ++adicionados;
    }
    // An ErroBanco from any day leaves the function before this point.
    transacao.confirma();
    return adicionados;
}

bool Remove(QSqlDatabase db, int idAgendamento)
{
    QSqlQuery q(db);
    // The status test sits in the delete itself, so a row that stopped being open after it was
    // listed matches nothing and the result is false.
    q.prepare(QStringLiteral("delete from tbagendamento where idagendamento = :pid and status = 'ABERTO'"));
    q.bindValue(QStringLiteral(":pid"), idAgendamento);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Excluindo o agendamento"), q.lastError());
    return q.numRowsAffected() == 1;
}

} // namespace AgendaColeta
