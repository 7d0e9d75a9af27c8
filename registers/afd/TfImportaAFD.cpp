/*
 * Takes an AFD file from the user's choice to the closing report, with the work on lines and
 * tables left to ArquivoAFDImportado and ImportacaoAFD. The file is read whole, its REP number
 * leads to a clock, and an unknown REP needs a model from the callback before a clock is added.
 * The lines are then classified, the user is asked about leaps in the numbering, and the new
 * records are stored while the bar advances. Early exits show their own message, and an
 * ErroSistema thrown on the way is shown by actImportarExecute, which also restores the window.
 */
#include "registers/afd/TfImportaAFD.h"

#include "core/Globais.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/ui/ProgressoLimitado.h"
#include "core/util/Erros.h"
#include "registers/afd/ArquivoAFDImportado.h"
#include "registers/afd/ImportacaoAFD.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TfImportaAFD::TfImportaAFD(QSqlDatabase db, EscolheModelo escolheModelo, QWidget* pai)
    : QDialog(pai), db_(std::move(db)), escolheModelo_(std::move(escolheModelo))
{
    setObjectName(QStringLiteral("fImportaAFD"));
    setWindowTitle(QStringLiteral("Importar AFD"));

    actImportar = new QAction(QStringLiteral("&Importar"), this);
    actImportar->setObjectName(QStringLiteral("actImportar"));
    actImportar->setShortcut(Qt::Key_F3);
    ActSair = new QAction(QStringLiteral("&Fechar"), this);
    ActSair->setObjectName(QStringLiteral("ActSair"));

    auto* rotulo = new QLabel(QStringLiteral("Arquivo a importar"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    rotulo->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Buttons in a QDialog are auto-default, so without this Enter in Edit1 would open the file
    // dialog.
    Button1->setAutoDefault(false);
    Button1->setFixedWidth(30);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMinimum(0);
    ProgressBar1->setVisible(false);

    auto* linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(Edit1, 1);
    linhaArquivo->addWidget(Button1);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 8, 10, 10);
    corpo->addWidget(rotulo);
    corpo->addLayout(linhaArquivo);
    corpo->addWidget(ProgressBar1);
    corpo->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Importar AFD"), this).painel);
    layout->addLayout(corpo, 1);
    layout->addWidget(BarraAcoes({actImportar, ActSair}, this));
    resize(520, 200);

    connect(Button1, &QPushButton::clicked, this, &TfImportaAFD::Button1Click);
    connect(actImportar, &QAction::triggered, this, &TfImportaAFD::actImportarExecute);
    connect(ActSair, &QAction::triggered, this, &QDialog::reject);
}

void TfImportaAFD::Button1Click()
{
    QFileDialog OpenDialog1(this, QStringLiteral("Arquivo a importar"), QFileInfo(Edit1->text()).path());
    OpenDialog1.setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1.setFileMode(QFileDialog::ExistingFile);
    if (OpenDialog1.exec() == QDialog::Accepted && !OpenDialog1.selectedFiles().isEmpty())
        Edit1->setText(OpenDialog1.selectedFiles().constFirst());
}

void TfImportaAFD::actImportarExecute()
{
    // An empty text, a missing file and a folder are all turned away here, before the window
    // changes state.
    if (!QFileInfo(Edit1->text()).isFile()) {
        Mensagens::informacao(QStringLiteral("Arquivo inválido!"));
        return;
    }
    // The import handles pending events while it stores lines, so an enabled action would let F3
    // start a second import inside the first.
    actImportar->setEnabled(false);
    try {
        importa();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
    // Runs after success, an early return or a caught error. When storing throws, importa does not
    // reach its own hiding of the bar, so it is hidden here too.
    ProgressBar1->setVisible(false);
    actImportar->setEnabled(true);
}

void TfImportaAFD::importa()
{
    QFile arquivo(Edit1->text());
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroArquivo(QStringLiteral("Não foi possível abrir %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
    // The lines are held in memory, so the file is closed before any question is put to the user.
    const QList<QByteArray> linhas = ArquivoAFDImportado::Linhas(arquivo.readAll());
    arquivo.close();
    const std::optional<QString> numeroREP = ArquivoAFDImportado::NumeroREP(linhas);
    if (!numeroREP) {
        Mensagens::informacao(QStringLiteral("Arquivo informado não possui identificação do REP!"));
        return;
    }
    const ImportacaoAFD importacao(db_);
    std::optional<int> idColetor = importacao.ColetorDoREP(*numeroREP);
    // Giving up on the model leaves before IncluiColetor, so no clock is added. Otherwise the new
    // key is needed by each step below.
    if (!idColetor) {
        const std::optional<QString> modelo = escolheModelo_(this);
        if (!modelo) {
            Mensagens::informacao(QStringLiteral("Não é possível continuar sem incluir o REP."));
            return;
        }
        idColetor = importacao.IncluiColetor(*numeroREP, *modelo, Globais::IdEmpresaAtual);
    }

    // The reading comes before any storing, and the same Leitura serves the question and
    // GravaLinhas, so both work from the same counts. Without leaps the question is skipped and
    // the answer counts as yes. With 3 new records before the first leap and 10 in all, "Não"
    // stores at most 3 and "Sim" at most 10.
    const ImportacaoAFD::Leitura leitura = importacao.Le(*idColetor, linhas);
    // "Não", the default, stores only the records before the first leap.
    const bool alemDoPrimeiroSalto =
        leitura.saltos.isEmpty() ||
        Mensagens::pergunta(
            ArquivoAFDImportado::PerguntaSaltos(leitura.saltos, leitura.novasAntesDoSalto, leitura.novas), {},
            false);

    // The callback reports line numbers, so the bar's range is the line count and not the count of
    // new records.
    ProgressBar1->setMaximum(static_cast<int>(linhas.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    ProgressoLimitado progresso;
    const ImportacaoAFD::Resultado resultado =
        importacao.GravaLinhas(*idColetor, leitura, alemDoPrimeiroSalto, [&](int linha) {
            progresso.atualiza([this, linha] { ProgressBar1->setValue(linha); });
            // The loop runs in the GUI thread; without this the window would not repaint until the
            // last line.
            QApplication::processEvents();
        });
    progresso.conclui();
    ProgressBar1->setVisible(false);
    Mensagens::mostrar(ImportacaoAFD::Conclusao(
        resultado, QStringLiteral("%1 (REP %2)").arg(importacao.DescricaoDoColetor(*idColetor), *numeroREP)));
}
