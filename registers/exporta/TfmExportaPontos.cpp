/*
 * Exports the punches of a period, for all companies, clocks and employees, in the fixed
 * 33-character service layout. The dialog asks only for the two dates; actExportarExecute shows
 * errors raised in exporta, which picks the file, converts the punches in time order and writes
 * them.
 */
#include "registers/exporta/TfmExportaPontos.h"

#include "core/ui/CampoData.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "registers/exporta/ArquivoDestino.h"
#include "registers/exporta/ExportacaoPontos.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QToolBar>
#include <QVBoxLayout>

TfmExportaPontos::TfmExportaPontos(QSqlDatabase db, QWidget* pai) : QDialog(pai), db_(std::move(db))
{
    setObjectName(QStringLiteral("fmExportaPontos"));
    setWindowTitle(QGuiApplication::applicationDisplayName());

    actExportar = new QAction(QStringLiteral("&Exportar"), this);
    actExportar->setObjectName(QStringLiteral("actExportar"));
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    actFechar->setObjectName(QStringLiteral("actFechar"));
    dtInicio = CampoData("dtInicio", this);
    dtFim = CampoData("dtFim", this);

    auto* campos = new QFormLayout;
    campos->setContentsMargins(10, 8, 10, 10);
    campos->addRow(QStringLiteral("Início:"), dtInicio);
    campos->addRow(QStringLiteral("Fim:"), dtFim);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Exportar pontos"), this).painel);
    layout->addLayout(campos, 1);
    layout->addWidget(BarraAcoes({actExportar, actFechar}, this));
    resize(380, 200);

    connect(actExportar, &QAction::triggered, this, &TfmExportaPontos::actExportarExecute);
    connect(actFechar, &QAction::triggered, this, &QDialog::reject);
}

void TfmExportaPontos::actExportarExecute()
{
    try {
        exporta();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfmExportaPontos::exporta()
{
    // The dialog is given a folder under the root of the file system as its starting point; no
    // destination means nothing is read or written.
    const std::optional<QString> arquivo = EscolheArquivoDestino(
        this, {QStringLiteral("Arquivo Texto (*.txt *.TXT)"), QStringLiteral("Todos os Arquivos (*)")},
        QDir::rootPath() + QStringLiteral("tarvelon/output"));
    if (!arquivo)
        return;
    using namespace ExportacaoPontos;
    QStringList linhas;
    // Only the dates are set, so the ids keep their default 0 and filter nothing. Punches without
    // a matricula give no line and are dropped without a count. Matricula 12345678 at 07:05 on
    // 03/02/2024 gives "00001", "0234567-8", six blanks, "07:05" and "03022024": 5 + 9 + 6 + 5 + 8
    // = 33 characters.
    for (const Ponto& ponto : Pontos(db_, {dtInicio->date(), dtFim->date()}, Ordem::DataHora))
        if (const std::optional<QString> linha = LinhaServico(ponto))
            linhas.append(*linha);
    Grava(*arquivo, linhas);
    Mensagens::informacao(QStringLiteral("Exportação concluída!"));
}
