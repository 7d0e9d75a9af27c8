/*
 * Runs one clock exchange behind a small modal window with two progress bars and a cancel button.
 * The Abre methods only store the host, port, command and operation fields; exec() then queues
 * executa(), which connects, runs either a simple command or a longer operation, disconnects and
 * closes the window with the outcome. The result itself lives in troca_, whose signals drive the
 * label and the upper bar, while the operation's callback drives the lower one. While the exchange
 * runs, podeFechar_ blocks every other way of closing the window.
 */
#include "drivers/henry/prisma/TfmPrisma.h"

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/PosicaoPainel.h"
#include "core/ui/ProgressoLimitado.h"
#include "drivers/henry/prisma/ComandoSimplesPrisma.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The maximum goes first because QProgressBar ignores a value outside its range: with the old
// maximum at 100, setting 250 of 300 in the other order would be dropped.
void Mostra(QProgressBar* barra, qsizetype posicao, qsizetype maximo)
{
    barra->setMaximum(static_cast<int>(maximo));
    barra->setValue(static_cast<int>(posicao));
}

} // namespace

TfmPrisma::TfmPrisma(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      lbStatus_(new QLabel(QStringLiteral("Comunicando..."), this)), pbPacote_(new QProgressBar(this)),
      pbItens_(new QProgressBar(this)),
      progressoPacote_(new ProgressoLimitado(this)), progressoItens_(new ProgressoLimitado(this))
{
    setObjectName(QStringLiteral("fmPrisma"));
    setWindowTitle(QStringLiteral("Comunicação com prisma"));
    setFixedSize(421, 63);

    auto* figura = new QLabel(this);
    figura->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32));
    lbStatus_->setObjectName(QStringLiteral("lbStatus"));
    QFont negrito = lbStatus_->font();
    negrito.setBold(true);
    lbStatus_->setFont(negrito);
    pbPacote_->setObjectName(QStringLiteral("pbPacote"));
    pbItens_->setObjectName(QStringLiteral("pbItens"));
    for (QProgressBar* barra : {pbPacote_, pbItens_}) {
        barra->setTextVisible(false);
        barra->setMaximumHeight(10);
        barra->setValue(0);
    }
    auto* direita = new QVBoxLayout;
    direita->addWidget(lbStatus_);
    direita->addWidget(pbPacote_);
    direita->addWidget(pbItens_);
    auto* painel = new QHBoxLayout(this);
    painel->setContentsMargins(6, 4, 6, 4);
    painel->addWidget(figura);
    painel->addLayout(direita, 1);
    // A silent clock takes every try before the exchange ends: the operator may stop it.
    auto* btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Without this, Enter could press the button, as push buttons in a dialog are auto-default,
    // and stop the exchange by accident.
    btCancelar->setAutoDefault(false);
    painel->addWidget(btCancelar);
    // The exchange passes this button to each wait it starts, in both conecta and Envia.
    troca_.defineEntradaNaEspera(btCancelar);
    // The button does not close the window. Cancela ends the exchange, control returns to
    // executa(), and that closes it.
    connect(btCancelar, &QPushButton::clicked, &troca_, &TrocaPrisma::Cancela);

    PosicionaForaDoDono(this);

    // The data module may not exist; the setting's default is then used.
    TamanhoLote = dmDados ? ler(dmDados->ArquivoIni, Chaves::NumRegistro) : Chaves::NumRegistro.padrao;

    connect(&troca_, &TrocaPrisma::comunicando, this,
            [this] { lbStatus_->setText(QStringLiteral("Comunicando...")); });
    connect(&troca_, &TrocaPrisma::tentativa, this,
            [this](int numero) { lbStatus_->setText(QStringLiteral("Tentativa %1").arg(numero)); });
    connect(&troca_, &TrocaPrisma::progressoPacote, this, [this](qsizetype posicao, qsizetype maximo) {
        // The values are captured by copy, so the update stays valid whenever the limiter runs it.
        progressoPacote_->atualiza([this, posicao, maximo] { Mostra(pbPacote_, posicao, maximo); });
    });
}

void TfmPrisma::AbreComunicacao(const QString& host, int porta, const QString& comando,
                                const QList<LinhaListaPrisma>& lista)
{
    host_ = host;
    porta_ = porta;
    comandoAtual_ = comando.left(2);
    parametroComando_ = comando.mid(2);
    // Replaced on every call, so without an argument the list of an earlier exchange is dropped.
    ListaOrigem = lista;
}

void TfmPrisma::AbreComunicacaoColaborador(const QString& host, int porta, int idColaborador,
                                           const QString& matricula, const QString& operacao)
{
    abreParaColaborador(host, porta, QStringLiteral("EU"), matricula, operacao);
    IdColaborador = idColaborador;
}

void TfmPrisma::AbreComunicacaoDigitais(const QString& host, int porta, int idColaborador,
                                        const QString& matricula, const QString& operacao)
{
    abreParaColaborador(host, porta, QStringLiteral("ED"), matricula, operacao);
    IdColaborador = idColaborador;
}

void TfmPrisma::abreParaColaborador(const QString& host, int porta, const QString& comando,
                                    const QString& matricula, const QString& operacao)
{
    // Comes first because it sets the command and empties ListaOrigem; the two-letter "EU" and
    // "ED" leave ParametroComando empty.
    AbreComunicacao(host, porta, comando);
    ModoColaborador = true;
    MatriculaColaborador = matricula;
    OperacaoColaborador = operacao;
}

int TfmPrisma::exec()
{
    podeFechar_ = false;
    // A zero timer fires only once the event loop of QDialog::exec() runs. Called directly,
    // executa() would finish, and call done(), before the dialog had been opened.
    QTimer::singleShot(0, this, &TfmPrisma::executa);
    return QDialog::exec();
}

void TfmPrisma::executa()
{
    lbStatus_->setText(QStringLiteral("Comunicando..."));
    mmStatus_.clear();
    // When the connection fails, the command is skipped and the failure recorded in troca_ decides
    // the result below.
    if (troca_.Conecta(host_, porta_)) {
        if (ComandoSimples(comandoAtual_))
            ExecutaComandoSimples(troca_, comandoAtual_, Globais::DadosComando, mmStatus_);
        else
            ExecutaOperacao(
                troca_, dmDados, comandoAtual_, parametroComando_, *this, mmStatus_,
                [this](int posicao, int maximo) {
                    progressoItens_->atualiza([this, posicao, maximo] { Mostra(pbItens_, posicao, maximo); });
                    emit progresso(posicao, maximo);
                },
                familia());
    }
    troca_.Desconecta();
    progressoPacote_->conclui();
    progressoItens_->conclui();
    // Released only after the connection is dropped and both bars are brought up to date, just
    // before the window closes.
    podeFechar_ = true;
    done(troca_.CodigoRetorno() == 0 ? Accepted : Rejected);
}

void TfmPrisma::closeEvent(QCloseEvent* evento)
{
    if (!podeFechar_)
        evento->ignore();
    else
        QDialog::closeEvent(evento);
}

// Esc arrives here and not in closeEvent. Letting it through would end exec() while executa() was
// still working on this object.
void TfmPrisma::reject()
{
    if (podeFechar_)
        QDialog::reject();
}
