#include "operations/coleta/ColetaDimep.h"

#include "core/Globais.h"
#include "core/data/Tarvelon.h"
#include "core/db/MotorBanco.h"
#include "core/util/ArquivoPrivado.h"
#include "core/util/Erros.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistrosRecusados.h"
#include "drivers/vendor/TfREPDimep.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlQuery>

#include <limits>

QList<QByteArray> LinhasDimep(const QString& texto)
{
    QList<QByteArray> linhas;
    qsizetype posicao = 0;
    while (posicao < texto.size()) {
        const qsizetype fim = texto.indexOf(u'|', posicao);
        const QString registro = texto.mid(posicao, fim < 0 ? -1 : fim - posicao);
        QStringList campos = registro.split(u';');
        const bool inteiro = fim >= 0 && campos.size() == 5;
        if (inteiro)
            campos[4] = campos[4].rightJustified(12, u'0'); // the PIS, 12 digits
        linhas << (inteiro ? campos.join(QString()) : registro).toLatin1();
        if (fim < 0)
            break;
        posicao = fim + 2; // the "|" and the line break after it
    }
    return linhas;
}

void EntregaColetaDimepRH(QSqlDatabase conexao, const MotorBanco& motor, const QStringList& linhas,
                          const QString& serie, ResultadoColetaDimep& resultado)
{
    const SessaoTarvelon sessao = SessaoTarvelon::agora();
    try {
        EntregaPontosTarvelon(conexao, motor, linhas, serie, sessao);
    } catch (const ErroSistema& e) {
        resultado.falhaImportacaoRH =
            QStringLiteral("Falha ao importar os pontos no Tarvelon. Mensagem: ") + e.mensagem();
        return;
    }
    QSqlQuery apaga(conexao);
    apaga.prepare(QStringLiteral("delete from importaafd where sessao = :psessao"));
    apaga.bindValue(QStringLiteral(":psessao"), motor.sessaoTarvelon(sessao.momento));
    if (!apaga.exec())
        resultado.falhaLimpezaRH = QStringLiteral("Erro ao deletar ") + conexao.userName() + QStringLiteral(".importaafd");
}

ResultadoColetaDimep ColetaDimep(TfREPDimep& driver, const QSqlDatabase& db, int idColetor,
                                 const EntregaRHDimep& entrega, const QDateTime& agora)
{
    const int maximo = MaiorNsrArmazenado(db, idColetor);
    RegistrosRecusados recusados(db, idColetor, ArquivoRecusados(idColetor));
    if (!driver.RecebeConfiguracoes())
        return {false, driver.MSG, {}, 0, {}, {}, {}};
    const QString serie = driver.GetNumeroSerieCompleto.rightJustified(17, u'0');
    QString texto;
    const bool lido = driver.RecebeAFD(QString(), QString(), maximo + 1, texto);
    const QString mensagemLeitura = driver.MSG;

    // A punch numbered past the clock's current NSR is refused, not stored.
    bool numero = false;
    const int atual = driver.GetNsrAtual.trimmed().toInt(&numero);
    const LoteRecebido lote = LeLoteRecebido(LinhasDimep(texto), maximo + 1,
                                             numero && atual > 0 ? atual : std::numeric_limits<int>::max());
    const QList<RegistroAFD>& registros = lote.registros;
    QStringList linhas;
    QByteArray conteudo;
    for (const RegistroAFD& r : registros) {
        linhas << QString::fromLatin1(r.linha);
        conteudo += r.linha + "\r\n";
    }

    const QString pasta = Globais::PastaSistema + QStringLiteral("COLETAMDREP");
    const QString arquivo = pasta + QStringLiteral("/") + agora.toString(QStringLiteral("yyyyMMddHHmmss")) +
                            QStringLiteral(".txt");
    QSaveFile saida(arquivo);
    const bool aberto = QDir().mkpath(pasta) && saida.open(QIODevice::WriteOnly);
    if (aberto)
        ArquivoPrivado::Restringe(saida, ArquivoPrivado::DonoEGrupo);
    if (!aberto || saida.write(conteudo) != conteudo.size() || !saida.commit())
        throw ErroArquivo(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));

    try {
        GravaRegistrosAFD(db, idColetor).grava(registros, agora);
    } catch (const ErroSistema& e) {
        // Not stored, not handed over: the next collection reads them again.
        return {false,   QStringLiteral("Falha ao gravar os registros coletados. Mensagem: ") + e.mensagem(),
                arquivo, 0,
                {},      {},
                {}};
    }
    // The clock sends its punches only: the NSRs of its other records are no gap.
    QList<NsrRecusado> semLacunas;
    for (const NsrRecusado& r : lote.recusados) {
        if (!r.linha.isEmpty())
            semLacunas << r;
    }
    ResultadoColetaDimep resultado{lido,    lido ? QStringLiteral("Coleta finalizada!") : mensagemLeitura,
                                   arquivo, int(registros.size()),
                                   {},      {},
                                   recusados.anota(semLacunas)};
    // Stored lines are never read again: the HR product gets them now, even after a failed read.
    if (entrega && (lido || !linhas.isEmpty()))
        entrega(linhas, serie, resultado);
    return resultado;
}
