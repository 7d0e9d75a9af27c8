#include "operations/coleta/ColetaDimep.h"

#include "core/Globais.h"
#include "core/data/Tarvelon.h"
#include "core/db/MotorBanco.h"
#include "core/util/ArquivoPrivado.h"
#include "core/util/Erros.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RodadaColeta.h"
#include "drivers/vendor/TfREPDimep.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlQuery>

#include <optional>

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
    if (!driver.RecebeConfiguracoes())
        return {false, driver.MSG, {}, 0, {}, {}, {}};
    const QString serie = driver.GetNumeroSerieCompleto.rightJustified(17, u'0');
    // The clock's current NSR is the last it announces: a punch numbered past it is a doubt.
    bool numero = false;
    const int atual = driver.GetNsrAtual.trimmed().toInt(&numero);
    RodadaColeta::Opcoes opcoes;
    opcoes.numeracao = RodadaColeta::Numeracao::SoPontos;
    if (numero && atual > 0)
        opcoes.ultimoNsr = atual;
    RodadaColeta::Leitura leitura;
    bool lido = true;
    std::optional<RodadaColeta> rodada;
    try {
        rodada.emplace(db, idColetor, opcoes);
        // Every punch from the NSR asked, as many times as the run asks (each read is a new
        // session of the component: renewed).
        while (const std::optional<RodadaColeta::Pedido> pedido = rodada->proximo()) {
            QString texto;
            lido = driver.RecebeAFD(QString(), QString(), pedido->nsr, texto);
            QList<QByteArray> linhas = LinhasDimep(texto);
            // A read cut short gives the punches before the failure but its last one, whose
            // successor (the check of its number) never came.
            if (!lido && !linhas.isEmpty())
                linhas.removeLast();
            if (lido || !linhas.isEmpty()) {
                const RodadaColeta::Leitura lida =
                    linhas.isEmpty() ? rodada->semRegistro(false) : rodada->linhas(linhas, false);
                leitura.registros << lida.registros;
                leitura.avisos << lida.avisos;
            }
            // A cut read that only served the run's check goes on with the next request.
            if (!lido && (linhas.isEmpty() || rodada->estado() != RodadaColeta::Estado::Andando)) {
                rodada->encerra(driver.MSG.trimmed());
                break;
            }
        }
    } catch (const ErroSistema& e) {
        return {false, QStringLiteral("Falha ao gravar os registros coletados. Mensagem: ") + e.mensagem(), {}, 0,
                {},    {},
                {}};
    }
    const QList<RegistroAFD>& registros = leitura.registros;
    QStringList linhas;
    QByteArray conteudo;
    for (const RegistroAFD& r : registros) {
        linhas << QString::fromLatin1(r.linha);
        conteudo += r.linha + "\r\n";
    }

    // A run that did not complete says so: the run's message (the driver's, what it stored,
    // where the next goes on), else the driver's.
    const bool completa = lido && rodada->concluida();
    const QString mensagem = completa                        ? QStringLiteral("Coleta finalizada!")
                             : !rodada->mensagem().isEmpty() ? rodada->mensagem()
                                                             : driver.MSG;
    // A read that failed before any punch was taken leaves no file.
    if (!lido && registros.isEmpty())
        return {false, mensagem, {}, 0, {}, {}, leitura.avisos};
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
                leitura.avisos};
    }
    ResultadoColetaDimep resultado{completa, mensagem, arquivo, int(registros.size()), {}, {}, leitura.avisos};
    // Stored lines are never read again: the HR product gets them now, even after a failed read.
    if (entrega && (lido || !linhas.isEmpty()))
        entrega(linhas, serie, resultado);
    return resultado;
}
