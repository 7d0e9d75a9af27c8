#include "operations/coleta/ColetaVendor.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RodadaColeta.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/TfIDClass.h"
#include "drivers/vendor/TfTopData.h"

#include <QCoreApplication>
#include <functional>
#include <QFile>
#include <QLabel>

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

// The records of a saved iDClass AFD file, the clock's whole AFD, read as one run of the
// collection rule (RodadaColeta) and stored in one batch; its decisions' notices are added
// to `avisos`, and where it stopped at a doubt is left in `parada`. An error text, empty
// when stored.
QString GravaArquivoIDClass(TfIDClass& driver, const QString& arquivo, int idColetor, QStringList& avisos,
                            QString& parada)
{
    const QSqlDatabase db = dmDados->banco();
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly))
        return QStringLiteral("não foi possível ler o arquivo %1").arg(arquivo);
    QList<QByteArray> linhas;
    while (!entrada.atEnd()) {
        QByteArray linha = entrada.readLine();
        while (linha.endsWith('\n') || linha.endsWith('\r'))
            linha.chop(1);
        linhas << linha;
    }
    try {
        RodadaColeta rodada(db, idColetor, {});
        const RodadaColeta::Leitura leitura = rodada.afd(linhas, 1);
        avisos << leitura.avisos;
        for (const RegistroAFD& registro : leitura.registros) {
            driver.lbStatus->setText(QStringLiteral("Inserindo no banco de dados ") +
                                     QString::fromLatin1(registro.linha.left(9)));
            QCoreApplication::processEvents();
        }
        GravaRegistrosAFD(db, idColetor).grava(leitura.registros);
        parada = rodada.mensagemParada();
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
    if (!driver.RecebeAFD(coleta.arquivo))
        return {MensagemColeta::Tipo::Aviso, QStringLiteral("Falha ao coletar afd")};
    QStringList avisos;
    QString parada;
    if (const QString erro = GravaArquivoIDClass(driver, coleta.arquivo, idColetor, avisos, parada);
        !erro.isEmpty())
        return {MensagemColeta::Tipo::Aviso, FalhaGravacao + erro};
    MensagemColeta fim = GravaArquivo([&] { driver.GravaArquivoAFD(coleta, dmDados->banco(), idColetor); },
                                      TextoDoComponente(ComponenteFabricante::RepCid, ArquivoColetado));
    driver.close();
    // A run stopped at a doubt says so in place of the success.
    if (!parada.isEmpty())
        fim = {MensagemColeta::Tipo::Aviso,
               fim.tipo == MensagemColeta::Tipo::Aviso ? fim.texto + u'\n' + parada : parada};
    // The records the clock could not give are told with the outcome.
    if (!avisos.isEmpty())
        fim = {MensagemColeta::Tipo::Aviso, (QStringList{fim.texto} << avisos).join(u'\n')};
    return fim;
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
    MensagemColeta fim{MensagemColeta::Tipo::Informacao,
                       QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ") + driver.TextoRetorno};
    if (driver.CpfRecusado)
        fim.texto = TextoCpfRecusadoTopData(relogio.login);
    if (lido) {
        driver.close();
        fim = GravaArquivo(
            [&] { GravaArquivoAFD(coleta, LayoutAFD::Portaria1510, LinhasArmazenadas(db, idColetor)); },
            TextoDoComponente(ComponenteFabricante::InnerRepPlus, ArquivoColetado));
        // A run stopped at a doubt says so in place of the success.
        if (const QString parada = rodada->mensagemParada(); !parada.isEmpty())
            fim = {MensagemColeta::Tipo::Aviso,
                   fim.tipo == MensagemColeta::Tipo::Aviso ? fim.texto + u'\n' + parada : parada};
    }
    // The records the clock could not give are told with the outcome.
    if (!driver.Avisos.isEmpty())
        fim = {MensagemColeta::Tipo::Aviso, (QStringList{fim.texto} << driver.Avisos).join(u'\n').trimmed()};
    return fim;
}
