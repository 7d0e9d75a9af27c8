/*
 * Dialog that collects the filter of the punch report and previews the result. Two search fields,
 * each with its own lookup button, hold the chosen employee and clock, while the combo box selects
 * clocks by their active state. That combo box serves twice: it goes into the report's filter and
 * it narrows the clock lookup. Printing gathers all the controls into one Filtro, runs the query,
 * builds the report and hands it to the preview.
 */
#include "registers/relatorios/TfVisualizaPontos.h"

#include "core/Globais.h"
#include "core/ui/CampoData.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "registers/relatorios/CampoPesquisa.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfVisualizaPontos::TfVisualizaPontos(const QSqlDatabase& banco, QWidget* pai) : QDialog(pai), banco_(banco)
{
    setObjectName(QStringLiteral("fVisualizaPontos"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    edInicio = CampoData("edInicio", this);
    edFim = CampoData("edFim", this);
    cbColetores = new QComboBox(this);
    cbColetores->setObjectName(QStringLiteral("cbColetores"));
    // The position of each item is cast to RelatorioPontos::Coletores in filtro and
    // escolheColetor, so this order must match that enum. Sorting or inserting items here would
    // change which clocks are selected.
    cbColetores->addItems({QStringLiteral("Todos"), QStringLiteral("Ativos"), QStringLiteral("Inativos")});
    // Starts on "Ativos", so inactive clocks are left out until the operator asks for them.
    cbColetores->setCurrentIndex(1);
    edColaborador = new CampoPesquisa("edColaborador", banco_, this);
    edColetor = new CampoPesquisa("edColetor", banco_, this);
    btImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));

    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Início"), this), 0, 0);
    grade->addWidget(edInicio, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Fim"), this), 0, 2);
    grade->addWidget(edFim, 0, 3);
    grade->addWidget(new QLabel(QStringLiteral("Exibir coletores"), this), 1, 0);
    grade->addWidget(cbColetores, 1, 1);
    const std::pair<QString, CampoPesquisa*> escolhas[] = {{QStringLiteral("Colaborador"), edColaborador},
                                                           {QStringLiteral("Coletor"), edColetor}};
    // Rows 0 and 1 are taken by the period and the combo box, so the employee goes to row 2 and
    // the clock to row 3. The increment sits in the last use of linha, which keeps label, field
    // and button on the same row.
    int linha = 2;
    for (const auto& [rotulo, campo] : escolhas) {
        grade->addWidget(new QLabel(rotulo, this), linha, 0);
        grade->addWidget(campo, linha, 1, 1, 3);
        grade->addWidget(campo->botao(), linha++, 4);
    }
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grade);
    layout->addLayout(botoes);
    resize(520, sizeHint().height());

    connect(edColaborador->botao(), &QPushButton::clicked, this, [this] { escolheColaborador(); });
    connect(edColetor->botao(), &QPushButton::clicked, this, [this] { escolheColetor(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { imprime(); });
}

// Reads the controls at the moment of the call and keeps nothing. The values are positional, so
// they must follow the member order of Filtro.
RelatorioPontos::Filtro TfVisualizaPontos::filtro() const
{
    return {edInicio->date(), edFim->date(),
            static_cast<RelatorioPontos::Coletores>(cbColetores->currentIndex()), edColaborador->id(),
            edColetor->id()};
}

void TfVisualizaPontos::escolheColaborador()
{
    ArgumentosPesquisa a;
    a.Titulo = QStringLiteral("Pesquisa de Colaboradores");
    a.Rotulos = {QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("PIS"),
                 QStringLiteral("CPF")};
    // The first four fields pair with the four labels; nome and idcolaborador follow without a
    // label, which is why nome appears twice.
    a.Campos = {QStringLiteral("matricula"), QStringLiteral("nome"), QStringLiteral("pis"),
                QStringLiteral("cpf"),       QStringLiteral("nome"), QStringLiteral("idcolaborador")};
    a.Tabela = QStringLiteral("tbcolaborador");
    // Users without access to every company see only employees of the current company and of those
    // their permission lists. With company 3 and permission 7 the filter reads (idempresa = 3 or
    // idempresa in (... where idpermisso = 7)). The outer parentheses keep the "or" together if
    // more conditions are joined to it.
    if (!Globais::AcessoTodasEmpresas)
        a.Filtro = QStringLiteral("(idempresa = %1 or idempresa in (select idempresa from tbempresapermisso "
                                  "where idpermisso = %2))")
                       .arg(Globais::IdEmpresaAtual)
                       .arg(Globais::IdPermissoAtual);
    edColaborador->escolhe(a);
}

void TfVisualizaPontos::escolheColetor()
{
    ArgumentosPesquisa a;
    a.Titulo = QStringLiteral("Pesquisa de Coletores");
    a.Rotulos = {QStringLiteral("Descrição")};
    a.Campos = {QStringLiteral("descricao"), QStringLiteral("descricao"), QStringLiteral("idcoletor")};
    a.Tabela = QStringLiteral("tbcoletor");
    const auto coletores = static_cast<RelatorioPontos::Coletores>(cbColetores->currentIndex());
    if (coletores != RelatorioPontos::Coletores::Todos)
        a.Filtro = coletores == RelatorioPontos::Coletores::Ativos ? QStringLiteral("ativo = 'S'")
                                                                   : QStringLiteral("ativo = 'N'");
    edColetor->escolhe(a);
}

void TfVisualizaPontos::imprime()
{
    Relatorio relatorio;
    try {
        // One copy of the filter serves both the query and the report, so the two cannot describe
        // different choices. The company name passed to Monta belongs to the current company, not
        // to the chosen employee.
        const RelatorioPontos::Filtro f = filtro();
        relatorio =
            RelatorioPontos::Monta(RelatorioPontos::Consulta(banco_, f), f, QDateTime::currentDateTime(),
                                   RelatorioPontos::RazaoSocial(banco_, Globais::IdEmpresaAtual));
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    VisualizaRelatorio(relatorio, this);
}
