/*
 * Lets the operator choose what a MySQL backup holds and where it is saved, then runs GeraBackup
 * in the window's own thread. The path field is read-only and is filled from the save dialog, so
 * the backup action needs that choice first. While the backup runs, GeraBackup calls back into
 * Progresso, which moves both bars and lets the window repaint. The action stays disabled
 * meanwhile, and the outcome is shown once the cursor is back to normal.
 */
#include "core/backup/TfmBackupMySQL.h"

#include "core/Globais.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/ArquivoParaGravar.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

// The date format is read from the settings once, here; a change made while the window is open
// counts only for the next one.
TfmBackupMySQL::TfmBackupMySQL(QSqlDatabase db, const IniFile& ini, QWidget* pai)
    : QDialog(pai), db_(std::move(db)), formatoData_(ler(ini, Chaves::BkpFormatoData))
{
    setObjectName(QStringLiteral("fmBackupMySQL"));
    setWindowTitle(QCoreApplication::applicationName());
    montaTela();
}

void TfmBackupMySQL::montaTela()
{
    auto* grupo = new QGroupBox(QStringLiteral("Tipo de Backup"), this);
    grupo->setObjectName(QStringLiteral("rgTipo"));
    rbCompleto = new QRadioButton(QStringLiteral("Backup Completo"), grupo);
    rbCompleto->setObjectName(QStringLiteral("rbCompleto"));
    // One option is checked from the start, and radio buttons of one parent exclude each other, so
    // Tipo() always finds a choice.
    rbCompleto->setChecked(true);
    rbEstrutura = new QRadioButton(QStringLiteral("Estrutura "), grupo);
    rbEstrutura->setObjectName(QStringLiteral("rbEstrutura"));
    rbDados = new QRadioButton(QStringLiteral("Dados"), grupo);
    rbDados->setObjectName(QStringLiteral("rbDados"));
    auto* linhaTipos = new QHBoxLayout(grupo);
    for (QRadioButton* opcao : {rbCompleto, rbEstrutura, rbDados})
        linhaTipos->addWidget(opcao);

    auto* rotulo = new QLabel(QStringLiteral("Salvar Backup em"), this);
    edArquivo = new QLineEdit(this);
    edArquivo->setObjectName(QStringLiteral("edArquivo"));
    edArquivo->setReadOnly(true);
    rotulo->setBuddy(edArquivo);
    btArquivo = new QPushButton(QStringLiteral("..."), this);
    btArquivo->setObjectName(QStringLiteral("btArquivo"));
    btArquivo->setMaximumWidth(32);
    pbTabelas = new QProgressBar(this);
    pbTabelas->setObjectName(QStringLiteral("pbTabelas"));
    pbRegistros = new QProgressBar(this);
    pbRegistros->setObjectName(QStringLiteral("pbRegistros"));
    for (QProgressBar* barra : {pbTabelas, pbRegistros})
        barra->setValue(0);

    actBackup = new QAction(QStringLiteral("&Backup"), this);
    actBackup->setObjectName(QStringLiteral("actBackup"));
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    actFechar->setObjectName(QStringLiteral("actFechar"));

    auto* campos = new QGridLayout;
    campos->addWidget(grupo, 0, 0, 1, 2);
    campos->addWidget(rotulo, 1, 0, 1, 2);
    campos->addWidget(edArquivo, 2, 0);
    campos->addWidget(btArquivo, 2, 1);
    campos->addWidget(pbTabelas, 3, 0, 1, 2);
    campos->addWidget(pbRegistros, 4, 0, 1, 2);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 6, 10, 10);
    corpo->addLayout(campos);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Backup do sistema"), this).painel);
    layout->addWidget(BarraAcoes({actBackup, actFechar}, this));
    layout->addLayout(corpo);
    layout->addStretch(1);
    resize(520, 280);

    connect(btArquivo, &QPushButton::clicked, this, &TfmBackupMySQL::btArquivoClick);
    connect(actBackup, &QAction::triggered, this, &TfmBackupMySQL::actBackupExecute);
    connect(actFechar, &QAction::triggered, this, &QDialog::close);
}

// Completo is the fallback: it is returned when neither of the other two options is checked.
TipoBackup TfmBackupMySQL::Tipo() const
{
    if (rbEstrutura->isChecked())
        return TipoBackup::Estrutura;
    if (rbDados->isChecked())
        return TipoBackup::Dados;
    return TipoBackup::Completo;
}

// Relies on PastaSistema ending in "/": "C:/kyv/" gives "C:/kyv/Backup". mkpath also succeeds when
// the folder already exists, so this can be called on every click.
QString TfmBackupMySQL::PastaBackup()
{
    const QString pasta = Globais::PastaSistema + QStringLiteral("Backup");
    if (!QDir().mkpath(pasta))
        throw ErroArquivo(QStringLiteral("Não foi possível criar a Pasta para backup. Favor verificar!"));
    return pasta;
}

void TfmBackupMySQL::btArquivoClick()
{
    QString pasta;
    // A failure caught here ends the click before the dialog opens and leaves the path chosen
    // earlier in place.
    try {
        pasta = PastaBackup();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    // "&Backup" asks before replacing a file.
    if (const std::optional<QString> escolhido = EscolheArquivoParaGravar(
            this, {QStringLiteral("Salvar Backup em"), pasta, {QStringLiteral("txt (*.txt)")}}))
        edArquivo->setText(*escolhido);
}

void TfmBackupMySQL::actBackupExecute()
{
    if (edArquivo->text().isEmpty()) {
        Mensagens::aviso(QStringLiteral("Favor escolher um local para salvar o backup"));
        edArquivo->setFocus();
        return;
    }
    // Asked before anything is disabled, so a refusal returns with nothing to undo.
    if (!PodeSubstituir(edArquivo->text()))
        return;
    actBackup->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Enables "&Backup" and restores the cursor however the backup ends.
    struct Restaura
    {
        QAction* acao;
        ~Restaura()
        {
            QApplication::restoreOverrideCursor();
            acao->setEnabled(true);
        }
    };
    try {
        // Must live inside the try block: leaving it, by success or by exception, runs the
        // destructor before either message box opens, so the operator meets the message with a
        // normal cursor and the action enabled.
        const Restaura restaura{actBackup};
        GeraBackup backup(db_, formatoData_);
        // Gera calls this directly while it runs, and backup ends with the block, so the captured
        // window outlives the callback.
        backup.defineProgresso([this](const ProgressoBackup& p) { Progresso(p); });
        backup.Gera(edArquivo->text(), Tipo());
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    Mensagens::informacao(QStringLiteral("Backup realizado com sucesso"), QStringLiteral("Aviso"));
}

// Runs inside Gera, before each table, after each row and once at the end. Maximums are at least 1
// because a range of 0 to 0 turns a QProgressBar into a busy indicator: an empty table shows 0 of
// 1 instead. Events are handled at row 0, so at the start of each table, and then at rows 100, 200
// and so on, which keeps the cost per row low.
void TfmBackupMySQL::Progresso(const ProgressoBackup& progresso)
{
    pbTabelas->setMaximum(qMax(progresso.tabelas, 1));
    pbTabelas->setValue(progresso.tabela);
    pbRegistros->setMaximum(qMax(progresso.linhas, 1));
    pbRegistros->setValue(progresso.linha);
    // Repaints now and then; the operator's input waits for the end.
    if (progresso.linha % 100 == 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
