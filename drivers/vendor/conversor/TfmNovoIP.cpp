/*
 * Builds one small dialog that serves two questions: both input fields exist from the start, with
 * the address field visible and the password field hidden, and ModoSenha swaps them. The caller
 * runs exec() and, when it is accepted, reads the text straight from the field in use.
 */
#include "drivers/vendor/conversor/TfmNovoIP.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfmNovoIP::TfmNovoIP(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Novo IP"));
    Label1 = new QLabel(QStringLiteral("Novo IP:"), this);
    JvIPAddress1 = new QLineEdit(QStringLiteral("0.0.0.0"), this);
    JvIPAddress1->setObjectName(QStringLiteral("JvIPAddress1"));
    // One number from 0 to 255 without leading zeros: "255" and "0" match, "256" and "01" do not.
    const QString octeto = QStringLiteral("(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)");
    // arg replaces both %1 marks with the octet pattern: three octets each followed by a dot, then
    // a last one.
    JvIPAddress1->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(%1\\.){3}%1$").arg(octeto)), JvIPAddress1));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->hide();

    auto* botoes = new QDialogButtonBox(this);
    auto* ok = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btCancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* campo = new QHBoxLayout;
    campo->addWidget(Label1);
    campo->addWidget(JvIPAddress1);
    campo->addWidget(Edit1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campo);
    layout->addWidget(botoes);
}

// Call before exec(), since it changes the title, label and visible field of the dialog already
// built.
void TfmNovoIP::ModoSenha()
{
    setWindowTitle(QStringLiteral("Senha do conversor"));
    Label1->setText(QStringLiteral("Senha:"));
    JvIPAddress1->hide();
    Edit1->show();
    Edit1->setFocus();
}
