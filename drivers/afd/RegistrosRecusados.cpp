#include "drivers/afd/RegistrosRecusados.h"

#include "core/Globais.h"
#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/util/Erros.h"
#include "drivers/afd/RegistroRecebido.h"

#include <QFile>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <optional>

namespace {

constexpr qsizetype LarguraMotivo = 255;
constexpr qsizetype LarguraConteudo = 1024;

QString TextoFaixa(const FaixaNsr& f)
{
    return f.inicio == f.fim ? QStringLiteral("o NSR %1").arg(f.inicio)
                             : QStringLiteral("os NSRs %1 a %2").arg(f.inicio).arg(f.fim);
}

} // namespace

LoteRecebido LeLoteRecebido(const QList<QByteArray>& linhas, int nsrPedido)
{
    LoteRecebido lote;
    int anterior = nsrPedido - 1;
    for (const QByteArray& linha : linhas) {
        if (linha.isEmpty())
            continue;
        std::optional<RegistroAFD> registro;
        QString recusa;
        try {
            registro = RegistroRecebido(linha, nsrPedido);
        } catch (const ErroSistema& e) {
            recusa = e.mensagem();
        }
        const int nsr = registro ? registro->nsr : NsrDaLinha(linha).value_or(anterior + 1);
        if (nsr <= anterior)
            throw ErroSistema(nsr < nsrPedido
                                  ? QStringLiteral("O equipamento respondeu com o NSR %1 ao pedido a partir do NSR %2.")
                                        .arg(nsr)
                                        .arg(nsrPedido)
                                  : QStringLiteral("O equipamento enviou o NSR %1 fora de ordem, depois do %2.")
                                        .arg(nsr)
                                        .arg(anterior));
        if (nsr > anterior + 1)
            lote.recusados.append({{anterior + 1, nsr - 1}, {}, QStringLiteral("não existe no equipamento")});
        if (registro)
            lote.registros.append(*registro);
        else
            lote.recusados.append({{nsr, nsr}, linha, recusa});
        anterior = nsr;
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
        if (!novo(r))
            continue;
        if (!r.linha.isEmpty()) {
            QFile arquivo(arquivoErro_);
            const QByteArray hora = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toLatin1();
            const QByteArray texto = "0" + hora + " - " + r.motivo.toUtf8() + "\n1" + hora + " - " + r.linha + "\n";
            if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append) || arquivo.write(texto) != texto.size() ||
                !arquivo.flush())
                throw ErroArquivo(QStringLiteral("Não foi possível gravar o registro recusado no arquivo %1.")
                                      .arg(arquivoErro_));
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
