/*
 * Picks a clock's stored punch lines out of tbafd and passes them, with the employer for the
 * header, to GravaArquivoAFD. An NSR range is cut by the query itself, while a period is cut here,
 * line by line, from the date inside each line. The functions share no state: a caller reads the
 * NSR texts, fetches lines and employer, then calls Grava with both.
 */
#include "registers/afd/ReemissaoAFD.h"

#include "core/db/ServicosBanco.h"
#include "drivers/afd/ColetaAFD.h"
#include "drivers/afd/GravaRegistrosAFD.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace ReemissaoAFD {

namespace {

// Latin-1 gives one byte per character, so byte offsets in a line match its character positions.
// The query's row order is kept.
QList<QByteArray> Linhas(QSqlQuery q)
{
    QList<QByteArray> linhas;
    while (q.next())
        linhas.append(q.value(0).toString().toLatin1());
    return linhas;
}

// "yyyymmdd" of a stored line's "ddmmyyyy" at characters 11-18.
QByteArray DiaDaLinha(const QByteArray& linha)
{
    // Offsets count from 0. "05032024" becomes "2024" + "03" + "05", that is "20240305"; a line
    // that ends before character 18 gives fewer than 8 bytes.
    const QByteArray data = linha.mid(10, 8);
    return data.mid(4, 4) + data.mid(2, 2) + data.left(2);
}

} // namespace

NumeroNsr LeNsr(const QString& texto, bool inicial)
{
    const QString qual = inicial ? QStringLiteral("inicial") : QStringLiteral("final");
    if (texto.isEmpty())
        return {0, QStringLiteral("Informe o NSR %1!").arg(qual)};
    bool ok = false;
    // toInt also fails on a number too large for int, so "99999999999" gets the "inválido"
    // message.
    const int valor = texto.toInt(&ok);
    if (!ok)
        return {0, QStringLiteral("NSR %1 inválido!").arg(qual)};
    return {valor, {}};
}

QList<QByteArray> LinhasPorNsr(const QSqlDatabase& db, int idColetor, int inicial, int final)
{
    // Both ends are included: 5 to 5 reads NSR 5, and an initial above the final finds nothing.
    return Linhas(ExecutaSQL(db, QStringLiteral("Lendo os registros do coletor"),
                             QStringLiteral("select conteudo from tbafd where idcoletor = :pidcoletor and nsr between "
                                            ":pinicial and :pfinal order by nsr"),
                             {{"pidcoletor", idColetor}, {"pinicial", inicial}, {"pfinal", final}}));
}

QList<QByteArray> LinhasPorPeriodo(const QSqlDatabase& db, int idColetor, const QDate& inicio, const QDate& fim)
{
    const QByteArray primeiro = inicio.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray ultimo = fim.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    QList<QByteArray> linhas;
    for (const QByteArray& linha : LinhasArmazenadas(db, idColetor)) {
        const QByteArray dia = DiaDaLinha(linha);
        // Year-first text of equal length sorts as dates do, so a byte comparison is enough:
        // "20240228" comes before "20240305". The size test drops lines too short to hold a date.
        if (dia.size() == 8 && dia >= primeiro && dia <= ultimo)
            linhas.append(linha);
    }
    return linhas;
}

EmpregadorAFD Empregador(const QSqlDatabase& db, int idColetor)
{
    QSqlQuery q = ExecutaSQL(
        db, QStringLiteral("Lendo o empregador do coletor"),
        QStringLiteral("select e.*, c.idcoletor, c.descricao, p.nr_rep as codigocoletor from tbempresa e "
                       "inner join tbempresarep r on r.idempresa = e.idempresa "
                       "inner join tbcoletor c on c.idcoletor = r.idcoletor "
                       "inner join tbconfigprisma p on p.idcoletor = c.idcoletor "
                       "where c.idcoletor = :pidcoletor"),
        {{"pidcoletor", idColetor}});
    return q.next() ? EmpregadorDoRegistro(q.record()) : EmpregadorAFD{};
}

void Grava(const QString& arquivo, const EmpregadorAFD& empregador, const QList<QByteArray>& linhas,
           const QDateTime& gravadoEm)
{
    // The lines were already chosen by NSR or by day, hence no further filter.
    GravaArquivoAFD(arquivo, LayoutAFD::Portaria1510, empregador, linhas, FiltroAFD::Nenhum(), gravadoEm);
}

} // namespace ReemissaoAFD
