/*
 * Asks for the optional period and the target file of a collection. The constructor builds the
 * widgets and wires them, showing the dialog resets the dates, and the collect button accepts only
 * after its checks pass. The choices stay in the widgets, and nothing is collected or written
 * here.
 */
#include "operations/coleta/TfQuillom.h"

#include "core/ui/ArquivoParaGravar.h"
#include "core/ui/CampoData.h"
#include "core/ui/Mensagens.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfQuillom::TfQuillom(QString pastaInicial, QWidget* parent)
    : QDialog(parent), pastaInicial_(std::move(pastaInicial))
{
    setWindowTitle(QGuiApplication::applicationDisplayName());

    CheckBox1 = new QCheckBox(QStringLiteral("Filtrar por período"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    edInicio = CampoData("edInicio", this);
    edFim = CampoData("edFim", this);
    // Matches the unchecked filter box; the toggled handler below keeps the two in step from then
    // on.
    for (QDateEdit* data : {edInicio, edFim})
        data->setEnabled(false);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("De"), this));
    periodo->addWidget(edInicio);
    periodo->addWidget(new QLabel(QStringLiteral("a"), this));
    periodo->addWidget(edFim);
    periodo->addStretch();

    auto* salvar = new QGroupBox(QStringLiteral("Salvar como..."), this);
    Edit1 = new QLineEdit(salvar);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(360);
    SpeedButton1 = new QToolButton(salvar);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    auto* arquivo = new QHBoxLayout(salvar);
    arquivo->addWidget(Edit1);
    arquivo->addWidget(SpeedButton1);

    Button1 = new QPushButton(QStringLiteral("Coletar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter triggers the collection, through the same checks as a click.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBox1);
    layout->addLayout(periodo);
    layout->addWidget(salvar);
    layout->addLayout(botoes);

    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool marcado) {
        edInicio->setEnabled(marcado);
        edFim->setEnabled(marcado);
    });
    connect(SpeedButton1, &QToolButton::clicked, this, &TfQuillom::SpeedButton1Click);
    connect(Button1, &QPushButton::clicked, this, &TfQuillom::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Both dates go back to today whenever the dialog is shown, so a period chosen earlier is not
// kept, while the file name and the filter box are left as they were. It runs before the base
// handler, so the dates are set by the time that handler gets the event.
void TfQuillom::showEvent(QShowEvent* evento)
{
    edInicio->setDate(QDate::currentDate());
    edFim->setDate(QDate::currentDate());
    QDialog::showEvent(evento);
}

// The suggestion joins the initial folder with just the file name from the field: with "/x/a.txt"
// typed, the dialog proposes a.txt in the initial folder. Cancelling leaves the field unchanged.
void TfQuillom::SpeedButton1Click()
{
    // "Coletar" asks before replacing a file.
    if (const std::optional<QString> escolhido = EscolheArquivoParaGravar(
            this, {QStringLiteral("Salvar AFD como..."), pastaInicial_ + QLatin1Char('/') + QFileInfo(Edit1->text()).fileName(),
                   {QStringLiteral("Arquivos Texto (*.TXT *.txt)"), QStringLiteral("Todos os arquivos (*.*)")}}))
        Edit1->setText(*escolhido);
}

void TfQuillom::Button1Click()
{
    // The dates matter only while the filter is on, and equal dates pass, giving a period of one
    // day.
    if (CheckBox1->isChecked() && edFim->date() < edInicio->date()) {
        Mensagens::informacao(QStringLiteral("Data inicial é maior que a data final. Favor redefinir"));
        return;
    }
    if (Edit1->text().isEmpty()) {
        Mensagens::informacao(QStringLiteral("Defina o nome do arquivo"));
        return;
    }
    // Asked last, so the operator is not questioned about replacing a file while another entry is
    // still invalid. Declining keeps the dialog open for a different name.
    if (!PodeSubstituir(Edit1->text(), QStringLiteral("Arquivo AFD já existe. Deseja substituir?")))
        return;
    accept();
}
