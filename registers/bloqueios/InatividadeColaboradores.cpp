#include "registers/bloqueios/InatividadeColaboradores.h"

#include "core/db/ServicosBanco.h"
#include "registers/colaboradores/VinculosColaborador.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The type-3 line of each layout: its length, where its document (PIS in the 1510
// layout, CPF in the 671 one) starts, and how its date is read.
struct Layout
{
    int tamanho;
    int inicioDocumento;
    int inicioData;
    const char* formatoData;
};
constexpr Layout Layout1510{34, 22, 10, "ddMMyyyy"};
constexpr Layout Layout671{50, 34, 10, "yyyy-MM-dd"};
constexpr int TamanhoDocumento = 12;

// A LIKE pattern that fixes a type-3 line's length.
QString PadraoTipo3(const Layout& layout)
{
    return QString(9, u'_') + u'3' + QString(layout.tamanho - 10, u'_');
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

// A punch: the clock, the layout (by its line length) and the 12-digit document.
QString ChaveMarcacao(int idcoletor, const Layout& layout, const QString& documento)
{
    return QStringLiteral("%1/%2/%3").arg(idcoletor).arg(layout.tamanho).arg(documento);
}

// A select of `colunas` of the pairs (clock c, employee f) sent (tbcolabrep r) before
// the cut-off :pcorte, not suspended there and without a tbregistro punch there since
// :pcorte2; one select per half of the join, so that indexes serve each.
QString Candidatos(const QString& colunas)
{
    QStringList selects;
    for (const QString& juncao : VinculosColaborador::JuncoesColabRep())
        selects << QStringLiteral("select ") + colunas +
                       QStringLiteral(" from tbcolabrep r inner join tbcolaborador f on f.pis = r.pis and "
                                      "f.verificainatividade = 'S' inner join tbcoletor c on ") +
                       juncao +
                       QStringLiteral(
                           " left join tbcolabcoletorbloq b on b.idcoletor = c.idcoletor and "
                           "b.idcolaborador = f.idcolaborador where b.idcoletor is null and r.datahora < "
                           ":pcorte and not exists (select 1 from tbregistro g where g.idcolaborador = "
                           "f.idcolaborador and g.idcoletor = c.idcoletor and g.datahora >= :pcorte2)");
    return selects.join(QStringLiteral(" union all "));
}

} // namespace

InatividadeColaboradores::InatividadeColaboradores(QSqlDatabase db) : db_(std::move(db)) {}

QList<InatividadeColaboradores::Linha> InatividadeColaboradores::Lista(int dias, const QDate& hoje) const
{
    // The cut-off binds as a date: its midnight as a date-time is invalid, and binds as
    // NULL, on a day whose midnight local time skips.
    const QDate corte = hoje.addDays(-dias);
    QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Montando a lista de colaboradores sem ponto"),
                             Candidatos(QStringLiteral("c.descricao, f.nome, f.matricula, f.pis, f.cpf, "
                                                       "f.idcolaborador, c.idcoletor")) +
                                 QStringLiteral(" order by descricao, nome"),
                             {{"pcorte", corte}, {"pcorte2", corte}});
    struct Candidato
    {
        Linha linha;
        QString cpf;
    };
    QList<Candidato> lista;
    while (q.next())
        lista.append(
            {{q.value(6).toInt(), q.value(5).toInt(), q.value(0).toString().trimmed(),
              q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString()},
             q.value(4).toString()});
    if (lista.isEmpty())
        return {};
    const QSet<QString> marcacoes = marcacoesDesde(corte);
    const auto marcou = [&marcacoes](int idcoletor, const Layout& layout, const QString& documento) {
        return SoDigitos(documento) &&
               marcacoes.contains(
                   ChaveMarcacao(idcoletor, layout, documento.rightJustified(TamanhoDocumento, u'0')));
    };
    QList<Linha> linhas;
    for (const Candidato& c : std::as_const(lista)) {
        if (!marcou(c.linha.idcoletor, Layout1510, c.linha.pis) &&
            !marcou(c.linha.idcoletor, Layout671, c.cpf))
            linhas.append(c.linha);
    }
    return linhas;
}

QSet<QString> InatividadeColaboradores::marcacoesDesde(const QDate& corte) const
{
    QSqlQuery q =
        ExecutaSQL(db_, QStringLiteral("Procurando as marcações no AFD"),
                   QStringLiteral("select a.idcoletor, a.conteudo from (select distinct idcoletor from (") +
                       Candidatos(QStringLiteral("c.idcoletor")) +
                       QStringLiteral(") t) k inner join tbafd a on a.idcoletor = k.idcoletor where "
                                      "(a.conteudo like :p1510 or a.conteudo like :p671)"),
                   {{"p1510", PadraoTipo3(Layout1510)},
                    {"p671", PadraoTipo3(Layout671)},
                    {"pcorte", corte},
                    {"pcorte2", corte}});
    QSet<QString> marcacoes;
    while (q.next()) {
        const QString linha = q.value(1).toString();
        const Layout& layout = linha.size() == Layout1510.tamanho ? Layout1510 : Layout671;
        const QDate data =
            QDate::fromString(linha.mid(layout.inicioData, QLatin1String(layout.formatoData).size()),
                              QLatin1String(layout.formatoData));
        if (data.isValid() && data >= corte)
            marcacoes.insert(ChaveMarcacao(q.value(0).toInt(), layout,
                                           linha.mid(layout.inicioDocumento, TamanhoDocumento)));
    }
    return marcacoes;
}
