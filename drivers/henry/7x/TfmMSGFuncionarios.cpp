/*
 * Lets the user choose which employees receive one message. Showing the dialog loads the list, so
 * IdMensagem must be set before that. From then on each change to a tick goes straight through
 * marca() into tbMSGFuncs, with no save button and nothing to undo on closing. carregando_
 * separates the two paths: while it is true, item changes come from the loading code and are not
 * written.
 */
#include "drivers/henry/7x/TfmMSGFuncionarios.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

TfmMSGFuncionarios::TfmMSGFuncionarios(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("fmMSGFuncionarios"));
    setWindowTitle(QCoreApplication::applicationName());
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("Matrícula"), QStringLiteral("Funcionário")});
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnWidth(0, 190);
    btFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setToolTip(QStringLiteral("Fechar tela"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btFechar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Colaboradores da mensagem"), this).painel);
    layout->addWidget(ListView1, 1);
    layout->addLayout(botoes);
    resize(480, 400);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::close);
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int coluna) {
        if (coluna == 0 && !carregando_)
            marca(item);
    });
}

void TfmMSGFuncionarios::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    try {
        CarregaLista();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfmMSGFuncionarios::CarregaLista()
{
    QSqlQuery q(dmDados->banco());
    // The message test stands in the join condition, not in a where clause, so an employee without
    // a row for this message still appears, with a null ativo that reads as unticked.
    const QString sql =
        QStringLiteral("select c.matricula, c.nome, f.ativo, c.idcolaborador from tbcolaborador c left join "
                       "tbmsgfuncs f on f.idcolaborador = c.idcolaborador and f.mensagem = :pid");
    q.prepare(sql);
    q.bindValue(QStringLiteral(":pid"), IdMensagem);
    if (!q.exec())
        throw ErroBanco(sql, q.lastError());
    // Raised only after the query succeeded, so a failed load keeps the old list. The setters
    // below emit itemChanged too; without the flag, loading would call marca() and write a row for
    // every employee listed.
    carregando_ = true;
    ListView1->clear();
    while (q.next()) {
        auto* item = new QTreeWidgetItem(ListView1, {q.value(0).toString(), q.value(1).toString()});
        item->setCheckState(0, q.value(2).toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, q.value(3));
    }
    carregando_ = false;
}

void TfmMSGFuncionarios::marca(QTreeWidgetItem* item)
{
    try {
        // toInt() gives 0 when the item has no usable key, and such an item is not stored.
        const int idcolaborador = item->data(0, Qt::UserRole).toInt();
        if (idcolaborador <= 0)
            return;
        Dataset& funcs = *dmDados->tbMSGFuncs;
        funcs.fechar();
        funcs.setParametro(QStringLiteral("pidcolaborador"), idcolaborador);
        funcs.setParametro(QStringLiteral("pmensagem"), IdMensagem);
        funcs.abrir();
        // The first tick of an employee inserts the row with both keys; later changes edit it.
        // Unticking keeps the row and sets ativo to "N".
        if (funcs.vazio()) {
            funcs.inserir();
            funcs.setCampo(QStringLiteral("idcolaborador"), idcolaborador);
            funcs.setCampo(QStringLiteral("mensagem"), IdMensagem);
        } else {
            funcs.editar();
        }
        funcs.setCampo(QStringLiteral("ativo"),
                       item->checkState(0) == Qt::Checked ? QStringLiteral("S") : QStringLiteral("N"));
        funcs.gravar();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}
