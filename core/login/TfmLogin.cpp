/*
 * Builds the login dialog in code and steers its keyboard focus. The dialog is its own event
 * filter on both boxes, which lets it handle Enter before they do. Both the OK button and Enter in
 * the password box end in accept(); the caller then reads the texts through login() and senha(),
 * and no password is verified here.
 */
#include "core/login/TfmLogin.h"
#include "core/ui/CampoSenha.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* rotuloNegrito(const QString& texto, QWidget* pai)
{
    auto* rotulo = new QLabel(texto, pai);
    QFont fonte = rotulo->font();
    fonte.setBold(true);
    rotulo->setFont(fonte);
    return rotulo;
}

QPushButton* botao(const QString& texto, const char* nome, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false); // Enter belongs to the boxes
    return b;
}

} // namespace

// The customized hints ask for a title bar only, without a system menu or close button.
TfmLogin::TfmLogin(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmLogin"));
    setWindowTitle(QStringLiteral("Tarvelon"));

    edLogin = new QLineEdit(this);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    ConfiguraCampoSenha(edSenha);
    edLogin->setMinimumWidth(180);
    OKBtn = botao(QStringLiteral("OK"), "OKBtn", this);
    CancelBtn = botao(QStringLiteral("Cancelar"), "CancelBtn", this);

    auto* campos = new QFormLayout;
    campos->addRow(rotuloNegrito(QStringLiteral("Login"), this), edLogin);
    campos->addRow(rotuloNegrito(QStringLiteral("Senha"), this), edSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(OKBtn);
    botoes->addWidget(CancelBtn);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(campos);
    principal->addLayout(botoes);
    // Keeps the dialog at the size its layout asks for, so the user cannot resize it.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    edLogin->installEventFilter(this);
    edSenha->installEventFilter(this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfmLogin::login() const
{
    return edLogin->text();
}

QString TfmLogin::senha() const
{
    return edSenha->text();
}

void TfmLogin::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // First the login; after a failed attempt, the password to type again.
    if (!mostrado_) {
        // The flag belongs to the object, so the focus rule for later attempts works only when the
        // same dialog is shown again.
        mostrado_ = true;
        edLogin->setFocus();
    } else {
        edSenha->setFocus();
        // Selected text is replaced by the first key typed.
        edSenha->selectAll();
    }
}

bool TfmLogin::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Key_Return is the main key and Key_Enter the one on the numeric keypad.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (objeto == edLogin)
                edSenha->setFocus();
            else
                accept();
            // The key is consumed here, so neither the box nor QDialog acts on it a second time.
            return true;
        }
    }
    // Other keys, Escape among them, take their normal course.
    return QDialog::eventFilter(objeto, evento);
}
