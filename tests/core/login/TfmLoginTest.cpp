/*
 * Drives the login dialog as an operator would, by keyboard and by its buttons, and checks what
 * exec returns. The same dialog object is shown four times, so the later rounds also check that it
 * keeps the texts typed in the first.
 */
#include "core/login/TfmLogin.h"
#include "tests/support/Modal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Finds a field by its object name, so edLogin and edSenha must keep those names.
QLineEdit* campoLogin(QWidget* d, const char* nome)
{
    return d->findChild<QLineEdit*>(QString::fromLatin1(nome));
}

} // namespace

TEST(TfmLogin, EnterNoLoginPassaParaASenhaEEnterNaSenhaConfirma)
{
    TfmLogin dialogo;
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Tarvelon"));
    EXPECT_FALSE(dialogo.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(campoLogin(&dialogo, "edSenha")->echoMode(), QLineEdit::Password);

    // Queued before exec, which blocks until the action closes the dialog.
    aoAbrirModal([](QWidget* d) {
        EXPECT_EQ(d->focusWidget(), campoLogin(d, "edLogin"));
        QTest::keyClicks(campoLogin(d, "edLogin"), QStringLiteral("ADMINISTRADOR"));
        QTest::keyClick(campoLogin(d, "edLogin"), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->focusWidget(), campoLogin(d, "edSenha"));
        QTest::keyClicks(campoLogin(d, "edSenha"), QStringLiteral("segredo"));
        // Key_Enter is the key of the numeric pad and Key_Return the main one used above, so both
        // are covered.
        QTest::keyClick(campoLogin(d, "edSenha"), Qt::Key_Enter);
    });
    EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
    EXPECT_EQ(dialogo.login(), QStringLiteral("ADMINISTRADOR"));
    EXPECT_EQ(dialogo.senha(), QStringLiteral("segredo"));

    // Shown again, the texts stay and the password is ready to be typed again;
    // Escape cancels.
    aoAbrirModal([](QWidget* d) {
        EXPECT_EQ(campoLogin(d, "edLogin")->text(), QStringLiteral("ADMINISTRADOR"));
        EXPECT_EQ(campoLogin(d, "edSenha")->text(), QStringLiteral("segredo"));
        EXPECT_EQ(d->focusWidget(), campoLogin(d, "edSenha"));
        // With the old password selected, the first key typed replaces it.
        EXPECT_EQ(campoLogin(d, "edSenha")->selectedText(), QStringLiteral("segredo"));
        QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialogo.exec(), QDialog::Rejected);

    aoAbrirModal([](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click(); });
    EXPECT_EQ(dialogo.exec(), QDialog::Rejected);
    aoAbrirModal([](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); });
    EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
}
