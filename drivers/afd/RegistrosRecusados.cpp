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
// positions without a value are left out.
QList<qsizetype> MaiorSequenciaCrescente(const QList<std::optional<int>>& valores)
{
    QList<qsizetype> pontas; // [k]: where the lowest-ending rising run of k + 1 found so far ends
    QList<qsizetype> antes(valores.size(), -1);
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (!valores[i])
            continue;
        const auto ponta = std::lower_bound(pontas.begin(), pontas.end(), *valores[i],
                                            [&valores](qsizetype p, int v) { return *valores[p] < v; });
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

} // namespace

LoteRecebido LeLoteRecebido(const QList<QByteArray>& linhas, int nsrPedido, int ultimoNsr, UltimaLinha ultima)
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
            l.registro = RegistroRecebido(bytes, nsrPedido);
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
            if (l.registro)
                lote.registros.append(*l.registro);
            else
                lote.recusados.append({{anterior, anterior}, l.bytes, l.recusa});
            continue;
        }
        // Out of order or beyond the last NSR: the line takes the place after the line
        // before it, when the clock's numbering has one left before the next line.
        const int limite = seguinte < emOrdem.size() ? *lidas[emOrdem[seguinte]].nsr - 1 : ultimoNsr;
        const QString motivo =
            !l.nsr ? l.recusa
            : *l.nsr > ultimoNsr
                ? QStringLiteral("O equipamento o numerou %1, além do último NSR que anunciou (%2).")
                      .arg(*l.nsr)
                      .arg(ultimoNsr)
                : QStringLiteral("O equipamento o numerou %1, fora da ordem do lote a partir do NSR %2.")
                      .arg(*l.nsr)
                      .arg(nsrPedido);
        if (anterior < limite) {
            ++anterior;
            lote.recusados.append({{anterior, anterior}, l.bytes, motivo});
        } else
            lote.recusados.append({{}, l.bytes, motivo});
    }
    lote.proximo = anterior + 1;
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
