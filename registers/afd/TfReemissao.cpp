/*
 * Lets the user export a clock's stored punch lines to a new AFD file, by period or by NSR. The
 * constructor builds the two pages, and the page in front at export time decides which
 * ReemissaoAFD query runs. The export goes in a fixed order: check the NSR boxes, read the lines,
 * ask for the file, read the employer, write. An ErroSistema from these steps ends the export and
 * is shown in a message, with the dialog still open.
 */
#include "registers/afd/TfReemissao.h"

#include "core/ui/ArquivoParaGravar.h"
#include "core/ui/CampoData.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "registers/afd/ReemissaoAFD.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {


QLineEdit* CampoNsr(const char* nome, QWidget* pai)
{
    // The starting "1" is a number LeNsr accepts, so an untouched box raises no message. The
    // validator limits neither length nor emptiness; LeNsr answers for both.
    auto* campo = new QLineEdit(QStringLiteral("1"), pai);
    campo->setObjectName(QString::fromLatin1(nome));
    // Digits only; the number is checked on export.
    campo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), campo));
    return campo;
}

} // namespace

TfReemissao::TfReemissao(QSqlDatabase db, int idColetor, const QString& descricao, QWidget* pai)
    : QDialog(pai), db_(std::move(db)), idColetor_(idColetor)
{
    setObjectName(QStringLiteral("fReemissao"));
    setWindowTitle(QGuiApplication::applicationDisplayName());

    actExportar = new QAction(QStringLiteral("&Exportar"), this);
    actExportar->setObjectName(QStringLiteral("actExportar"));
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    actFechar->setObjectName(QStringLiteral("actFechar"));

    Label6 = new QLabel(descricao, this);
    Label6->setObjectName(QStringLiteral("Label6"));
    // font() hands out a copy, so the bold version has to be set back on the label.
    QFont negrito = Label6->font();
    negrito.setBold(true);
    Label6->setFont(negrito);
    auto* linhaColetor = new QHBoxLayout;
    linhaColetor->addWidget(new QLabel(QStringLiteral("Coletor"), this));
    linhaColetor->addWidget(Label6, 1);

    // The order of addTab matters: the period page gets index 0 and the NSR page index 1, the
    // value exporta compares with. A page inserted before them would change which query runs.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* porPeriodo = new QWidget(PageControl1);
    dtInicio = CampoData("dtInicio", porPeriodo);
    dtFim = CampoData("dtFim", porPeriodo);
    auto* formaPeriodo = new QFormLayout(porPeriodo);
    formaPeriodo->addRow(QStringLiteral("Início"), dtInicio);
    formaPeriodo->addRow(QStringLiteral("Fim"), dtFim);
    PageControl1->addTab(porPeriodo, QStringLiteral("Por período"));
    auto* porNsr = new QWidget(PageControl1);
    edNsrInicial = CampoNsr("edNsrInicial", porNsr);
    edNsrFinal = CampoNsr("edNsrFinal", porNsr);
    auto* formaNsr = new QFormLayout(porNsr);
    formaNsr->addRow(QStringLiteral("NSR Inicial"), edNsrInicial);
    formaNsr->addRow(QStringLiteral("NSR Final"), edNsrFinal);
    PageControl1->addTab(porNsr, QStringLiteral("Por NSR"));

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 8, 10, 10);
    corpo->addLayout(linhaColetor);
    corpo->addWidget(PageControl1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Reemissão do AFD"), this).painel);
    layout->addLayout(corpo, 1);
    layout->addWidget(BarraAcoes({actExportar, actFechar}, this));
    resize(420, 260);

    connect(actExportar, &QAction::triggered, this, &TfReemissao::actExportarExecute);
    connect(actFechar, &QAction::triggered, this, &QDialog::reject);
}

// Errors are caught here because a slot must not let an exception escape into Qt's event loop.
void TfReemissao::actExportarExecute()
{
    try {
        exporta();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfReemissao::exporta()
{
    const ReemissaoAFD::NumeroNsr inicial = ReemissaoAFD::LeNsr(edNsrInicial->text(), true);
    const ReemissaoAFD::NumeroNsr final = ReemissaoAFD::LeNsr(edNsrFinal->text(), false);
    // Both boxes are checked whichever page is in front, so a period export needs numbers in them
    // too. The initial one comes first, and only the first error found is shown.
    for (const ReemissaoAFD::NumeroNsr& nsr : {inicial, final}) {
        if (!nsr.erro.isEmpty()) {
            Mensagens::informacao(nsr.erro);
            return;
        }
    }
    const QList<QByteArray> linhas =
        PageControl1->currentIndex() == 1
            ? ReemissaoAFD::LinhasPorNsr(db_, idColetor_, inicial.valor, final.valor)
            : ReemissaoAFD::LinhasPorPeriodo(db_, idColetor_, dtInicio->date(), dtFim->date());
    // Tested before a file is asked for, so an empty selection never gets as far as writing one.
    if (linhas.isEmpty()) {
        Mensagens::informacao(QStringLiteral("Nenhuma informação disponível"));
        return;
    }
    // No value means no file was chosen, and the export ends without a message.
    const std::optional<QString> arquivo = EscolheArquivoNovoOuSubstituido(this, {});
    if (!arquivo)
        return;
    // The employer is read before Grava is entered, so a database error there throws before
    // writing starts. The success message is reached only when neither call throws.
    ReemissaoAFD::Grava(*arquivo, ReemissaoAFD::Empregador(db_, idColetor_), linhas);
    Mensagens::informacao(QStringLiteral("Arquivo gerado com sucesso!"));
}
