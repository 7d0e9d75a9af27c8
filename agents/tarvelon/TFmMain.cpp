/*
 * Runs the scheduler's life: FormCreate connects, builds the AgendadorColetas, writes the
 * autostart entry, shows the tray icon and makes the first pass, and from then on Timer1 leads to
 * each further pass. FormCreate has to get past the connection before Timer1Timer runs, because a
 * pass uses agendador_, which is null until then. A failed connection ends the start with a
 * warning, while errors caught during a pass go to the log and polling goes on.
 */
#include "agents/tarvelon/TFmMain.h"

#include "agents/comum/ConfiguracaoAgente.h"
#include "agents/tarvelon/InicializacaoAutomatica.h"
#include "core/Globais.h"
#include "core/db/ConexaoPerdida.h"
#include "core/db/ErroBanco.h"
#include "core/settings/IniFile.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

const QString ArquivoLog = QStringLiteral("tarvelon.log");

} // namespace

TFmMain::TFmMain(Ambiente ambiente, QObject* parent)
    : QObject(parent), ambiente_(std::move(ambiente)), ConexaoBD_(QStringLiteral("ConexaoBD")),
      Timer1(new QTimer(this))
{
    Timer1->setInterval(6000);
    // Single shot and restarted at the end of a pass, so passes do not overlap and the 6000 ms
    // count from the end of one to the start of the next.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFmMain::Timer1Timer);
    // Set only when the caller gave none, so a caller can pass its own way of starting a
    // collector.
    if (!ambiente_.inicia) {
        ambiente_.inicia = [pasta = ambiente_.pastaSistema](int id, QString& erro) {
            return IniciaQuillom(pasta, id, erro);
        };
    }
}

TFmMain::~TFmMain() = default;

bool TFmMain::FormCreate()
{
    Globais::PastaSistema = ambiente_.pastaSistema;
    bool conectado = false;
    try {
        const IniFile ini(ambiente_.pastaSistema + QStringLiteral("sistema.ini"));
        if (const std::optional<ConfiguracaoAgente> c = LeConfiguracaoAgente(ini)) {
            ConexaoBD_.configura(c->conexao);
            conectado = ConexaoBD_.abre();
        }
    } catch (const ErroSistema&) {
        conectado = false;
    }
    if (!conectado) {
        Mensagens::aviso(QStringLiteral("Configurações inválidas no arquivo de configurações"),
                         QStringLiteral("AVISO"));
        return false;
    }
    agendador_ = std::make_unique<AgendadorColetas>(
        ConexaoBD_.banco(), ambiente_.inicia, [](const QString& linha) { GravaLogAgente(ArquivoLog, linha); });
    GravaRegistroInicializacao();
    mostraBandeja();
    Timer1Timer();
    return true;
}

void TFmMain::Timer1Timer()
{
    Timer1->stop();
    try {
        if (!ConexaoBD_.abre())
            throw ErroSistema(QStringLiteral("Sem conexão com o banco de dados: ") + ConexaoBD_.ultimoErro());
        agendador_->passo(QDateTime::currentDateTime());
    } catch (const ErroBanco& e) {
        GravaLogAgente(ArquivoLog, e.mensagem());
        if (ConexaoPerdida(e.erroBanco()))
            ConexaoBD_.fecha(); // opened again by the next pass
    } catch (const ErroSistema& e) {
        GravaLogAgente(ArquivoLog, e.mensagem());
    }
    Timer1->start();
}

void TFmMain::GravaRegistroInicializacao()
{
    // The :: picks the free function; without it the name would find this method, which takes no
    // arguments. A failure is only shown, and the start goes on.
    if (!::GravaRegistroInicializacao(ambiente_.pastaAutostart, ambiente_.programa))
        Mensagens::erro(MensagemFalhaAutostart);
}

void TFmMain::mostraBandeja()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    JvTrayIcon1 = new QSystemTrayIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon), this);
    JvTrayIcon1->setToolTip(QStringLiteral("Agendador de coletas de AFD"));
    // Owned here because setContextMenu does not take ownership of the menu.
    menu_ = std::make_unique<QMenu>();
    menu_->addAction(QStringLiteral("Fechar"), this, &TFmMain::fechar);
    JvTrayIcon1->setContextMenu(menu_.get());
    JvTrayIcon1->show();
}
