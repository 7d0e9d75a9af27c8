/*
 * Shows a frameless modal window while the driver runs one step, then closes it with the step's
 * outcome. exec schedules executaPasso, which runs the driver inside the dialog's event loop; the
 * driver's signals update the label and bar through the two limiters. While executando_ is set,
 * the window refuses to close.
 */
#include "drivers/henry/hexa/TfHexa.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/settings/IniFile.h"
#include "core/ui/PosicaoPainel.h"
#include "core/ui/ProgressoLimitado.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TfHexa::TfHexa(QWidget* parent) : TfHexa(PerfilHexa{}, parent) {}

TfHexa::TfHexa(const PerfilHexa& perfil, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), driver_(perfil, this),
      lbStatus_(new QLabel(this)), ProgressBar2_(new QProgressBar(this)),
      progresso_(new ProgressoLimitado(this)), textos_(new ProgressoLimitado(this))
{
    setObjectName(QStringLiteral("fHexa"));
    setWindowTitle(perfil.titulo);
    setWindowOpacity(220.0 / 255.0);
    setFixedSize(273, 102);
    lbStatus_->setObjectName(QStringLiteral("lbStatus"));
    lbStatus_->setAlignment(Qt::AlignCenter);
    ProgressBar2_->setObjectName(QStringLiteral("ProgressBar2"));
    ProgressBar2_->setTextVisible(false);
    ProgressBar2_->hide();
    auto* painel = new QVBoxLayout(this);
    painel->addWidget(lbStatus_, 1);
    painel->addWidget(ProgressBar2_);
    PosicionaForaDoDono(this);

    driver_.LeSistemaIni(dmDados ? dmDados->ArquivoIni
                                 : IniFile(Globais::PastaSistema + QStringLiteral("sistema.ini")));
    connect(&driver_, &DriverHexa::status, this,
            [this](const QString& texto) { textos_->atualiza([this, texto] { lbStatus_->setText(texto); }); });
    connect(&driver_, &DriverHexa::progresso, this, [this](int posicao, int maximo) {
        progresso_->atualiza([this, posicao, maximo] {
            ProgressBar2_->setVisible(maximo > 0);
            // At least 1, because a QProgressBar with both limits at 0 shows a busy animation. The
            // maximum goes first, since setValue ignores values outside the range.
            ProgressBar2_->setMaximum(qMax(maximo, 1));
            ProgressBar2_->setValue(qMin(posicao, qMax(maximo, 1)));
        });
    });
}

void TfHexa::ConfiguraConexao(const QString& host, int porta, const QString& login, const QString& senha)
{
    driver_.ConfiguraConexao(host, porta, login, senha);
}

int TfHexa::exec()
{
    executando_ = true;
    agendaPasso();
    return QDialog::exec();
}

void TfHexa::agendaPasso()
{
    // A zero delay runs the step only when the event loop turns, after QDialog::exec has started
    // it.
    QTimer::singleShot(0, this, &TfHexa::executaPasso);
}

void TfHexa::DefineColetor(int idColetor, const QSqlDatabase& banco)
{
    coletorDefinido_ = true;
    driver_.DefineColetor(idColetor, banco);
}

void TfHexa::executaPasso()
{
    // The current row is read again at every step until DefineColetor has named a clock, which
    // then holds for the window's life.
    if (!coletorDefinido_ && dmDados && dmDados->tbColetor->ativo() && !dmDados->tbColetor->vazio())
        driver_.DefineColetor(dmDados->tbColetor->inteiro(QStringLiteral("idcoletor")), dmDados->banco());
    driver_.Executa();
    progresso_->conclui();
    textos_->conclui();
    executando_ = false;
    done(driver_.CodigoRetorno() == 0 ? Accepted : Rejected);
}

void TfHexa::closeEvent(QCloseEvent* evento)
{
    // Executa() may still be on the stack, waiting in its own event loop; closing now would end
    // the modal run under it.
    if (executando_)
        evento->ignore();
    else
        QDialog::closeEvent(evento);
}

void TfHexa::reject()
{
    if (!executando_)
        QDialog::reject();
}
