#include "registers/afd/ImportacaoAFD.h"

#include "core/db/ErroBanco.h"
#include "core/db/ServicosBanco.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace {

constexpr int LinhasPorLote = 1000;
// Bound parameters of one query for stored NSRs.
constexpr qsizetype NsrsPorConsulta = 500;

} // namespace

ImportacaoAFD::ImportacaoAFD(QSqlDatabase db) : db_(std::move(db)) {}

std::optional<int> ImportacaoAFD::ColetorDoREP(const QString& numeroREP) const
{
    QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Procurando o relógio do REP"),
                             QStringLiteral("select 1 as ordem, idcoletor from tbconfighexa where nr_rep = :prep1 "
                                            "union all select 2, idcoletor from tbconfigrepsup where nr_rep = :prep2 "
                                            "union all select 3, idcoletor from tbconfigprisma where nr_rep = :prep3 "
                                            "union all select 4, idcoletor from tbcoletor where codigocoletor = :prep4 "
                                            "order by 1"),
                             {{"prep1", numeroREP}, {"prep2", numeroREP}, {"prep3", numeroREP}, {"prep4", numeroREP}});
    if (!q.next())
        return std::nullopt;
    return q.value(1).toInt();
}

int ImportacaoAFD::IncluiColetor(const QString& numeroREP, const QString& modelo, int idEmpresa) const
{
    const QSqlQuery insercao = ExecutaSQL(
        db_, QStringLiteral("Incluindo o relógio do REP"),
        QStringLiteral("insert into tbcoletor (ativo, descricao, codigocoletor, numrel, tipocomunicacao, modocom, "
                       "ipdinamico, recebeuconfig, catraca, url, ip, com, velocidade, portaip, tipoequipamento) "
                       "values ('S', :pdescricao, :pcodigo, :pnumrel, :ptipocomunicacao, '0', 'N', 'N', 'N', '', '', "
                       "'1', 0, '3000', :pmodelo)"),
        {{"pdescricao", numeroREP},
         {"pcodigo", numeroREP},
         // numrel holds two characters: the start of the number, as a field of its size keeps
         {"pnumrel", numeroREP.left(2)},
         {"ptipocomunicacao", modelo == QLatin1String("REPIP") ? QStringLiteral("2") : QStringLiteral("T")},
         {"pmodelo", modelo}});
    const int idColetor = insercao.lastInsertId().toInt();
    if (idColetor < 1)
        throw ErroBanco(QStringLiteral("Incluindo o relógio do REP: o banco não informou o código do relógio"));
    try {
        ExecutaSQL(db_, QStringLiteral("Vinculando o relógio à empresa"),
                   QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (:pidempresa, :pidcoletor)"),
                   {{"pidempresa", idEmpresa}, {"pidcoletor", idColetor}});
    } catch (const ErroBanco&) {
        // The clock is in; its company can be linked later.
    }
    return idColetor;
}

ImportacaoAFD::Leitura ImportacaoAFD::Le(int idColetor, const QList<QByteArray>& linhas) const
{
    Leitura leitura;
    leitura.lidas.reserve(linhas.size());
    QList<int> nsrs;
    for (const QByteArray& linha : linhas) {
        leitura.lidas.append(ArquivoAFDImportado::Le(linha));
        if (leitura.lidas.constLast().registro)
            nsrs.append(leitura.lidas.constLast().registro->nsr);
    }
    const int maior = MaiorNsrArmazenado(db_, idColetor);
    const QList<qsizetype> candidatos = ArquivoAFDImportado::CandidatosASalto(maior, nsrs);
    QSet<int> armazenados;
    for (qsizetype inicio = 0; inicio < candidatos.size(); inicio += NsrsPorConsulta) {
        QStringList marcas;
        QVariantMap parametros{{QStringLiteral("pidcoletor"), idColetor}};
        for (qsizetype i = inicio; i < std::min(candidatos.size(), inicio + NsrsPorConsulta); ++i) {
            const QString nome = QStringLiteral("pnsr%1").arg(i - inicio);
            marcas.append(u':' + nome);
            parametros.insert(nome, nsrs.at(candidatos.at(i)));
        }
        QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Procurando os NSRs já gravados"),
                                 QStringLiteral("select nsr from tbafd where idcoletor = :pidcoletor and nsr in (%1)")
                                     .arg(marcas.join(QStringLiteral(", "))),
                                 parametros);
        while (q.next())
            armazenados.insert(q.value(0).toInt());
    }
    leitura.saltos = ArquivoAFDImportado::Saltos(maior, nsrs, armazenados);
    leitura.antesDoSalto = leitura.saltos.isEmpty() ? nsrs.size() : leitura.saltos.constFirst().indice;
    return leitura;
}

QStringList ImportacaoAFD::GravaLinhas(int idColetor, const Leitura& leitura, bool alemDoPrimeiroSalto,
                                       const std::function<void(int)>& progresso, const QDateTime& agora) const
{
    const qsizetype gravados = alemDoPrimeiroSalto ? std::numeric_limits<qsizetype>::max() : leitura.antesDoSalto;
    GravaRegistrosAFD gravacao(db_, idColetor);
    QStringList recusadas;
    Lote lote;
    qsizetype registro = 0;
    for (int i = 0; i < leitura.lidas.size(); ++i) {
        const ArquivoAFDImportado::LinhaLida& lida = leitura.lidas.at(i);
        if (!lida.defeito.isEmpty()) {
            recusadas.append(QStringLiteral("Linha %1: %2").arg(i + 1).arg(lida.defeito));
        } else if (lida.registro && registro++ < gravados) {
            lote.registros.append(*lida.registro);
            lote.numeros.append(i + 1);
            if (lote.registros.size() >= LinhasPorLote)
                gravaLote(gravacao, std::exchange(lote, {}), agora, recusadas);
        }
        progresso(i + 1);
    }
    gravaLote(gravacao, lote, agora, recusadas);
    return recusadas;
}

void ImportacaoAFD::gravaLote(GravaRegistrosAFD& gravacao, const Lote& lote, const QDateTime& agora,
                              QStringList& recusadas) const
{
    if (lote.registros.isEmpty())
        return;
    try {
        gravacao.grava(lote.registros, agora);
        return;
    } catch (const ErroSistema&) {
        // One line spoils its batch: the lines go again one by one.
    }
    for (qsizetype i = 0; i < lote.registros.size(); ++i) {
        const RegistroAFD& registro = lote.registros.at(i);
        try {
            gravacao.grava({registro}, agora);
        } catch (const ErroSistema& e) {
            recusadas.append(
                QStringLiteral("Linha %1 (NSR %2): %3").arg(lote.numeros.at(i)).arg(registro.nsr).arg(e.mensagem()));
        }
    }
}
