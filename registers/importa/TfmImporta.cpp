/*
 * Lets the operator pick a text file, set where four values stand in its lines, and run the
 * import. The constructor loads the positions and widths from the ini file; actImportarExecute
 * checks the path, calls importa and reports the outcome. importa saves the boxes, turns them into
 * a layout, reads the file and hands its lines to ImportacaoColaboradores. An ErroSistema thrown
 * on the way is shown by actImportarExecute.
 */
#include "registers/importa/TfmImporta.h"

#include "core/data/TdmDados.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/LinhasRecusadas.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "registers/importa/ImportacaoColaboradores.h"
#include "registers/importa/LinhaColaborador.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>
#include <optional>

namespace {

struct CampoJanela
{
    const char* rotulo;
    const char* nomePosicao;
    const char* nomeTamanho;
    ChaveTexto posicao;
    ChaveTexto tamanho;
};

// The order is shared with the constructor and gravaConfiguracao: row i owns boxes 2*i and 2*i+1,
// so CPF, row 3, has 6 (edPC) and 7 (edTC). Moving a row means moving the boxes in both places.
const std::array<CampoJanela, 4> Campos = {{
    {"Nome:", "edPN", "edTN", Chaves::ImportaPN, Chaves::ImportaTN},
    {"Matrícula:", "edPM", "edTM", Chaves::ImportaPM, Chaves::ImportaTM},
    {"PIS:", "edPP", "edTP", Chaves::ImportaPP, Chaves::ImportaTP},
    {"CPF:", "edPC", "edTC", Chaves::ImportaPC, Chaves::ImportaTC},
}};

QLineEdit* CampoNumero(const char* nome, const QString& valor, QWidget* pai)
{
    auto* campo = new QLineEdit(valor, pai);
    campo->setObjectName(QLatin1String(nome));
    campo->setMaximumWidth(70);
    return campo;
}

// Restores "&Importar" on every way out of an import.
class ImportacaoEmCurso
{
public:
    // The action must outlive this object, which keeps only the pointer. Disabling it also
    // silences F3, its shortcut, so a second run cannot start from it meanwhile.
    explicit ImportacaoEmCurso(QAction* acao) : acao_(acao) { acao_->setEnabled(false); }
    ~ImportacaoEmCurso() { acao_->setEnabled(true); }
    ImportacaoEmCurso(const ImportacaoEmCurso&) = delete;
    ImportacaoEmCurso& operator=(const ImportacaoEmCurso&) = delete;

private:
    QAction* acao_;
};

} // namespace

TfmImporta::TfmImporta(TdmDados& dados, QWidget* pai) : QDialog(pai), dados_(dados)
{
    setObjectName(QStringLiteral("fmImporta"));
    setWindowTitle(QGuiApplication::applicationDisplayName());

    actImportar = new QAction(QStringLiteral("&Importar"), this);
    actImportar->setObjectName(QStringLiteral("actImportar"));
    actImportar->setShortcut(Qt::Key_F3);
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    actFechar->setObjectName(QStringLiteral("actFechar"));

    auto* grupoArquivo = new QGroupBox(QStringLiteral("Selecione o arquivo a importar"), this);
    auto* rotuloArquivo = new QLabel(QStringLiteral("Arquivo:"), grupoArquivo);
    edArquivo = new QLineEdit(grupoArquivo);
    edArquivo->setObjectName(QStringLiteral("edArquivo"));
    rotuloArquivo->setBuddy(edArquivo);
    btArquivo = new QPushButton(QStringLiteral("..."), grupoArquivo);
    btArquivo->setObjectName(QStringLiteral("btArquivo"));
    // A push button in a dialog is auto-default, so Enter in a text box could otherwise open the
    // file chooser.
    btArquivo->setAutoDefault(false);
    btArquivo->setFixedWidth(30);
    auto* linhaArquivo = new QHBoxLayout(grupoArquivo);
    linhaArquivo->addWidget(rotuloArquivo);
    linhaArquivo->addWidget(edArquivo, 1);
    linhaArquivo->addWidget(btArquivo);

    auto* grupoCampos = new QGroupBox(QStringLiteral("Configurações de importação"), this);
    auto* grade = new QGridLayout(grupoCampos);
    grade->addWidget(new QLabel(QStringLiteral("Posição"), grupoCampos), 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Tamanho"), grupoCampos), 0, 2);
    std::array<QLineEdit*, 8> edicoes{};
    for (int i = 0; i < int(Campos.size()); ++i) {
        const CampoJanela& c = Campos[i];
        auto* rotulo = new QLabel(QString::fromUtf8(c.rotulo), grupoCampos);
        edicoes[2 * i] = CampoNumero(c.nomePosicao, ler(dados_.ArquivoIni, c.posicao), grupoCampos);
        edicoes[2 * i + 1] = CampoNumero(c.nomeTamanho, ler(dados_.ArquivoIni, c.tamanho), grupoCampos);
        rotulo->setBuddy(edicoes[2 * i]);
        grade->addWidget(rotulo, i + 1, 0);
        grade->addWidget(edicoes[2 * i], i + 1, 1);
        grade->addWidget(edicoes[2 * i + 1], i + 1, 2);
    }
    grade->setColumnStretch(3, 1);
    edPN = edicoes[0];
    edTN = edicoes[1];
    edPM = edicoes[2];
    edTM = edicoes[3];
    edPP = edicoes[4];
    edTP = edicoes[5];
    edPC = edicoes[6];
    edTC = edicoes[7];
    edPN->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edPN));

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 8, 10, 10);
    corpo->addWidget(grupoArquivo);
    corpo->addWidget(grupoCampos);
    corpo->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Importar colaboradores"), this).painel);
    layout->addLayout(corpo, 1);
    layout->addWidget(BarraAcoes({actImportar, actFechar}, this));
    resize(480, 330);

    connect(btArquivo, &QPushButton::clicked, this, &TfmImporta::btArquivoClick);
    connect(actImportar, &QAction::triggered, this, &TfmImporta::actImportarExecute);
    connect(actFechar, &QAction::triggered, this, &QDialog::reject);
}

void TfmImporta::btArquivoClick()
{
    QFileDialog OpenDialog1(this, QStringLiteral("Arquivo a importar"), QFileInfo(edArquivo->text()).path());
    OpenDialog1.setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1.setFileMode(QFileDialog::ExistingFile);
    if (OpenDialog1.exec() == QDialog::Accepted && !OpenDialog1.selectedFiles().isEmpty())
        edArquivo->setText(OpenDialog1.selectedFiles().constFirst());
}

void TfmImporta::actImportarExecute()
{
    // isFile also turns away an empty path and a directory. Nothing has been saved or disabled yet
    // at this point.
    if (!QFileInfo(edArquivo->text()).isFile()) {
        Mensagens::informacao(QStringLiteral("Arquivo não existe! Favor verificar o caminho correto."));
        return;
    }
    std::optional<QString> falha;
    QStringList recusadas;
    {
        // The inner block ends the guard before a message opens, so the action is already enabled
        // while the operator reads the result.
        const ImportacaoEmCurso emCurso(actImportar);
        try {
            recusadas = importa();
        } catch (const ErroSistema& e) {
            falha = e.mensagem();
        }
    }
    if (falha) {
        Mensagens::erro(*falha);
        return;
    }
    // Refused lines do not make the run a failure: their reasons come first as a warning, then the
    // closing message still appears.
    if (!recusadas.isEmpty())
        Mensagens::aviso(TextoLinhasRecusadas(recusadas));
    Mensagens::informacao(QStringLiteral("Processo de importação concluído!"));
}

void TfmImporta::gravaConfiguracao()
{
    const std::array<QLineEdit*, 8> edicoes = {edPN, edTN, edPM, edTM, edPP, edTP, edPC, edTC};
    for (int i = 0; i < int(Campos.size()); ++i) {
        gravar(dados_.ArquivoIni, Campos[i].posicao, edicoes[2 * i]->text());
        gravar(dados_.ArquivoIni, Campos[i].tamanho, edicoes[2 * i + 1]->text());
    }
}

QStringList TfmImporta::importa()
{
    // Saved before the conversion and the opening that can throw, so the typed values are kept
    // even when the import then fails.
    gravaConfiguracao();
    // The boxes are converted in the order written, position before width, so the first bad one is
    // named. An empty box is not a number and ends the run here; a value the file lacks needs a
    // width of 0.
    const LayoutLinha layout{
        CampoLinha::DeTextos(edPN->text(), edTN->text()), CampoLinha::DeTextos(edPM->text(), edTM->text()),
        CampoLinha::DeTextos(edPP->text(), edTP->text()), CampoLinha::DeTextos(edPC->text(), edTC->text())};
    QFile arquivo(edArquivo->text());
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroArquivo(
            QStringLiteral("Não foi possível abrir %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
    // The whole file is held in memory and closed before the first employee is written.
    const QStringList linhas = LinhaImportada::Linhas(arquivo.readAll());
    arquivo.close();
    ImportacaoColaboradores importacao(dados_);
    // The effect of each line is dropped here; only the reasons for the refusals are passed on to
    // the caller.
    importacao.Importa(linhas, layout);
    return importacao.Recusadas();
}
