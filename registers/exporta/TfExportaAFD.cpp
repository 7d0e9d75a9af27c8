/*
 * Lets the user pick one clock and a period, then turns the punch lines of that clock's stored AFD
 * into a text file. The constructor builds the form and wires the buttons; the export action goes
 * through actExportarExecute, which reports errors, into exporta, which checks the clock, asks for
 * the destination, reads the lines and writes them.
 */
#include "registers/exporta/TfExportaAFD.h"

#include "core/ui/CampoData.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "registers/exporta/ArquivoDestino.h"
#include "registers/exporta/CampoEscolha.h"
#include "registers/exporta/ExportacaoPontos.h"
#include "registers/listas/TfmListaColetores.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QToolBar>
#include <QVBoxLayout>

TfExportaAFD::TfExportaAFD(QSqlDatabase db, QWidget* pai) : QDialog(pai), db_(std::move(db))
{
    setObjectName(QStringLiteral("fExportaAFD"));
    setWindowTitle(QGuiApplication::applicationDisplayName());

    actExportar = new QAction(QStringLiteral("Exportar"), this);
    actExportar->setObjectName(QStringLiteral("actExportar"));
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    actFechar->setObjectName(QStringLiteral("actFechar"));
    edColetor = new CampoEscolha(
        "edColetor",
        [](QWidget* p) -> std::unique_ptr<TfmLista> { return std::make_unique<TfmListaColetores>(p); },
        QStringLiteral("idcoletor"), QStringLiteral("descricao"), this);
    dtInicio = CampoData("dtInicio", this);
    dtFim = CampoData("dtFim", this);

    auto* campos = new QFormLayout;
    campos->setContentsMargins(10, 8, 10, 10);
    campos->addRow(QStringLiteral("Coletor"), edColetor);
    campos->addRow(QStringLiteral("Data inicial"), dtInicio);
    campos->addRow(QStringLiteral("Data final"), dtFim);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Exportar AFD"), this).painel);
    layout->addLayout(campos, 1);
    layout->addWidget(BarraAcoes({actExportar, actFechar}, this));
    resize(420, 220);

    connect(actExportar, &QAction::triggered, this, &TfExportaAFD::actExportarExecute);
    connect(actFechar, &QAction::triggered, this, &QDialog::reject);
}

// Runs exporta and shows an ErroSistema as a message. The button is enabled after the try block,
// so it comes back whether the export finished, returned early or threw that error.
void TfExportaAFD::actExportarExecute()
{
    try {
        exporta();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
    actExportar->setEnabled(true);
}

void TfExportaAFD::exporta()
{
    if (edColetor->Id() <= 0) {
        Mensagens::aviso(QStringLiteral("Favor escolher o coletor!"));
        return;
    }
    // An empty result means no destination was chosen. Nothing has been read or disabled by then,
    // so leaving here changes nothing.
    const std::optional<QString> arquivo = EscolheArquivoDestino(this, {});
    if (!arquivo)
        return;
    actExportar->setEnabled(false);
    const ExportacaoPontos::PontosAFD pontos =
        ExportacaoPontos::LinhasAFD(db_, edColetor->Id(), dtInicio->date(), dtFim->date());
    ExportacaoPontos::Grava(*arquivo, pontos.linhas);
    QString texto = QStringLiteral("Arquivo gerado com sucesso!");
    // The file is already written at this point, so the count only extends the success message.
    // Punches whose PIS is no one's are not in it: with 2 of those and 3 that name no single
    // employee, the text says 3.
    if (pontos.semColaborador > 0)
        texto += QStringLiteral("\n%1 marcação(ões) não exportada(s): o PIS pertence a mais de um colaborador e o "
                                "relógio não está ligado à empresa de um só deles.")
                     .arg(pontos.semColaborador);
    Mensagens::informacao(texto);
}
