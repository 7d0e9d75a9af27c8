/*
 * Edits one specific display message and hands it back as a row. The caller prepares the dialog
 * with Novo or Carrega, runs it, and reads Linha once it was accepted. Picking a style applies
 * RegraEspecifica to the two text lines, while btGravarClick checks the input and closes the
 * dialog only when it passes. The index of cbEstilo is itself the stored style, so the combo must
 * list the styles in the order of Estilos().
 */
#include "drivers/henry/7x/TfmAddMsgEspecificas.h"

#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "drivers/henry/7x/MensagensDisplay7x.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MensagensDisplay7x;

namespace {
// Shared by showing, checking and reading the date, and matching the edit mask; a change to one of
// them needs the same change in the others.
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
}

TfmAddMsgEspecificas::TfmAddMsgEspecificas(QWidget* pai) : QDialog(pai), agora_(&QDateTime::currentDateTime)
{
    setObjectName(QStringLiteral("fmAddMsgEspecificas"));
    setWindowTitle(QCoreApplication::applicationName());

    cbTodosDias = new QCheckBox(QStringLiteral("Todos os dias"), this);
    cbTodosDias->setObjectName(QStringLiteral("cbTodosDias"));
    edData = new QLineEdit(this);
    edData->setObjectName(QStringLiteral("edData"));
    // "0" marks an optional digit, so the mask lets an incomplete date through; btGravarClick
    // catches it.
    edData->setInputMask(QStringLiteral("00/00/0000;_"));
    cbEstilo = new QComboBox(this);
    cbEstilo->setObjectName(QStringLiteral("cbEstilo"));
    // Only the label of code 169 differs from Estilos(); its position stays the same, which is
    // what gets stored.
    for (const Estilo& e : Estilos())
        cbEstilo->addItem(e.codigo == 169 ? QStringLiteral("Data/Hora") : QString::fromUtf8(e.texto));
    edDuracao = new QLineEdit(QStringLiteral("1"), this);
    edDuracao->setObjectName(QStringLiteral("edDuracao"));
    edDuracao->setMaxLength(3);
    edLinha1 = new QLineEdit(this);
    edLinha1->setObjectName(QStringLiteral("edLinha1"));
    edLinha2 = new QLineEdit(this);
    edLinha2->setObjectName(QStringLiteral("edLinha2"));
    // 16 characters is the width of a display line.
    for (QLineEdit* linha : {edLinha1, edLinha2})
        linha->setMaxLength(16);
    btGravar = new QPushButton(QStringLiteral("&Gravar"), this);
    btGravar->setObjectName(QStringLiteral("btGravar"));
    btGravar->setToolTip(QStringLiteral("Gravar as alterações"));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setToolTip(QStringLiteral("Cancelar edição do registro"));

    auto* configuracoes = new QGroupBox(QStringLiteral("Configurações"), this);
    auto* linhaDuracao = new QHBoxLayout;
    linhaDuracao->addWidget(edDuracao);
    linhaDuracao->addWidget(new QLabel(QStringLiteral("Segundos"), configuracoes));
    auto* formConfig = new QFormLayout(configuracoes);
    formConfig->addRow(QStringLiteral("Estilo"), cbEstilo);
    formConfig->addRow(QStringLiteral("Duração"), linhaDuracao);
    auto* display = new QGroupBox(QStringLiteral("Display"), this);
    auto* formDisplay = new QFormLayout(display);
    formDisplay->addRow(QStringLiteral("Linha 1"), edLinha1);
    formDisplay->addRow(QStringLiteral("Linha 2"), edLinha2);
    auto* data = new QFormLayout;
    data->addRow(cbTodosDias);
    data->addRow(QStringLiteral("Data"), edData);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btGravar);
    botoes->addWidget(btCancelar);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 6, 10, 10);
    corpo->addLayout(data);
    corpo->addWidget(configuracoes);
    corpo->addWidget(display);
    corpo->addLayout(botoes);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Adicionando Mensagem Específica"), this).painel);
    layout->addLayout(corpo);

    // `activated` reports choices by the user and not setCurrentIndex. With a signal that also
    // fires from code, Carrega would run escolheEstilo and depend on its own order of steps to
    // keep the stored lines.
    connect(cbEstilo, &QComboBox::activated, this, &TfmAddMsgEspecificas::escolheEstilo);
    connect(btGravar, &QPushButton::clicked, this, &TfmAddMsgEspecificas::btGravarClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmAddMsgEspecificas::Novo()
{
    cbTodosDias->setChecked(false);
    edData->setText(agora_().date().toString(FormatoData));
    // Code 0 is Personalizado, found at position 3. The result can be used without a test because
    // Estilos() contains that code.
    cbEstilo->setCurrentIndex(int(*Posicao(Estilos(), 0)));
    edDuracao->setText(QStringLiteral("1"));
    edLinha1->clear();
    edLinha2->clear();
    // A style picked earlier may have locked the lines; Personalizado leaves both free.
    edLinha1->setReadOnly(false);
    edLinha2->setReadOnly(false);
}

void TfmAddMsgEspecificas::Carrega(const QVariantMap& linha)
{
    cbTodosDias->setChecked(linha.value(QStringLiteral("tododia")).toString() == QLatin1String("S"));
    edData->setText(linha.value(QStringLiteral("data")).toDate().toString(FormatoData));
    bool ok = false;
    const int posicao = linha.value(QStringLiteral("estilo")).toString().trimmed().toInt(&ok);
    // A stored position that is not a number or lies outside the list leaves the combo without a
    // choice, and btGravarClick then asks for one.
    cbEstilo->setCurrentIndex(ok && posicao >= 0 && posicao < cbEstilo->count() ? posicao : -1);
    edDuracao->setText(linha.value(QStringLiteral("duracao")).toString().trimmed());
    edLinha1->setText(linha.value(QStringLiteral("linha1")).toString());
    edLinha2->setText(linha.value(QStringLiteral("linha2")).toString());
}

QVariantMap TfmAddMsgEspecificas::Linha() const
{
    return {
        {QStringLiteral("tododia"), cbTodosDias->isChecked() ? QStringLiteral("S") : QStringLiteral("N")},
        {QStringLiteral("data"), QDate::fromString(edData->text(), FormatoData)},
        {QStringLiteral("estilo"), QString::number(cbEstilo->currentIndex())},
        {QStringLiteral("duracao"), edDuracao->text().trimmed()},
        {QStringLiteral("linha1"), edLinha1->text()},
        {QStringLiteral("linha2"), edLinha2->text()},
    };
}

void TfmAddMsgEspecificas::escolheEstilo()
{
    // Without a choice the index is -1, for which the rule is nullopt and the lines stay as they
    // are.
    const std::optional<RegraEstilo> regra = RegraEspecifica(cbEstilo->currentIndex(), agora_());
    if (!regra)
        return;
    // A read-only line can still be set from code, so text and lock may be applied in either
    // order. What was typed under the previous style is lost.
    edLinha1->setText(regra->linha1);
    edLinha1->setReadOnly(!regra->linha1Livre);
    edLinha2->clear();
    edLinha2->setReadOnly(!regra->linha2Livre);
}

// Stops at the first bad field, puts the focus on it and keeps the dialog open. The date has to be
// valid even with cbTodosDias ticked.
void TfmAddMsgEspecificas::btGravarClick()
{
    if (!QDate::fromString(edData->text(), FormatoData).isValid()) {
        Mensagens::aviso(QStringLiteral("\"%1\" não é uma data válida (dd/mm/aaaa)").arg(edData->text()));
        edData->setFocus();
        return;
    }
    if (cbEstilo->currentIndex() < 0) {
        Mensagens::aviso(QStringLiteral("Escolha o estilo da mensagem."));
        cbEstilo->setFocus();
        return;
    }
    try {
        // Called just for its range check: the number is dropped and the exception is replaced by
        // a message of this dialog, hence the empty name.
        Duracao(edDuracao->text().trimmed(), QString());
    } catch (const ErroSistema&) {
        Mensagens::aviso(QStringLiteral("A duração deve ser um número de 0 a 255 segundos."));
        edDuracao->setFocus();
        return;
    }
    accept();
}
