/*
 * Drives the converter set-up dialog: a search fills ComboBox1, picking a row reads that converter
 * and enables the actions, and OK writes the edited fields and closes the dialog if the converter
 * accepts them. The work is done by config_, whose callbacks feed the combo and the progress bar,
 * and whose result values become messages here. Combo rows and config_.lista() share their
 * indices, so both are filled and emptied together.
 */
#include "drivers/vendor/conversor/TfmConfigConversor.h"

#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/conversor/TfmNovoIP.h"
#include "platform/dsm/DsmSimulado.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// config_ opens the component before any widget exists; its callbacks are still unset then, and
// ConfigConversor skips unset ones.
TfmConfigConversor::TfmConfigConversor(Dsm& dsm, QWidget* parent, std::chrono::milliseconds espera)
    : QDialog(parent), config_(dsm), espera_(espera)
{
    setWindowTitle(QGuiApplication::applicationDisplayName());
    montaTela();
    config_.aoEncontrar = [this](const ConversorEncontrado& conversor) {
        ComboBox1->addItem(ConfigConversor::TextoItem(conversor));
        // Qt makes the first item added to an empty combo current. Undoing that at count 1 keeps
        // currentIndex() at -1 until the operator picks a row.
        if (ComboBox1->count() == 1)
            ComboBox1->setCurrentIndex(-1); // found, not chosen
    };
    config_.aoProgredir = [this](int maximo, int posicao) {
        // Starting a running timer restarts it, so the bar hides one second after the last event:
        // with progress at 0, 400 and 900 ms it goes at 1900 ms.
        Timer1->start();
        ProgressBar1->setMaximum(maximo);
        ProgressBar1->setValue(posicao);
        ProgressBar1->show();
    };
    // Comes last because the search may report at once, and the callbacks use the widgets built by
    // montaTela.
    procura();
}

void TfmConfigConversor::montaTela()
{
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumContentsLength(40);
    // activated comes from the operator's pick, not from setCurrentIndex, so the reset to -1 in
    // aoEncontrar starts no reading. Picking the same row again does read it again.
    connect(ComboBox1, &QComboBox::activated, this, &TfmConfigConversor::escolhe);

    PageControl1 = new QTabWidget(this);
    auto* selecao = new QWidget(PageControl1);
    Edit1 = new QLineEdit(selecao);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(selecao);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    btPiscaLED = new QPushButton(QStringLiteral("Piscar LED"), selecao);
    btPiscaLED->setObjectName(QStringLiteral("btPiscaLED"));
    btMudaIP = new QPushButton(QStringLiteral("Mudar IP"), selecao);
    btMudaIP->setObjectName(QStringLiteral("btMudaIP"));
    btConexao = new QPushButton(QStringLiteral("Conexão"), selecao);
    btConexao->setObjectName(QStringLiteral("btConexao"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* botao : {btPiscaLED, btMudaIP, btConexao}) {
        // Disabled until escolhe has a valid converter.
        botao->setEnabled(false);
        botoes->addWidget(botao);
    }
    auto* fSelecao = new QFormLayout(selecao);
    fSelecao->addRow(QStringLiteral("Nome principal"), Edit1);
    fSelecao->addRow(QStringLiteral("Nome secundário"), Edit2);
    fSelecao->addRow(botoes);
    PageControl1->addTab(selecao, QStringLiteral("Seleção"));

    auto* avancado = new QWidget(PageControl1);
    Edit3 = new QLineEdit(avancado);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaxLength(8);
    Edit3->setEchoMode(QLineEdit::Password);
    CheckBox1 = new QCheckBox(QStringLiteral("Utilizar senha no conversor"), avancado);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("Configurar porta"), avancado);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Edit4 = new QLineEdit(avancado);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setMaxLength(5);
    Edit4->setVisible(false);
    auto* porta = new QHBoxLayout;
    porta->addWidget(CheckBox2);
    porta->addWidget(Edit4);
    porta->addStretch();
    auto* fAvancado = new QFormLayout(avancado);
    fAvancado->addRow(QStringLiteral("Senha atual"), Edit3);
    fAvancado->addRow(CheckBox1);
    fAvancado->addRow(porta);
    PageControl1->addTab(avancado, QStringLiteral("Avançado"));
    PageControl1->setCurrentIndex(0);

    // The box follows the password field: any text ticks it, and clearing the field unticks it.
    connect(Edit3, &QLineEdit::textChanged, CheckBox1,
            [this](const QString& texto) { CheckBox1->setChecked(!texto.isEmpty()); });
    // The port field starts hidden to match the unticked box; from here on toggling the box shows
    // or hides it, including when escolhe sets it.
    connect(CheckBox2, &QCheckBox::toggled, Edit4, &QWidget::setVisible);
    connect(btPiscaLED, &QPushButton::clicked, this, &TfmConfigConversor::piscaLED);
    connect(btConexao, &QPushButton::clicked, this, &TfmConfigConversor::conexao);
    connect(btMudaIP, &QPushButton::clicked, this, &TfmConfigConversor::mudaIP);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    // Single shot: it fires once after the last progress event and then rests until the next
    // search.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, ProgressBar1, &QWidget::hide);

    actOK = new QAction(QStringLiteral("&OK"), this);
    actOK->setObjectName(QStringLiteral("actOK"));
    actOK->setEnabled(false); // until a converter is chosen
    actCancelar = new QAction(QStringLiteral("&Cancelar"), this);
    actCancelar->setObjectName(QStringLiteral("actCancelar"));
    actCancelar->setShortcut(Qt::Key_Escape);
    connect(actOK, &QAction::triggered, this, &TfmConfigConversor::actOKExecute);
    connect(actCancelar, &QAction::triggered, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Procurando equipamento"), this).painel);
    layout->addWidget(BarraAcoes({actOK, actCancelar}, this));
    layout->addWidget(ComboBox1);
    layout->addWidget(PageControl1);
    layout->addWidget(ProgressBar1);
    setMinimumWidth(520);
}

void TfmConfigConversor::procura()
{
    // Emptied before the search starts, since rows may arrive before procura returns; clearing
    // afterwards would lose rows that the list still holds.
    ComboBox1->clear();
    config_.procura();
}

void TfmConfigConversor::escolhe(int indice)
{
    // The names come from the search result, not from the configuration read, so they appear even
    // when the converter refuses the reading.
    if (indice >= 0 && indice < config_.lista().size()) {
        Edit1->setText(config_.lista().at(indice).dono);
        Edit2->setText(config_.lista().at(indice).dispositivo);
    }
    // Must precede config_.escolhe, which may run pedeSenha and put the new password in this
    // field.
    Edit3->clear();
    // Runs inside config_.escolhe and blocks there until the dialog closes. Cancelling gives
    // nullopt, which comes back as SemSenha.
    const auto pedeSenha = [this]() -> std::optional<QString> {
        TfmNovoIP dialogo(this);
        dialogo.ModoSenha();
        if (dialogo.exec() != QDialog::Accepted)
            return std::nullopt;
        // The typed password is shown on the advanced tab as well, so that a later OK writes it
        // back with the other fields.
        Edit3->setText(dialogo.Edit1->text());
        return dialogo.Edit1->text();
    };
    switch (config_.escolhe(indice, pedeSenha)) {
    case ConfigConversor::Escolha::SemConversor:
        Mensagens::informacao(QStringLiteral("Selecione um conversor!"));
        return;
    case ConfigConversor::Escolha::Lida:
        Edit4->setText(config_.porta());
        // grava writes 3000 while the box is unticked, so a converter read with 3001 needs it
        // ticked to keep its port. Ticking also reveals Edit4.
        CheckBox2->setChecked(config_.porta() != QLatin1String("3000"));
        break;
    case ConfigConversor::Escolha::SenhaInvalida:
        Mensagens::informacao(QStringLiteral("Senha inválida!"));
        break;
    case ConfigConversor::Escolha::SemSenha:
        break;
    }
    // Reached after a cancelled or wrong password too; the missing converter is the one case that
    // returned above.
    for (QPushButton* botao : {btPiscaLED, btMudaIP, btConexao})
        botao->setEnabled(true);
    actOK->setEnabled(true);
}

void TfmConfigConversor::piscaLED()
{
    if (!config_.piscaLED(ComboBox1->currentIndex()))
        Mensagens::informacao(TextoSelecioneConversor());
}

void TfmConfigConversor::conexao()
{
    // status gives nullopt for index -1, and the selection text then takes its place.
    Mensagens::informacao(config_.status(ComboBox1->currentIndex()).value_or(TextoSelecioneConversor()));
}

void TfmConfigConversor::mudaIP()
{
    const int indice = ComboBox1->currentIndex();
    if (indice < 0) {
        Mensagens::informacao(TextoSelecioneConversor());
    } else {
        TfmNovoIP dialogo(this);
        if (dialogo.exec() == QDialog::Accepted)
            config_.mudaIP(indice, dialogo.JvIPAddress1->text());
    }
    // Runs on every path, also after a cancelled dialog. List and combo are emptied together so
    // that no row points at a missing entry during the pause.
    config_.limpa();
    ComboBox1->clear();
    // With this dialog as the timer's context, closing and destroying it during the pause drops
    // the pending search.
    QTimer::singleShot(espera_, this, &TfmConfigConversor::procura);
}

void TfmConfigConversor::habilitaAcoes(bool habilita)
{
    actOK->setEnabled(habilita);
    actCancelar->setEnabled(habilita);
}

void TfmConfigConversor::actOKExecute()
{
    // Both actions stay off during the write, so neither can be triggered again if events are
    // handled meanwhile.
    habilitaAcoes(false);
    // The braces fill Edicao in field order: main name, secondary name, password, port switch,
    // port. Four of them are strings, so a swapped pair would still compile.
    const Retorno gravado =
        config_.grava(ComboBox1->currentIndex(),
                      {Edit1->text(), Edit2->text(), Edit3->text(), CheckBox2->isChecked(), Edit4->text()});
    if (gravado.sucesso()) {
        accept();
        return;
    }
    // After a refusal the dialog stays open with the typed values, and the actions return before
    // the message is shown.
    habilitaAcoes(true);
    Mensagens::informacao(gravado.texto);
}

ConversorEscolhido TfmConfigConversor::escolhido() const
{
    // Callable after exec() returns, as the combo keeps its selection for as long as the dialog
    // object lives.
    return config_.escolhido(ComboBox1->currentIndex());
}

std::optional<ConversorEscolhido> EscolheConversor(QWidget* pai)
{
    if (!ComponenteDisponivel(ComponenteFabricante::Dsm)) {
        Mensagens::informacao(TextoComponenteIndisponivel(ComponenteFabricante::Dsm));
        return std::nullopt;
    }
    // Declared before the window so that it is destroyed after it: the window's ConfigConversor
    // still uses the component in its destructor.
    DsmSimulado dsm;
    TfmConfigConversor janela(dsm, pai);
    janela.setWindowTitle(MarcaSimulado(janela.windowTitle()));
    // accept is called after a successful write, so the result carries the port written.
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.escolhido();
}
