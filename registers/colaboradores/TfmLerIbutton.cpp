/*
 * Polls a 1-Wire adapter from a timer that the constructor starts, and hands the accepted code to
 * the caller through the label's text. Each poll opens and ends a session of its own, so between
 * ticks only the label and AdaptadorPronto carry anything over. Closing the dialog stops the
 * polling first and then closes the port.
 */
#include "registers/colaboradores/TfmLerIbutton.h"

#include "core/settings/IniFile.h"
#include "platform/tmex/Tmex.h"
#include "registers/colaboradores/LeituraCracha.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfmLerIbutton::TfmLerIbutton(const IniFile& ini, Tmex& tmex, QWidget* pai)
    : QDialog(pai), PortaLeitor(ini.lerInteiro(QStringLiteral("LEITOR"), QStringLiteral("PORTA"), 1)),
      InicioCodigo(ini.lerInteiro(QStringLiteral("DS9"), QStringLiteral("INICIO"), 7)),
      TamanhoCodigo(ini.lerInteiro(QStringLiteral("DS9"), QStringLiteral("TAMANHO"), 6)),
      TipoAdaptador(ini.lerInteiro(QStringLiteral("CONFIG"), QStringLiteral("TIPOIBUTTON"), 1)), tmex_(tmex)
{
    setObjectName(QStringLiteral("fmLerIbutton"));
    setWindowTitle(QStringLiteral("Ler identificador"));
    lbCodigo = new QLabel(this);
    lbCodigo->setObjectName(QStringLiteral("lbCodigo"));
    lbCodigo->setAlignment(Qt::AlignCenter);
    QFont grande = lbCodigo->font();
    grande.setPointSize(grande.pointSize() + 8);
    grande.setBold(true);
    lbCodigo->setFont(grande);
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* ok = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Insira o identificador no leitor"), this), 0, Qt::AlignCenter);
    layout->addWidget(lbCodigo, 1);
    layout->addWidget(botoes);
    resize(320, 160);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TfmLerIbutton::LeIdentificador);
    Timer1->start();
}

QString TfmLerIbutton::Codigo() const
{
    return lbCodigo->text();
}

void TfmLerIbutton::LeIdentificador()
{
    const int sessao = tmex_.TMExtendedStartSession(PortaLeitor, TipoAdaptador);
    // Zero or less means that no session was opened, so there is none to end; the next tick tries
    // again.
    if (sessao <= 0)
        return;
    // Setup is repeated on each tick until it returns 1 or 2, then skipped for the rest of the
    // dialog's life.
    if (!AdaptadorPronto) {
        const int r = tmex_.TMSetup(sessao);
        AdaptadorPronto = r == 1 || r == 2;
    }
    // Zeroed afresh on each tick, so no search position carries over from the previous one.
    QByteArray estado(15360, '\0');
    if (AdaptadorPronto && tmex_.TMNext(sessao, estado) == 1) {
        Tmex::Rom rom{};
        tmex_.TMRom(sessao, estado, rom);
        // When no code comes back the label is left alone, so a code stays on show after the
        // button leaves the reader.
        if (const auto codigo = LeituraCracha::CodigoIbutton(rom, InicioCodigo, TamanhoCodigo))
            lbCodigo->setText(*codigo);
    }
    tmex_.TMEndSession(sessao);
}

void TfmLerIbutton::done(int resultado)
{
    // accept() and reject() both end here. The timer stops first so that no later tick opens a
    // session on the closed port.
    Timer1->stop();
    const int sessao = tmex_.TMExtendedStartSession(PortaLeitor, TipoAdaptador);
    if (sessao > 0)
        tmex_.TMClose(sessao);
    QDialog::done(resultado);
}
