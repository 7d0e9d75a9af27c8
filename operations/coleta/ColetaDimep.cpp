#include "operations/coleta/ColetaDimep.h"

#include "core/Globais.h"
#include "core/data/Tarvelon.h"
#include "core/db/MotorBanco.h"
#include "core/util/ArquivoPrivado.h"
#include "core/util/Erros.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistroRecebido.h"
#include "drivers/vendor/TfREPDimep.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

QList<QByteArray> LinhasDimep(const QString& texto)
{
    QList<QByteArray> linhas;
    qsizetype posicao = 0;
    while (posicao < texto.size()) {
        const qsizetype fim = texto.indexOf(u'|', posicao);
        const QStringList campos = texto.mid(posicao, fim < 0 ? -1 : fim - posicao).split(u';');
        if (fim < 0 || campos.size() != 5)
            throw ErroSistema(QStringLiteral("O relógio enviou uma marcação incompleta: \"%1\".")
                                  .arg(texto.mid(posicao, 40).trimmed()));
        linhas << campos.join(QString()).toLatin1();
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
        resultado.falhaLimpezaRH = QStringLiteral("Erro ao deletar importaafd: ") + apaga.lastError().text();
}

ResultadoColetaDimep ColetaDimep(TfREPDimep& driver, const QSqlDatabase& db, int idColetor,
                                 const EntregaRHDimep& entrega, const QDateTime& agora)
{
    const int maximo = MaiorNsrArmazenado(db, idColetor);
    if (!driver.RecebeConfiguracoes())
        return {false, driver.MSG, {}, 0, {}, {}};
    const QString serie = driver.GetNumeroSerieCompleto.rightJustified(17, u'0');
    QString texto;
    const bool lido = driver.RecebeAFD(QString(), QString(), maximo + 1, texto);
    const QString mensagemLeitura = driver.MSG;

    QList<RegistroAFD> registros;
    QStringList linhas;
    QByteArray conteudo;
    for (const QByteArray& linha : LinhasDimep(texto)) {
        registros << RegistroRecebido(linha, maximo + 1);
        linhas << QString::fromLatin1(linha);
        conteudo += linha + "\r\n";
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
                {},      {}};
    }
    ResultadoColetaDimep resultado{lido,    lido ? QStringLiteral("Coleta finalizada!") : mensagemLeitura,
                                   arquivo, int(registros.size()),
                                   {},      {}};
    // Stored lines are never read again: the HR product gets them now, even after a failed read.
    if (entrega && (lido || !linhas.isEmpty()))
        entrega(linhas, serie, resultado);
    return resultado;
}
