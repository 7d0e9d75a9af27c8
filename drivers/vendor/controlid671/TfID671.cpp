/*
 * Shows the progress of the clock requests in a small frameless window that stays on top, with a
 * button to cancel them. MostraStatus and LoginFeito put each step in the label and then pause in
 * espera, which keeps the event loop running so that the text is painted and can be read. The
 * window also writes the AFD file of a collection.
 */
#include "drivers/vendor/controlid671/TfID671.h"

#include "core/ui/PosicaoPainel.h"
#include "drivers/afd/GravaRegistrosAFD.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

TfID671::TfID671(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      lbStatus(new QLabel(this)), Memo1(new QPlainTextEdit(this)),
      btCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("fID671"));
    setWindowTitle(QStringLiteral("Control ID 671"));

    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: white; border: 1px solid #7f7f7f; }"));
    auto* figura = new QLabel(Panel1);
    figura->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48));
    auto* titulo = new QLabel(QStringLiteral("Control ID 671"), Panel1);
    titulo->setObjectName(QStringLiteral("Label1"));
    titulo->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold"));
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    // The label and the button were created in the initializer list, before Panel1 existed, so
    // they move into it here.
    lbStatus->setParent(Panel1);
    lbStatus->setMinimumWidth(260);
    auto* textos = new QVBoxLayout;
    textos->addWidget(titulo);
    textos->addWidget(lbStatus);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setParent(Panel1);
    btCancelar->setAutoDefault(false);
    auto* linha = new QHBoxLayout(Panel1);
    linha->setContentsMargins(10, 8, 14, 8);
    linha->addWidget(figura);
    linha->addLayout(textos, 1);
    linha->addWidget(btCancelar, 0, Qt::AlignBottom);
    // The button is disabled first, so a second click does nothing, and nothing here enables it
    // again.
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        btCancelar->setEnabled(false);
        lbStatus->setText(QStringLiteral("Cancelando..."));
        Cancela();
    });
    // Names the button as the control that still takes input while a request waits; without this
    // the operator could not rely on it to cancel.
    DefineControleCancelamento(btCancelar);

    // Memo1 stays hidden and is in no layout, so it takes no space in the window.
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    lbStatus->clear();
    adjustSize();
    PosicionaForaDoDono(this);
}

// One value shared by all the windows, returned by reference so that a caller can change it; 0
// removes the pause.
int& TfID671::EsperaStatusMs()
{
    static int espera = 300;
    return espera;
}

void TfID671::espera(int milissegundos)
{
    // Pending events run even when the pause is 0, so the new text can be painted. Clicks are
    // handled here, while the loop below holds user input back until it ends.
    QApplication::processEvents();
    if (milissegundos <= 0)
        return;
    QEventLoop laco;
    QTimer::singleShot(milissegundos, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

void TfID671::MostraStatus(const QString& texto)
{
    lbStatus->setText(texto);
    espera(EsperaStatusMs());
}

void TfID671::LoginFeito()
{
    lbStatus->setText(QStringLiteral("Login feito com sucesso!"));
    // The multiplication comes first: 300 * 5 / 3 gives 500 ms, longer than an ordinary status.
    espera(EsperaStatusMs() * 5 / 3);
}

// The leading :: selects the free function; without it the name would find this method, which
// takes other arguments. The layout is always that of Portaria 671.
void TfID671::GravaArquivoAFD(const QSqlDatabase& db, int idColetor, const ColetaAFD& coleta)
{
    ::GravaArquivoAFD(coleta, LayoutAFD::Portaria671, LinhasArmazenadas(db, idColetor));
}
