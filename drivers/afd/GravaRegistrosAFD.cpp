/*
 * Stores collected lines in tbafd and works out which NSRs a clock still has to be asked for. On
 * the way in, grava drops repeats within the batch and leaves NSRs already stored to the engine's
 * insert statement, sent in groups of rows through statements prepared once per group size. On the
 * way out, the gap readers compare row counts with NSR ranges first and run the costlier gap query
 * only when the numbers differ. Runs recorded as refused by the clock are then taken out of the
 * gaps.
 */
#include "drivers/afd/GravaRegistrosAFD.h"

#include "core/db/ErroBanco.h"
#include "core/db/Transacao.h"
#include "drivers/afd/RegistrosRecusados.h"

#include <QSet>
#include <QSqlError>
#include <QStringList>
#include <QVariant>

#include <limits>
#include <optional>

namespace {

const QStringList Colunas = {QStringLiteral("idcoletor"), QStringLiteral("nsr"), QStringLiteral("conteudo"),
                             QStringLiteral("datahoracoleta")};
const QStringList Chaves = {QStringLiteral("idcoletor"), QStringLiteral("nsr")};

// Binds only the clock, so `sql` may hold no other parameter. The query comes back executed and
// before its first row: callers call next() before reading.
QSqlQuery Consulta(const QSqlDatabase& db, const QString& sql, int idColetor, const QString& passo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!q.exec())
        throw ErroBanco(passo, q.lastError());
    return q;
}

// The runs of `faixas` without the NSRs of `retiradas` (both in order).
QList<FaixaNsr> SemAsFaixas(const QList<FaixaNsr>& faixas, const QList<FaixaNsr>& retiradas)
{
    QList<FaixaNsr> restantes;
    // `f` is a copy that shrinks from the left as runs are taken out. From 1-10 without 3-4 and
    // 8-12: 1-2 is kept and `f` becomes 5-10, then 5-7 is kept and nothing remains. This relies on
    // `retiradas` being in ascending order.
    for (FaixaNsr f : faixas) {
        for (const FaixaNsr& r : retiradas) {
            if (r.fim < f.inicio || r.inicio > f.fim)
                continue;
            if (r.inicio > f.inicio)
                restantes.append({f.inicio, r.inicio - 1});
            if (r.fim >= f.fim) {
                // Marks the run as used up, so that the check after the loop adds nothing.
                f.inicio = f.fim + 1;
                break;
            }
            f.inicio = r.fim + 1;
        }
        if (f.inicio <= f.fim)
            restantes.append(f);
    }
    return restantes;
}

int Inteiro(const QSqlDatabase& db, const QString& sql, int idColetor, const QString& passo)
{
    QSqlQuery q = Consulta(db, sql, idColetor, passo);
    // An aggregate such as max() over no rows still returns one row, holding null, which toInt()
    // reads as 0.
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

GravaRegistrosAFD::GravaRegistrosAFD(QSqlDatabase db, int idColetor, const MotorBanco& motor)
    : db_(std::move(db)), idColetor_(idColetor), motor_(motor)
{
}

void GravaRegistrosAFD::marcaEntrega(const QString& marca)
{
    marcaEntrega_ = marca;
    // The mark adds a column, so statements prepared for the previous column list no longer match
    // the values bound in grava.
    insercoes_.clear();
}

QSqlQuery& GravaRegistrosAFD::insercao(int linhas)
{
    // A batch usually needs two sizes, the full group and the remainder, and later batches reuse
    // them. The returned reference stays valid while other sizes are added, as std::map does not
    // move its elements, but not after marcaEntrega.
    auto it = insercoes_.find(linhas);
    if (it != insercoes_.end())
        return it->second;
    QSqlQuery q(db_);
    const QStringList colunas =
        marcaEntrega_.isEmpty() ? Colunas : QStringList(Colunas) << QStringLiteral("entrega");
    if (!q.prepare(motor_.sqlInsereNovos(QStringLiteral("tbafd"), colunas, Chaves, linhas)))
        throw ErroBanco(QStringLiteral("Preparando a gravação dos registros"), q.lastError());
    return insercoes_.emplace(linhas, std::move(q)).first->second;
}

void GravaRegistrosAFD::grava(const QList<RegistroAFD>& registros, const QDateTime& coletadoEm)
{
    // Holds pointers into `registros`, which stays alive for the whole call, so no line is copied.
    // Of lines with the same NSR the first is kept.
    QList<const RegistroAFD*> novos;
    novos.reserve(registros.size());
    QSet<int> vistos;
    for (const RegistroAFD& r : registros) {
        // This loop goes through the whole batch before the first insert, so an invalid NSR stores
        // nothing.
        if (r.nsr < 1)
            throw ErroSistema(QStringLiteral("Registro com NSR inválido (%1).").arg(r.nsr));
        if (!vistos.contains(r.nsr)) {
            vistos.insert(r.nsr);
            novos.append(&r);
        }
    }
    if (novos.isEmpty())
        return;

    // The engine's rows are counted for the four columns; the mark makes five.
    const int porInsercao = marcaEntrega_.isEmpty() ? motor_.linhasPorInsercao()
                                                    : motor_.linhasPorInsercao() * 4 / 5;
    // One statement is a transaction of its own; several share one.
    std::optional<Transacao> transacao;
    if (novos.size() > porInsercao)
        transacao.emplace(db_, QStringLiteral("gravação dos registros"));
    for (qsizetype inicio = 0; inicio < novos.size(); inicio += porInsercao) {
        // With groups of 400, a batch of 1000 goes as 400, 400 and 200 rows.
        const int linhas = static_cast<int>(qMin<qsizetype>(porInsercao, novos.size() - inicio));
        QSqlQuery& q = insercao(linhas);
        int parametro = 0;
        for (int i = 0; i < linhas; ++i) {
            const RegistroAFD& r = *novos[inicio + i];
            // Values are bound by position, so their order has to follow Colunas, with the mark
            // last, row after row.
            q.bindValue(parametro++, idColetor_);
            q.bindValue(parametro++, r.nsr);
            q.bindValue(parametro++, QString::fromLatin1(r.linha));
            q.bindValue(parametro++, coletadoEm);
            if (!marcaEntrega_.isEmpty())
                q.bindValue(parametro++, marcaEntrega_);
        }
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Gravando os registros do NSR %1 ao %2")
                                .arg(novos[inicio]->nsr)
                                .arg(novos[inicio + linhas - 1]->nsr),
                            q.lastError());
    }
    // Reached only when every group went in; an exception above leaves the transaction
    // unconfirmed.
    if (transacao)
        transacao->confirma();
}

int MaiorNsrArmazenado(const QSqlDatabase& db, int idColetor)
{
    return Inteiro(db, QStringLiteral("select max(nsr) as maximo from tbafd where idcoletor = :pidcoletor"),
                   idColetor, QStringLiteral("Lendo o último NSR armazenado"));
}

int PrimeiroNsrFaltante(const QSqlDatabase& db, int idColetor)
{
    // Refused NSRs count as dealt with, which the quicker queries below cannot see, so the full
    // list of gaps decides. The upper limit is the largest int because the clock's last NSR is not
    // known here.
    if (!FaixasRecusadas(db, idColetor).isEmpty()) {
        const QList<FaixaNsr> faltantes = NsrsFaltantes(db, idColetor, std::numeric_limits<int>::max());
        return faltantes.isEmpty() ? std::numeric_limits<int>::max() : faltantes.constFirst().inicio;
    }
    const QString passo = QStringLiteral("Lendo o primeiro NSR não armazenado");
    QSqlQuery q = Consulta(
        db, QStringLiteral("select count(*), min(nsr), max(nsr) from tbafd where idcoletor = :pidcoletor"),
        idColetor, passo);
    // With nothing stored, or a lowest NSR above 1, the first gap is at 1 itself, which the
    // successor query below would not find.
    if (!q.next() || q.value(0).toLongLong() == 0 || q.value(1).toInt() > 1)
        return 1;
    // NSRs are unique per clock: as many rows as the highest NSR means no gap.
    if (q.value(0).toLongLong() == q.value(2).toLongLong())
        return q.value(2).toInt() + 1;
    // Finds the lowest stored NSR without a successor: with 1, 2, 3 and 5 stored, 3 has none and
    // the answer is 4.
    return Inteiro(
        db,
        QStringLiteral("select min(a.nsr) + 1 from tbafd a where a.idcoletor = :pidcoletor and not "
                       "exists (select 1 from tbafd b where b.idcoletor = a.idcoletor and b.nsr = "
                       "a.nsr + 1)"),
        idColetor, passo);
}

QList<FaixaNsr> NsrsFaltantes(const QSqlDatabase& db, int idColetor, int ultimo)
{
    const QString passo = QStringLiteral("Lendo os NSRs não armazenados");
    QList<FaixaNsr> faixas;
    // Drops empty runs and cuts the others at `ultimo`, so the calls below can pass their bounds
    // unchecked.
    const auto acrescenta = [&faixas, ultimo](int inicio, int fim) {
        if (inicio <= ultimo && inicio <= fim)
            faixas.append({inicio, qMin(fim, ultimo)});
    };
    QSqlQuery q = Consulta(
        db, QStringLiteral("select count(*), min(nsr), max(nsr) from tbafd where idcoletor = :pidcoletor"),
        idColetor, passo);
    if (!q.next() || q.value(0).toLongLong() == 0) {
        acrescenta(1, ultimo);
        return SemAsFaixas(faixas, FaixasRecusadas(db, idColetor));
    }
    const int menor = q.value(1).toInt();
    const int maior = q.value(2).toInt();
    // When the lowest stored NSR is 1 this is the run 1 to 0, which is dropped as empty.
    acrescenta(1, menor - 1);
    // NSRs are unique per clock: as many rows, with the NSRs the clock could not give,
    // as the span of NSRs means no gap.
    const QList<FaixaNsr> recusadas = FaixasRecusadas(db, idColetor);
    qint64 presentes = q.value(0).toLongLong();
    // Only the part of a refused run between the lowest and highest stored NSR counts; a run
    // outside gives a negative length, raised to 0.
    for (const FaixaNsr& r : recusadas)
        presentes += qMax<qint64>(0, qint64(qMin(r.fim, maior)) - qMax(r.inicio, menor) + 1);
    // With 3, 4 and 7 stored, 3 rows against a span of 5 show a gap, and the query gives 5-6. If
    // 5-6 was refused, the sum is 5 and the query is not needed.
    if (presentes != qint64(maior) - menor + 1) {
        // Each stored NSR whose successor is missing opens a gap that the next stored one
        // closes (none after the highest: its gap is added below).
        QSqlQuery lacunas = Consulta(
            db,
            QStringLiteral("select a.nsr + 1, (select min(c.nsr) from tbafd c where c.idcoletor = "
                           "a.idcoletor and c.nsr > a.nsr) - 1 from tbafd a where a.idcoletor = "
                           ":pidcoletor and not exists (select 1 from tbafd b where b.idcoletor = "
                           "a.idcoletor and b.nsr = a.nsr + 1) order by a.nsr"),
            idColetor, passo);
        while (lacunas.next())
            acrescenta(lacunas.value(0).toInt(), lacunas.value(1).toInt());
    }
    acrescenta(maior + 1, ultimo);
    return SemAsFaixas(faixas, recusadas);
}

QList<QByteArray> LinhasArmazenadas(const QSqlDatabase& db, int idColetor)
{
    // The order is part of the result: the AFD writer keeps it and takes the header's dates from
    // the first and last lines it writes.
    QSqlQuery q =
        Consulta(db, QStringLiteral("select conteudo from tbafd where idcoletor = :pidcoletor order by nsr"),
                 idColetor, QStringLiteral("Lendo os registros armazenados"));
    QList<QByteArray> linhas;
    while (q.next())
        linhas.append(q.value(0).toString().toLatin1());
    return linhas;
}

RegistroAFD ArmazenadoAbaixoDe(const QSqlDatabase& db, int idColetor, int nsr)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The clock is matched in both selects, since other clocks can hold the same NSR. With nothing
    // below `nsr` the inner max is null, which equals no row, and the default record with NSR 0 is
    // returned.
    q.prepare(QStringLiteral("select nsr, conteudo from tbafd where idcoletor = :pidcoletor and nsr = (select "
                             "max(nsr) from tbafd where idcoletor = :pidcoletor2 and nsr < :pnsr)"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    q.bindValue(QStringLiteral(":pidcoletor2"), idColetor);
    q.bindValue(QStringLiteral(":pnsr"), nsr);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Lendo o último registro armazenado"), q.lastError());
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toString().toLatin1()};
}
