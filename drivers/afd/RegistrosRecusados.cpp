#include "drivers/afd/RegistrosRecusados.h"

#include "core/Globais.h"
#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/util/ArquivoPrivado.h"
#include "core/util/Erros.h"
#include "drivers/afd/RegistroRecebido.h"

#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

constexpr qsizetype LarguraMotivo = 255;
constexpr qsizetype LarguraConteudo = 1024;

QString TextoFaixa(const FaixaNsr& f)
{
    return f.inicio == f.fim ? QStringLiteral("o NSR %1").arg(f.inicio)
                             : QStringLiteral("os NSRs %1 a %2").arg(f.inicio).arg(f.fim);
}

// The positions of the longest run of the values that rises strictly, in order; the
// positions without a value are left out. Of two positions with the same value the
// first is kept: a repeated NSR is the later line's.
QList<qsizetype> MaiorSequenciaCrescente(const QList<std::optional<int>>& valores)
{
    QList<qsizetype> pontas; // [k]: where the lowest-ending rising run of k + 1 found so far ends
    QList<qsizetype> antes(valores.size(), -1);
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (!valores[i])
            continue;
        const auto ponta = std::lower_bound(pontas.begin(), pontas.end(), *valores[i],
                                            [&valores](qsizetype p, int v) { return *valores[p] < v; });
        if (ponta != pontas.end() && *valores[*ponta] == *valores[i])
            continue;
        if (ponta != pontas.begin())
            antes[i] = *(ponta - 1);
        if (ponta == pontas.end())
            pontas.append(i);
        else
            *ponta = i;
    }
    QList<qsizetype> sequencia;
    for (qsizetype i = pontas.isEmpty() ? -1 : pontas.constLast(); i >= 0; i = antes[i])
        sequencia.prepend(i);
    return sequencia;
}

// LeLoteRecebido, a line beyond `ultimoNsr` refused for `alemDoUltimo` (%1 its NSR, %2
// the last).
LoteRecebido LeLinhas(const QList<QByteArray>& linhas, int nsrPedido, int ultimoNsr, UltimaLinha ultima,
                      RegistroSemTipo semTipo, const QString& alemDoUltimo)
{
    struct Linha
    {
        QByteArray bytes;
        std::optional<RegistroAFD> registro;
        QString recusa;
        std::optional<int> nsr; // the NSR the line gives itself
    };
    QList<Linha> lidas;
    for (const QByteArray& bytes : linhas) {
        if (bytes.isEmpty())
            continue;
        Linha l{bytes, {}, {}, {}};
        try {
            l.registro = RegistroRecebido(bytes, nsrPedido, semTipo);
            l.nsr = l.registro->nsr;
        } catch (const ErroSistema& e) {
            l.recusa = e.mensagem();
            l.nsr = NsrDaLinha(bytes);
        }
        lidas.append(std::move(l));
    }

    // The lines that keep their own NSR: the most that rise in order within what was asked.
    QList<std::optional<int>> nsrs;
    for (const Linha& l : std::as_const(lidas))
        nsrs.append(l.nsr && *l.nsr >= nsrPedido && *l.nsr <= ultimoNsr ? l.nsr : std::nullopt);
    const QList<qsizetype> emOrdem = MaiorSequenciaCrescente(nsrs);
    LoteRecebido lote;
    int anterior = nsrPedido - 1;
    const Linha* propria = nullptr; // the last line that kept its own NSR
    qsizetype seguinte = 0; // in emOrdem: the next line that keeps its own NSR
    for (qsizetype i = 0; i < lidas.size(); ++i) {
        const Linha& l = lidas[i];
        if (seguinte < emOrdem.size() && emOrdem[seguinte] == i) {
            ++seguinte;
            if (*l.nsr > anterior + 1 && i > 0 && i == lidas.size() - 1 &&
                ultima == UltimaLinha::ConfirmadaNoProximo)
                break;
            if (*l.nsr > anterior + 1)
                lote.recusados.append(
                    {{anterior + 1, *l.nsr - 1}, {}, QStringLiteral("não existe no equipamento")});
            anterior = *l.nsr;
            propria = &l;
            if (l.registro)
                lote.registros.append(*l.registro);
            else
                lote.recusados.append({{anterior, anterior}, l.bytes, l.recusa});
            continue;
        }
        // Out of order or beyond the last NSR: the line takes the place after the line
        // before it, when the clock's numbering has one left before the next line. Past
        // every place up to the last NSR, a line beyond it is a punch made since the
        // clock announced its last: not this collection's.
        const int limite = seguinte < emOrdem.size() ? *lidas[emOrdem[seguinte]].nsr - 1 : ultimoNsr;
        if (l.nsr && *l.nsr > ultimoNsr && anterior >= ultimoNsr)
            continue;
        // The same line again is no record of its own: it takes no place.
        const bool repetida = propria && l.bytes == propria->bytes;
        const QString motivo =
            !l.nsr ? l.recusa
            : repetida ? QStringLiteral("O equipamento o enviou duas vezes.")
            : propria && *l.nsr == *propria->nsr
                ? QStringLiteral("O equipamento o numerou %1, o NSR do registro anterior.").arg(*l.nsr)
            : *l.nsr > ultimoNsr
                ? alemDoUltimo.arg(*l.nsr).arg(ultimoNsr)
                : QStringLiteral("O equipamento o numerou %1, fora da ordem do lote a partir do NSR %2.")
                      .arg(*l.nsr)
                      .arg(nsrPedido);
        if (anterior < limite && !repetida) {
            ++anterior;
            lote.recusados.append({{anterior, anterior}, l.bytes, motivo});
        } else
            lote.recusados.append({{}, l.bytes, motivo});
    }
    lote.proximo = anterior + 1;
    return lote;
}

// Whether the line starts with nine digits.
bool ComNsr(const QByteArray& linha)
{
    return linha.size() >= 9 &&
           std::all_of(linha.cbegin(), linha.cbegin() + 9, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

LoteRecebido LeLoteRecebido(const QList<QByteArray>& linhas, int nsrPedido, int ultimoNsr, UltimaLinha ultima,
                            RegistroSemTipo semTipo)
{
    return LeLinhas(linhas, nsrPedido, ultimoNsr, ultima, semTipo,
                    QStringLiteral("O equipamento o numerou %1, além do último NSR que anunciou (%2)."));
}

LoteRecebido LeAFDRecebido(const QList<QByteArray>& linhas, int ultimoDado)
{
    // Neither the header nor the trailer, and nothing after the trailer (a signature).
    QList<QByteArray> registros;
    for (const QByteArray& linha : linhas) {
        if (!linha.isEmpty() && !linha.startsWith("0000000001"))
            registros.append(linha);
    }
    const auto ultimaComNsr = std::find_if(registros.crbegin(), registros.crend(), ComNsr);
    if (ultimaComNsr != registros.crend() && ultimaComNsr->startsWith("999999999"))
        registros.erase(std::prev(ultimaComNsr.base()), registros.cend());
    // The answer's own sequence: as many places as it has lines past the last NSR given
    // before, and a gap of the clock's numbering where the line after it follows within
    // that many.
    const qint64 salto = registros.size();
    qint64 ultimo = ultimoDado + salto;
    std::optional<int> seguinte;
    for (auto it = registros.crbegin(); it != registros.crend(); ++it) {
        const std::optional<int> nsr = NsrDaLinha(*it);
        if (!nsr)
            continue;
        if (seguinte && *seguinte > *nsr && *seguinte <= *nsr + salto)
            ultimo = std::max<qint64>(ultimo, *seguinte);
        seguinte = nsr;
    }
    // 999999999 is the trailer's.
    const LoteRecebido lido = LeLinhas(
        registros, 1, int(std::min<qint64>(ultimo, 999999998)), UltimaLinha::Aceita, RegistroSemTipo::Recusado,
        QStringLiteral("O equipamento o numerou %1, fora da sequência da sua resposta, que vai até o NSR %2."));

    // What the clock sends again up to `ultimoDado` was stored or recorded before; a line
    // without a place would come again with every answer.
    LoteRecebido lote;
    for (const RegistroAFD& r : lido.registros) {
        if (r.nsr > ultimoDado)
            lote.registros.append(r);
    }
    for (NsrRecusado r : lido.recusados) {
        if (r.faixa.inicio == 0 || r.faixa.fim <= ultimoDado)
            continue;
        r.faixa.inicio = qMax(r.faixa.inicio, ultimoDado + 1);
        lote.recusados.append(r);
    }
    lote.proximo = qMax(lido.proximo, ultimoDado + 1);
    return lote;
}

RegistrosRecusados::RegistrosRecusados(QSqlDatabase db, int idColetor, QString arquivoErro)
    : db_(std::move(db)), idColetor_(idColetor), arquivoErro_(std::move(arquivoErro))
{
}

QStringList RegistrosRecusados::anota(const QList<NsrRecusado>& recusados)
{
    QStringList avisos;
    for (const NsrRecusado& r : recusados) {
        const bool semNsr = r.faixa.inicio == 0;
        if (!semNsr && !novo(r))
            continue;
        if (!r.linha.isEmpty()) {
            const QByteArray hora = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toLatin1();
            if (!ArquivoPrivado::Grava(arquivoErro_, "0" + hora + " - " + r.motivo.toUtf8() + "\n1" + hora +
                                                         " - " + r.linha + "\n"))
                throw ErroArquivo(QStringLiteral("Não foi possível gravar o registro recusado no arquivo %1.")
                                      .arg(arquivoErro_));
        }
        if (semNsr) {
            avisos << QStringLiteral("Registro recusado: %1 O equipamento o enviou além dos lugares da sua "
                                     "numeração; guardado como veio em %2.")
                          .arg(r.motivo, arquivoErro_);
            continue;
        }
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
        q.addBindValue(r.motivo.left(LarguraMotivo));
        q.addBindValue(r.linha.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(r.linha.left(LarguraConteudo))));
        q.addBindValue(QDateTime::currentDateTime());
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Gravando %1, que o equipamento não deu").arg(TextoFaixa(r.faixa)),
                            q.lastError());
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

bool RegistrosRecusados::novo(const NsrRecusado& r)
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select count(*) from tbafdrecusado where idcoletor = :pidcoletor and nsrinicial "
                             "<= :pfim and nsrfinal >= :pinicio"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor_);
    q.bindValue(QStringLiteral(":pfim"), r.faixa.fim);
    q.bindValue(QStringLiteral(":pinicio"), r.faixa.inicio);
    if (!q.exec() || !q.next())
        throw ErroBanco(QStringLiteral("Lendo os NSRs que o equipamento não deu"), q.lastError());
    return q.value(0).toInt() == 0;
}

QString ArquivoRecusados(int idColetor)
{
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
    return qMax(MaiorNsrArmazenado(db, idColetor), recusadas.isEmpty() ? 0 : recusadas.constLast().fim);
}
