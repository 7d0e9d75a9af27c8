/*
 * Shows the "Sobre" box with the product, its version, the database engine in use and the contact
 * details. The site and e-mail lines are plain labels made to act as links: the dialog installs
 * itself as their event filter and opens the matching address on a left click. Both labels are
 * members because the filter tells them apart by pointer.
 */
#include "core/ui/TfSobre.h"

#include "core/Globais.h"
#include "core/db/MotorBanco.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

QLabel* rotulo(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* label = new QLabel(texto, pai);
    label->setObjectName(nome);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// The subject is added as a query item, which gives an address ending in "?subject=Contato" that
// the mail program uses to fill in the message.
QUrl UrlEmail()
{
    QUrl url(QStringLiteral("mailto:") + EmailSuporte);
    QUrlQuery consulta;
    consulta.addQueryItem(QStringLiteral("subject"), QStringLiteral("Contato"));
    url.setQuery(consulta);
    return url;
}

} // namespace

TfSobre::TfSobre(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("fSobre"));
    setWindowTitle(QStringLiteral("Sobre"));
    // setWindowFlags replaces the whole set of flags, so the title and the close button have to be
    // asked for explicitly. It comes before the dialog is shown because changing the flags hides a
    // visible window.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* Image1 = rotulo(QStringLiteral("Image1"), QStringLiteral("Tarvelon"), this);
    Image1->setStyleSheet(QStringLiteral("color: white; background: #1e3c96; font-size: 22pt; "
                                         "font-weight: bold; font-style: italic; padding: 8px"));
    auto* lbTitulo = rotulo(QStringLiteral("lbTitulo"), QStringLiteral("Tarvelon - Kyv"), this);
    lbTitulo->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold"));
    lbVersao = rotulo(QStringLiteral("lbVersao"), QStringLiteral("Versão ") + Globais::VersaoSistema, this);
    // The engine name is read once, at construction; without a matching engine the label is left
    // empty.
    const MotorBanco* motor = MotorBanco::para(Globais::TipoBanco);
    lbBanco = rotulo(QStringLiteral("lbBanco"), motor ? motor->nome() : QString(), this);
    auto* lbEndereco = rotulo(QStringLiteral("lbEndereco"),
                              QStringLiteral("Tarvelon Sistemas Ltda.\n"
                                             "Rua das Palmeiras, 1200 - Centro\n"
                                             "CEP 80010-000 - Curitiba - PR\n"
                                             "Fone: (41) 3000-1200  Suporte: (41) 3000-1201"),
                              this);
    lbSite = rotulo(QStringLiteral("lbSite"), SiteProduto, this);
    lbSite->setToolTip(QStringLiteral("Clique para visitar a página da Tarvelon"));
    lbEmail = rotulo(QStringLiteral("lbEmail"), EmailSuporte, this);
    lbEmail->setToolTip(QStringLiteral("Clique para enviar uma mensagem"));
    // A QLabel has no clicked signal, so the filter installed here is what makes these two
    // respond. The colour, underline and cursor only give the look of a link.
    for (QLabel* link : {lbSite, lbEmail}) {
        link->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    botoes->setObjectName(QStringLiteral("botoes"));
    botoes->setCenterButtons(true);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addWidget(lbTitulo);
    layout->addWidget(lbVersao);
    layout->addWidget(lbBanco);
    layout->addSpacing(8);
    layout->addWidget(lbEndereco);
    layout->addWidget(lbSite);
    layout->addWidget(lbEmail);
    layout->addWidget(botoes);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TfSobre::eventFilter(QObject* objeto, QEvent* evento)
{
    // The type is tested first because the cast to QMouseEvent is valid only for mouse events.
    // Acting on the release, and only for the left button, leaves presses and other buttons to the
    // normal handling.
    if (evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == lbSite) {
            QDesktopServices::openUrl(QUrl(SiteProduto));
            // Returning true ends the handling of the click, so the label does not receive the
            // release.
            return true;
        }
        if (objeto == lbEmail) {
            QDesktopServices::openUrl(UrlEmail());
            return true;
        }
    }
    // Whatever is not a click on a link goes to the base class, which keeps the dialog's own
    // filtering working.
    return QDialog::eventFilter(objeto, evento);
}
