/*
 * Runs a fingerprint enrolment as a chain of single-shot timers, so the window can repaint between
 * steps. The first show either goes straight to the first capture or steps through the scanner's
 * preparation. After that tmPreparaBio, Timer1, Timer2 and Timer3 lead in turn to the first
 * capture, the second capture, the comparison and the final state. Each step starts the next timer
 * only on success, so a failure ends the chain with OK still disabled. The captured data live in
 * cadastro_, and this class handles timing and display.
 */
#include "registers/colaboradores/TfmCadastraDig.h"

#include "core/settings/IniFile.h"
#include "core/ui/Mensagens.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Single shot matters: a step runs once per start(), and a step that fails simply does not start
// the next timer. A repeating timer would run the captures again.
QTimer* Temporizador(const char* nome, int intervalo, QObject* pai)
{
    auto* timer = new QTimer(pai);
    timer->setObjectName(QLatin1String(nome));
    timer->setInterval(intervalo);
    timer->setSingleShot(true);
    return timer;
}

QLabel* Figura(const char* nome, QStyle::StandardPixmap imagem, QWidget* pai)
{
    auto* figura = new QLabel(pai);
    figura->setObjectName(QLatin1String(nome));
    figura->setPixmap(pai->style()->standardIcon(imagem).pixmap(32, 32));
    figura->hide();
    return figura;
}

} // namespace

TfmCadastraDig::TfmCadastraDig(const IniFile& ini, LeitorDigital& leitor, QWidget* pai)
    : QDialog(pai), leitor_(leitor),
      cadastro_(leitor, ini.lerInteiro(QStringLiteral("config"), QStringLiteral("qualidademinima"), 80))
{
    setObjectName(QStringLiteral("fmCadastraDig"));
    setWindowTitle(QStringLiteral("Cadastra digital"));
    lbStatus = new QLabel(QStringLiteral("Aguarde, iniciando leitor"), this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    QFont negrito = lbStatus->font();
    negrito.setBold(true);
    negrito.setPointSize(negrito.pointSize() + 2);
    lbStatus->setFont(negrito);
    lbStatus->setWordWrap(true);
    imgDigital = new QLabel(this);
    imgDigital->setObjectName(QStringLiteral("imgDigital"));
    imgDigital->setFixedSize(160, 200);
    imgDigital->setFrameShape(QFrame::Box);
    imgDigital->setAlignment(Qt::AlignCenter);
    imgLendo = Figura("imgLendo", QStyle::SP_MediaPlay, this);
    imgNaoLendo = Figura("imgNaoLendo", QStyle::SP_MediaPause, this);
    imgNaoConfere = Figura("imgNaoConfere", QStyle::SP_MessageBoxCritical, this);
    imgSucesso = Figura("imgSucesso", QStyle::SP_DialogApplyButton, this);
    pnQualidade = new QWidget(this);
    pnQualidade->setObjectName(QStringLiteral("pnQualidade"));
    pbQualidade = new QProgressBar(pnQualidade);
    pbQualidade->setObjectName(QStringLiteral("pbQualidade"));
    pbQualidade->setRange(0, 100);
    pbQualidade->setTextVisible(false);
    lbQualidade = new QLabel(pnQualidade);
    lbQualidade->setObjectName(QStringLiteral("lbQualidade"));
    auto* qualidade = new QVBoxLayout(pnQualidade);
    qualidade->setContentsMargins(0, 0, 0, 0);
    qualidade->addWidget(lbQualidade);
    qualidade->addWidget(pbQualidade);
    pnQualidade->hide();
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    // conclui() is the one place that enables it, so the dialog cannot be accepted through this
    // button before the two captures match.
    btOK->setEnabled(false);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);

    tmPreparaBio = Temporizador("tmPreparaBio", 500, this);
    Timer1 = Temporizador("Timer1", 3000, this);
    Timer2 = Temporizador("Timer2", 2000, this);
    Timer3 = Temporizador("Timer3", 500, this);
    connect(tmPreparaBio, &QTimer::timeout, this, &TfmCadastraDig::preparaBio);
    connect(Timer1, &QTimer::timeout, this, &TfmCadastraDig::segundaCaptura);
    connect(Timer2, &QTimer::timeout, this, &TfmCadastraDig::verifica);
    connect(Timer3, &QTimer::timeout, this, &TfmCadastraDig::conclui);

    auto* estados = new QHBoxLayout;
    for (QLabel* figura : {imgLendo, imgNaoLendo, imgNaoConfere, imgSucesso})
        estados->addWidget(figura);
    estados->addStretch();
    auto* direita = new QVBoxLayout;
    direita->addWidget(lbStatus);
    direita->addLayout(estados);
    direita->addWidget(pnQualidade);
    direita->addStretch();
    auto* corpo = new QHBoxLayout;
    corpo->addWidget(imgDigital);
    corpo->addLayout(direita, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btOK);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(corpo, 1);
    layout->addLayout(botoes);
    resize(460, 280);
}

void TfmCadastraDig::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Show events can repeat, for example when a minimised window is restored; without the flag a
    // second enrolment would start over the first.
    if (std::exchange(iniciado_, true))
        return;
    // A scanner that is already prepared skips the preparation steps and their half-second waits.
    if (leitor_.LeitorPreparado())
        IniciaCaptura();
    else
        tmPreparaBio->start();
}

void TfmCadastraDig::preparaBio()
{
    // Runs one preparation step per timer shot. A message may come with a successful step too, so
    // it is shown before the result is tested. On failure passo_ stays where it is and no timer
    // starts, which leaves the dialog waiting for Cancel.
    const LeitorDigital::Passo resultado = leitor_.Prepara(passo_);
    if (!resultado.mensagem.isEmpty()) {
        if (resultado.erro)
            Mensagens::erro(resultado.mensagem);
        else
            Mensagens::aviso(resultado.mensagem);
    }
    if (!resultado.ok)
        return;
    // passo_ counts completed steps from 0; with Passos at 3, for example, steps 0, 1 and 2 run
    // and the capture follows the third.
    if (++passo_ < LeitorDigital::Passos)
        tmPreparaBio->start();
    else
        IniciaCaptura();
}

void TfmCadastraDig::status(const QString& texto, const QColor& cor, QLabel* imagem)
{
    lbStatus->setText(texto);
    lbStatus->setStyleSheet(QStringLiteral("color: %1").arg(cor.name()));
    mostraImagem(imagem);
}

void TfmCadastraDig::mostraImagem(QLabel* imagem)
{
    // Comparing each figure with the chosen one shows it and hides the other three in one pass, so
    // two states never appear together.
    for (QLabel* figura : {imgLendo, imgNaoLendo, imgNaoConfere, imgSucesso})
        figura->setVisible(figura == imagem);
}

bool TfmCadastraDig::captura()
{
    // Lets the status text just set by the caller reach the screen, since the capture below is a
    // direct call that holds the event loop until it returns.
    QApplication::processEvents();
    const CadastroDigital::Captura c = cadastro_.CapturaDigital();
    if (!c.mensagem.isEmpty())
        Mensagens::aviso(c.mensagem);
    // Quality is refreshed only when a template was extracted; otherwise the panel keeps what the
    // previous capture left there. Message, quality, image and result are handled separately, so a
    // failed capture can still show its image.
    if (c.extraiu) {
        lbQualidade->setText(QStringLiteral("Qualidade: %1%").arg(c.qualidade));
        pbQualidade->setValue(c.qualidade);
        pbQualidade->setStyleSheet(
            QStringLiteral("QProgressBar::chunk { background: %1; }").arg(CorQualidade(c.qualidade).name()));
        pnQualidade->show();
    }
    if (!c.imagem.isNull())
        imgDigital->setPixmap(QPixmap::fromImage(c.imagem));
    return c.ok;
}

void TfmCadastraDig::IniciaCaptura()
{
    status(QStringLiteral("Posicione sua digital no centro do sensor"), Qt::blue, imgLendo);
    // Called once per enrolment, before the first capture. segundaCaptura() does not repeat it
    // because the second capture belongs to the same enrolment.
    cadastro_.Inicia();
    if (captura()) {
        status(QStringLiteral("Remova a digital do sensor"), Qt::blue, imgNaoLendo);
        // Gives the person three seconds to lift the finger before it is asked for again.
        Timer1->start();
    } else {
        status(QStringLiteral("Leitura falhou"), Qt::red, imgNaoConfere);
    }
}

void TfmCadastraDig::segundaCaptura()
{
    status(QStringLiteral("Posicione novamente sua digital no sensor"), Qt::blue, imgLendo);
    // A second capture that fails gets the same "não conferem" text as two captures that differ,
    // and it also ends the chain.
    if (captura())
        Timer2->start();
    else
        status(QStringLiteral("Digitais não conferem"), Qt::red, imgNaoConfere);
}

void TfmCadastraDig::verifica()
{
    QString mensagem;
    // mensagem is filled in by the comparison and is shown only when the captures do not match; an
    // empty one leaves just the red status.
    if (cadastro_.ComparaDigitais(mensagem)) {
        Timer3->start();
        return;
    }
    if (!mensagem.isEmpty())
        Mensagens::aviso(mensagem);
    status(QStringLiteral("Digitais não conferem"), Qt::red, imgNaoConfere);
}

void TfmCadastraDig::conclui()
{
    status(QStringLiteral("Digital cadastrada com sucesso!."), Qt::darkGreen, imgSucesso);
    btOK->setEnabled(true);
}
