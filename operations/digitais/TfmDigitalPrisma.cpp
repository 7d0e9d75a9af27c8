/*
 * Shows the fingerprint templates of one clock in two tabs and runs the transfers between database
 * and device. The constructor resolves the clock, gets the transfer object of its model and builds
 * both lists; the first show fills the database list. Each list has its row vector, banco_ or
 * equipamento_, matched to the view by index. An action reads the ticks into the vector, points
 * the row callback at that view and hands the vector over.
 */
#include "operations/digitais/TfmDigitalPrisma.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

TfmDigitalPrisma::TfmDigitalPrisma(int idEmpresa, QWidget* pai)
    : QDialog(pai), relogio_(RelogioDigitaisDe(*dmDados->tbColetor)),
      transferencia_(TransferenciaDigitais::Para(*dmDados, relogio_))
{
    // A model without transfers gives a null pointer. Throwing here, before montaTela, lets the
    // code below use transferencia_ without testing it.
    if (!transferencia_)
        throw ErroSistema(QStringLiteral("Modelo de equipamento sem digitais nesta janela: ") +
                          relogio_.tipoequipamento);
    transferencia_->pai = this;
    transferencia_->IdEmpresa = idEmpresa;
    setObjectName(QStringLiteral("fmDigitalPrisma"));
    setWindowTitle(QStringLiteral("Digitais"));
    montaTela();
    // The maximum goes in before the value because QProgressBar ignores a value outside its range:
    // with a range up to 10, position 15 of 20 would be dropped. A maximum of 0 becomes 1, since a
    // range of 0 to 0 shows the busy animation.
    transferencia_->aoProgresso = [this](int posicao, int maximo) {
        ProgressBar1->setMaximum(qMax(maximo, 1));
        ProgressBar1->setValue(posicao);
    };
}

TfmDigitalPrisma::~TfmDigitalPrisma() = default;

void TfmDigitalPrisma::montaTela()
{
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    actEnviar = new QAction(QStringLiteral("&Enviar"), this);
    actReceber = new QAction(QStringLiteral("&Receber"), this);
    actExcluir = new QAction(QStringLiteral("E&xcluir"), this);
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    actEnviar->setObjectName(QStringLiteral("actEnviar"));
    actReceber->setObjectName(QStringLiteral("actReceber"));
    actExcluir->setObjectName(QStringLiteral("actExcluir"));
    actFechar->setObjectName(QStringLiteral("actFechar"));
    // The window opens on the database tab and PageControl1Change runs only when the tab changes,
    // so the two device actions must start hidden.
    actReceber->setVisible(false);
    actExcluir->setVisible(false);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Digitais"), this).painel);
    layout->addWidget(BarraAcoes({actEnviar, actReceber, actExcluir, actFechar}, this));

    // These two models identify an employee by PIS. The flag picks the column title and later
    // tells SemDigitais which kind of key it receives.
    const bool porPis = relogio_.tipoequipamento == Modelo::TOPD || relogio_.tipoequipamento == Modelo::CLASS;
    const QStringList titulos{QStringLiteral("Nome"), porPis ? QStringLiteral("PIS") : QStringLiteral("Matrícula"),
                              QStringLiteral("Dedo")};
    visaoBanco_ = std::make_unique<ListaDigitaisVisao>(this, "lvDigitaisBanco", titulos);
    // The Top Data clock gives no finger: its device list leaves that column untitled.
    QStringList titulosEquipamento = titulos;
    if (relogio_.tipoequipamento == Modelo::TOPD)
        titulosEquipamento[2].clear();
    visaoEquipamento_ = std::make_unique<ListaDigitaisVisao>(this, "lvDigitaisEquipamento", titulosEquipamento);
    lvDigitaisBanco = visaoBanco_->lista();
    lvDigitaisEquipamento = visaoEquipamento_->lista();
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(visaoBanco_->criaPagina(1), QStringLiteral("Banco de dados"));
    PageControl1->addTab(visaoEquipamento_->criaPagina(1),
                         relogio_.tipoequipamento == Modelo::CLASS ? QStringLiteral("Receber digitais do equipamento")
                                                                   : QStringLiteral("Digitais no Equipamento"));
    EdPesquisa1 = visaoBanco_->edPesquisa;
    EdPesquisa2 = visaoEquipamento_->edPesquisa;
    Label2 = visaoBanco_->lbContagem;
    Label3 = visaoEquipamento_->lbContagem;
    TimerPesquisa1 = visaoBanco_->timerPesquisa;
    TimerPesquisa2 = visaoEquipamento_->timerPesquisa;
    EdPesquisa1->setObjectName(QStringLiteral("EdPesquisa1"));
    EdPesquisa2->setObjectName(QStringLiteral("EdPesquisa2"));
    layout->addWidget(PageControl1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    pmBanco = visaoBanco_->criaMenu();
    // Both conditions get a row number and look it up in equipamento_, so the vector and the list
    // must keep the same order. porPis is captured by value because the menu outlives this method.
    pmEquipamento = visaoEquipamento_->criaMenu(
        {{QStringLiteral("Marcar somente as novas digitais"),
          [this, porPis](int i, bool) { return SemDigitais(*dmDados, relogio_.idcoletor, equipamento_[i].chave, porPis); }},
         {QStringLiteral("Marcar somente não autorizadas"),
          [this](int i, bool) { return equipamento_[i].imagem == ImagemDigital::NaoAutorizado; }}});
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(actEnviar, &QAction::triggered, this, [this] { actEnviarExecute(); });
    connect(actReceber, &QAction::triggered, this, [this] { actReceberExecute(); });
    connect(actExcluir, &QAction::triggered, this, [this] { actExcluirExecute(); });
    connect(actFechar, &QAction::triggered, this, &QDialog::reject);
}

void TfmDigitalPrisma::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // A window can be shown more than once; the lists are filled here on the first time only.
    if (mostrada_)
        return;
    mostrada_ = true;
    PageControl1->setCurrentIndex(0);
    MontaDigitaisBanco();
    // Models that do not list on opening the tab are read once, here; MontaDigitaisEquipamento
    // returns at once for them, so changing tabs keeps their rows.
    if (!transferencia_->ListaAoAbrir()) {
        executa([this] { equipamento_ = transferencia_->ListaEquipamento(); });
        visaoEquipamento_->mostra(equipamento_);
    }
}

void TfmDigitalPrisma::MontaDigitaisBanco()
{
    // If the read throws, the assignment does not happen: banco_ keeps its former rows, which are
    // shown and counted again.
    executa([this] { banco_ = DigitaisBanco(*dmDados, relogio_); });
    visaoBanco_->mostra(banco_);
    Label2->setText(QStringLiteral("Digitais no banco de dados: ") + QString::number(banco_.size()));
}

void TfmDigitalPrisma::MontaDigitaisEquipamento()
{
    if (!transferencia_->ListaAoAbrir())
        return;
    // Emptied before the read, so that a failure leaves an empty list and a count of 0 instead of
    // earlier rows.
    equipamento_.clear();
    visaoEquipamento_->mostra(equipamento_);
    executa([this] { equipamento_ = transferencia_->ListaEquipamento(); });
    visaoEquipamento_->mostra(equipamento_);
    Label3->setText(QStringLiteral("Digitais no equipamento: ") + QString::number(equipamento_.size()));
}

void TfmDigitalPrisma::PageControl1Change()
{
    const bool equipamento = PageControl1->currentIndex() == 1;
    if (equipamento)
        MontaDigitaisEquipamento();
    actEnviar->setVisible(!equipamento);
    actReceber->setVisible(equipamento);
    actExcluir->setVisible(equipamento);
}

void TfmDigitalPrisma::executa(const std::function<void()>& acao)
{
    // Only ErroSistema and types derived from it stop here. The caller goes on after the message,
    // so its results need a valid value beforehand.
    try {
        acao();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfmDigitalPrisma::actEnviarExecute()
{
    // Envia works on the rows, not on the widget, so the ticks are copied into banco_ first. The
    // three actions share one callback, hence each sets it before starting.
    visaoBanco_->leMarcas(banco_);
    transferencia_->aoMudarLinha = [this](int i) { visaoBanco_->mostraLinha(banco_[i], i); };
    executa([this] { transferencia_->Envia(banco_); });
}

void TfmDigitalPrisma::actReceberExecute()
{
    visaoEquipamento_->leMarcas(equipamento_);
    transferencia_->aoMudarLinha = [this](int i) { visaoEquipamento_->mostraLinha(equipamento_[i], i); };
    // Stays false when Recebe throws, and the database list is then not read again.
    bool recebeu = false;
    executa([this, &recebeu] { recebeu = transferencia_->Recebe(equipamento_); });
    if (recebeu)
        MontaDigitaisBanco();
}

void TfmDigitalPrisma::actExcluirExecute()
{
    visaoEquipamento_->leMarcas(equipamento_);
    transferencia_->aoMudarLinha = [this](int i) { visaoEquipamento_->mostraLinha(equipamento_[i], i); };
    bool excluiu = false;
    executa([this, &excluiu] { excluiu = transferencia_->Exclui(equipamento_); });
    if (excluiu && transferencia_->RelistaAposExcluir())
        MontaDigitaisEquipamento();
}
