/*
 * Shows an exchange of OperacoesREP in a small fixed window and closes it afterwards. The
 * constructor builds the labels and the bar and ties them to the signals of operacoes_; from then
 * on the window just mirrors those signals. terminou starts the timer, and the timer accepts the
 * dialog.
 */
#include "drivers/vendor/serialrep/TfREP.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

TfREP::TfREP(TdmDados& dados, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), Label16(new QLabel(this)),
      lbComando(new QLabel(this)), lbStatus(new QLabel(this)), ProgressBar1(new QProgressBar(this)),
      tmFinaliza(new QTimer(this)), operacoes_(dados)
{
    setObjectName(QStringLiteral("fREP"));
    setWindowTitle(QStringLiteral("Comunicação com REP - V1.0"));

    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: white; border: 1px solid #7f7f7f; }"));
    auto* figura = new QLabel(Panel1);
    figura->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(48));
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setText(windowTitle());
    Label16->setStyleSheet(QStringLiteral("font-weight: bold"));
    lbComando->setObjectName(QStringLiteral("lbComando"));
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Stays hidden until progressoVisivel(true), which comes when the block reading starts.
    ProgressBar1->hide();
    auto* textos = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Label16), static_cast<QWidget*>(lbComando),
                       static_cast<QWidget*>(lbStatus), static_cast<QWidget*>(ProgressBar1)}) {
        // Created on the dialog before Panel1 existed, the widgets move into it here.
        w->setParent(Panel1);
        textos->addWidget(w);
    }
    auto* linha = new QHBoxLayout(Panel1);
    linha->setContentsMargins(12, 10, 14, 10);
    linha->addWidget(figura, 0, Qt::AlignTop);
    linha->addLayout(textos, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    Panel1->setFixedSize(420, 130);
    setFixedSize(Panel1->size());
    // Needs the fixed size set above, as rect() gives the offset from corner to centre.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    tmFinaliza->setObjectName(QStringLiteral("tmFinaliza"));
    tmFinaliza->setSingleShot(true);
    connect(tmFinaliza, &QTimer::timeout, this, &QDialog::accept);
    connect(&operacoes_, &OperacoesREP::titulo, Label16, &QLabel::setText);
    connect(&operacoes_, &OperacoesREP::legenda, lbComando, &QLabel::setText);
    connect(&operacoes_, &OperacoesREP::situacao, lbStatus, &QLabel::setText);
    connect(&operacoes_, &OperacoesREP::progressoVisivel, ProgressBar1, &QWidget::setVisible);
    connect(&operacoes_, &OperacoesREP::progresso, this, [this](int posicao, int maximo) {
        // The maximum goes first, since QProgressBar ignores a value beyond its range. A maximum
        // of 0 shows the bar as busy.
        ProgressBar1->setMaximum(maximo);
        ProgressBar1->setValue(posicao);
    });
    // A refused request emits terminou before the window is even shown; the timer puts accept off
    // until the modal loop runs.
    connect(&operacoes_, &OperacoesREP::terminou, this,
            [this](int esperaMs) { tmFinaliza->start(esperaMs); });
}
