#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// "Novo IP": asks for a converter's new address or, in password mode, its password.
class TfmNovoIP : public QDialog
{
    Q_OBJECT
public:
    explicit TfmNovoIP(QWidget* parent = nullptr);

    // "Senha do conversor": the address field hidden, the password field shown.
    void ModoSenha();

    QLabel* Label1;
    QLineEdit* JvIPAddress1; // "0.0.0.0" until edited
    QLineEdit* Edit1;        // the password, shown as "*"
};
