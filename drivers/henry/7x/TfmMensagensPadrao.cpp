/*
 * Edits the single row of standard messages through three pages that share one dataset. Typing or
 * choosing a style puts the row into editing and changes its fields, but only a transfer calls
 * gravar(). Sending saves first and then passes the row to the clock; receiving asks the clock
 * first and touches the row only if that succeeds. The widgets do not follow the dataset by
 * themselves: mostra() copies the row to them after the opening and after a reception.
 */
#include "drivers/henry/7x/TfmMensagensPadrao.h"

#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "drivers/henry/7x/LinhaDataset.h"
#include "drivers/henry/7x/MensagensDisplay7x.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace MensagensDisplay7x;

TfmMensagensPadrao::TfmMensagensPadrao(Kernel7x* kernel, QWidget* pai)
    : QDialog(pai), kernel_(kernel), agora_(&QDateTime::currentDateTime)
{
    setObjectName(QStringLiteral("fmMensagensPadrao"));
    setWindowTitle(QCoreApplication::applicationName());
    // The dataset belongs to the dialog, so unsaved edits disappear with it.
    qyMsgPadrao = new Dataset(QStringLiteral("qyMsgPadrao"), this);
    qyMsgPadrao->setConexao(dmDados->ConexaoBD.nome());
    qyMsgPadrao->setSql(QStringLiteral("select * from tbmsgpadrao with (nolock)"));
    qyMsgPadrao->setTabela(QStringLiteral("tbmsgpadrao"), {QStringLiteral("idmsgpadrao")});
    dmDados->RemoveNoLock(this);
    montaTela();
    // A failed opening is reported and the dialog still appears, with blank pages; garanteEdicao()
    // tries to open the dataset again at the first change.
    try {
        qyMsgPadrao->abrir();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
    mostra();
}

// Builds one page and ties its widgets to the columns that start with the page's prefix, such as
// "entrada" + "linha1". The prefix must already be set in p. The default page gets its own list of
// styles and no duration, so its edDuracao stays null.
QWidget* TfmMensagensPadrao::montaPagina(Pagina& p, bool padrao)
{
    auto* pagina = new QWidget(this);
    const QString nome = QString::fromLatin1(p.prefixo);
    p.cbEstilo = new QComboBox(pagina);
    p.cbEstilo->setObjectName(QStringLiteral("cbEstilo_") + nome);
    // The style's code is kept as item data; mostra() finds the entry by it and escolheEstilo()
    // reads it back, so the order of the list is free to change.
    for (const Estilo& e : padrao ? EstilosPadrao() : Estilos())
        p.cbEstilo->addItem(QString::fromUtf8(e.texto), e.codigo);
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    p.edLinha1 = new QLineEdit(pagina);
    p.edLinha1->setObjectName(QStringLiteral("edLinha1_") + nome);
    p.edLinha2 = new QLineEdit(pagina);
    p.edLinha2->setObjectName(QStringLiteral("edLinha2_") + nome);
    for (QLineEdit* linha : {p.edLinha1, p.edLinha2}) {
        linha->setFont(fixa);
        linha->setMaxLength(16);
    }
    auto* campos = new QFormLayout(pagina);
    campos->addRow(QStringLiteral("Estilo"), p.cbEstilo);
    campos->addRow(QStringLiteral("Linha 1"), p.edLinha1);
    campos->addRow(QStringLiteral("Linha 2"), p.edLinha2);
    if (!padrao) {
        p.edDuracao = new QLineEdit(pagina);
        p.edDuracao->setObjectName(QStringLiteral("edDuracao_") + nome);
        p.edDuracao->setMaxLength(2);
        campos->addRow(QStringLiteral("Duração (segs)"), p.edDuracao);
        // textEdited reports only what the user types, not setText(), so filling the page in
        // mostra() does not put the row into editing.
        connect(p.edDuracao, &QLineEdit::textEdited, this,
                [this, nome](const QString& texto) { altera(nome + QStringLiteral("duracao"), texto); });
    }
    // The page is captured by reference, which holds because p is an element of the member array
    // Paginas and lives as long as the dialog. activated, unlike currentIndexChanged, stays silent
    // when mostra() sets the index.
    connect(p.cbEstilo, &QComboBox::activated, this, [this, &p] { escolheEstilo(p); });
    connect(p.edLinha1, &QLineEdit::textEdited, this,
            [this, nome](const QString& texto) { altera(nome + QStringLiteral("linha1"), texto); });
    connect(p.edLinha2, &QLineEdit::textEdited, this,
            [this, nome](const QString& texto) { altera(nome + QStringLiteral("linha2"), texto); });
    return pagina;
}

void TfmMensagensPadrao::montaTela()
{
    actEnviar = new QAction(QStringLiteral("&Enviar"), this);
    actEnviar->setObjectName(QStringLiteral("actEnviar"));
    actReceber = new QAction(QStringLiteral("&Receber"), this);
    actReceber->setObjectName(QStringLiteral("actReceber"));
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    actFechar->setObjectName(QStringLiteral("actFechar"));
    actFechar->setToolTip(QStringLiteral("Fechar tela"));

    const char* const prefixos[] = {"padrao", "entrada", "saida"};
    const QString titulos[] = {QStringLiteral("Padrão"), QStringLiteral("Entrada"), QStringLiteral("Saída")};
    paginas_ = new QStackedWidget(this);
    auto* grupo = new QButtonGroup(this);
    auto* linhaBotoes = new QHBoxLayout;
    // The index i is at once the position in Paginas, the position in the stack and the button's
    // id, which is why idClicked can drive setCurrentIndex directly. The prefix is assigned before
    // montaPagina() because that method builds names and columns from it.
    for (int i = 0; i < 3; ++i) {
        Paginas[i].prefixo = prefixos[i];
        paginas_->addWidget(montaPagina(Paginas[i], i == 0));
        Botoes[i] = new QToolButton(this);
        Botoes[i]->setObjectName(QStringLiteral("bt") + QString::fromLatin1(prefixos[i]));
        Botoes[i]->setText(titulos[i]);
        Botoes[i]->setCheckable(true);
        grupo->addButton(Botoes[i], i);
        linhaBotoes->addWidget(Botoes[i]);
    }
    linhaBotoes->addStretch(1);
    Botoes[0]->setChecked(true);
    connect(grupo, &QButtonGroup::idClicked, paginas_, &QStackedWidget::setCurrentIndex);

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 6, 10, 6);
    corpo->addLayout(linhaBotoes);
    corpo->addWidget(paginas_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Mensagens padrão"), this).painel);
    layout->addWidget(BarraAcoes({actEnviar, actReceber, actFechar}, this));
    layout->addLayout(corpo);
    layout->addStretch(1);
    layout->addWidget(StatusBar1);
    resize(460, 330);

    connect(actEnviar, &QAction::triggered, this, &TfmMensagensPadrao::actEnviarExecute);
    connect(actReceber, &QAction::triggered, this, &TfmMensagensPadrao::actReceberExecute);
    connect(actFechar, &QAction::triggered, this, &QDialog::close);
}

// Copies the row to the three pages, or blanks them when the dataset is closed or empty. Without a
// row, or with a style code the page's list lacks, the index is -1 and the combo box shows no
// choice.
void TfmMensagensPadrao::mostra()
{
    const bool linha = qyMsgPadrao->ativo() && !qyMsgPadrao->vazio();
    for (const Pagina& p : Paginas) {
        const QString prefixo = QString::fromLatin1(p.prefixo);
        const auto texto = [&](const char* coluna) {
            return linha ? qyMsgPadrao->texto(prefixo + QString::fromLatin1(coluna)) : QString();
        };
        p.cbEstilo->setCurrentIndex(
            linha ? p.cbEstilo->findData(qyMsgPadrao->inteiro(prefixo + QStringLiteral("estilo"))) : -1);
        p.edLinha1->setText(texto("linha1"));
        p.edLinha2->setText(texto("linha2"));
        // Lifts the locks that escolheEstilo() may have set; they apply only from the choice of a
        // style until the next call of this method.
        p.edLinha1->setReadOnly(false);
        p.edLinha2->setReadOnly(false);
        // The field takes two characters and setText() cuts the rest, so a leading blank would
        // cost a digit: " 15" would show as " 1".
        if (p.edDuracao)
            p.edDuracao->setText(texto("duracao").trimmed());
    }
}

// Makes the row writable and can be called before each change. A row already being edited or
// inserted is left as it is, which keeps the earlier changes of the same session. Errors go to the
// caller.
void TfmMensagensPadrao::garanteEdicao()
{
    if (!qyMsgPadrao->ativo())
        qyMsgPadrao->abrir();
    if (qyMsgPadrao->estado() != Dataset::Estado::Navegando)
        return;
    if (qyMsgPadrao->vazio())
        qyMsgPadrao->inserir();
    else
        qyMsgPadrao->editar();
}

// Runs at each keystroke, with the whole text of the field. Typing in the second line of the exit
// page, for example, writes the column "saidalinha2".
void TfmMensagensPadrao::altera(const QString& campo, const QString& valor)
{
    try {
        garanteEdicao();
        qyMsgPadrao->setCampo(campo, valor);
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

// Applies a style's rule to its page: the first line takes the rule's text, the second is emptied,
// and each is locked unless the rule leaves it free. A code without a rule changes neither the row
// nor the lines.
void TfmMensagensPadrao::escolheEstilo(const Pagina& p)
{
    const int codigo = p.cbEstilo->currentData().toInt();
    const std::optional<RegraEstilo> regra = RegraPadrao(codigo, agora_());
    if (!regra)
        return;
    const QString prefixo = QString::fromLatin1(p.prefixo);
    try {
        garanteEdicao();
        qyMsgPadrao->setCampo(prefixo + QStringLiteral("estilo"), codigo);
        qyMsgPadrao->setCampo(prefixo + QStringLiteral("linha1"), regra->linha1);
        qyMsgPadrao->setCampo(prefixo + QStringLiteral("linha2"), QString());
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    // The lines change only after the dataset accepted the values. setText() and clear() do not
    // emit textEdited, so altera() is not called for them.
    p.edLinha1->setText(regra->linha1);
    p.edLinha1->setReadOnly(!regra->linha1Livre);
    p.edLinha2->clear();
    p.edLinha2->setReadOnly(!regra->linha2Livre);
}

void TfmMensagensPadrao::status(const QString& texto)
{
    StatusBar1->setText(texto);
    // The caller goes on to block this thread with the pause and the transfer, so the text must be
    // painted now. User input is held back, otherwise a click handled here could start a second
    // transfer inside the first.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfmMensagensPadrao::actEnviarExecute()
{
    SMsgPadrao mensagens;
    try {
        // Pending changes are stored before the transfer, so the clock gets what the table holds.
        // If storing or converting fails, nothing is sent.
        if (qyMsgPadrao->estado() == Dataset::Estado::Editando ||
            qyMsgPadrao->estado() == Dataset::Estado::Inserindo)
            qyMsgPadrao->gravar();
        // An empty table still sends: the messages are then built from an empty map.
        mensagens = MsgPadrao(qyMsgPadrao->vazio() ? QVariantMap() : LinhaDataset(*qyMsgPadrao));
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    status(QStringLiteral("Enviando mensagens padrão..."));
    QThread::msleep(pausa_);
    status(kernel_->EnviaMsgPadrao(IndiceKernel, mensagens) ? QStringLiteral("Mensagem padrão enviada")
                                                            : QStringLiteral("Mensagem padrão não enviada"));
}

void TfmMensagensPadrao::actReceberExecute()
{
    status(QStringLiteral("Recebendo mensagens padrão..."));
    QThread::msleep(pausa_);
    SMsgPadrao mensagens;
    if (!kernel_->RecebeMsgPadrao(IndiceKernel, mensagens)) {
        status(QStringLiteral("Mensagem padrão não recebida"));
        return;
    }
    try {
        // If the user was already editing, the clock's values are written over that edit, field by
        // field, and gravar() stores the result.
        garanteEdicao();
        const QVariantMap linha = LinhaMsgPadrao(mensagens);
        for (auto i = linha.constBegin(); i != linha.constEnd(); ++i)
            qyMsgPadrao->setCampo(i.key(), i.value());
        qyMsgPadrao->gravar();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    status(QStringLiteral("Mensagem padrão recebida"));
    // setCampo() changed only the dataset, so the pages are filled again here.
    mostra();
}
