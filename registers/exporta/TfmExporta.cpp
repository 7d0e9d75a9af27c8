/*
 * Exports the registered punches of a period, narrowed by company, department, clock and employee,
 * in one of two text layouts fixed when the dialog is created. The constructor builds the form;
 * actExportarExecute reports errors around exporta, which settles the number of times per line,
 * asks for the file, reads the punches in the order the layout needs and writes the lines, passing
 * the progress callback on.
 */
#include "registers/exporta/TfmExporta.h"

#include "core/Globais.h"
#include "core/ui/CampoData.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "registers/exporta/ArquivoDestino.h"
#include "registers/exporta/CampoEscolha.h"
#include "registers/exporta/ExportacaoPontos.h"
#include "registers/listas/TfmListaColaboradores.h"
#include "registers/listas/TfmListaColetores.h"
#include "registers/listas/TfmListaDeptos.h"
#include "registers/listas/TfmListaEmpresas.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Returns a factory for the given list class. The window is built only when the factory is called,
// with the parent passed at that moment.
template <class Lista> CampoEscolha::CriaLista Cria()
{
    return [](QWidget* pai) -> std::unique_ptr<TfmLista> { return std::make_unique<Lista>(pai); };
}

} // namespace

TfmExporta::TfmExporta(QSqlDatabase db, int formato, std::function<void(int, int)> aoProgresso, QWidget* pai)
    : QDialog(pai), db_(std::move(db)), formato_(formato), aoProgresso_(std::move(aoProgresso))
{
    setObjectName(QStringLiteral("fmExporta"));
    setWindowTitle(QGuiApplication::applicationDisplayName());

    actExportar = new QAction(QStringLiteral("&Exportar"), this);
    actExportar->setObjectName(QStringLiteral("actExportar"));
    actExportar->setShortcut(Qt::Key_F3);
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    actFechar->setObjectName(QStringLiteral("actFechar"));

    edEmpresa = new CampoEscolha("edEmpresa", Cria<TfmListaEmpresas>(), QStringLiteral("idempresa"),
                                 QStringLiteral("razaosocial"), this);
    edDepto = new CampoEscolha("edDepto", Cria<TfmListaDeptos>(), QStringLiteral("iddepto"),
                               QStringLiteral("nomedepto"), this);
    edColetor = new CampoEscolha("edColetor", Cria<TfmListaColetores>(), QStringLiteral("idcoletor"),
                                 QStringLiteral("descricao"), this);
    edColaborador = new CampoEscolha("edColaborador", Cria<TfmListaColaboradores>(),
                                     QStringLiteral("idcolaborador"), QStringLiteral("nome"), this);
    lbDepto = new QLabel(Globais::RotuloDepto, this);
    lbDepto->setObjectName(QStringLiteral("lbDepto"));
    dtInicio = CampoData("dtInicio", this);
    dtFim = CampoData("dtFim", this);
    edQtde = new QLineEdit(QStringLiteral("15"), this);
    edQtde->setObjectName(QStringLiteral("edQtde"));
    // Accepts digits only, so no sign can be typed, but an empty text or a number too large for an
    // int still gets through and is dealt with in exporta.
    edQtde->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edQtde));
    // Layout 0 writes one punch per line and has no use for a maximum.
    edQtde->setEnabled(formato_ == 1);

    auto* campos = new QFormLayout;
    campos->setContentsMargins(10, 8, 10, 10);
    campos->addRow(QStringLiteral("Empresa"), edEmpresa);
    campos->addRow(lbDepto, edDepto);
    campos->addRow(QStringLiteral("Coletor"), edColetor);
    campos->addRow(QStringLiteral("Colaborador"), edColaborador);
    campos->addRow(QStringLiteral("Início"), dtInicio);
    campos->addRow(QStringLiteral("Fim"), dtFim);
    campos->addRow(QStringLiteral("Qtde:"), edQtde);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Exportar registro de ponto"), this).painel);
    layout->addLayout(campos, 1);
    layout->addWidget(BarraAcoes({actExportar, actFechar}, this));
    addAction(actExportar);
    resize(480, 330);

    connect(actExportar, &QAction::triggered, this, &TfmExporta::actExportarExecute);
    connect(actFechar, &QAction::triggered, this, &QDialog::reject);
}

void TfmExporta::actExportarExecute()
{
    try {
        exporta();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfmExporta::exporta()
{
    // Checked before the file dialog, so an unknown layout never gets as far as choosing a file.
    if (formato_ != 0 && formato_ != 1) {
        Mensagens::erro(QStringLiteral("Formato de exportação não previsto: %1").arg(formato_));
        return;
    }
    bool numero = false;
    // An empty or overflowing text makes toInt fail; the field then shows 1 and 1 is used below. A
    // typed 0 converts normally and is passed on as 0, which LinhasPorDia raises to one.
    const int maximo = edQtde->text().toInt(&numero);
    if (!numero)
        edQtde->setText(QStringLiteral("1"));
    const std::optional<QString> arquivo =
        EscolheArquivoDestino(this, {QStringLiteral("Arquivos texto (*.txt)"), QStringLiteral("Todos os arquivos (*)")},
                              {}, QStringLiteral("Arquivo já existe. Substituir?"));
    if (!arquivo)
        return;

    using namespace ExportacaoPontos;
    // The values follow the member order of FiltroPontos. The four ids are plain ints, so swapping
    // two would compile and silently filter by the wrong thing.
    const FiltroPontos filtro{dtInicio->date(), dtFim->date(),  edEmpresa->Id(),
                              edDepto->Id(),    edColetor->Id(), edColaborador->Id()};
    QStringList linhas;
    if (formato_ == 0) {
        // A punch of matricula 123 on 03/02/2024 at 07:05 becomes "03/02/2024 07:05
        // 00000000000123".
        for (const Ponto& ponto : Pontos(db_, filtro, Ordem::DataHora))
            linhas.append(LinhaPorPonto(ponto));
    } else {
        // The punches must come sorted by matricula and then time, because LinhasPorDia expects
        // those of one employee and day in sequence. With 4 as the maximum, a day of five punches
        // gets a line with no more than four times.
        linhas = LinhasPorDia(Pontos(db_, filtro, Ordem::Matricula), numero ? maximo : 1);
    }
    Grava(*arquivo, linhas, aoProgresso_);
    Mensagens::informacao(QStringLiteral("Arquivo gerado!"));
}
