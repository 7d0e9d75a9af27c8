/*
 * Collects the digits a serial card reader sends while a dialog is open. The constructor sets up
 * the port without opening it, and the first show opens it. From then on each arrival of data is
 * filtered to hexadecimal digits and appended to lbCartao, which is both the display and the only
 * buffer. Codigo() reads that same label, so changing its text changes the result.
 */
#include "registers/colaboradores/TfLerProximidade.h"

#include "core/settings/IniFile.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "platform/serial/PortaCom.h"
#include "registers/colaboradores/LeituraCracha.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QVBoxLayout>

TfLerProximidade::TfLerProximidade(const IniFile& ini, QWidget* pai)
    : QDialog(pai), Porta(new QSerialPort(this)),
      nomePorta_(QStringLiteral("COM") + ini.lerTexto(QStringLiteral("LEITOR"), QStringLiteral("PORTAPROX"),
                                                      QStringLiteral("1")))
{
    setObjectName(QStringLiteral("fLerProximidade"));
    setWindowTitle(QStringLiteral("Colaboradores"));
    lbCartao = new QLabel(this);
    lbCartao->setObjectName(QStringLiteral("lbCartao"));
    lbCartao->setAlignment(Qt::AlignCenter);
    QFont grande = lbCartao->font();
    grande.setPointSize(grande.pointSize() + 8);
    grande.setBold(true);
    lbCartao->setFont(grande);
    auto* botoes = new QDialogButtonBox(this);
    // ActionRole keeps this button from emitting the box's accepted signal, so confirma() alone
    // decides whether the dialog closes.
    QPushButton* ok = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::ActionRole);
    ok->setObjectName(QStringLiteral("btOK"));
    QPushButton* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(ok, &QPushButton::clicked, this, &TfLerProximidade::confirma);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Colaboradores"), this).painel);
    layout->addWidget(new QLabel(QStringLiteral("Insira o cartão no leitor"), this), 0, Qt::AlignCenter);
    layout->addWidget(lbCartao, 1);
    layout->addWidget(botoes);
    resize(340, 200);

    const QString dispositivo = PortaCom::Dispositivo(ini, nomePorta_);
    // With no device found for the "COM" name, the name itself is used as the port.
    Porta->setPortName(dispositivo.isEmpty() ? nomePorta_ : dispositivo);
    Porta->setBaudRate(QSerialPort::Baud9600);
    Porta->setDataBits(QSerialPort::Data8);
    Porta->setParity(QSerialPort::NoParity);
    Porta->setStopBits(QSerialPort::OneStop);
    Porta->setFlowControl(QSerialPort::NoFlowControl);
    // The serial port may deliver one card in several pieces, so the text is appended; replacing
    // it would keep just the last piece.
    connect(Porta, &QSerialPort::readyRead, this,
            [this] { lbCartao->setText(lbCartao->text() + LeituraCracha::Hexadecimais(Porta->readAll())); });
}

QString TfLerProximidade::Codigo() const
{
    return lbCartao->text();
}

void TfLerProximidade::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // A dialog can be shown more than once; the flag allows a single attempt to open the port,
    // even if that attempt fails.
    if (std::exchange(aberta_, true))
        return;
    if (!Porta->open(QIODevice::ReadOnly)) {
        Mensagens::erro(QStringLiteral("Não foi possível abrir a porta %1 (%2): %3")
                            .arg(nomePorta_, Porta->portName(), Porta->errorString()));
        return;
    }
    // Qt accepts changes to these two lines only while the port is open, hence their place after
    // open().
    Porta->setDataTerminalReady(false);
    Porta->setRequestToSend(false);
}

void TfLerProximidade::confirma()
{
    if (!lbCartao->text().isEmpty())
        accept();
}
