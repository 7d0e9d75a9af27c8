#include "operations/coleta/ColetaVendor.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RodadaColeta.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/TfIDClass.h"
#include "drivers/vendor/TfTopData.h"

#include <QCoreApplication>
#include <QLabel>

#include <functional>
#include <optional>

namespace {

const QString FalhaGravacao = QStringLiteral("Falha ao gravar os registros coletados. Mensagem: ");

// Writes the AFD file through `grava`: `sucesso` when written, else the failure's message.
MensagemColeta GravaArquivo(const std::function<void()>& grava, const QString& sucesso)
{
    try {
        grava();
        return {MensagemColeta::Tipo::Informacao, sucesso};
    } catch (const ErroSistema& e) {
        return {MensagemColeta::Tipo::Aviso, QStringLiteral("Falha ao gravar o arquivo AFD. Mensagem: ") + e.mensagem()};
    }
}

// What a run that did not complete says in place of the success (a failure of the file
// before it included), and the notices of what it decided after.
MensagemColeta FimDaRodada(MensagemColeta fim, const RodadaColeta& rodada, const QStringList& avisos)
{
    if (!rodada.concluida())
        fim = {MensagemColeta::Tipo::Aviso,
               fim.tipo == MensagemColeta::Tipo::Aviso ? fim.texto + u'\n' + rodada.mensagem() : rodada.mensagem()};
    if (!avisos.isEmpty())
        fim = {MensagemColeta::Tipo::Aviso, (QStringList{fim.texto} << avisos).join(u'\n').trimmed()};
    return fim;
}

// The answer "from NSR nsr" of an iDClass clock, whose component gives only its whole AFD:
// the lines from the nsr-th record on, as a clock that numbers its records in order gives
// them (its header, a first line saying NSR 0, not counted). A line is never looked for by
// the NSR it says: that line would confirm itself.
QList<QByteArray> AfdDesdeONsr(QList<QByteArray> afd, int nsr)
{
    if (nsr <= 1)
        return afd;
    if (!afd.isEmpty() && afd.constFirst().startsWith("000000000"))
        afd.removeFirst();
    return afd.mid(qMin<qsizetype>(nsr - 1, afd.size()));
}

// The iDClass clock's AFD, whole, as one run of the collection rule (RodadaColeta): each
// answer's lines to the run, the records it takes stored; a renewed request on a new
// connection. The notices are added to `avisos`. An error text, empty when the run came to
// its end.
QString LeAFDIDClass(TfIDClass& driver, const QString& endereco, const RelogioColeta& relogio, int idColetor,
                     RodadaColeta& rodada, QStringList& avisos)
{
    const QSqlDatabase db = dmDados->banco();
    try {
        while (const std::optional<RodadaColeta::Pedido> pedido = rodada.proximo()) {
            QList<QByteArray> linhas;
            if (pedido->renova && !driver.AbreConexao(endereco, relogio.porta, relogio.login, relogio.senha)) {
                rodada.encerra(QStringLiteral("Falha ao conectar com o REP"));
                break;
            }
            if (!driver.LeAFD(linhas)) {
                rodada.encerra(QStringLiteral("Falha ao coletar afd"));
                break;
            }
            const RodadaColeta::Leitura leitura = rodada.afd(AfdDesdeONsr(linhas, pedido->nsr), false);
            avisos << leitura.avisos;
            for (const RegistroAFD& registro : leitura.registros) {
                driver.lbStatus->setText(QStringLiteral("Inserindo no banco de dados ") +
                                         QString::fromLatin1(registro.linha.left(9)));
                QCoreApplication::processEvents();
            }
            GravaRegistrosAFD(db, idColetor).grava(leitura.registros);
        }
        return {};
    } catch (const ErroSistema& e) {
        return e.mensagem();
    }
}

} // namespace

QString EnderecoIDClass(const Dataset& tbColetor)
{
    return tbColetor.texto(QStringLiteral("ipdinamico")) == QLatin1String("S")
               ? tbColetor.texto(QStringLiteral("url")).trimmed()
               : tbColetor.texto(QStringLiteral("ip")).trimmed();
}

MensagemColeta ColetaIDClass(const RelogioColeta& relogio, const QString& endereco, const ColetaAFD& coleta,
                             int idColetor, QWidget* pai)
{
    TfIDClass driver(pai);
    driver.show();
    struct Fecha
    {
        TfIDClass& driver;
        ~Fecha() { driver.FechaConexao(); }
    } fecha{driver};
    if (!driver.AbreConexao(endereco, relogio.porta, relogio.login, relogio.senha))
        return {MensagemColeta::Tipo::Aviso, QStringLiteral("Falha ao conectar com o REP")};
    const QSqlDatabase db = dmDados->banco();
    RodadaColeta::Opcoes opcoes;
    opcoes.resposta = RodadaColeta::Resposta::AfdInteiro;
    std::optional<RodadaColeta> rodada;
    QStringList avisos;
    try {
        rodada.emplace(db, idColetor, opcoes);
    } catch (const ErroSistema& e) {
        return {MensagemColeta::Tipo::Aviso, FalhaGravacao + e.mensagem()};
    }
    if (const QString erro = LeAFDIDClass(driver, endereco, relogio, idColetor, *rodada, avisos); !erro.isEmpty())
        return {MensagemColeta::Tipo::Aviso, FalhaGravacao + erro};
    MensagemColeta fim{MensagemColeta::Tipo::Informacao,
                       TextoDoComponente(ComponenteFabricante::RepCid, ArquivoColetado)};
    // The file holds what is stored: none for another clock's records, nor for a clock of
    // which nothing is.
    if (rodada->estado() != RodadaColeta::Estado::OutroRelogio && !LinhasArmazenadas(db, idColetor).isEmpty())
        fim = GravaArquivo([&] { driver.GravaArquivoAFD(coleta, db, idColetor); }, fim.texto);
    driver.close();
    return FimDaRodada(fim, *rodada, avisos);
}

MensagemColeta ColetaTopData(const RelogioColeta& relogio, const ColetaAFD& coleta, int idColetor,
                             QWidget* pai)
{
    TfTopData driver(pai);
    driver.show();
    const QSqlDatabase db = dmDados->banco();
    GravaRegistrosAFD registros(db, idColetor);
    std::optional<RodadaColeta> rodada;
    try {
        rodada.emplace(db, idColetor, RodadaColeta::Opcoes{});
    } catch (const ErroSistema& e) {
        return {MensagemColeta::Tipo::Aviso, FalhaGravacao + e.mensagem()};
    }
    const bool lido =
        driver.RecebeAFD({relogio.ip, relogio.porta, relogio.login, relogio.senha}, *rodada, registros);
    // Not connected, or what it read not stored: the run says nothing.
    if (!lido && rodada->estado() != RodadaColeta::Estado::Encerrada) {
        MensagemColeta falha{MensagemColeta::Tipo::Informacao, FalhaComunicacaoTopData + driver.TextoRetorno};
        if (driver.CpfRecusado)
            falha.texto = TextoCpfRecusadoTopData(relogio.login);
        if (!driver.Avisos.isEmpty())
            falha = {MensagemColeta::Tipo::Aviso, (QStringList{falha.texto} << driver.Avisos).join(u'\n').trimmed()};
        return falha;
    }
    driver.close();
    MensagemColeta fim{MensagemColeta::Tipo::Informacao,
                       TextoDoComponente(ComponenteFabricante::InnerRepPlus, ArquivoColetado)};
    if (rodada->estado() != RodadaColeta::Estado::OutroRelogio && !LinhasArmazenadas(db, idColetor).isEmpty())
        fim = GravaArquivo(
            [&] { GravaArquivoAFD(coleta, LayoutAFD::Portaria1510, LinhasArmazenadas(db, idColetor)); }, fim.texto);
    return FimDaRodada(fim, *rodada, driver.Avisos);
}
