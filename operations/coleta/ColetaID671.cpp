/*
 * Logs in to a Control iD 671 clock, feeds its AFD answers to a collection run and stores the
 * records that run accepts. The driver object carries the shared state: each call leaves its
 * outcome in Resposta and later requests use its Sessao, so the login must come before any read.
 * Helpers split the answer into lines, settle the certificate and work out the time limit, and
 * ColetaID671 puts them in order. The run alone decides which NSR to ask for next and whether the
 * records belong to this clock.
 */
#include "operations/coleta/ColetaID671.h"

#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RodadaColeta.h"
#include "drivers/vendor/controlid671/CertificadoID671.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "operations/coleta/ColetaHenry.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace {

constexpr qsizetype RegistrosPorLote = 1000;
const QString FalhaColeta = QStringLiteral("Falha ao coletar.\n");

} // namespace

QString TextoConfirmaCertificado(const QString& impressao)
{
    return QStringLiteral(
               "O relógio apresentou um certificado que ainda não foi confirmado.\nImpressão digital "
               "SHA-256:\n%1\n\nConfirma que este é o certificado do relógio?")
        .arg(impressao);
}

// Splits on the line feed and then drops one carriage return, so both line endings work:
// "a\r\nb\r\n" gives "a", "b" and a last empty line, which is passed on as well.
QList<QByteArray> LinhasID671(const QString& texto)
{
    QList<QByteArray> linhas;
    for (QStringView linha : QStringView(texto).split(u'\n')) {
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        linhas.append(linha.toString().toLatin1());
    }
    return linhas;
}

QString EntraID671(TfID671& driver, const QString& endereco, const QString& login, const QString& senha,
                   const QString& fixada, const ConfirmaCertificado& confirma,
                   const std::function<void(const QString& impressao)>& fixa)
{
    driver.DefineCertificado(fixada);
    driver.Resposta = driver.AbreConexao(endereco, login, senha);
    // With this code the message field holds the certificate's SHA-256 fingerprint instead of an
    // error text.
    if (driver.Resposta.Codigo == Controlid671::CodigoCertificadoNaoFixado) {
        // Copied first, because the second login overwrites Resposta.
        const QString impressao = driver.Resposta.Mensagem;
        // A caller without a confirmation callback counts as a refusal, so nothing is pinned.
        if (!confirma || !confirma(impressao))
            return QStringLiteral("O certificado do relógio (SHA-256 %1) não foi confirmado.").arg(impressao);
        // The fingerprint is handed over before the second login, so it stays recorded even if
        // that login then fails, for instance on a wrong password.
        fixa(impressao);
        driver.DefineCertificado(impressao);
        driver.Resposta = driver.AbreConexao(endereco, login, senha);
    }
    return driver.Resposta.Sucesso ? QString() : driver.Resposta.Mensagem;
}

QString EntraID671(TfID671& driver, const RelogioColeta& relogio, const QSqlDatabase& db, int idColetor,
                   const ConfirmaCertificado& confirma)
{
    return EntraID671(driver, OperacoesID671::Endereco(relogio.ip, relogio.porta), relogio.login, relogio.senha, CertificadoFixado(db, idColetor), confirma,
                      [&](const QString& impressao) { FixaCertificado(db, idColetor, impressao); });
}

int TempoAFDID671Ms(const IniFile& ini)
{
    // At most a day, so that the milliseconds fit.
    const int segundos = ler(ini, Chaves::TempoAFDCI671);
    // Seconds to milliseconds: 90 gives 90000, 0 or less gives the default, and 100000 is cut to
    // 86400, which gives 86400000 and still fits an int.
    return (segundos > 0 ? qMin(segundos, 86400) : Chaves::TempoAFDCI671.padrao) * 1000;
}

QString ColetaID671(const RelogioColeta& relogio, int idColetor, const QSqlDatabase& db,
                    const ColetaAFD& coleta, const ConfirmaCertificado& confirma, int tempoAFDMs,
                    QStringList& avisos, QWidget* pai)
{
    TfID671 driver(pai);
    driver.DefineTempoAFD(tempoAFDMs);
    driver.show();
    if (const QString falha = EntraID671(driver, relogio, db, idColetor, confirma); !falha.isEmpty())
        return FalhaLoginID671 + falha;

    RodadaColeta::Opcoes opcoes;
    opcoes.resposta = RodadaColeta::Resposta::AfdInteiro;
    QString fim;
    try {
        // Built inside the try, so an ErroSistema raised while the run is set up also comes back
        // as a message.
        RodadaColeta rodada(db, idColetor, opcoes);
        GravaRegistrosAFD gravador(db, idColetor);
        // Taken once before the loop, so every batch of this collection carries the same moment.
        const QDateTime coletadoEm = QDateTime::currentDateTime();
        while (const std::optional<RodadaColeta::Pedido> pedido = rodada.proximo()) {
            if (pedido->renova)
                driver.RenovaConexao();
            // NSR 0: the whole AFD, from a clock that answers from k or past k alike.
            driver.Resposta = driver.RecebeAFD(QString::number(pedido->nsr), driver.Sessao);
            // A failed answer ends the run with the driver's reason but keeps the records stored
            // from earlier answers; the file may still be written from them below.
            if (!driver.Resposta.Sucesso) {
                rodada.encerra(driver.Resposta.Mensagem);
                break;
            }
            driver.MostraStatus(QStringLiteral("Importando para o banco de dados..."));
            const RodadaColeta::Leitura leitura = rodada.afd(LinhasID671(driver.Resposta.Mensagem), false);
            avisos << leitura.avisos;
            // With 2500 records the batches hold 1000, 1000 and 500; mid() shortens the last one
            // by itself.
            for (qsizetype de = 0; de < leitura.registros.size(); de += RegistrosPorLote)
                gravador.grava(leitura.registros.mid(de, RegistrosPorLote), coletadoEm);
        }
        if (!rodada.concluida())
            fim = FalhaColeta + rodada.mensagem();
        // Another clock's records: nothing stored, no file.
        if (rodada.estado() == RodadaColeta::Estado::OutroRelogio)
            return fim;
    } catch (const ErroSistema& e) {
        return FalhaColeta + e.mensagem();
    }
    // The file holds what is stored; a clock of which nothing is gets none.
    if (!LinhasArmazenadas(db, idColetor).isEmpty())
        driver.GravaArquivoAFD(db, idColetor, coleta);
    // Still holds the run's message when the collection stopped halfway, even though a file was
    // written.
    return fim;
}
