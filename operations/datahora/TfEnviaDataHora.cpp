/*
 * Sends the computer's time to several Henry clocks in one go. When the dialog opens, the query's
 * rows fill both the list and a hash of connection data, tied together by the clock's id kept in
 * each item. Sending walks the list from top to bottom and runs one modal Prisma driver per
 * checked clock, so the exchanges never overlap. Each outcome is left in the row's picture, and a
 * failure does not stop the clocks that follow.
 */
#include "operations/datahora/TfEnviaDataHora.h"

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/relogios/RelogiosVisiveis.h"
#include "core/ui/CampoData.h"
#include "core/ui/MarcacaoLista.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/TfmPrisma.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds the query in pieces and throws ErroBanco when it cannot be prepared or run. No matching
// clock gives an empty list.
QList<RelogioEnvioDataHora> RelogiosEnvioDataHora(const QSqlDatabase& db)
{
    const FiltroRelogios filtro = RelogiosVisiveis();
    QString sql =
        QStringLiteral("select * from tbcoletor ") + Globais::SufixoNoLock +
        QStringLiteral(" where tipoequipamento in ('PRISMA', 'REPSUP', 'REPSUP671') and ativo = 'S'");
    // The visibility condition is joined with "and", so it can only narrow the list. Its
    // placeholders are bound by name after prepare.
    if (!filtro.condicao.isEmpty())
        sql += QStringLiteral(" and ") + filtro.condicao;
    sql += QStringLiteral(" order by tipoequipamento, tipocomunicacao, descricao");
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw ErroBanco(QStringLiteral("lista de relógios"), q.lastError());
    for (const auto& [nome, valor] : filtro.parametros)
        q.bindValue(u':' + nome, valor);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("lista de relógios"), q.lastError());
    QList<RelogioEnvioDataHora> relogios;
    while (q.next()) {
        const auto texto = [&q](const char* campo) { return q.value(QLatin1String(campo)).toString(); };
        // The inner braces fill RelogioColeta by position: model, address, port, login, password.
        // A change in the order of its fields has to be followed here. A port that is not a number
        // becomes 0.
        relogios.append({q.value(QStringLiteral("idcoletor")).toInt(),
                         texto("descricao"),
                         {texto("tipoequipamento").trimmed(), texto("ip").trimmed(),
                          texto("portaip").trimmed().toInt(), texto("loginhexa"), texto("senhahexa")}});
    }
    return relogios;
}

TfEnviaDataHora::TfEnviaDataHora(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("fEnviaDataHora"));
    setWindowTitle(QStringLiteral("Envio múltiplo de data/hora"));

    lvEquipamentos = new QTreeWidget(this);
    lvEquipamentos->setObjectName(QStringLiteral("lvEquipamentos"));
    lvEquipamentos->setHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("IP")});
    lvEquipamentos->setColumnWidth(0, 260);
    lvEquipamentos->setRootIsDecorated(false);
    lvEquipamentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This stops the texts from being edited; the check boxes still answer to clicks.
    lvEquipamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy Qt emits the signal connected below instead of handling the menu itself.
    lvEquipamentos->setContextMenuPolicy(Qt::CustomContextMenu);

    pmSelecao = new QMenu(this);
    pmSelecao->setObjectName(QStringLiteral("pmSelecao"));
    MarcacaoLista::AdicionaEntradas(
        pmSelecao, lvEquipamentos,
        {QStringLiteral("Selecionar todos"), QStringLiteral("Desmarcar todos"), QStringLiteral("Inverter seleção")});
    // For a scrolling view the signal's point is relative to the viewport, not to the whole
    // widget, so it is mapped from there; otherwise the menu would open off by the header's
    // height.
    connect(lvEquipamentos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmSelecao->popup(lvEquipamentos->viewport()->mapToGlobal(p)); });

    CheckBox1 = new QCheckBox(QStringLiteral("Enviar horário de verão"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    edinihverao = CampoData("edinihverao", this);
    edfimhverao = CampoData("edfimhverao", this);
    auto* verao = new QHBoxLayout;
    verao->addWidget(CheckBox1);
    verao->addWidget(new QLabel(QStringLiteral("Início:"), this));
    verao->addWidget(edinihverao);
    verao->addWidget(new QLabel(QStringLiteral("Fim:"), this));
    verao->addWidget(edfimhverao);
    verao->addStretch();

    actEnvia = new QAction(QStringLiteral("Enviar Data/hora"), this);
    actEnvia->setObjectName(QStringLiteral("actEnvia"));
    ActSair = new QAction(QStringLiteral("&Fechar"), this);
    ActSair->setObjectName(QStringLiteral("ActSair"));
    connect(actEnvia, &QAction::triggered, this, [this] { actEnviaExecute(); });
    connect(ActSair, &QAction::triggered, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Envio múltiplo de data/hora"), this).painel);
    layout->addWidget(BarraAcoes({actEnvia, ActSair}, this));
    layout->addWidget(lvEquipamentos);
    layout->addLayout(verao);
    resize(560, 420);
}

void TfEnviaDataHora::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // A spontaneous event comes from the window system, for instance on restoring a minimised
    // window. Rebuilding the list then would lose the checks and the pictures of the last run.
    if (!evento->spontaneous())
        MontaRelogios();
}

// Refills the list and the hash together, as a row finds its connection data only through the id.
// Both are emptied before the query, so an exception from it leaves them empty.
void TfEnviaDataHora::MontaRelogios()
{
    lvEquipamentos->clear();
    relogios_.clear();
    for (const RelogioEnvioDataHora& r : RelogiosEnvioDataHora(dmDados->banco())) {
        // Giving the tree as parent appends the row and hands its ownership to the tree, so
        // clear() also deletes it.
        auto* item = new QTreeWidgetItem(
            lvEquipamentos, {r.descricao, r.relogio.ip + u':' + QString::number(r.relogio.porta)});
        item->setData(0, Qt::UserRole, r.idcoletor);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The item shows a check box only once a check state is set; the flag alone is not enough.
        item->setCheckState(0, Qt::Unchecked);
        defineImagem(item, 0);
        relogios_.insert(r.idcoletor, r.relogio);
    }
}

// `imagem` indexes the table of pictures directly, so it has to be 0, 1 or 2. The number is also
// stored under PapelImagem, which lets the state be read back without comparing icons.
void TfEnviaDataHora::defineImagem(QTreeWidgetItem* item, int imagem)
{
    static constexpr QStyle::StandardPixmap figuras[] = {
        QStyle::SP_ComputerIcon, QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton};
    item->setData(0, PapelImagem, imagem);
    item->setIcon(0, style()->standardIcon(figuras[imagem]));
}

void TfEnviaDataHora::actEnviaExecute()
{
    // Unchecked rows are reset too, so that the pictures speak only of this run.
    for (int i = 0; i < lvEquipamentos->topLevelItemCount(); ++i)
        defineImagem(lvEquipamentos->topLevelItem(i), 0);
    for (int i = 0; i < lvEquipamentos->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvEquipamentos->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        // Taken anew for each clock because the exchange before it takes time: if the first starts
        // at 10:00:00 and lasts 20 seconds, the second clock is sent 10:00:20 or later.
        const QDateTime momento = agora();
        const RelogioColeta relogio = relogios_.value(item->data(0, Qt::UserRole).toInt());
        lvEquipamentos->scrollToItem(item);
        TfmPrisma driver(this);
        // The command's data goes through the global, so it is rebuilt for each clock before its
        // driver runs.
        Globais::DadosComando = CheckBox1->isChecked()
                                    ? Prisma::DadosDataHora(momento, edinihverao->date(), edfimhverao->date())
                                    : Prisma::DadosDataHora(momento);
        driver.AbreComunicacao(relogio.ip, relogio.porta, QStringLiteral("EH"));
        // exec() blocks until this clock's exchange ends. Only Accepted counts as sent; a window
        // closed in another way is marked as failed.
        defineImagem(item, driver.exec() == QDialog::Accepted ? 1 : 2);
        // Lets the new picture be painted before the next clock is started.
        QCoreApplication::processEvents();
    }
    // The box marks the end of the run, not its success; the result of each clock is in its
    // picture.
    Mensagens::informacao(QStringLiteral("Processo concluído!"));
}
