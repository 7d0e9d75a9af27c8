#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// The maker's addresses: the site of the help items and of the about box, and the
// support mail.
inline const QString SiteProduto = QStringLiteral("http://www.tarvelon.com.br/");
inline const QString EmailSuporte = QStringLiteral("suporte@tarvelon.com.br");

// The about box: name, version VersaoSistema, the database engine TipoBanco and the
// maker's contacts; its two links open the site and a message to the support with the
// subject "Contato" through QDesktopServices.
class TfSobre : public QDialog
{
    Q_OBJECT
public:
    explicit TfSobre(QWidget* pai = nullptr);

    QLabel* lbVersao;
    QLabel* lbBanco;
    QLabel* lbSite;
    QLabel* lbEmail;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};
