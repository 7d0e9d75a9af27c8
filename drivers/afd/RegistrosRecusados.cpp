/*
 * Keeps the account of NSRs a clock could not deliver, in tbafdrecusado and, for refused lines, in
 * a text file. Each entry is first compared with the runs already recorded; only a new one is
 * written and gives a notice. The free functions read the same table back, to find where a
 * collection resumes and which lines to ignore.
 */
#include "drivers/afd/RegistrosRecusados.h"

#include "core/Globais.h"
#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/util/ArquivoPrivado.h"
#include "core/util/Erros.h"

#include <QSqlQuery>
#include <QTime>
#include <QVariant>


namespace {

constexpr qsizetype LarguraMotivo = 255;
constexpr qsizetype LarguraConteudo = 1024;

// {7, 7} gives "o NSR 7" and {7, 9} gives "os NSRs 7 a 9".
QString TextoFaixa(const FaixaNsr& f)
{
    return f.inicio == f.fim ? QStringLiteral("o NSR %1").arg(f.inicio)
                             : QStringLiteral("os NSRs %1 a %2").arg(f.inicio).arg(f.fim);
}

} // namespace

RegistrosRecusados::RegistrosRecusados(QSqlDatabase db, int idColetor, QString arquivoErro)
    : db_(std::move(db)), idColetor_(idColetor), arquivoErro_(std::move(arquivoErro))
{
}

QStringList RegistrosRecusados::anota(const QList<NsrRecusado>& recusados)
{
    QStringList avisos;
    for (const NsrRecusado& r : recusados) {
        // Asked again for each entry, after the rows before it were inserted, so an overlap within
        // the same list is skipped too.
        if (!novo(r))
            continue;
        // The file comes before the row: if it cannot be written, no row exists and the record
        // still counts as new next time. If the row fails instead, a retry appends the line again.
        if (!r.linha.isEmpty())
            guardaLinha(r.linha, r.motivo);
        const MotorBanco& motor = MotorBanco::exige(Globais::TipoBanco);
        QSqlQuery q(db_);
        q.prepare(motor.sqlInsereNovos(
            QStringLiteral("tbafdrecusado"),
            {QStringLiteral("idcoletor"), QStringLiteral("nsrinicial"), QStringLiteral("nsrfinal"),
             QStringLiteral("motivo"), QStringLiteral("conteudo"), QStringLiteral("datahora")},
            {QStringLiteral("idcoletor"), QStringLiteral("nsrinicial")}, 1));
        q.addBindValue(idColetor_);
        q.addBindValue(r.faixa.inicio);
        q.addBindValue(r.faixa.fim);
        // Cut to the column's width; the file keeps the whole reason.
        q.addBindValue(r.motivo.left(LarguraMotivo));
        // A null conteudo marks a gap, which LinhasRecusadas() relies on. Latin-1 maps each byte
        // to one character, so converting back restores the same bytes, up to the first 1024.
        q.addBindValue(r.linha.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(r.linha.left(LarguraConteudo))));
        q.addBindValue(QDateTime::currentDateTime());
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Gravando %1, que o equipamento não deu").arg(TextoFaixa(r.faixa)),
                            q.lastError());
        // The reason and the file name go into one arg() call, which fills both places in a single
        // pass: a "%3" inside the reason stays as text.
        avisos << (r.linha.isEmpty()
                       ? QStringLiteral("O equipamento pulou %1 na sua numeração; não será pedido de novo.")
                             .arg(TextoFaixa(r.faixa))
                       : QStringLiteral("Registro de NSR %1 recusado: %2 Guardado como veio em %3; não será "
                                        "pedido de novo.")
                             .arg(r.faixa.inicio)
                             .arg(r.motivo, arquivoErro_));
    }
    return avisos;
}

void RegistrosRecusados::guardaLinha(const QByteArray& linha, const QString& motivo)
{
    const QByteArray hora = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toLatin1();
    // The reason is written as UTF-8 but the line as raw bytes, so the file shows what the clock
    // sent.
    if (!ArquivoPrivado::Grava(arquivoErro_,
                               "0" + hora + " - " + motivo.toUtf8() + "\n1" + hora + " - " + linha + "\n"))
        throw ErroArquivo(
            QStringLiteral("Não foi possível gravar o registro recusado no arquivo %1.").arg(arquivoErro_));
}

bool RegistrosRecusados::novo(const NsrRecusado& r)
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // Two runs overlap when each starts no later than the other ends. With 10 to 14 recorded, 14
    // to 20 is not new: 10 <= 20 and 14 >= 14. One shared NSR is enough to skip the whole run.
    q.prepare(QStringLiteral("select count(*) from tbafdrecusado where idcoletor = :pidcoletor and nsrinicial "
                             "<= :pfim and nsrfinal >= :pinicio"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor_);
    q.bindValue(QStringLiteral(":pfim"), r.faixa.fim);
    q.bindValue(QStringLiteral(":pinicio"), r.faixa.inicio);
    // count(*) yields a row even when nothing matches, so a missing row is a failure too, not a
    // zero.
    if (!q.exec() || !q.next())
        throw ErroBanco(QStringLiteral("Lendo os NSRs que o equipamento não deu"), q.lastError());
    return q.value(0).toInt() == 0;
}

QString ArquivoRecusados(int idColetor)
{
    // Joined without a separator, so PastaSistema has to end with its own.
    return Globais::PastaSistema + QStringLiteral("recusados%1.err").arg(idColetor);
}

QList<FaixaNsr> FaixasRecusadas(const QSqlDatabase& db, int idColetor)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select nsrinicial, nsrfinal from tbafdrecusado where idcoletor = :pidcoletor "
                             "order by nsrinicial"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Lendo os NSRs que o equipamento não deu"), q.lastError());
    QList<FaixaNsr> faixas;
    while (q.next())
        faixas.append({q.value(0).toInt(), q.value(1).toInt()});
    return faixas;
}

int UltimoNsrDado(const QSqlDatabase& db, int idColetor)
{
    const QList<FaixaNsr> recusadas = FaixasRecusadas(db, idColetor);
    // The runs come ordered by their start and anota() records no overlapping ones, so the last
    // run also has the highest end. With 120 stored and 121 to 125 skipped the result is 125.
    return qMax(MaiorNsrArmazenado(db, idColetor), recusadas.isEmpty() ? 0 : recusadas.constLast().fim);
}

QSet<QByteArray> LinhasRecusadas(const QSqlDatabase& db, int idColetor)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Gaps have no bytes and are left out here; FaixasRecusadas() returns them together with the
    // refused records.
    q.prepare(QStringLiteral("select conteudo from tbafdrecusado where idcoletor = :pidcoletor and conteudo is not null"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Lendo os registros recusados do equipamento"), q.lastError());
    QSet<QByteArray> linhas;
    while (q.next())
        linhas.insert(q.value(0).toString().toLatin1());
    return linhas;
}
