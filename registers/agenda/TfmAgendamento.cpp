/*
 * Lets the operator pick a clock in one grid and see, add, project or remove its open schedules in
 * the other. Choosing a clock row fires atualizaAgendamentos, which queries again for the id
 * returned by coletorAtual; the button handlers call AgendaColeta and then refresh the same way.
 * Both grids keep the record id in a hidden column 0, which the handlers read back. Database work
 * runs inside protegido, which shows an ErroSistema as a message instead of letting it leave the
 * slot.
 */
#include "registers/agenda/TfmAgendamento.h"

#include "core/db/ErroBanco.h"
#include "core/db/MomentoArmazenado.h"
#include "core/ui/Botao.h"
#include "core/ui/CampoData.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "registers/agenda/AgendaColeta.h"
#include "registers/cadastros/ColetoresVinculados.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Selection is by single whole rows and editing is off, so the current index stands for one record
// whichever column was clicked.
QTableView* Grade(const char* nome, QWidget* pai)
{
    auto* grade = new QTableView(pai);
    grade->setObjectName(QLatin1String(nome));
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);
    return grade;
}

// Shows the dates of a grid column in the form the operator types them; a date and
// time selected as text (MomentoComoTexto) as well.
class FormatoData : public QStyledItemDelegate
{
public:
    FormatoData(QString formato, QObject* pai) : QStyledItemDelegate(pai), formato_(std::move(formato)) {}
    // Date-times and text go through MomentoArmazenado first; text that gives no valid moment
    // falls through to the default display. A plain date is formatted directly, so 5 March 2024
    // with dd/MM/yyyy shows as 05/03/2024.
    QString displayText(const QVariant& valor, const QLocale& local) const override
    {
        if (valor.typeId() == QMetaType::QDateTime || valor.typeId() == QMetaType::QString)
            if (const QDateTime momento = MomentoArmazenado(valor); momento.isValid())
                return momento.toString(formato_);
        if (valor.typeId() == QMetaType::QDate)
            return valor.toDate().toString(formato_);
        return QStyledItemDelegate::displayText(valor, local);
    }

private:
    QString formato_;
};

} // namespace

// The last steps depend on their order. The clock query fills the model before headers are set,
// setModel gives the grid the selection model that is then connected, and the first row is chosen
// after the connection so that it loads that clock's schedules.
TfmAgendamento::TfmAgendamento(QSqlDatabase db, QWidget* parent)
    : QDialog(parent), dbgColetores(Grade("dbgColetores", this)), dbgAgendamentos(Grade("dbgAgendamentos", this)),
      edDataHora(CampoDataHora("edDataHora", QStringLiteral("dd/MM/yyyy HH:mm"), this)),
      edInicio(CampoData("edInicio", this)),
      btAdicionar(Botao("btAdicionar", QStringLiteral("Adicionar"), this)),
      btRemover(Botao("btRemover", QStringLiteral("Remover"), this)), cbFrequencia(new QComboBox(this)),
      edProjInicio(CampoData("edProjInicio", this)), edProjFim(CampoData("edProjFim", this)),
      edHora(CampoHora("edHora", this)), btProjetar(Botao("btProjetar", QStringLiteral("Projetar"), this)),
      db_(std::move(db)), coletores_(new QSqlQueryModel(this)), agendamentos_(new QSqlQueryModel(this))
{
    setObjectName(QStringLiteral("fmAgendamento"));
    setWindowTitle(QApplication::applicationName());
    resize(760, 520);

    cbFrequencia->setObjectName(QStringLiteral("cbFrequencia"));
    // Each item carries its enumerator as an int, which btProjetarClick casts back. Any item added
    // here needs a value that exists in Frequencia, since Projeta uses it as a step in days.
    cbFrequencia->addItem(QStringLiteral("Diária"), static_cast<int>(AgendaColeta::Frequencia::Diaria));
    cbFrequencia->addItem(QStringLiteral("Semanal"), static_cast<int>(AgendaColeta::Frequencia::Semanal));
    cbFrequencia->addItem(QStringLiteral("Mensal"), static_cast<int>(AgendaColeta::Frequencia::Mensal));

    QFrame* titulo = CriaFaixaTitulo(QStringLiteral("Agendamento de coletas"), this).painel;

    auto* grupoAgenda = new QGroupBox(QStringLiteral("Agendamentos do coletor"), this);
    auto* formAgenda = new QFormLayout;
    formAgenda->addRow(QStringLiteral("Data/Hora agendamento"), edDataHora);
    formAgenda->addRow(QStringLiteral("Coletar a partir de"), edInicio);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btAdicionar);
    botoes->addWidget(btRemover);
    botoes->addStretch();
    auto* layoutAgenda = new QVBoxLayout(grupoAgenda);
    layoutAgenda->addLayout(formAgenda);
    layoutAgenda->addLayout(botoes);
    layoutAgenda->addWidget(dbgAgendamentos, 1);

    auto* grupoProjetar = new QGroupBox(QStringLiteral("Projetar"), this);
    auto* formProjetar = new QFormLayout(grupoProjetar);
    formProjetar->addRow(QStringLiteral("Frequência"), cbFrequencia);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Início:"), grupoProjetar));
    periodo->addWidget(edProjInicio);
    periodo->addWidget(new QLabel(QStringLiteral("Fim:"), grupoProjetar));
    periodo->addWidget(edProjFim);
    formProjetar->addRow(QStringLiteral("Período"), periodo);
    auto* horario = new QHBoxLayout;
    horario->addWidget(new QLabel(QStringLiteral("Executar às"), grupoProjetar));
    horario->addWidget(edHora);
    horario->addStretch();
    formProjetar->addRow(QStringLiteral("Horário"), horario);
    formProjetar->addRow(btProjetar);

    auto* direita = new QVBoxLayout;
    direita->addWidget(grupoAgenda, 1);
    direita->addWidget(grupoProjetar);
    auto* corpo = new QHBoxLayout;
    corpo->addWidget(dbgColetores, 1);
    corpo->addLayout(direita, 2);
    auto* tela = new QVBoxLayout(this);
    tela->addWidget(titulo);
    tela->addLayout(corpo, 1);

    const QDate hoje = QDate::currentDate();
    const QDateTime agora = QDateTime::currentDateTime();
    // The editor shows no seconds, so they are cut from the starting value: 14:07:52 starts as
    // 14:07.
    edDataHora->setDateTime(QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute())));
    edInicio->setDate(hoje);
    // With both ends on today, a daily projection covers one day: due today at the chosen hour and
    // collecting from yesterday.
    edProjInicio->setDate(hoje);
    edProjFim->setDate(hoje);
    edHora->setTime(QTime(19, 0));

    // An ErroSistema here is reported and the constructor goes on with an empty clock grid, a case
    // the add and project handlers test for.
    protegido([this] {
        // Every clock, or only those of the companies granted to a restricted operator.
        const SessaoLista sessao = SessaoLista::atual();
        const QString filtro = ColetoresVinculados::FiltroPesquisa(sessao, {false, true});
        QSqlQuery q(db_);
        // An empty filter means no restriction, so the where clause is left out altogether.
        if (!q.exec(QStringLiteral("select idcoletor, descricao from tbcoletor") + sessao.sufixoNoLock +
                    (filtro.isEmpty() ? QString() : QStringLiteral(" where ") + filtro) +
                    QStringLiteral(" order by descricao")))
            throw ErroBanco(QStringLiteral("Lendo os coletores"), q.lastError());
        coletores_->setQuery(std::move(q));
    });
    // QSqlQueryModel refuses a header for a column it does not have, so this has to come after the
    // query is set.
    coletores_->setHeaderData(1, Qt::Horizontal, QStringLiteral("Coletor"));
    dbgColetores->setModel(coletores_);
    // The id stays in the model although the view hides it; coletorAtual reads it from there.
    dbgColetores->hideColumn(0);
    dbgAgendamentos->setModel(agendamentos_);
    // A view does not take ownership of its delegates, so the dialog is their parent. The column
    // numbers follow the select in atualizaAgendamentos: 1 is the due time, which arrives as text,
    // and 2 is the start date.
    dbgAgendamentos->setItemDelegateForColumn(1, new FormatoData(QStringLiteral("dd/MM/yyyy HH:mm"), this));
    dbgAgendamentos->setItemDelegateForColumn(2, new FormatoData(QStringLiteral("dd/MM/yyyy"), this));
    dbgAgendamentos->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(dbgColetores->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { atualizaAgendamentos(); });
    connect(btAdicionar, &QPushButton::clicked, this, &TfmAgendamento::btAdicionarClick);
    connect(btRemover, &QPushButton::clicked, this, &TfmAgendamento::btRemoverClick);
    connect(btProjetar, &QPushButton::clicked, this, &TfmAgendamento::btProjetarClick);
    // The current index goes to column 1 because column 0 is hidden. With no clocks nothing is
    // selected and the schedule grid stays unfilled.
    if (coletores_->rowCount() > 0)
        dbgColetores->setCurrentIndex(coletores_->index(0, 1));
}

TfmAgendamento::~TfmAgendamento() = default;

int TfmAgendamento::coletorAtual() const
{
    // The current index may be in any column, so just its row is used, and the id is taken from
    // column 0 of that row.
    const QModelIndex atual = dbgColetores->currentIndex();
    return atual.isValid() ? coletores_->data(coletores_->index(atual.row(), 0)).toInt() : 0;
}

// Runs on each change of clock row and after a write, replacing the whole result, so the grid also
// drops rows that stopped being open in the meantime.
void TfmAgendamento::atualizaAgendamentos()
{
    protegido([this] {
        QSqlQuery q(db_);
        // The text form of the due time takes the alias datahoraexec, the same name as the column.
        // The order by therefore names the table, so that sorting uses the stored column and not
        // the text. The id must stay first in the select, as the hidden column and btRemoverClick
        // count on it.
        q.prepare(QStringLiteral(
                      "select idagendamento, %1 as datahoraexec, inicio from tbagendamento where "
                      "idcoletor = :pidcoletor and status = 'ABERTO' order by tbagendamento.datahoraexec")
                      .arg(MomentoComoTexto(QStringLiteral("datahoraexec"))));
        q.bindValue(QStringLiteral(":pidcoletor"), coletorAtual());
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Lendo os agendamentos do coletor"), q.lastError());
        agendamentos_->setQuery(std::move(q));
    });
    agendamentos_->setHeaderData(1, Qt::Horizontal, QStringLiteral("Data/Hora a executar"));
    agendamentos_->setHeaderData(2, Qt::Horizontal, QStringLiteral("Coletar a partir de"));
    // The model has no columns until a first query is set, so the id is hidden here and not in the
    // constructor.
    dbgAgendamentos->hideColumn(0);
}

void TfmAgendamento::btAdicionarClick()
{
    if (coletores_->rowCount() == 0) {
        Mensagens::aviso(QStringLiteral("Nenhum coletor cadastrado !!"));
        return;
    }
    protegido([this] {
        // A refused addition returns with the fields untouched, so the operator can change the
        // time and try again. After a success the start date goes back to today while the due time
        // stays as typed.
        if (!AgendaColeta::Adiciona(db_, coletorAtual(), edInicio->date(), edDataHora->dateTime())) {
            Mensagens::aviso(QStringLiteral("Já existe agendamento para esse coletor no horário informado!"));
            return;
        }
        Mensagens::informacao(QStringLiteral("Agendamento cadatrado com sucesso !!"), QStringLiteral("Aviso"));
        edInicio->setDate(QDate::currentDate());
        atualizaAgendamentos();
    });
}

void TfmAgendamento::btRemoverClick()
{
    // With no schedule chosen the click does nothing.
    const QModelIndex atual = dbgAgendamentos->currentIndex();
    if (!atual.isValid())
        return;
    protegido([&] {
        // The id comes from the grid as last loaded, and the row may have left the open state
        // since. Remove reports that as false, and the grid is reloaded in both cases so that a
        // stale row disappears.
        const int id = agendamentos_->data(agendamentos_->index(atual.row(), 0)).toInt();
        if (AgendaColeta::Remove(db_, id))
            Mensagens::informacao(QStringLiteral("Agendamento excluído com sucesso"));
        else
            Mensagens::aviso(QStringLiteral("O agendamento já foi executado e não pode ser excluído."));
        atualizaAgendamentos();
    });
}

void TfmAgendamento::btProjetarClick()
{
    if (coletores_->rowCount() == 0) {
        Mensagens::aviso(QStringLiteral("Nenhum coletor cadastrado !!"));
        return;
    }
    protegido([this] {
        // The item's data goes back to the enumerator it came from: "Semanal" holds 7, which
        // becomes Frequencia::Semanal. Projeta runs its own transaction, so none is opened here.
        AgendaColeta::Projeta(db_, coletorAtual(),
                              static_cast<AgendaColeta::Frequencia>(cbFrequencia->currentData().toInt()),
                              edProjInicio->date(), edProjFim->date(), edHora->time());
        Mensagens::informacao(QStringLiteral("Agendamento cadatrado com sucesso !!"), QStringLiteral("AVISO"));
        atualizaAgendamentos();
    });
}

// A throw abandons the rest of `passo`, including any success message or refresh after the failing
// call, but the code following protegido still runs. Exceptions that are not an ErroSistema pass
// through.
void TfmAgendamento::protegido(const std::function<void()>& passo)
{
    try {
        passo();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}
