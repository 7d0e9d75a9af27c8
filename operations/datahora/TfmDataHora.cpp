/*
 * Lets the operator type a date, a time and a daylight-saving period for the current clock, or
 * fill these edits from the clock itself. Both actions pack the window, the Kernel and the
 * callbacks into a ContextoDataHoraRelogio and leave the choice of route to EnviaDataHoraRelogio
 * and RecebeDataHoraRelogio. The result comes back as data, and this dialog writes its text to the
 * footer or shows its box. The clock is the one on which dmDados.tbColetor stands at that moment,
 * so the record must not move while the window is in use.
 */
#include "operations/datahora/TfmDataHora.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/ui/CampoData.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "operations/datahora/DataHoraConfiguravel.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

// The Kernel pointer is kept but not owned, so it has to outlive the dialog. `rodape` is called
// without a test whenever a result has footer text, so it must hold a function.
TfmDataHora::TfmDataHora(Kernel7x* kernel, std::function<void(const QString&)> rodape, QWidget* pai)
    : QDialog(pai), kernel_(kernel), rodape_(std::move(rodape))
{
    setObjectName(QStringLiteral("fmDataHora"));
    setWindowTitle(QStringLiteral("Data/Hora"));

    auto* grupoHora = new QGroupBox(QStringLiteral("Hora"), this);
    edHora = new QLineEdit(grupoHora);
    edHora->setObjectName(QStringLiteral("edHora"));
    // The mask only fixes digits around the colon. A time such as 25:70 still fits it and is
    // refused later by DataHoraDigitada.
    edHora->setInputMask(QStringLiteral("90:00;_"));
    (new QHBoxLayout(grupoHora))->addWidget(edHora);
    auto* grupoData = new QGroupBox(QStringLiteral("Data"), this);
    edData = new QLineEdit(grupoData);
    edData->setObjectName(QStringLiteral("edData"));
    edData->setInputMask(QStringLiteral("99/99/0000;_"));
    (new QHBoxLayout(grupoData))->addWidget(edData);
    // One reading serves both edits; two readings around midnight could pair 23:59 with the next
    // day's date.
    const QDateTime inicio = QDateTime::currentDateTime();
    edHora->setText(inicio.toString(QStringLiteral("HH:mm")));
    edData->setText(inicio.toString(QStringLiteral("dd/MM/yyyy")));

    gbVerao = new QGroupBox(this);
    gbVerao->setObjectName(QStringLiteral("gbVerao"));
    CheckBox1 = new QCheckBox(QStringLiteral("Ativar horário de verão"), gbVerao);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    edHVeraoIni = CampoData("edHVeraoIni", gbVerao);
    edHVeraoFim = CampoData("edHVeraoFim", gbVerao);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("de"), gbVerao));
    periodo->addWidget(edHVeraoIni);
    periodo->addWidget(new QLabel(QStringLiteral("até"), gbVerao));
    periodo->addWidget(edHVeraoFim);
    auto* verao = new QVBoxLayout(gbVerao);
    verao->addWidget(CheckBox1);
    verao->addLayout(periodo);
    // The period's edits follow the check box, whether the operator or a reading from the clock
    // changes it.
    const auto habilita = [this](bool marcado) {
        edHVeraoIni->setEnabled(marcado);
        edHVeraoFim->setEnabled(marcado);
    };
    // toggled is emitted only on a change, so the initial unchecked state has to be applied by
    // hand.
    habilita(false);
    connect(CheckBox1, &QCheckBox::toggled, this, habilita);

    actEnviar = new QAction(QStringLiteral("&Enviar"), this);
    actEnviar->setObjectName(QStringLiteral("actEnviar"));
    actReceber = new QAction(QStringLiteral("&Receber"), this);
    actReceber->setObjectName(QStringLiteral("actReceber"));
    connect(actEnviar, &QAction::triggered, this, [this] { actEnviarExecute(); });
    connect(actReceber, &QAction::triggered, this, [this] { actReceberExecute(); });

    auto* campos = new QHBoxLayout;
    campos->addWidget(grupoHora);
    campos->addWidget(grupoData);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Data/Hora"), this).painel);
    layout->addWidget(BarraAcoes({actEnviar, actReceber}, this));
    layout->addLayout(campos);
    layout->addWidget(gbVerao);
    setMinimumWidth(380);
}

void TfmDataHora::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Decided at each showing, because the current clock may have changed since the last one. The
    // period is hidden for the Control iD 671, whose send and read carry none.
    gbVerao->setVisible(dmDados->tbColetor->texto(QStringLiteral("tipoequipamento")).trimmed() !=
                        Modelo::CI671);
}

namespace {

// Bundles what the operations need for one call. `agora` is taken by value, so the context has its
// own copy of the function set on the dialog at the moment of the click.
ContextoDataHoraRelogio Contexto(QWidget* pai, Kernel7x* kernel, int indice, std::function<QDateTime()> agora)
{
    ContextoDataHoraRelogio contexto;
    contexto.pai = pai;
    contexto.kernel = kernel;
    contexto.IndiceKernel = indice;
    // Asks the operator about the certificate, showing its fingerprint; the answer goes back to
    // the login that called it.
    contexto.confirma = [](const QString& impressao) {
        return Mensagens::pergunta(TextoConfirmaCertificado(impressao));
    };
    contexto.agora = std::move(agora);
    return contexto;
}

} // namespace

void TfmDataHora::actEnviarExecute()
{
    const std::optional<QDateTime> dataHora = DataHoraDigitada(edData->text(), edHora->text());
    // Stops before the clock is contacted, leaving the typed text in place to be corrected.
    if (!dataHora) {
        Mensagens::aviso(DataHoraInexistente);
        return;
    }
    // Left empty when the box is not checked, which the send takes as no period; the dates in the
    // disabled edits are then ignored.
    std::optional<PeriodoVerao> verao;
    if (CheckBox1->isChecked())
        verao = PeriodoVerao{edHVeraoIni->date(), edHVeraoFim->date()};
    const ResultadoDataHora resultado =
        EnviaDataHoraRelogio(*dmDados, *dataHora, verao, Contexto(this, kernel_, IndiceKernel, agora));
    // Footer and box are tested separately because the model decides which of the two is filled.
    // For a model without this command both are empty and nothing is shown.
    if (!resultado.rodape.isEmpty())
        rodape_(resultado.rodape);
    if (resultado.caixa)
        Mensagens::mostrar(*resultado.caixa);
}

// Shows the outcome first and touches the edits only when something was read.
void TfmDataHora::actReceberExecute()
{
    const ResultadoDataHora resultado =
        RecebeDataHoraRelogio(*dmDados, Contexto(this, kernel_, IndiceKernel, agora));
    if (!resultado.rodape.isEmpty())
        rodape_(resultado.rodape);
    if (resultado.caixa)
        Mensagens::mostrar(*resultado.caixa);
    // After a failed reading the edits keep what they had.
    if (!resultado.lida)
        return;
    // The edit holds only hours and minutes, so a clock at 14:30:47 shows as 14:30.
    edHora->setText(resultado.lida->dataHora.toString(QStringLiteral("HH:mm")));
    edData->setText(resultado.lida->dataHora.toString(QStringLiteral("dd/MM/yyyy")));
    // Checking the box also enables the period's edits through the toggled connection. Without a
    // period they are disabled and keep their earlier dates.
    CheckBox1->setChecked(resultado.lida->verao.has_value());
    if (resultado.lida->verao) {
        edHVeraoIni->setDate(resultado.lida->verao->inicio);
        edHVeraoFim->setDate(resultado.lida->verao->fim);
    }
}
