#pragma once

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>
#include <stdexcept>
#include <string>

class TfPesquisa;

// Answers the modal dialogs of a run in order: each time a dialog window is shown
// (again), the next action runs on it from its own event loop. A dialog beyond the
// script fails the test and is rejected; actions left over fail it at the end.
class RoteiroDialogos : public QObject
{
public:
    RoteiroDialogos();
    ~RoteiroDialogos() override;

    RoteiroDialogos& depois(std::function<void(QDialog*)> acao);
    template <class D> RoteiroDialogos& depois(std::function<void(D*)> acao)
    {
        return depois([acao](QDialog* d) {
            auto* dialogo = qobject_cast<D*>(d);
            if (!dialogo)
                throw std::runtime_error(std::string("the dialog shown is a ") +
                                         d->metaObject()->className());
            acao(dialogo);
        });
    }
    // The login dialog: types login and password and confirms.
    RoteiroDialogos& login(const QString& login, const QString& senha);
    RoteiroDialogos& cancelaLogin();
    // The company search: `antes` looks at it, then its current row is confirmed.
    RoteiroDialogos& escolheEmpresa(std::function<void(TfPesquisa*)> antes = {});

    // A message box: its text goes to `texto` (when given), then the mouse clicks `botao`.
    RoteiroDialogos& caixa(QMessageBox::StandardButton botao, QString* texto = nullptr);

    // How many times each dialog class was shown.
    int mostrados(const char* classe) const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void age(QPointer<QDialog> dialogo);

    QList<std::function<void(QDialog*)>> acoes_;
    QStringList mostrados_;
};
