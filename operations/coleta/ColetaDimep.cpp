#include "operations/coleta/ColetaDimep.h"

#include "core/Globais.h"
#include "core/util/Erros.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistroRecebido.h"
#include "drivers/vendor/TfREPDimep.h"

#include <QDir>
#include <QSaveFile>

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

ResultadoColetaDimep ColetaDimep(TfREPDimep& driver, const QSqlDatabase& db, int idColetor,
                                 const QDateTime& agora)
{
    const int maximo = MaiorNsrArmazenado(db, idColetor);
    if (!driver.RecebeConfiguracoes())
        return {false, driver.MSG, {}, 0};
    QString texto;
    const bool lido = driver.RecebeAFD(QString(), QString(), maximo + 1, texto);
    const QString mensagemLeitura = driver.MSG;

    QList<RegistroAFD> registros;
    QByteArray conteudo;
    for (const QByteArray& linha : LinhasDimep(texto)) {
        registros << RegistroRecebido(linha, maximo + 1);
        conteudo += linha + "\r\n";
    }

    const QString pasta = Globais::PastaSistema + QStringLiteral("COLETAMDREP");
    const QString arquivo = pasta + QStringLiteral("/") + agora.toString(QStringLiteral("yyyyMMddHHmmss")) +
                            QStringLiteral(".txt");
    QSaveFile saida(arquivo);
    if (!QDir().mkpath(pasta) || !saida.open(QIODevice::WriteOnly) ||
        saida.write(conteudo) != conteudo.size() || !saida.commit())
        throw ErroArquivo(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));

    try {
        GravaRegistrosAFD(db, idColetor).grava(registros, agora);
    } catch (const ErroSistema& e) {
        return {false, QStringLiteral("Falha ao gravar os registros coletados. Mensagem: ") + e.mensagem(),
                arquivo, 0};
    }
    if (!lido)
        return {false, mensagemLeitura, arquivo, int(registros.size())};
    return {true, QStringLiteral("Coleta finalizada!"), arquivo, int(registros.size())};
}
