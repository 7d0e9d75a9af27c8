/*
 * Keeps the list of specific messages and sends the ticked ones to a clock. Each item carries its
 * row's key, and the actions use that key to open the row again in one shared dataset,
 * dmDados->tbMSGespecificas, instead of working from the list's texts. Adding, altering and
 * deleting reload the list afterwards, while a tick is stored alone. Sending follows the ticks on
 * screen, converts all of those messages, queues them in the kernel and then triggers one
 * transmission.
 */
#include "drivers/henry/7x/TfmMsgEspecificas.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "drivers/henry/7x/LinhaDataset.h"
#include "drivers/henry/7x/MensagensDisplay7x.h"
#include "drivers/henry/7x/TfmAddMsgEspecificas.h"
#include "drivers/henry/7x/TfmMSGFuncionarios.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace MensagensDisplay7x;

namespace {

// The tbmsgespecificas row `id`, positioned in dmDados->tbMSGespecificas.
Dataset& AbreMensagem(int id)
{
    Dataset& t = *dmDados->tbMSGespecificas;
    t.fechar();
    t.setParametro(QStringLiteral("pidmsgespecifica"), id);
    t.abrir();
    return t;
}

// The matriculas of the message's active employees.
QStringList MatriculasDaMensagem(int id)
{
    QSqlQuery q(dmDados->banco());
    const QString sql =
        QStringLiteral("select c.matricula from tbmsgfuncs f inner join tbcolaborador c on "
                       "c.idcolaborador = f.idcolaborador where f.mensagem = :pid and f.ativo = 'S'");
    q.prepare(sql);
    q.bindValue(QStringLiteral(":pid"), id);
    if (!q.exec())
        throw ErroBanco(sql, q.lastError());
    QStringList matriculas;
    while (q.next())
        matriculas << q.value(0).toString();
    return matriculas;
}

} // namespace

TfmMsgEspecificas::TfmMsgEspecificas(Kernel7x* kernel, QWidget* pai)
    : QDialog(pai), kernel_(kernel), agora_(&QDateTime::currentDateTime)
{
    setObjectName(QStringLiteral("fmMsgEspecificas"));
    setWindowTitle(QCoreApplication::applicationName());
    const auto acao = [this](const char* nome, const QString& texto) {
        auto* a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        return a;
    };
    actNovo = acao("actNovo", QStringLiteral("Novo"));
    actExcluir = acao("actExcluir", QStringLiteral("Excluir"));
    actAlterar = acao("actAlterar", QStringLiteral("&Alterar"));
    actColaboradores = acao("actColaboradores", QStringLiteral("&Colaboradores"));
    actEnviar = acao("actEnviar", QStringLiteral("&Enviar"));
    actFechar = acao("actFechar", QStringLiteral("&Fechar"));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("Mensagem"), QStringLiteral("Data"), QStringLiteral("Tempo")});
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnWidth(0, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Mensagens específicas"), this).painel);
    layout->addWidget(
        BarraAcoes({actNovo, actExcluir, actAlterar, actColaboradores, actEnviar, actFechar}, this));
    layout->addWidget(ListView1, 1);
    resize(560, 400);

    connect(actNovo, &QAction::triggered, this, &TfmMsgEspecificas::actNovoExecute);
    connect(actAlterar, &QAction::triggered, this, &TfmMsgEspecificas::actAlterarExecute);
    connect(actExcluir, &QAction::triggered, this, &TfmMsgEspecificas::actExcluirExecute);
    connect(actColaboradores, &QAction::triggered, this, &TfmMsgEspecificas::actColaboradoresExecute);
    connect(actEnviar, &QAction::triggered, this, &TfmMsgEspecificas::actEnviarExecute);
    connect(actFechar, &QAction::triggered, this, &QDialog::close);
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int coluna) {
        // Only the tick's column counts, and only outside CarregaLista(), whose own setters emit
        // this signal too.
        if (coluna == 0 && !carregando_)
            marca(item);
    });
    // The actions start enabled and this runs only when the selection changes, so their handlers
    // still check for a selection themselves.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool linha = !ListView1->selectedItems().isEmpty();
        for (QAction* a : {actAlterar, actExcluir, actColaboradores})
            a->setEnabled(linha);
    });
    // Comes last because loading needs ListView1; an error is shown and the dialog opens with an
    // empty list.
    protegido([this] { CarregaLista(); });
}

// Runs the action at once, before returning, so callers can capture local variables by reference.
// Only ErroSistema and its subclasses become a message box; other exceptions pass through.
void TfmMsgEspecificas::protegido(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfmMsgEspecificas::CarregaLista()
{
    QSqlQuery q(dmDados->banco());
    const QString sql = QStringLiteral("select * from tbmsgespecificas");
    // The query runs before the list is cleared, so a failure leaves the shown messages in place.
    if (!q.exec(sql))
        throw ErroBanco(sql, q.lastError());
    carregando_ = true;
    ListView1->clear();
    while (q.next()) {
        QVariantMap linha;
        const QSqlRecord r = q.record();
        // Map keys are case sensitive and the lookups use lower case, so a driver that reports
        // "IDMSGESPECIFICA" still matches "idmsgespecifica".
        for (int i = 0; i < r.count(); ++i)
            linha.insert(r.fieldName(i).toLower(), r.value(i));
        auto* item = new QTreeWidgetItem(ListView1, {TextoMensagem(linha), TextoData(linha),
                                                     linha.value(QStringLiteral("duracao")).toString()});
        item->setFont(0, QFontDatabase::systemFont(QFontDatabase::FixedFont));
        item->setData(0, Qt::UserRole, linha.value(QStringLiteral("idmsgespecifica")));
        item->setCheckState(0, linha.value(QStringLiteral("ativo")).toString() == QLatin1String("S")
                                   ? Qt::Checked
                                   : Qt::Unchecked);
    }
    carregando_ = false;
}

std::optional<int> TfmMsgEspecificas::selecionada() const
{
    const QList<QTreeWidgetItem*> itens = ListView1->selectedItems();
    if (itens.isEmpty())
        return std::nullopt;
    return itens.constFirst()->data(0, Qt::UserRole).toInt();
}

// Stores the tick in the message's row at once. If the row no longer exists, nothing is written.
void TfmMsgEspecificas::marca(QTreeWidgetItem* item)
{
    protegido([&] {
        Dataset& t = AbreMensagem(item->data(0, Qt::UserRole).toInt());
        if (t.vazio())
            return;
        t.editar();
        t.setCampo(QStringLiteral("ativo"),
                   item->checkState(0) == Qt::Checked ? QStringLiteral("S") : QStringLiteral("N"));
        t.gravar();
    });
}

void TfmMsgEspecificas::grava(const TfmAddMsgEspecificas& dialogo, std::optional<int> id)
{
    // A new message has no id and searches for -1, which relies on no row having that key; the
    // empty result leads to inserir(). An id whose row has been deleted meanwhile takes the same
    // path and is stored as a new row.
    Dataset& t = AbreMensagem(id.value_or(-1));
    if (t.vazio())
        t.inserir();
    else
        t.editar();
    const QVariantMap linha = dialogo.Linha();
    for (auto i = linha.constBegin(); i != linha.constEnd(); ++i)
        t.setCampo(i.key(), i.value());
    t.gravar();
    // Rebuilds all items, so the selection is lost and pointers to old items must not be kept.
    CarregaLista();
}

void TfmMsgEspecificas::actNovoExecute()
{
    TfmAddMsgEspecificas dialogo(this);
    // The clock is handed over before Novo(), so that the dialog already has it when it prepares
    // the new message.
    dialogo.defineRelogio(agora_);
    dialogo.Novo();
    if (dialogo.exec() == QDialog::Accepted)
        protegido([&] { grava(dialogo, std::nullopt); });
}

void TfmMsgEspecificas::actAlterarExecute()
{
    const std::optional<int> id = selecionada();
    if (!id) {
        Mensagens::informacao(QStringLiteral("Selecione uma mensagem para alterar!"));
        return;
    }
    TfmAddMsgEspecificas dialogo(this);
    dialogo.defineRelogio(agora_);
    // The dialog works on values taken from the row, and grava() opens the row again by its id
    // after the user accepts.
    protegido([&] { dialogo.Carrega(LinhaDataset(AbreMensagem(*id))); });
    if (dialogo.exec() == QDialog::Accepted)
        protegido([&] { grava(dialogo, id); });
}

void TfmMsgEspecificas::actExcluirExecute()
{
    const std::optional<int> id = selecionada();
    if (!id) {
        Mensagens::informacao(QStringLiteral("Selecione uma mensagem para excluir!"));
        return;
    }
    if (!Mensagens::pergunta(QStringLiteral("Deseja excluir essa mensagem? ")))
        return;
    protegido([&] {
        Dataset& t = AbreMensagem(*id);
        // A row that is already gone needs no deletion, but the list is reloaded either way so
        // that its item disappears.
        if (!t.vazio())
            t.excluir();
        CarregaLista();
    });
}

void TfmMsgEspecificas::actColaboradoresExecute()
{
    const std::optional<int> id = selecionada();
    if (!id) {
        Mensagens::informacao(QStringLiteral("Selecione uma linha!"));
        return;
    }
    TfmMSGFuncionarios dialogo(this);
    // Must be set before exec(), because the dialog reads its employees when it is shown.
    dialogo.IdMensagem = *id;
    dialogo.exec();
}

// Sends what is ticked in the list, with contents read again from the database. With three ticked
// messages, one of them deleted meanwhile, two are queued and sent by a single call.
void TfmMsgEspecificas::actEnviarExecute()
{
    // Every ticked message converts before the first is queued.
    QList<SMsgEspecifica> mensagens;
    // An error in any message ends the method while the kernel's queue is still untouched, so no
    // partial batch is left there.
    try {
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = ListView1->topLevelItem(i);
            if (item->checkState(0) != Qt::Checked)
                continue;
            const int id = item->data(0, Qt::UserRole).toInt();
            const Dataset& t = AbreMensagem(id);
            // Row and employees are converted into an independent list entry within this round,
            // since the next AbreMensagem() replaces the row behind t.
            if (!t.vazio())
                mensagens << MsgEspecifica(LinhaDataset(t), MatriculasDaMensagem(id));
        }
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    for (const SMsgEspecifica& m : std::as_const(mensagens))
        kernel_->AdicionaMsgEspecifica(IndiceKernel, m);
    Mensagens::informacao(kernel_->EnviaMsgEspecificas(IndiceKernel)
                              ? QStringLiteral("Mensagem enviada")
                              : QStringLiteral("Mensagem não enviada"));
}
