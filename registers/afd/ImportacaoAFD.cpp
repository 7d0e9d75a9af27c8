/*
 * Imports the lines of an AFD file into the database for one clock. The clock is found by REP
 * number with ColetorDoREP or created with IncluiColetor; Le then gives each line a destination
 * without writing, and GravaLinhas follows those destinations, storing new records in batches. The
 * Leitura passed between them is the shared plan: its lines, readings and destinations run
 * parallel by index, and its divergence texts are taken in order. Whether to store past the first
 * leap comes in as an argument of GravaLinhas.
 */
#include "registers/afd/ImportacaoAFD.h"

#include "core/db/ErroBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/ui/LinhasRecusadas.h"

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
    // More than one table may hold the number, so ordem ranks them: a match in tbconfighexa wins,
    // and tbcoletor.codigocoletor serves last.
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
    // The number is stored as codigocoletor too, which is where ColetorDoREP looks last, so a
    // later search for the same REP can find this clock.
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
    // A driver that reports no id gives an invalid variant, read as 0. The company link below and
    // the caller need a real id, so that case stops here.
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

QString ImportacaoAFD::DescricaoDoColetor(int idColetor) const
{
    QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Lendo o relógio"),
                             QStringLiteral("select descricao from tbcoletor where idcoletor = :pidcoletor"),
                             {{"pidcoletor", idColetor}});
    return q.next() ? q.value(0).toString() : QString();
}

QHash<int, QByteArray> ImportacaoAFD::gravadas(int idColetor, const QList<int>& nsrs) const
{
    QHash<int, QByteArray> linhas;
    // Each query takes at most 500 NSRs: 1200 of them go as 500, 500 and 200. With no NSRs the
    // loop does not run, so an empty "in ()" is not sent.
    for (qsizetype inicio = 0; inicio < nsrs.size(); inicio += NsrsPorConsulta) {
        QStringList marcas;
        QVariantMap parametros{{QStringLiteral("pidcoletor"), idColetor}};
        for (qsizetype i = inicio; i < std::min(nsrs.size(), inicio + NsrsPorConsulta); ++i) {
            const QString nome = QStringLiteral("pnsr%1").arg(i - inicio);
            marcas.append(u':' + nome);
            parametros.insert(nome, nsrs.at(i));
        }
        QSqlQuery q = ExecutaSQL(
            db_, QStringLiteral("Procurando os NSRs já gravados"),
            QStringLiteral("select nsr, conteudo from tbafd where idcoletor = :pidcoletor and nsr in (%1)")
                .arg(marcas.join(QStringLiteral(", "))),
            parametros);
        // Turned back into one byte per character, because Le compares the stored text byte for
        // byte with the file's line.
        while (q.next())
            linhas.insert(q.value(0).toInt(), q.value(1).toString().toLatin1());
    }
    return linhas;
}

ImportacaoAFD::Leitura ImportacaoAFD::Le(int idColetor, const QList<QByteArray>& linhas) const
{
    Leitura leitura;
    leitura.linhas = linhas;
    leitura.lidas.reserve(linhas.size());
    QList<ArquivoAFDImportado::Lugar> lugares;
    QList<qsizetype> linhaDoLugar;
    QList<int> nsrs;
    // First pass: records and refused lines become places for Saltos, while headers, trailers and
    // empty lines take none.
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const ArquivoAFDImportado::LinhaLida& lida = leitura.lidas.emplace_back(ArquivoAFDImportado::Le(linhas.at(i)));
        if (lida.registro) {
            lugares.append(lida.registro->nsr);
            nsrs.append(lida.registro->nsr);
        } else if (!lida.defeito.isEmpty()) {
            lugares.append(std::nullopt);
        } else {
            continue;
        }
        // Places and lines drift apart when lines are passed over: after a header, place 0 is line
        // index 1.
        linhaDoLugar.append(i);
    }
    const QHash<int, QByteArray> armazenadas = gravadas(idColetor, nsrs);
    // Kept in a variable because keys() returns a new list each time, and both iterators must come
    // from the same one.
    const QList<int> chaves = armazenadas.keys();
    leitura.saltos = ArquivoAFDImportado::Saltos(MaiorNsrArmazenado(db_, idColetor), lugares,
                                                 QSet<int>(chaves.cbegin(), chaves.cend()));
    // Example: highest stored NSR 10 and lines header, 11, 12, 30. The leap is at place 2, so
    // linhaDoSalto is 3. Without a leap it lies past the last line, and every new record counts as
    // before it.
    leitura.linhaDoSalto = leitura.saltos.isEmpty() ? linhas.size() : linhaDoLugar.at(leitura.saltos.constFirst().indice);

    QHash<int, qsizetype> primeiraDoNsr; // the line that gave each NSR of the file first
    for (qsizetype i = 0; i < leitura.lidas.size(); ++i) {
        const ArquivoAFDImportado::LinhaLida& lida = leitura.lidas.at(i);
        if (!lida.registro) {
            leitura.destinos.append(lida.defeito.isEmpty() ? Destino::Passada : Destino::Recusada);
            continue;
        }
        const RegistroAFD& registro = *lida.registro;
        // The stored content is checked before repeats within the file, so each copy of a stored
        // NSR is compared with the database and primeiraDoNsr holds only new ones.
        if (const auto gravada = armazenadas.constFind(registro.nsr); gravada != armazenadas.cend()) {
            const bool igual = *gravada == registro.linha;
            leitura.destinos.append(igual ? Destino::JaGravada : Destino::Divergente);
            // Each Divergente needs exactly one text here, in line order: GravaLinhas takes them
            // one after another.
            if (!igual)
                leitura.divergencias.append(QStringLiteral("Linha %1 (NSR %2): o NSR já está gravado com outro conteúdo: gravado %3, no arquivo %4")
                                                .arg(i + 1)
                                                .arg(registro.nsr)
                                                .arg(ArquivoAFDImportado::TextoDosBytes(*gravada),
                                                     ArquivoAFDImportado::TextoDosBytes(registro.linha)));
        } else if (const auto primeira = primeiraDoNsr.constFind(registro.nsr); primeira != primeiraDoNsr.cend()) {
            const QByteArray& antes = leitura.lidas.at(*primeira).registro->linha;
            const bool igual = antes == registro.linha;
            // An identical repeat is counted as already stored, so it is not written twice.
            leitura.destinos.append(igual ? Destino::JaGravada : Destino::Divergente);
            if (!igual)
                leitura.divergencias.append(QStringLiteral("Linha %1 (NSR %2): repete o NSR da linha %3 com outro conteúdo: %4")
                                                .arg(i + 1)
                                                .arg(registro.nsr)
                                                .arg(*primeira + 1)
                                                .arg(ArquivoAFDImportado::TextoDosBytes(registro.linha)));
        } else {
            primeiraDoNsr.insert(registro.nsr, i);
            leitura.destinos.append(Destino::Nova);
            ++leitura.novas;
            if (i < leitura.linhaDoSalto)
                ++leitura.novasAntesDoSalto;
        }
    }
    return leitura;
}

ImportacaoAFD::Resultado ImportacaoAFD::GravaLinhas(int idColetor, const Leitura& leitura, bool alemDoPrimeiroSalto,
                                                    const std::function<void(int)>& progresso,
                                                    const QDateTime& agora) const
{
    GravaRegistrosAFD gravacao(db_, idColetor);
    Resultado resultado;
    Lote lote;
    qsizetype divergencia = 0;
    for (int i = 0; i < leitura.lidas.size(); ++i) {
        const ArquivoAFDImportado::LinhaLida& lida = leitura.lidas.at(i);
        switch (leitura.destinos.at(i)) {
        case Destino::Passada:
            break;
        case Destino::Recusada:
            resultado.recusadas.append(QStringLiteral("Linha %1: %2: %3")
                                           .arg(i + 1)
                                           .arg(lida.defeito, ArquivoAFDImportado::TextoDosBytes(leitura.linhas.at(i))));
            break;
        case Destino::JaGravada:
            ++resultado.jaGravados;
            break;
        case Destino::Divergente:
            resultado.recusadas.append(leitura.divergencias.at(divergencia++));
            break;
        case Destino::Nova:
            // Only new records are held back; refused, divergent and already stored lines after
            // the leap are still reported. The break leaves the switch, so progresso still runs.
            if (!alemDoPrimeiroSalto && i >= leitura.linhaDoSalto) {
                ++resultado.deixadosDeFora;
                break;
            }
            lote.registros.append(*lida.registro);
            // The file's line number travels with the record, since a batch skips the lines in
            // between that are not new.
            lote.numeros.append(i + 1);
            // std::exchange hands over the full batch and leaves an empty one to fill; 2500 new
            // records go as 1000, 1000 and the 500 written after the loop.
            if (lote.registros.size() >= LinhasPorLote)
                gravaLote(gravacao, std::exchange(lote, {}), agora, resultado);
            break;
        }
        // Counts lines dealt with, not records stored: the latest ones may still wait in lote.
        progresso(i + 1);
    }
    gravaLote(gravacao, lote, agora, resultado);
    return resultado;
}

void ImportacaoAFD::gravaLote(GravaRegistrosAFD& gravacao, const Lote& lote, const QDateTime& agora,
                              Resultado& resultado) const
{
    if (lote.registros.isEmpty())
        return;
    try {
        gravacao.grava(lote.registros, agora);
        // Added only once the whole batch is in; after a failure the single lines are counted
        // instead, which relies on a failed grava keeping none of the batch.
        resultado.gravados += lote.registros.size();
        return;
    } catch (const ErroSistema&) {
        // One line spoils its batch: the lines go again one by one.
    }
    for (qsizetype i = 0; i < lote.registros.size(); ++i) {
        const RegistroAFD& registro = lote.registros.at(i);
        try {
            gravacao.grava({registro}, agora);
            ++resultado.gravados;
        } catch (const ErroSistema& e) {
            // A line that fails alone is reported and the loop goes on, so the rest of the batch
            // is still tried.
            resultado.recusadas.append(QStringLiteral("Linha %1 (NSR %2): %3: %4")
                                           .arg(lote.numeros.at(i))
                                           .arg(registro.nsr)
                                           .arg(e.mensagem(), ArquivoAFDImportado::TextoDosBytes(registro.linha)));
        }
    }
}

Mensagens::Caixa ImportacaoAFD::Conclusao(const Resultado& resultado, const QString& relogio)
{
    QStringList linhas{QStringLiteral("Importação concluída!"), QStringLiteral("Relógio: %1").arg(relogio),
                       QStringLiteral("%1 registro(s) gravado(s).").arg(resultado.gravados)};
    if (resultado.jaGravados > 0)
        linhas << QStringLiteral("%1 registro(s) do arquivo já estavam gravados.").arg(resultado.jaGravados);
    if (resultado.deixadosDeFora > 0)
        linhas << QStringLiteral("%1 registro(s) deixado(s) de fora: a partir do primeiro salto da numeração.")
                      .arg(resultado.deixadosDeFora);
    // Any refused line turns the result into a warning; records left out at the leap do not, as
    // that was the caller's choice.
    if (resultado.recusadas.isEmpty())
        return Mensagens::CaixaInformacao(linhas.join(u'\n'));
    linhas << QString() << TextoLinhasRecusadas(resultado.recusadas);
    return Mensagens::CaixaAviso(linhas.join(u'\n'));
}
