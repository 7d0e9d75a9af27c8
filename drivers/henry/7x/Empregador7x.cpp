/*
 * Moves an employer between the company table and a clock, in both directions. Outward, a company
 * becomes a trimmed record. Inward, the received document is normalised to its padded form, which
 * is the key for finding the company; the row is then updated or inserted and tied to the clock.
 * Checks on the received text run before the transaction opens, and the statements written here
 * share one helper that turns a database error into an exception.
 */
#include "drivers/henry/7x/Empregador7x.h"

#include "core/data/MonitoramentoEmpresa.h"
#include "core/db/ErroBanco.h"
#include "core/db/Transacao.h"
#include "core/util/Erros.h"
#include "drivers/henry/7x/Valores7x.h"

#include <QSqlQuery>
#include <QVariant>

namespace Empregador7x {

namespace {

// Values bind by position, so their order must follow the question marks in `sql`. `passo` names
// the step in the ErroBanco thrown when preparing or executing fails. The executed query is
// returned so that the caller can read its rows or the inserted key.
QSqlQuery Executa(const QSqlDatabase& db, const QString& sql, const QVariantList& valores, const QString& passo)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw ErroBanco(passo, q.lastError());
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw ErroBanco(passo, q.lastError());
    return q;
}

void Vincula(const QSqlDatabase& db, int idcoletor, int idempresa)
{
    Executa(db, QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (?, ?)"),
            {idempresa, idcoletor}, QStringLiteral("Vincular empresa ao relógio"));
}

} // namespace

SEmpregador Registro(const Empresa& empresa)
{
    SEmpregador e;
    // Only "F" after trimming gives '1'; an empty or lower-case kind gives '2'.
    e.tipo = empresa.tipopessoafj.trimmed() == QLatin1String("F") ? '1' : '2';
    e.cpfcnpj = empresa.cpfcnpj.trimmed();
    e.cei = empresa.cei.trimmed();
    e.razaosocial = empresa.razaosocial.trimmed();
    e.localtrabalho = empresa.localtrabalho.trimmed();
    return e;
}

QString Documento(const QString& recebido)
{
    bool ok = false;
    // Empty text, or punctuation such as "." and "/", fails the conversion and is refused.
    const qulonglong numero = recebido.trimmed().toULongLong(&ok);
    if (!ok)
        throw ErroSistema(QStringLiteral("'%1' is not a valid integer value").arg(recebido));
    // The width is a minimum: "12345678901" becomes "00012345678901", while a longer number keeps
    // all its digits and is left to the column check below.
    const QString documento = QStringLiteral("%1").arg(numero, 14, 10, QLatin1Char('0'));
    Valores7x::CabeNaColuna(QStringLiteral("tbempresa"), QStringLiteral("cpfcnpj"), documento);
    return documento;
}

int GravaRecebido(const QSqlDatabase& db, int idcoletor, const SEmpregador& empregador)
{
    const QString documento = Documento(empregador.cpfcnpj);
    // Measured on the received text, because `documento` is padded and no longer shows the
    // original length.
    const qsizetype tamanho = empregador.cpfcnpj.size();
    for (const auto& [coluna, valor] : {std::pair{QStringLiteral("cei"), empregador.cei},
                                        {QStringLiteral("razaosocial"), empregador.razaosocial},
                                        {QStringLiteral("localtrabalho"), empregador.localtrabalho}})
        Valores7x::CabeNaColuna(QStringLiteral("tbempresa"), coluna, valor);
    Transacao transacao(db, QStringLiteral("Empregador do relógio"));
    QSqlQuery achada = Executa(db, QStringLiteral("select idempresa from tbempresa where cpfcnpj = ?"), {documento},
                               QStringLiteral("Localizar empresa"));
    int idempresa = 0;
    if (achada.next()) {
        idempresa = achada.value(0).toInt();
        Executa(db,
                QStringLiteral("update tbempresa set tipopessoafj = ?, cpfcnpj = ?, cei = ?, localtrabalho = ? "
                               "where idempresa = ?"),
                {tamanho < 13 ? QStringLiteral("F") : QStringLiteral("J"), documento, empregador.cei,
                 empregador.localtrabalho, idempresa},
                QStringLiteral("Gravar empresa"));
    } else {
        const QSqlQuery nova = Executa(
            db,
            QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, cei, localtrabalho) "
                           "values (?, ?, ?, ?, ?)"),
            {empregador.razaosocial, tamanho == 14 ? QStringLiteral("J") : QStringLiteral("F"), documento,
             empregador.cei, empregador.localtrabalho},
            QStringLiteral("Incluir empresa"));
        idempresa = nova.lastInsertId().toInt();
        // Runs only for a new company and before confirma(), so it belongs to the same transaction
        // as the insert.
        CriaMonitoramentoEmpresa(db, idempresa);
    }
    // Looked up first so that reading the same clock again adds no second link.
    QSqlQuery vinculo =
        Executa(db, QStringLiteral("select 1 from tbempresarep where idempresa = ? and idcoletor = ?"),
                {idempresa, idcoletor}, QStringLiteral("Localizar vínculo"));
    if (!vinculo.next())
        Vincula(db, idcoletor, idempresa);
    transacao.confirma();
    return idempresa;
}

} // namespace Empregador7x
