/*
 * Lists the active clocks on the left and, for the selected one, the logged employee operations on
 * the right. Button1Click turns the two date boxes into `periodo_`, and mostraLog reruns the log
 * query from that period and the current row of `qyColetores`. Selecting another clock moves that
 * dataset's cursor and calls mostraLog too, so both paths end in the same query. Until a first
 * valid filter, the log stays unloaded.
 */
#include "operations/relogios/TfLogEnviaFunc.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/ColunasGrade.h"
#include "core/ui/GradeSelecao.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString FormatoData = QStringLiteral("dd/MM/yyyy");

} // namespace

// The end is exclusive, so the whole last day counts whatever the time of an entry: "01/03/2024"
// to "01/03/2024" becomes 01/03 00:00 up to, but not including, 02/03 00:00. A first date after
// the second is accepted and gives a period that matches no row.
std::optional<PeriodoLog> PeriodoLog::De(const QString& de, const QString& ate)
{
    const QDate inicio = QDate::fromString(de.trimmed(), FormatoData);
    const QDate fim = QDate::fromString(ate.trimmed(), FormatoData);
    if (!inicio.isValid() || !fim.isValid())
        return std::nullopt;
    return PeriodoLog{inicio.startOfDay(), fim.addDays(1).startOfDay()};
}

TfLogEnviaFunc::TfLogEnviaFunc(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QGuiApplication::applicationDisplayName());
    auto* cabecalho = CriaFaixaTitulo(QStringLiteral("Colaboradores"), this).painel;

    // Both boxes start with today, written in the format PeriodoLog::De reads back, so "Filtrar"
    // works without typing.
    const QString hoje = QDate::currentDate().toString(FormatoData);
    edDe = new QLineEdit(hoje, this);
    edDe->setObjectName(QStringLiteral("edDe"));
    edAte = new QLineEdit(hoje, this);
    edAte->setObjectName(QStringLiteral("edAte"));
    Button1 = new QPushButton(QStringLiteral("Filtrar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("De"), this));
    filtro->addWidget(edDe);
    filtro->addWidget(new QLabel(QStringLiteral("a"), this));
    filtro->addWidget(edAte);
    filtro->addWidget(Button1);
    filtro->addStretch();

    qyColetores = new Dataset(QStringLiteral("qyColetores"), this);
    qyColetores->setConexao(dmDados->ConexaoBD.nome());
    qyColetores->setSql(QStringLiteral(
        "select idcoletor, descricao from tbcoletor with (nolock) where ativo = 'S' order by descricao"));
    DBGrid1 = CriaGradeSelecao(this);
    DBGrid1->setModel(new ColunasGrade({QStringLiteral("Descrição")}, {QStringLiteral("descricao")},
                                       qyColetores->modelo(), this));
    DBGrid1->setMaximumWidth(220);

    qyLog = new Dataset(QStringLiteral("qyLog"), this);
    qyLog->setConexao(dmDados->ConexaoBD.nome());
    // The inner join leaves out log rows whose employee is no longer in tbcolaborador. The bounds
    // `>=` and `<` match the exclusive end of PeriodoLog.
    qyLog->setSql(
        QStringLiteral("select l.datahora, c.matricula, c.nome, l.acao, l.status, l.motivo from "
                       "tblogenviafunc l with (nolock) "
                       "inner join tbcolaborador c with (nolock) on c.idcolaborador = l.idcolaborador "
                       "where l.idcoletor = :pidcoletor and l.datahora >= :dini and l.datahora < :dfim order "
                       "by l.datahora"));
    DBGrid2 = CriaGradeSelecao(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DBGrid2->setModel(new ColunasGrade(
        {QStringLiteral("Data/Hora"), QStringLiteral("Matrícula"), QStringLiteral("Colaborador"),
         QStringLiteral("Ação"), QStringLiteral("Status"), QStringLiteral("Motivo")},
        {QStringLiteral("datahora"), QStringLiteral("matricula"), QStringLiteral("nome"),
         QStringLiteral("acao"), QStringLiteral("status"), QStringLiteral("motivo")},
        qyLog->modelo(), this));

    btFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    auto* grades = new QHBoxLayout;
    grades->addWidget(DBGrid1);
    grades->addWidget(DBGrid2, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cabecalho);
    layout->addLayout(filtro);
    layout->addLayout(grades, 1);
    layout->addLayout(botoes);
    resize(860, 480);

    connect(Button1, &QPushButton::clicked, this, &TfLogEnviaFunc::Button1Click);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    // Must follow setModel, which gives the grid a new selection model; a connection made earlier
    // would watch the old one. The cursor moves before mostraLog runs because the clock's id is
    // read from the current row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                if (atual.isValid())
                    qyColetores->irPara(atual.row());
                mostraLog();
            });
    // Opened after the connection, so selecting the first row already goes through the handler.
    // With no period set yet, mostraLog returns at once.
    qyColetores->abrir();
    if (!qyColetores->vazio())
        DBGrid1->selectRow(0);
}

void TfLogEnviaFunc::Button1Click()
{
    const std::optional<PeriodoLog> periodo = PeriodoLog::De(edDe->text(), edAte->text());
    // A text that is not a date leaves the former period and its rows on screen.
    if (!periodo)
        return;
    periodo_ = periodo;
    // Painting is held back while the query reloads, then resumed; mostraLog handles ErroSistema
    // itself, so that error still reaches the line that resumes it.
    DBGrid2->setUpdatesEnabled(false);
    mostraLog();
    DBGrid2->setUpdatesEnabled(true);
}

void TfLogEnviaFunc::mostraLog()
{
    // Without a period there are no bounds to query, and without clocks there is no row to take
    // the id from.
    if (!periodo_ || qyColetores->vazio())
        return;
    qyLog->setParametro(QStringLiteral("pidcoletor"), qyColetores->inteiro(QStringLiteral("idcoletor")));
    qyLog->setParametro(QStringLiteral("dini"), periodo_->inicio);
    qyLog->setParametro(QStringLiteral("dfim"), periodo_->fim);
    try {
        qyLog->abrir();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}
