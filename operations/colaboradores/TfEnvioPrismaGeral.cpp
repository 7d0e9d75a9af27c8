/*
 * Shows one list of operations for the clocks, has it built in one of two ways and sends it. monta
 * asks envio_ for the chosen list and preenche copies envio_->Linhas to the tree; enviar then has
 * envio_ do the sending, and mostraLinha redraws a line when its change is reported. The lines
 * belong to envio_ and the tree holds only what is shown of them, item i standing for Linhas[i],
 * so whatever rebuilds Linhas must be followed by preenche before a send.
 */
#include "operations/colaboradores/TfEnvioPrismaGeral.h"

#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "operations/colaboradores/EnvioPrismaGeral.h"
#include "operations/colaboradores/ImagensLinha.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The columns of the list.
namespace ColunaGeral {
// The order is that of the header labels in montaTela and of the texts in preenche; a column moved
// here must move there too. The enum is unscoped so that its values pass as the int Qt wants for a
// column.
enum
{
    Coletor,
    Nome,
    Matricula,
    Pis,
    Operacao,
    StatusOperacao,
    StatusDigital,
};
} // namespace ColunaGeral

} // namespace

// dmDados is dereferenced here, so it must exist before the window is made.
TfEnvioPrismaGeral::TfEnvioPrismaGeral(QWidget* pai)
    : QDialog(pai), envio_(std::make_unique<EnvioPrismaGeral>(*dmDados))
{
    setObjectName(QStringLiteral("fEnvioPrismaGeral"));
    setWindowTitle(QStringLiteral("Envio de lista geral"));
    montaTela();
    envio_->pai = this;
    envio_->aoMontar = [this](int posicao, int maximo) {
        pbMontando->setMaximum(maximo);
        pbMontando->setValue(posicao);
    };
    envio_->aoMudarLinha = [this](int linha) { mostraLinha(linha); };
}

// Defined here, where EnvioPrismaGeral is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete the object.
TfEnvioPrismaGeral::~TfEnvioPrismaGeral() = default;

void TfEnvioPrismaGeral::montaTela()
{
    resize(960, 600);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(CriaFaixaTitulo(QStringLiteral("Envio de lista geral"), this).painel);

    const auto acao = [this](const QString& nome, const QString& texto) {
        auto* a = new QAction(texto, this);
        a->setObjectName(nome);
        return a;
    };
    actIncluiExclui = acao(QStringLiteral("actIncluiExclui"), QStringLiteral("Inclusões/Exclusões"));
    act45Dias = acao(QStringLiteral("act45Dias"), QStringLiteral("Sem ponto a 45 dias"));
    actEnviar = acao(QStringLiteral("actEnviar"), QStringLiteral("&Enviar"));
    ActSair = acao(QStringLiteral("ActSair"), QStringLiteral("&Fechar"));
    connect(actIncluiExclui, &QAction::triggered, this, [this] { monta(false); });
    connect(act45Dias, &QAction::triggered, this, [this] { monta(true); });
    connect(actEnviar, &QAction::triggered, this, &TfEnvioPrismaGeral::enviar);
    connect(ActSair, &QAction::triggered, this, &QDialog::reject);
    principal->addWidget(BarraAcoes({actIncluiExclui, act45Dias, actEnviar, ActSair}, this));

    pnMontando = new QFrame(this);
    pnMontando->setObjectName(QStringLiteral("pnMontando"));
    pnMontando->setFrameShape(QFrame::StyledPanel);
    auto* painel = new QHBoxLayout(pnMontando);
    painel->addWidget(new QLabel(QStringLiteral("Montando lista de envio"), pnMontando));
    pbMontando = new QProgressBar(pnMontando);
    pbMontando->setObjectName(QStringLiteral("pbMontando"));
    painel->addWidget(pbMontando, 1);
    pnMontando->hide();
    principal->addWidget(pnMontando);

    lvEnvioGERAL = new QTreeWidget(this);
    lvEnvioGERAL->setObjectName(QStringLiteral("lvEnvioGERAL"));
    lvEnvioGERAL->setRootIsDecorated(false);
    lvEnvioGERAL->setHeaderLabels({QStringLiteral("Coletor"), QStringLiteral("Nome"),
                                   QStringLiteral("Matrícula"), QStringLiteral("PIS"),
                                   QStringLiteral("Operação"), QStringLiteral("Status Operação"),
                                   QStringLiteral("Status Digital")});
    lvEnvioGERAL->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    principal->addWidget(lvEnvioGERAL, 1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A new QProgressBar has no value yet; this makes it start at 0%.
    ProgressBar1->setValue(0);
    principal->addWidget(ProgressBar1);
}

void TfEnvioPrismaGeral::monta(bool semPonto)
{
    pnMontando->show();
    lvEnvioGERAL->clear();
    pbMontando->setValue(0);
    // Lets the panel and the emptied list be painted before the build, which holds this thread
    // until it returns.
    QCoreApplication::processEvents();
    try {
        if (semPonto)
            envio_->MontaSemPonto(QDate::currentDate());
        else
            envio_->MontaListaGeral();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    preenche();
    pnMontando->hide();
}

void TfEnvioPrismaGeral::preenche()
{
    lvEnvioGERAL->clear();
    for (const LinhaGeral& l : std::as_const(envio_->Linhas)) {
        auto* item = new QTreeWidgetItem(lvEnvioGERAL, {l.coletor, l.nome, l.matricula, l.pis, l.operacao,
                                                        l.statusOperacao, l.statusDigital});
        item->setIcon(ColunaGeral::Coletor, ImagemDaLinha(*this, l.imagem));
        item->setData(ColunaGeral::Coletor, Qt::UserRole, l.idcoletor);
    }
}

void TfEnvioPrismaGeral::enviar()
{
    ProgressBar1->setMaximum(static_cast<int>(envio_->Linhas.size()));
    ProgressBar1->setValue(0);
    // Copied at each send, so a PausaMs changed after construction still counts.
    envio_->PausaMs = PausaMs;
    // Keeps these actions from starting a new build or a second send while Envia works on the
    // lines.
    for (QAction* a : {actIncluiExclui, act45Dias, actEnviar})
        a->setEnabled(false);
    envio_->Envia();
    for (QAction* a : {actIncluiExclui, act45Dias, actEnviar})
        a->setEnabled(true);
    // Tells that the run is over, whatever became of each row; that stands in the two status
    // columns.
    Mensagens::informacao(QStringLiteral("Processo de envio concluído!"));
}

// Rewrites the icon and the two status cells and leaves the rest as preenche wrote it. A line
// number without an item is ignored.
void TfEnvioPrismaGeral::mostraLinha(int linha)
{
    QTreeWidgetItem* item = lvEnvioGERAL->topLevelItem(linha);
    if (!item)
        return;
    const LinhaGeral& l = envio_->Linhas[linha];
    item->setIcon(ColunaGeral::Coletor, ImagemDaLinha(*this, l.imagem));
    item->setText(ColunaGeral::StatusOperacao, l.statusOperacao);
    item->setText(ColunaGeral::StatusDigital, l.statusDigital);
    lvEnvioGERAL->scrollToItem(item);
    ProgressBar1->setValue(linha + 1);
}
