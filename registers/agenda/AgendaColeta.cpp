#include "registers/agenda/AgendaColeta.h"

#include "core/db/ErroBanco.h"
#include "core/db/Transacao.h"
#include "core/util/MomentoLocal.h"

#include <QSqlQuery>
#include <QVariant>

namespace AgendaColeta {

namespace {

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
    const QDateTime minuto = NoMinuto(datahoraexec);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select count(*) from tbagendamento where idcoletor = :pidcoletor and status = "
                             "'ABERTO' and datahoraexec >= :pde and datahoraexec < :pate"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    q.bindValue(QStringLiteral(":pde"), minuto);
    q.bindValue(QStringLiteral(":pate"), minuto.addSecs(60));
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
    const int passo = static_cast<int>(frequencia);
    int adicionados = 0;
    Transacao transacao(db, QStringLiteral("projeção dos agendamentos"));
    for (QDate dia = de; dia <= ate; dia = dia.addDays(passo)) {
        if (Adiciona(db, idColetor, dia.addDays(-passo), MomentoLocal(dia, hora)))
            ++adicionados;
    }
    transacao.confirma();
    return adicionados;
}

bool Remove(QSqlDatabase db, int idAgendamento)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete from tbagendamento where idagendamento = :pid and status = 'ABERTO'"));
    q.bindValue(QStringLiteral(":pid"), idAgendamento);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Excluindo o agendamento"), q.lastError());
    return q.numRowsAffected() == 1;
}

} // namespace AgendaColeta
