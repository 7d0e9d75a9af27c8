#include "registers/bloqueios/InatividadeColaboradores.h"

#include "core/db/ServicosBanco.h"
#include "registers/colaboradores/VinculosColaborador.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The type-3 line of each layout: its length and where its date starts.
constexpr int Tamanho1510 = 34;
constexpr int Tamanho671 = 50;

// A LIKE pattern that fixes a type-3 line's length and the 12 digits at `inicio`.
QString Padrao(int tamanho, int inicio, const QString& documento)
{
    return QString(9, u'_') + u'3' + QString(inicio - 10, u'_') + documento + QString(tamanho - inicio - 12, u'_');
}

bool SoDigitos(const QString& texto)
{
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

InatividadeColaboradores::InatividadeColaboradores(QSqlDatabase db) : db_(std::move(db)) {}

QList<InatividadeColaboradores::Linha> InatividadeColaboradores::Lista(int dias, const QDate& hoje) const
{
    const QDate corte = hoje.addDays(-dias);
    const QDateTime inicioCorte(corte, QTime(0, 0));
    QSqlQuery q = ExecutaSQL(
        db_, QStringLiteral("Montando a lista de colaboradores sem ponto"),
        QStringLiteral("select c.descricao, f.nome, f.matricula, f.pis, f.cpf, f.idcolaborador, c.idcoletor from "
                       "tbcolabrep r inner join tbcolaborador f on f.pis = r.pis and f.verificainatividade = 'S' "
                       "inner join tbcoletor c on ") +
            VinculosColaborador::JuncaoColabRep() +
            QStringLiteral(" left join tbcolabcoletorbloq b on b.idcoletor = c.idcoletor and b.idcolaborador = "
                           "f.idcolaborador where b.idcoletor is null and r.datahora < :pcorte and not exists "
                           "(select 1 from tbregistro g where g.idcolaborador = f.idcolaborador and g.idcoletor = "
                           "c.idcoletor and g.datahora >= :pcorte2) order by c.descricao, f.nome"),
        {{"pcorte", inicioCorte}, {"pcorte2", inicioCorte}});
    QList<Linha> linhas;
    while (q.next()) {
        const Linha linha{q.value(6).toInt(), q.value(5).toInt(), q.value(0).toString().trimmed(),
                          q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString()};
        if (!marcouNoAFD(linha.idcoletor, linha.pis, q.value(4).toString(), corte))
            linhas.append(linha);
    }
    return linhas;
}

bool InatividadeColaboradores::marcouNoAFD(int idcoletor, const QString& pis, const QString& cpf,
                                           const QDate& corte) const
{
    const QString pis12 = pis.rightJustified(12, u'0');
    const QString cpf12 = cpf.rightJustified(12, u'0');
    // A document that is not plain digits cannot appear in a line.
    const QString nenhum = QStringLiteral("-");
    QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Procurando as marcações no AFD"),
                             QStringLiteral("select conteudo from tbafd where idcoletor = :pidcoletor and (conteudo "
                                            "like :p1510 or conteudo like :p671)"),
                             {{"pidcoletor", idcoletor},
                              {"p1510", SoDigitos(pis) ? Padrao(Tamanho1510, 22, pis12) : nenhum},
                              {"p671", SoDigitos(cpf) ? Padrao(Tamanho671, 34, cpf12) : nenhum}});
    while (q.next()) {
        const QString linha = q.value(0).toString();
        const QDate data = linha.size() == Tamanho1510
                               ? QDate::fromString(linha.mid(10, 8), QStringLiteral("ddMMyyyy"))
                               : QDate::fromString(linha.mid(10, 10), QStringLiteral("yyyy-MM-dd"));
        if (data.isValid() && data >= corte)
            return true;
    }
    return false;
}
