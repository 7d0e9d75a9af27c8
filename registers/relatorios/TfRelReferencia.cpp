/*
 * Dialog that lets the operator pick one company, or leave the field without a choice, and then
 * previews the proximity card report. The button of the search field opens a lookup on tbempresa,
 * and the id held by that field is the only filter handed to the query. Query and layout are left
 * to RelatorioReferencia; this code only collects the filter, reports errors and opens the
 * preview.
 */
#include "registers/relatorios/TfRelReferencia.h"

#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "registers/relatorios/CampoPesquisa.h"
#include "registers/relatorios/RelatorioReferencia.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfRelReferencia::TfRelReferencia(const QSqlDatabase& banco, QWidget* pai) : QDialog(pai), banco_(banco)
{
    setObjectName(QStringLiteral("fRelReferencia"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    auto* empresas = new QGroupBox(QStringLiteral("Empresas"), this);
    edEmpresa = new CampoPesquisa("edEmpresa", banco_, empresas);
    btImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));

    auto* linha = new QHBoxLayout(empresas);
    linha->addWidget(edEmpresa, 1);
    linha->addWidget(edEmpresa->botao());
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(empresas);
    layout->addLayout(botoes);
    resize(460, sizeHint().height());

    connect(edEmpresa->botao(), &QPushButton::clicked, this, [this] {
        ArgumentosPesquisa a;
        a.Titulo = QStringLiteral("Pesquisa de Empresas");
        a.Rotulos = {QStringLiteral("CPF/CNPJ"), QStringLiteral("Nome da Empresa")};
        // Only the first two fields have a label in Rotulos; idempresa comes last, without one.
        a.Campos = {QStringLiteral("cpfcnpj"), QStringLiteral("razaosocial"), QStringLiteral("idempresa")};
        a.Tabela = QStringLiteral("tbempresa");
        edEmpresa->escolhe(a);
    });
    connect(btImprimir, &QPushButton::clicked, this, [this] { imprime(); });
}

void TfRelReferencia::imprime()
{
    // Declared outside the try so that the preview opens only after the report is complete. On an
    // ErroSistema the message is shown and the dialog stays open with its filter as it was.
    Relatorio relatorio;
    try {
        relatorio = RelatorioReferencia::Monta(RelatorioReferencia::Consulta(banco_, edEmpresa->id()),
                                               QDateTime::currentDateTime());
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    VisualizaRelatorio(relatorio, this);
}
