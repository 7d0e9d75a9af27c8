#include "operations/coleta/ColetaVendor.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistrosRecusados.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/TfIDClass.h"
#include "drivers/vendor/TfTopData.h"

#include <QCoreApplication>
#include <functional>
#include <QFile>
#include <QLabel>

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

// The records of a saved iDClass AFD file after the last NSR the clock gave (LeAFDRecebido),
// stored in one batch; what the clock could not give is recorded once, its notices added
// to `avisos`. An error text, empty when stored.
QString GravaArquivoIDClass(TfIDClass& driver, const QString& arquivo, int idColetor, QStringList& avisos)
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
        const LoteRecebido lote = LeAFDRecebido(linhas, UltimoNsrDado(db, idColetor));
        for (const RegistroAFD& registro : lote.registros) {
            driver.lbStatus->setText(QStringLiteral("Inserindo no banco de dados ") +
                                     QString::fromLatin1(registro.linha.left(9)));
            QCoreApplication::processEvents();
        }
        GravaRegistrosAFD(db, idColetor).grava(lote.registros);
        avisos << RegistrosRecusados(db, idColetor, ArquivoRecusados(idColetor)).anota(lote.recusados);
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
    if (const QString erro = GravaArquivoIDClass(driver, coleta.arquivo, idColetor, avisos); !erro.isEmpty())
        return {MensagemColeta::Tipo::Aviso, FalhaGravacao + erro};
    MensagemColeta fim = GravaArquivo([&] { driver.GravaArquivoAFD(coleta, dmDados->banco(), idColetor); },
                                      TextoDoComponente(ComponenteFabricante::RepCid, ArquivoColetado));
    driver.close();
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
    RegistrosRecusados recusados(db, idColetor, ArquivoRecusados(idColetor));
    const bool lido = driver.RecebeAFD({relogio.ip, relogio.porta, relogio.login, relogio.senha},
                                       PrimeiroNsrFaltante(db, idColetor), registros, recusados);
    MensagemColeta fim{MensagemColeta::Tipo::Informacao,
                       QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ") + driver.TextoRetorno};
    if (driver.CpfRecusado)
        fim.texto += u'\n' + QString::fromUtf8(OndeInformarCpfTopData);
    if (lido) {
        driver.close();
        fim = GravaArquivo(
            [&] { GravaArquivoAFD(coleta, LayoutAFD::Portaria1510, LinhasArmazenadas(db, idColetor)); },
            TextoDoComponente(ComponenteFabricante::InnerRepPlus, ArquivoColetado));
    }
    // The records the clock could not give are told with the outcome.
    if (!driver.Avisos.isEmpty())
        fim = {MensagemColeta::Tipo::Aviso, (QStringList{fim.texto} << driver.Avisos).join(u'\n').trimmed()};
    return fim;
}
