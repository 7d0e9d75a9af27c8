/*
 * Shows the registered employees and exchanges them with a 7X clock as its access list. The rows
 * read from tbcolaborador stay in colaboradores_, which fills the grid, is the source of a send
 * and tells a receive who is already known. Sending converts the rows, adds them between the start
 * and the end of a kernel update and reports in Panel1. Receiving inserts the unknown people in
 * one transaction and then loads the table again. IndiceKernel must be set before either exchange.
 */
#include "drivers/henry/7x/TfmListaAcesso.h"

#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/db/Transacao.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "drivers/henry/7x/FeriadosAcesso7x.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace FeriadosAcesso7x;

TfmListaAcesso::TfmListaAcesso(Kernel7x* kernel, QWidget* pai) : QDialog(pai), kernel_(kernel)
{
    setObjectName(QStringLiteral("fmListaAcesso"));
    setWindowTitle(QCoreApplication::applicationName());

    actEnviar = new QAction(QStringLiteral("&Enviar"), this);
    actEnviar->setObjectName(QStringLiteral("actEnviar"));
    actReceber = new QAction(QStringLiteral("&Receber"), this);
    actReceber->setObjectName(QStringLiteral("actReceber"));
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    actFechar->setObjectName(QStringLiteral("actFechar"));

    DBGrid1 = new QTableWidget(0, 2, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Matrícula"), QStringLiteral("Nome")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setColumnWidth(0, 170);
    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Lista de acesso"), this).painel);
    layout->addWidget(BarraAcoes({actEnviar, actReceber, actFechar}, this));
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Panel1);
    resize(560, 420);

    connect(actEnviar, &QAction::triggered, this, &TfmListaAcesso::actEnviarExecute);
    connect(actReceber, &QAction::triggered, this, &TfmListaAcesso::actReceberExecute);
    connect(actFechar, &QAction::triggered, this, &QDialog::close);
    try {
        // Loading comes last because it fills DBGrid1. A database error is shown and the dialog is
        // still built, with an empty grid.
        CarregaColaboradores();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfmListaAcesso::CarregaColaboradores()
{
    QSqlQuery q(dmDados->banco());
    const QString sql = QStringLiteral("select * from tbcolaborador order by nome");
    // The check precedes the clear, so a failed query leaves the former list and grid as they
    // were.
    if (!q.exec(sql))
        throw ErroBanco(sql, q.lastError());
    colaboradores_.clear();
    while (q.next()) {
        QVariantMap linha;
        const QSqlRecord r = q.record();
        // Names are stored in lower case, so lookups such as "matricula" work whatever case the
        // database reports. The whole row is kept because ItemAcesso receives it.
        for (int i = 0; i < r.count(); ++i)
            linha.insert(r.fieldName(i).toLower(), r.value(i));
        colaboradores_ << linha;
    }
    DBGrid1->setRowCount(int(colaboradores_.size()));
    for (int i = 0; i < colaboradores_.size(); ++i) {
        DBGrid1->setItem(
            i, 0, new QTableWidgetItem(colaboradores_.at(i).value(QStringLiteral("matricula")).toString()));
        DBGrid1->setItem(i, 1,
                         new QTableWidgetItem(colaboradores_.at(i).value(QStringLiteral("nome")).toString()));
    }
}

void TfmListaAcesso::actEnviarExecute()
{
    if (DBGrid1->rowCount() > 0)
        DBGrid1->setCurrentCell(0, 0);
    QList<SItemAcesso> itens;
    for (const QVariantMap& colaborador : std::as_const(colaboradores_))
        itens << ItemAcesso(colaborador);
    kernel_->IniciaAtualizacao(IndiceKernel);
    for (const SItemAcesso& item : std::as_const(itens)) {
        kernel_->AdicionaItemAcesso(IndiceKernel, item);
        Panel1->setText(QStringLiteral("Enviando... ") + item.matricula);
        // Lets Panel1 repaint during the loop but holds back clicks and keys, so the user can
        // neither start a second send nor close the dialog in the middle of this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Success and failure both go on to FinalizaAtualizacao, so an update that was started is also
    // ended.
    Panel1->setText(kernel_->EnviaListaAcesso(IndiceKernel) ? QStringLiteral("Lista enviada")
                                                            : QStringLiteral("Lista não foi enviada"));
    kernel_->FinalizaAtualizacao(IndiceKernel);
}

void TfmListaAcesso::actReceberExecute()
{
    if (!kernel_->RecebeListaAcesso(IndiceKernel)) {
        Panel1->setText(QStringLiteral("Lista não foi recebida"));
        return;
    }
    // Registrations from the table pass through MatriculaCheia to compare with the form
    // ColaboradorDoItem gives; if the two forms differed, known people would be inserted again.
    QSet<QString> conhecidas;
    for (const QVariantMap& colaborador : std::as_const(colaboradores_))
        conhecidas.insert(MatriculaCheia(colaborador.value(QStringLiteral("matricula")).toString()));
    QList<QVariantMap> novos;
    SItemAcesso item;
    while (kernel_->LeProximoItemAcesso(IndiceKernel, item)) {
        const QVariantMap novo = ColaboradorDoItem(item);
        const QString matricula = novo.value(QStringLiteral("matricula")).toString();
        // Known people are skipped and their rows stay unchanged. Adding each new registration to
        // the set also drops repeats within the clock's list: A, B, B with A registered leaves a
        // single insert, B.
        if (conhecidas.contains(matricula))
            continue;
        conhecidas.insert(matricula);
        novos << novo;
    }
    try {
        InsereColaboradores(novos);
        CarregaColaboradores();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfmListaAcesso::InsereColaboradores(const QList<QVariantMap>& novos)
{
    // This also protects constFirst below, which needs at least one element.
    if (novos.isEmpty())
        return;
    Transacao transacao(dmDados->banco(), QStringLiteral("lista de acesso recebida"));
    QSqlQuery q(dmDados->banco());
    // The first map sets the columns for the whole batch, so the maps must share their keys; one
    // missing from a later map would be bound as null. Keys matricula and nome give "(matricula,
    // nome) values (:matricula, :nome)".
    const QStringList colunas = novos.constFirst().keys();
    QStringList parametros;
    for (const QString& coluna : colunas)
        parametros << QLatin1Char(':') + coluna;
    const QString sql = QStringLiteral("insert into tbcolaborador (%1) values (%2)")
                            .arg(colunas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", ")));
    if (!q.prepare(sql))
        throw ErroBanco(sql, q.lastError());
    for (const QVariantMap& novo : novos) {
        for (const QString& coluna : colunas)
            q.bindValue(QLatin1Char(':') + coluna, novo.value(coluna));
        // A failing row throws past confirma, so the batch is confirmed with all its rows or not
        // at all.
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Inclusão do colaborador ") +
                                novo.value(QStringLiteral("matricula")).toString(),
                            q.lastError());
    }
    transacao.confirma();
}
