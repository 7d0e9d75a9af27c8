#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login dialog "Tarvelon": login and password of the operator. Enter in the
// login box moves to the password; Enter in the password box confirms; Escape
// cancels. The texts stay between attempts; shown again, the password box has the
// focus.
class TfmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit TfmLogin(QWidget* pai = nullptr);

    QString login() const;
    QString senha() const;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QLineEdit* edLogin;
    QLineEdit* edSenha;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    bool mostrado_ = false;
};
