/*
 * Asks for the reason of a suspension and, unless the list is hidden, for the clock it applies to.
 * The caller first either fills the list with AbreColetores or hides it with EscondeColetores,
 * then runs the dialog and reads Motivo and IdColetor once it is accepted. Nothing is written to
 * the database here.
 */
#include "registers/bloqueios/TfAddBloqueioColab.h"

#include "core/db/ServicosBanco.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QSqlQuery>
#include <QVBoxLayout>

// lbColetores takes gbColetores as its parent, so the group has to be declared first in the class:
// members are built in the order of their declaration.
TfAddBloqueioColab::TfAddBloqueioColab(QWidget* pai)
    : QDialog(pai), gbColetores(new QGroupBox(QStringLiteral("Lista de coletores"), this)),
      lbColetores(new QListWidget(gbColetores)), edMotivo(new QLineEdit(this))
{
    setObjectName(QStringLiteral("fAddBloqueioColab"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    lbColetores->setObjectName(QStringLiteral("lbColetores"));
    edMotivo->setObjectName(QStringLiteral("edMotivo"));
    edMotivo->setMaxLength(100);

    auto* grade = new QVBoxLayout(gbColetores);
    grade->addWidget(new QLabel(QStringLiteral("Coletor"), gbColetores));
    grade->addWidget(lbColetores);

    auto* ok = new QAction(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    auto* cancelar = new QAction(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(ok, &QAction::triggered, this, &TfAddBloqueioColab::confirma);
    connect(cancelar, &QAction::triggered, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Coletores que o colaborador foi enviado"), this).painel);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 8, 8, 8);
    corpo->addWidget(gbColetores, 1);
    corpo->addWidget(new QLabel(QStringLiteral("Motivo do bloqueio"), this));
    corpo->addWidget(edMotivo);
    layout->addLayout(corpo, 1);
    layout->addWidget(BarraAcoes({ok, cancelar}, this));
    resize(420, 400);
}

// Loads the active clocks by description, each item carrying its id. A failed query is not caught
// here and reaches the caller, with the list already emptied.
void TfAddBloqueioColab::AbreColetores(QSqlDatabase db)
{
    lbColetores->clear();
    QSqlQuery q = ExecutaSQL(db, QStringLiteral("Lendo os coletores"),
                             QStringLiteral("select idcoletor, descricao from tbcoletor where ativo = 'S' order by "
                                            "descricao"),
                             {});
    while (q.next()) {
        auto* item = new QListWidgetItem(q.value(1).toString().trimmed(), lbColetores);
        item->setData(Qt::UserRole, q.value(0).toInt());
    }
    // Preselects the first clock. On an empty list there is still no current item, and IdColetor
    // gives 0.
    lbColetores->setCurrentRow(0);
}

// Hiding the group also tells confirma not to ask for a clock.
void TfAddBloqueioColab::EscondeColetores()
{
    gbColetores->hide();
    resize(width(), 224);
}

QString TfAddBloqueioColab::Motivo() const
{
    return edMotivo->text();
}

int TfAddBloqueioColab::IdColetor() const
{
    const QListWidgetItem* item = lbColetores->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Accepts only when the input is complete; otherwise it warns and the dialog stays open. isHidden
// is true only after an explicit hide.
void TfAddBloqueioColab::confirma()
{
    if (Motivo().isEmpty())
        Mensagens::aviso(QStringLiteral("Informe um motivo da suspensão!"));
    else if (!gbColetores->isHidden() && IdColetor() == 0)
        Mensagens::aviso(QStringLiteral("Sem coletor para adicionar na lista de suspensão!"));
    else
        accept();
}
