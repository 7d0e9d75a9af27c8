/*
 * Drives modal dialogs from a queue of actions. An application-wide event filter notices each
 * dialog being shown and posts a call to age, which takes the next action and runs it once the
 * dialog's loop is turning. The public methods only append to that queue, so they must be called
 * before the dialogs open, in the order these will appear.
 */
#include "tests/support/RoteiroDialogos.h"

#include "core/login/TfmLogin.h"
#include "core/ui/pesquisa/TfPesquisa.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The exception ends the action and is caught in age, which fails the test and rejects the dialog.
template <class W> W* filho(QWidget* janela, const char* nome)
{
    W* w = janela->findChild<W*>(QString::fromLatin1(nome));
    if (!w)
        throw std::runtime_error(std::string("no child ") + nome);
    return w;
}

} // namespace

RoteiroDialogos::RoteiroDialogos()
{
    qApp->installEventFilter(this);
}

RoteiroDialogos::~RoteiroDialogos()
{
    qApp->removeEventFilter(this);
    if (!acoes_.isEmpty())
        ADD_FAILURE() << acoes_.size() << " scripted dialog(s) never shown; shown: "
                      << mostrados_.join(QStringLiteral(", ")).toStdString();
}

RoteiroDialogos& RoteiroDialogos::depois(std::function<void(QDialog*)> acao)
{
    acoes_.append(std::move(acao));
    return *this;
}

RoteiroDialogos& RoteiroDialogos::login(const QString& login, const QString& senha)
{
    return depois<TfmLogin>([login, senha](TfmLogin* d) {
        filho<QLineEdit>(d, "edLogin")->setText(login);
        filho<QLineEdit>(d, "edSenha")->setText(senha);
        filho<QPushButton>(d, "OKBtn")->click();
    });
}

RoteiroDialogos& RoteiroDialogos::cancelaLogin()
{
    return depois<TfmLogin>([](TfmLogin* d) { filho<QPushButton>(d, "CancelBtn")->click(); });
}

RoteiroDialogos& RoteiroDialogos::escolheEmpresa(std::function<void(TfPesquisa*)> antes)
{
    return depois<TfPesquisa>([antes](TfPesquisa* d) {
        if (antes)
            antes(d);
        QTest::keyClick(filho<QLineEdit>(d, "EdtIncremental"), Qt::Key_Return);
    });
}

RoteiroDialogos& RoteiroDialogos::caixa(QMessageBox::StandardButton botao, QString* texto)
{
    // The text is written when the box shows, not at this call, so the string behind texto must
    // live until then.
    return depois<QMessageBox>([botao, texto](QMessageBox* c) {
        if (texto)
            *texto = c->text();
        QAbstractButton* b = c->button(botao);
        if (!b)
            throw std::runtime_error("the box has no such button");
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    });
}

int RoteiroDialogos::mostrados(const char* classe) const
{
    return int(mostrados_.count(QString::fromLatin1(classe)));
}

bool RoteiroDialogos::eventFilter(QObject* objeto, QEvent* evento)
{
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // and must not use up an action.
    if (evento->type() == QEvent::Show && !evento->spontaneous()) {
        auto* dialogo = qobject_cast<QDialog*>(objeto);
        if (dialogo && dialogo->isWindow()) {
            mostrados_.append(QString::fromLatin1(dialogo->metaObject()->className()));
            // The show event arrives before exec enters its loop, so the action waits for the next
            // turn of the loop. With the dialog as context, the call is dropped if the dialog is
            // destroyed first.
            QTimer::singleShot(0, dialogo, [this, d = QPointer<QDialog>(dialogo)]() { age(d); });
        }
    }
    return QObject::eventFilter(objeto, evento);
}

void RoteiroDialogos::age(QPointer<QDialog> dialogo)
{
    if (!dialogo || !dialogo->isVisible())
        return;
    if (acoes_.isEmpty()) {
        ADD_FAILURE() << "unexpected dialog " << dialogo->metaObject()->className();
        dialogo->reject();
        return;
    }
    // Removed before it runs, because an action may open another dialog whose own age call runs
    // nested inside this one. With actions A and B queued, a dialog opened by A gets B.
    const auto acao = acoes_.takeFirst();
    try {
        acao(dialogo);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "acting on " << dialogo->metaObject()->className() << ": " << e.what();
        // Without this the dialog would stay open and its exec would never return to the test.
        dialogo->reject();
    }
}
