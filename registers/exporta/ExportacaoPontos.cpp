/*
 * Turns punches into the text lines of several export layouts and writes them to a file. Pontos
 * reads the stored punches, which LinhaPorPonto, LinhasPorDia and LinhaServico format; LinhasAFD
 * takes another path, reading a clock's stored AFD lines and finding the employee by PIS. Each
 * path ends in lines without a line break, which Grava adds.
 */
#include "registers/exporta/ExportacaoPontos.h"

#include "core/db/MomentoArmazenado.h"
#include "core/db/ServicosBanco.h"
#include "core/util/ArquivoPrivado.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"
#include "drivers/afd/GravaRegistrosAFD.h"

#include <QMultiHash>
#include <QSaveFile>
#include <QSqlQuery>
#include <QVariant>

namespace ExportacaoPontos {

namespace {

const QString Zero = QStringLiteral("0");

// The last n characters, zeros on the left of a shorter text.
QString Ultimos(const QString& texto, int n)
{
    return Rotinas::CompletaTexto(texto.right(n), n, false, Zero);
}

// A number of `digitos` digits at `posicao` of the line; -1 when it is not one.
int Numero(const QByteArray& linha, int posicao, int digitos)
{
    // Near the end of a short line `mid` returns fewer characters, hence the length check. Digits
    // are tested one by one because toInt alone would also accept a sign or leading blanks.
    const QByteArray parte = linha.mid(posicao, digitos);
    if (parte.size() != digitos)
        return -1;
    for (char c : parte)
        if (c < '0' || c > '9')
            return -1;
    return parte.toInt();
}

// The punch of an AFD line as the clock wrote it: day 11-12, month 13-14, year 15-18,
// hour 19-20, minute 21-22. Kept apart, so a time the computer's local time skips stays.
struct MomentoAFD
{
    QDate dia;
    QTime hora;

    // Offsets count from 0, so offset 10 is column 11. "030520240815" there gives 3 May 2024,
    // 08:15. A month, day, hour or minute that is not a number arrives as -1, which makes the date
    // or time invalid.
    explicit MomentoAFD(const QByteArray& linha)
        : dia(Numero(linha, 14, 4), Numero(linha, 12, 2), Numero(linha, 10, 2)),
          hora(Numero(linha, 18, 2), Numero(linha, 20, 2))
    {
    }
    bool valido() const { return dia.isValid() && hora.isValid(); }
};

} // namespace

// The left joins keep punches that have no department, clock or company; their codes come out
// empty.
QList<Ponto> Pontos(const QSqlDatabase& db, const FiltroPontos& filtro, Ordem ordem)
{
    QString sql = QStringLiteral("select ") + MomentoComoTexto(QStringLiteral("r.datahora")) +
                  QStringLiteral(", r.matricula, e.codigoempresa, d.codigoexporta, c.codigocoletor "
                                 "from tbregistro r "
                                 "left join tbdepto d on d.iddepto = r.iddepto "
                                 "left join tbcoletor c on c.idcoletor = r.idcoletor "
                                 "left join tbempresa e on e.idempresa = r.idempresa "
                                 "where r.datahora >= :pinicio and r.datahora < :pfim");
    // The upper limit is the day after `fim`, itself excluded: with a `fim` of 31 May, a punch at
    // 23:59:59 that day is still read.
    QVariantMap parametros{{QStringLiteral("pinicio"), filtro.inicio},
                           {QStringLiteral("pfim"), filtro.fim.addDays(1)}};
    // An id of 0 or less means no restriction. Company 5 adds " and r.idempresa = :pidempresa" and
    // binds 5; the column name goes into the SQL text, so it must stay a fixed literal.
    const auto restringe = [&](int id, const char* coluna) {
        if (id <= 0)
            return;
        const QString nome = QLatin1String(coluna);
        sql += QStringLiteral(" and r.%1 = :p%1").arg(nome);
        parametros.insert(QStringLiteral("p") + nome, id);
    };
    restringe(filtro.idEmpresa, "idempresa");
    restringe(filtro.idDepto, "iddepto");
    restringe(filtro.idColetor, "idcoletor");
    restringe(filtro.idColaborador, "idcolaborador");
    // LinhasPorDia groups only neighbouring punches, so it needs the order by matricula and then
    // time.
    sql += ordem == Ordem::DataHora ? QStringLiteral(" order by r.datahora, r.matricula")
                                    : QStringLiteral(" order by r.matricula, r.datahora");

    QSqlQuery q = ExecutaSQL(db, QStringLiteral("Lendo os registros de ponto"), sql, parametros);
    QList<Ponto> pontos;
    while (q.next())
        pontos.append({MomentoArmazenado(q.value(0)), q.value(1).toString().trimmed(),
                       q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                       q.value(4).toString().trimmed()});
    return pontos;
}

// Matricula 123 on 3 May 2024 at 08:15 gives "03/05/2024 08:15 00000000000123". A matricula longer
// than 14 characters keeps its right end.
QString LinhaPorPonto(const Ponto& ponto)
{
    return ponto.datahora.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + u' ' + Ultimos(ponto.matricula, 14);
}

// One line holds the punches of one employee on one day, up to `maximo`; the rest go to further
// lines that repeat the leading fields. Six punches with a `maximo` of 4 give a line of four times
// and one of two.
QStringList LinhasPorDia(const QList<Ponto>& pontos, int maximo)
{
    // At least one punch per line: with 0 the inner loop would not advance `i` and the outer loop,
    // which has no step of its own, would never end.
    const int porLinha = std::max(maximo, 1);
    const auto codigo = [](const QString& texto) { return Rotinas::CompletaTexto(texto, 20, false, Zero); };
    QStringList linhas;
    for (qsizetype i = 0; i < pontos.size();) {
        const Ponto& primeiro = pontos.at(i);
        QStringList campos{codigo(primeiro.codigoEmpresa), codigo(primeiro.codigoExporta),
                           codigo(primeiro.codigoColetor), primeiro.matricula,
                           primeiro.datahora.toString(QStringLiteral("dd/MM/yyyy"))};
        int horas = 0;
        // The first pass compares `primeiro` with itself, so each line takes at least one punch.
        // On a break `i` stays at the punch that opens the next line.
        for (; i < pontos.size() && horas < porLinha; ++i, ++horas) {
            const Ponto& ponto = pontos.at(i);
            if (ponto.matricula != primeiro.matricula || ponto.datahora.date() != primeiro.datahora.date())
                break;
            campos.append(ponto.datahora.toString(QStringLiteral("HH:mm:ss")));
        }
        linhas.append(campos.join(u' '));
    }
    return linhas;
}

// Of the last eight characters the first is replaced by "0" and the last goes behind the hyphen:
// "12345678" gives "0234567-8" and "123" gives "0000012-3". The result is 9 characters long.
QString Cracha(const QString& matricula)
{
    const QString oito = Ultimos(matricula, 8);
    return Zero + oito.mid(1, 6) + u'-' + oito.mid(7, 1);
}

// Fixed width of 33 characters: 5 + 9 for the badge + 6 blanks + 5 for the time + 8 for the date.
// Without a matricula there is no line, as padding would otherwise produce the badge "0000000-0".
std::optional<QString> LinhaServico(const Ponto& ponto)
{
    if (ponto.matricula.isEmpty())
        return std::nullopt;
    return QStringLiteral("00001") + Cracha(ponto.matricula) + QString(6, u' ') +
           ponto.datahora.toString(QStringLiteral("HH:mm")) + ponto.datahora.toString(QStringLiteral("ddMMyyyy"));
}

PontosAFD LinhasAFD(const QSqlDatabase& db, int idColetor, const QDate& inicio, const QDate& fim)
{
    struct Colaborador
    {
        QString matricula;
        bool daEmpresa = false; // of a company linked to the clock
    };
    // A multi-hash because several employees may share a PIS, for example one person registered in
    // two companies.
    QMultiHash<QString, Colaborador> porPis;
    QSqlQuery q = ExecutaSQL(db, QStringLiteral("Lendo os colaboradores"),
                             QStringLiteral("select c.pis, c.matricula, (select count(*) from tbempresarep e where "
                                            "e.idempresa = c.idempresa and e.idcoletor = :pidcoletor) from "
                                            "tbcolaborador c where c.pis <> ''"),
                             {{"pidcoletor", idColetor}});
    while (q.next())
        porPis.insert(q.value(0).toString().trimmed(), {q.value(1).toString().trimmed(), q.value(2).toInt() > 0});

    PontosAFD pontos;
    for (const QByteArray& linha : LinhasArmazenadas(db, idColetor)) {
        // Only records of type 3, the character at offset 9, are punches here; the other types are
        // passed over.
        if (linha.mid(9, 1) != "3")
            continue;
        const MomentoAFD momento(linha);
        if (!momento.valido() || momento.dia < inicio || momento.dia > fim)
            continue;
        // The twelve characters are compared as text with the stored PIS. A punch whose PIS
        // belongs to no employee is dropped without being counted.
        const QList<Colaborador> doPis = porPis.values(QString::fromLatin1(linha.mid(22, 12)));
        if (doPis.isEmpty())
            continue;
        QList<Colaborador> escolhidos = doPis;
        // The company matters only when the PIS is shared; a single employee is taken even if his
        // company is not linked to the clock. Of two, the linked one is chosen; if both or neither
        // are linked, the punch is counted in `semColaborador` and gives no line.
        if (escolhidos.size() > 1)
            escolhidos.removeIf([](const Colaborador& c) { return !c.daEmpresa; });
        if (escolhidos.size() != 1) {
            ++pontos.semColaborador;
            continue;
        }
        // 15 characters of matricula, 6 of date and 4 of time: 123 on 3 May 2024 at 08:15 gives
        // "0000000000001230305240815".
        pontos.linhas.append(Rotinas::CompletaTexto(escolhidos.first().matricula, 20, false, Zero).mid(5, 15) +
                             momento.dia.toString(QStringLiteral("ddMMyy")) +
                             momento.hora.toString(QStringLiteral("HHmm")));
    }
    return pontos;
}

// QSaveFile collects the lines in a temporary file and replaces the target only on commit, so an
// exception before that, even one from the callback, leaves an earlier file untouched.
void Grava(const QString& arquivo, const QStringList& linhas,
           const std::function<void(int posicao, int total)>& aoGravarLinha)
{
    QSaveFile f(arquivo);
    // Returns the exception for the caller to throw; the text is built at that moment, so it
    // carries the error just raised.
    const auto falha = [&] {
        return ErroArquivo(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    };
    if (!f.open(QIODevice::WriteOnly))
        throw falha();
    // Done before the first line goes in, so the contents are not written under the earlier
    // permissions.
    ArquivoPrivado::Restringe(f, ArquivoPrivado::DonoEGrupo);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QByteArray bytes = linhas.at(i).toLatin1() + "\r\n";
        if (f.write(bytes) != bytes.size())
            throw falha();
        // The callback is optional, and calling an empty std::function would throw. Positions run
        // from 1 to the total.
        if (aoGravarLinha)
            aoGravarLinha(int(i + 1), int(linhas.size()));
    }
    if (!f.commit())
        throw falha();
}

} // namespace ExportacaoPontos
