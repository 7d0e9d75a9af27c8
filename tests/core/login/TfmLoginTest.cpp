#include "core/login/TfmLogin.h"
#include "tests/support/Modal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QLineEdit* caixa(QWidget* d, const char* nome)
{
    return d->findChild<QLineEdit*>(QString::fromLatin1(nome));
}

} // namespace

TEST(TfmLogin, EnterNoLoginPassaParaASenhaEEnterNaSenhaConfirma)
{
    TfmLogin dialogo;
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Tarvelon"));
    EXPECT_FALSE(dialogo.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(caixa(&dialogo, "edSenha")->echoMode(), QLineEdit::Password);

    aoAbrirModal([](QWidget* d) {
        EXPECT_EQ(d->focusWidget(), caixa(d, "edLogin"));
        QTest::keyClicks(caixa(d, "edLogin"), QStringLiteral("ADMINISTRADOR"));
        QTest::keyClick(caixa(d, "edLogin"), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->focusWidget(), caixa(d, "edSenha"));
        QTest::keyClicks(caixa(d, "edSenha"), QStringLiteral("segredo"));
        QTest::keyClick(caixa(d, "edSenha"), Qt::Key_Enter);
    });
    EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
    EXPECT_EQ(dialogo.login(), QStringLiteral("ADMINISTRADOR"));
    EXPECT_EQ(dialogo.senha(), QStringLiteral("segredo"));

    // Shown again, the texts stay and the password is ready to be typed again;
    // Escape cancels.
    aoAbrirModal([](QWidget* d) {
        EXPECT_EQ(caixa(d, "edLogin")->text(), QStringLiteral("ADMINISTRADOR"));
        EXPECT_EQ(caixa(d, "edSenha")->text(), QStringLiteral("segredo"));
        EXPECT_EQ(d->focusWidget(), caixa(d, "edSenha"));
        EXPECT_EQ(caixa(d, "edSenha")->selectedText(), QStringLiteral("segredo"));
        QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialogo.exec(), QDialog::Rejected);

    aoAbrirModal([](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click(); });
    EXPECT_EQ(dialogo.exec(), QDialog::Rejected);
    aoAbrirModal([](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); });
    EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
}
