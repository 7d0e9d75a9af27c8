/*
 * Drives an AFD collection from a modal window along one of two paths. Starting one checks the
 * file name and the filter, reserves the file and disables the controls. A 7X clock only begins
 * its download there and ends later through HabilitaTela and Timer1; the other models finish
 * within the same call. The disabled controls double as the "collecting" state that blocks
 * closing, aguardaKernel_ marks a download still running, concluiKernel_ one whose log row is
 * still to be closed, and reservado_ the empty file to remove if nothing was written.
 */
#include "operations/coleta/TfmColetaREP.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/ArquivoParaGravar.h"
#include "core/ui/Mensagens.h"
#include "core/ui/ProgressoLimitado.h"
#include "core/util/MomentoLocal.h"
#include "operations/coleta/ArquivoCompactadoAFD.h"
#include "operations/coleta/ColetaHenry.h"
#include "operations/coleta/ColetaID671.h"
#include "operations/coleta/ColetaVendor.h"
#include "operations/coleta/EmpregadorColeta.h"
#include "operations/coleta/RegistrosColeta7x.h"
#include "operations/coleta/VerificacaoRH.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

Q_LOGGING_CATEGORY(lcColeta, "kyv.coleta")

namespace {

// The filter's start as the computer's local time; none when the filter is off.
std::optional<QDateTime> InicioDoFiltro(const FiltroAFD& filtro)
{
    if (filtro.forma != FiltroAFD::Forma::PosteriorA)
        return std::nullopt;
    return MomentoLocal(filtro.momento.date(), filtro.momento.time());
}

QString ModeloDoColetor()
{
    // With no open table or no row the model is an empty text, so the field is never read without
    // a record under it.
    return dmDados && dmDados->tbColetor->ativo() && !dmDados->tbColetor->vazio()
               ? dmDados->tbColetor->texto(QStringLiteral("tipoequipamento"))
               : QString();
}

} // namespace

QString PerguntaSubstituir(const QString& arquivo)
{
    return QStringLiteral("O arquivo %1 já existe. Substituir?").arg(arquivo);
}

TfmColetaREP::TfmColetaREP(Kernel7x* kernel, std::function<void(QProgressBar*)> defineProgresso, QWidget* pai)
    : QDialog(pai), kernel_(kernel), defineProgresso_(std::move(defineProgresso))
{
    setObjectName(QStringLiteral("fmColetaREP"));
    setWindowTitle(QStringLiteral("Coletar dados do AFD"));
    montaTela();

    qyLocalizaEmpresa = new Dataset(QStringLiteral("qyLocalizaEmpresa"), this);
    if (dmDados)
        qyLocalizaEmpresa->setConexao(dmDados->ConexaoBD.nome());

    const QDateTime agora = QDateTime::currentDateTime();
    // The name carries two digits each for year, month, day, hour and minute, so two windows
    // opened within the same minute propose the same file. reservaArquivo deals with such a clash
    // when the collection starts.
    Edit1->setText(Globais::PastaSistema + QStringLiteral("AFD") +
                   agora.toString(QStringLiteral("yyMMddHHmm")) + QStringLiteral(".TXT"));
    // The digits in this format are literal text and only MM and yyyy are replaced, so the filter
    // starts at midnight on the first day of the current month.
    edData->setText(agora.toString(QStringLiteral("01/MM/yyyy 00:00")));
    if (defineProgresso_)
        defineProgresso_(ProgressBar1);
    fmColetaREP = this;
}

TfmColetaREP::~TfmColetaREP()
{
    // Cleared only when it still points here, so that destroying an older window does not wipe the
    // pointer set by a newer one.
    if (fmColetaREP == this)
        fmColetaREP = nullptr;
    // done() empties this function after using it, so the call happens here only when the window
    // is destroyed without having passed through done().
    if (defineProgresso_)
        defineProgresso_(nullptr);
}

void TfmColetaREP::montaTela()
{
    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                         "stop:0 #1e3c96, stop:1 white); }"));
    auto* Label1 = new QLabel(QStringLiteral("Coleta do AFD"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: white; font-size: 20pt; font-weight: bold"));
    auto* faixa = new QHBoxLayout(Panel1);
    faixa->addWidget(Label1);

    auto* Label2 = new QLabel(QStringLiteral("Arquivo de coleta"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("Localizar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    CheckBox1 = new QCheckBox(QStringLiteral("Filtrar por data:"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    edData = new QLineEdit(this);
    edData->setObjectName(QStringLiteral("edData"));
    // The mask only shapes the typing and would let 99/99/9999 99:99 through. Whether the text is
    // a usable date is decided by FiltroDaColeta when the collection starts.
    edData->setInputMask(QStringLiteral("00/00/9999 99:99;_"));
    edData->setMaximumWidth(140);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);

    actColetar = new QAction(QStringLiteral("&Coletar"), this);
    actColetar->setObjectName(QStringLiteral("actColetar"));
    actColetar->setShortcut(QKeySequence(Qt::Key_F3));
    ActSair = new QAction(QStringLiteral("&Fechar"), this);
    ActSair->setObjectName(QStringLiteral("ActSair"));
    addActions({actColetar, ActSair});
    auto* ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont negrito = ToolBar1->font();
    negrito.setBold(true);
    ToolBar1->setFont(negrito);
    ToolBar1->addAction(actColetar);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActSair);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    Timer1->setSingleShot(true);

    auto* campos = new QGridLayout;
    campos->addWidget(Label2, 0, 0, 1, 2);
    campos->addWidget(Edit1, 1, 0, 1, 2);
    campos->addWidget(Button1, 1, 2);
    campos->addWidget(CheckBox1, 2, 0);
    campos->addWidget(edData, 2, 1, Qt::AlignLeft);
    campos->addWidget(ProgressBar1, 3, 0, 1, 3);
    campos->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    layout->addWidget(ToolBar1);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 6, 10, 10);
    corpo->addLayout(campos);
    layout->addLayout(corpo);
    layout->addStretch(1);
    resize(520, 240);

    connect(Button1, &QPushButton::clicked, this, &TfmColetaREP::Button1Click);
    connect(actColetar, &QAction::triggered, this, &TfmColetaREP::actColetarExecute);
    // Goes through close() so that closeEvent can refuse while collecting and can finish a pending
    // 7X collection first.
    connect(ActSair, &QAction::triggered, this, &QDialog::close);
    connect(Timer1, &QTimer::timeout, this, &TfmColetaREP::Timer1Timer);
}

ColetaAFD TfmColetaREP::Coleta() const
{
    // Filled by position, so the order must follow the fields of ColetaAFD. The date text goes
    // along even with the box unchecked; the flag before it tells whether the filter is on.
    return {Edit1->text(), CheckBox1->isChecked(), edData->text(), EmpregadorDaConsulta(*qyLocalizaEmpresa)};
}

// Serves both this window's own locking and the report that a 7X download ended. What tells them
// apart is aguardaKernel_: an enabling call while it is set is taken as the end of the download.
void TfmColetaREP::HabilitaTela(bool habilitar, bool iniciaTimer)
{
    for (QAction* acao : {actColetar, ActSair})
        acao->setEnabled(habilitar);
    for (QWidget* controle : std::initializer_list<QWidget*>{CheckBox1, Edit1, Button1, edData})
        controle->setEnabled(habilitar);
    // The exchange clears the flag, so a repeated report cannot overwrite concluiKernel_ or
    // release the file a second time. The download's result is kept there for Timer1Timer, which
    // may run from the timer or earlier by a direct call.
    if (habilitar && std::exchange(aguardaKernel_, false)) {
        concluiKernel_ = iniciaTimer;
        liberaReserva(); // the Kernel wrote the file, or nothing
    }
    if (iniciaTimer)
        Timer1->start();
}

bool TfmColetaREP::coletando() const
{
    // Button1 stands for all the controls HabilitaTela switches. Taking it out of that list, or
    // enabling it elsewhere, would let the window close in the middle of a collection.
    return !Button1->isEnabled();
}

void TfmColetaREP::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // The flag limits the employer lookup to the first show. The zero timer delays it until the
    // event loop runs again, because FormShow may open a message box or end the dialog, which
    // should not happen inside the show event.
    if (!std::exchange(mostrada_, true))
        QTimer::singleShot(0, this, &TfmColetaREP::FormShow);
}

void TfmColetaREP::FormShow()
{
    // Without SQL for the model the lookup is skipped and the dataset stays closed, which is why
    // actColetarExecute tests ativo() before reading it again.
    const std::optional<QString> sql = SqlLocalizaEmpresa(ModeloDoColetor());
    if (!sql)
        return;
    try {
        qyLocalizaEmpresa->setSql(*sql);
        dmDados->RemoveNoLock(this);
        qyLocalizaEmpresa->setParametro(QStringLiteral("pidcoletor"), IdColetor);
        qyLocalizaEmpresa->abrir();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        done(Rejected);
        return;
    }
    if (qyLocalizaEmpresa->vazio()) {
        Mensagens::informacao(QStringLiteral("Receba a empresa antes de coletar!"));
        done(Rejected);
    }
}

void TfmColetaREP::Button1Click()
{
    QString pasta = Globais::PastaSistema;
    if (dmDados)
        pasta = ler(dmDados->ArquivoIni, Chaves::QuillomInitialDir, Globais::PastaSistema);
    // A new dialog each time: it starts without the name chosen before. "&Coletar" asks
    // before replacing a file.
    if (const std::optional<QString> escolhido = EscolheArquivoParaGravar(
            this, {QString(), pasta.isEmpty() ? Globais::PastaSistema : pasta, {QStringLiteral("Arquivos texto (*.txt)")}}))
        Edit1->setText(*escolhido);
    // Also runs after a cancelled dialog, so a name typed by hand is completed too: "coleta"
    // becomes "coleta.txt", while "coleta.dat" stays as it is.
    if (QFileInfo(Edit1->text()).suffix().isEmpty())
        Edit1->setText(Edit1->text() + QStringLiteral(".txt"));
}

// The checks that can refuse the collection come before the controls are disabled, so their early
// returns leave the window usable. From HabilitaTela(false, false) on, the way out is either the
// cleanup at the end or, for a 7X download, the Kernel's report.
void TfmColetaREP::actColetarExecute()
{
    if (Edit1->text().trimmed().isEmpty()) {
        Mensagens::informacao(
            QStringLiteral("Favor informar um arquivo para ser gerado o Arquivo Fonte de Dados!"));
        return;
    }
    // Read again: a REP number the previous collection read from the clock is known now.
    if (qyLocalizaEmpresa->ativo()) {
        try {
            qyLocalizaEmpresa->abrir();
        } catch (const ErroSistema& e) {
            Mensagens::erro(e.mensagem());
            return;
        }
    }
    const ColetaAFD coleta = Coleta();
    // Checked before the file is reserved, so a bad date creates no file. coleta7X relies on this
    // test, since it dereferences the same filter without checking it.
    if (!FiltroDaColeta(coleta)) {
        Mensagens::aviso(
            QStringLiteral("A data do filtro \"%1\" não é válida. Informe a data e a hora no formato "
                           "dd/mm/aaaa hh:mm.")
                .arg(coleta.data));
        return;
    }
    if (!reservaArquivo(coleta.arquivo))
        return;
    // The pending end still needs IdLogColeta and arquivo7X_, which coleta7X overwrites, so it has
    // to be finished before the new collection begins.
    if (Timer1->isActive()) // the previous 7X collection is closed first
        Timer1Timer();
    HabilitaTela(false, false);
    // Becomes true only when a 7X download is left running. An exception leaves it false, so the
    // cleanup below still unlocks the window.
    bool aguarda = false;
    try {
        if (!dmDados)
            throw ErroSistema(QStringLiteral("Sem conexão com o banco de dados."));
        const RelogioColeta relogio = RelogioDoColetor(*dmDados->tbColetor);
        if (relogio.modelo == Modelo::M7X) {
            aguarda = coleta7X(coleta);
        } else {
            coletaPorDriver(coleta, relogio);
            // Comes before the HR check, which looks for the file on disk: a placeholder the
            // driver left empty is gone by then and is not checked.
            liberaReserva();
            verificaRH(coleta.arquivo);
        }
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    } catch (const std::exception& e) {
        Mensagens::erro(QString::fromUtf8(e.what()));
    }
    if (!aguarda) {
        liberaReserva();
        // Cleared before the controls are enabled; otherwise HabilitaTela would take this call for
        // the end of a download.
        aguardaKernel_ = false;
        HabilitaTela(true, false);
    }
}

bool TfmColetaREP::reservaArquivo(const QString& arquivo)
{
    // Drops a placeholder still held from before, since reservado_ remembers a single name.
    liberaReserva();
    // Created empty now, so that no other collection takes the name meanwhile.
    QFile novo(arquivo);
    // NewOnly makes the existence test and the creation one step, and the open fails if the file
    // is already there. reservado_ is set only on this branch, so liberaReserva cannot delete a
    // file that existed before the collection.
    if (novo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        reservado_ = arquivo;
        return true;
    }
    if (!QFileInfo::exists(arquivo)) // the writer tells what is wrong with the name
        return true;
    if (PodeSubstituir(arquivo, PerguntaSubstituir(arquivo)))
        return true;
    Edit1->setFocus();
    Edit1->selectAll();
    return false;
}

void TfmColetaREP::liberaReserva()
{
    // Taking the name out first makes a second call do nothing, so several exits may call this
    // freely. The size test keeps a file that received even one byte.
    const QString arquivo = std::exchange(reservado_, QString());
    const QFileInfo info(arquivo);
    if (!arquivo.isEmpty() && info.isFile() && info.size() == 0)
        QFile::remove(arquivo);
}

void TfmColetaREP::coletaPorDriver(const ColetaAFD& coleta, const RelogioColeta& relogio)
{
    const QString& modelo = relogio.modelo;
    ProgressBar1->setValue(ProgressBar1->minimum());
    ProgressoLimitado barra(nullptr, intervaloBarraMs_);
    const auto progresso = [this, &barra](int posicao, int maximo) {
        if (maximo <= 0) // no count to show
            return;
        barra.atualiza([this, posicao, maximo] {
            ProgressBar1->setMaximum(maximo);
            // The position is held within the bar's range: with a maximum of 100, a report of 120
            // shows 100 and one of -1 shows 0.
            ProgressBar1->setValue(qBound(0, posicao, maximo));
        });
    };
    QStringList avisos;
    // A returned value settles the collection, as success or as a failure message. Without one,
    // the model is compared with the vendors below.
    const std::optional<Retorno> retorno = ColetaHenry(relogio, coleta, progresso, avisos, this);
    barra.conclui();
    if (!avisos.isEmpty())
        Mensagens::aviso(avisos.join(u'\n'));
    if (retorno) {
        if (retorno->sucesso()) {
            mostraColetado();
        } else {
            Mensagens::informacao(QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ") +
                                  retorno->texto);
        }
    } else if (modelo == Modelo::CLASS || modelo == Modelo::TOPD) {
        const MensagemColeta fim =
            modelo == Modelo::CLASS
                ? ColetaIDClass(relogio, EnderecoIDClass(*dmDados->tbColetor), coleta, IdColetor, this)
                : ColetaTopData(relogio, coleta, IdColetor, this);
        if (fim.tipo == MensagemColeta::Tipo::Aviso)
            Mensagens::aviso(fim.texto);
        else
            Mensagens::informacao(fim.texto);
    } else if (modelo == Modelo::CI671) {
        const auto confirma = [](const QString& impressao) {
            return Mensagens::pergunta(TextoConfirmaCertificado(impressao));
        };
        QStringList recusados;
        // Here an empty text means success and other text is the failure to show. The refused
        // items are listed first in either case.
        const QString falha = ColetaID671(relogio, IdColetor, dmDados->banco(), coleta, confirma,
                                          TempoAFDID671Ms(dmDados->ArquivoIni), recusados, this);
        if (!recusados.isEmpty())
            Mensagens::aviso(recusados.join(u'\n'));
        if (falha.isEmpty())
            mostraColetado();
        else
            Mensagens::aviso(falha);
    }
}

void TfmColetaREP::mostraColetado()
{
    ProgressBar1->setValue(ProgressBar1->maximum()); // full also when nothing was new
    Mensagens::informacao(ArquivoColetado);
}

bool TfmColetaREP::coleta7X(const ColetaAFD& coleta)
{
    const std::optional<QDateTime> inicio = InicioDoFiltro(*FiltroDaColeta(coleta));
    // The log row is opened before the download starts, so IdLogColeta is already set if the end
    // is reported during the call.
    IdLogColeta = AbreLogColeta(*dmDados->tbLogColeta, IdColetor, inicio, QDateTime::currentDateTime());
    arquivo7X_ = coleta.arquivo;
    concluiKernel_ = false;
    // Set first: a Kernel may report the end before its call returns.
    aguardaKernel_ = true;
    // A missing kernel_ counts as a download that did not start. With a filter start the Kernel is
    // asked by date, otherwise for the whole file.
    const bool iniciou =
        kernel_ && (inicio ? kernel_->RecebeAFDPorData(IndiceKernel, coleta.arquivo, SEmpregador{}, *inicio)
                           : kernel_->RecebeAFD(IndiceKernel, coleta.arquivo));
    if (!iniciou) {
        aguardaKernel_ = false;
        Mensagens::informacao(QStringLiteral("Não foi possível gerar o AFD!"));
        return false;
    }
    // Returns the flag and not simply true: if HabilitaTela already ran during the call, it is
    // false, and the caller does not wait for a report that has come.
    return aguardaKernel_;
}

// Runs on the timer's tick, or directly when a new collection or the closing of the window cannot
// wait for it. Stopping the timer and exchanging the flag make the closing steps happen once per
// download. An error while closing the log row ends the method before the copy and the HR check.
void TfmColetaREP::Timer1Timer()
{
    Timer1->stop();
    if (!std::exchange(concluiKernel_, false))
        return;
    try {
        FechaLogColeta(*dmDados->tbLogColeta, IdLogColeta, QDateTime::currentDateTime());
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    Mensagens::informacao(QStringLiteral("Coleta do AFD concluída!"));
    // The file may be absent: if the Kernel wrote nothing, HabilitaTela has already removed the
    // empty placeholder.
    if (QFile::exists(arquivo7X_)) {
        SalvaAFD(arquivo7X_, Globais::IdPermissoAtual);
        verificaRH(arquivo7X_);
    }
}

bool TfmColetaREP::SalvaAFD(const QString& arquivo, int idPermisso)
{
    try {
        // Thrown inside the try, so a missing connection ends like a failed write: a log line and
        // false.
        if (!dmDados)
            throw ErroSistema(QStringLiteral("sem conexão com o banco de dados"));
        GravaBackupAFD(*dmDados->TbBackupAFD, CompactaArquivoAFD(arquivo), idPermisso,
                       QDateTime::currentDateTime());
        return true;
    } catch (const ErroSistema& e) {
        qCWarning(lcColeta) << "cópia do AFD em tbbackupafd:" << e.mensagem();
        return false;
    }
}

void TfmColetaREP::verificaRH(const QString& arquivo)
{
    if (!dmDados || !QFile::exists(arquivo))
        return;
    const int nivel = dmDados->ArquivoIni.lerInteiro(QString::fromLatin1(Chaves::IntegraNivel.secao),
                                                     QString::fromLatin1(Chaves::IntegraNivel.chave),
                                                     Chaves::IntegraNivelAfdPadrao);
    // Level 2 skips the check; other numbers run it.
    if (nivel == 2)
        return;
    // Errors are shown here, so a failed check is not reported as an error of the collection that
    // came before it.
    try {
        ImportaAFDTarvelon(arquivo);
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

bool TfmColetaREP::ImportaAFDTarvelon(const QString& arquivo)
{
    if (!verificacaoRH_ || !QFile::exists(arquivo))
        return false;
    return verificacaoRH_->ImportaAFDTarvelon(arquivo, this);
}

void TfmColetaREP::done(int resultado)
{
    // Escape reaches done() through reject() without a close event, so the test in closeEvent
    // alone would not keep the window open.
    if (coletando())
        return;
    // Emptying the function while calling it gives the bar back once; the destructor then finds
    // nothing to call.
    if (defineProgresso_)
        std::exchange(defineProgresso_, {})(nullptr);
    liberaReserva();
    QDialog::done(resultado);
}

void TfmColetaREP::closeEvent(QCloseEvent* evento)
{
    if (coletando()) {
        evento->ignore();
        return;
    }
    if (Timer1->isActive()) // a 7X collection that ended is closed now
        Timer1Timer();
    QDialog::closeEvent(evento);
}
