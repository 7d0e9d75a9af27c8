/*
 * Keeps the bell schedule in the table tbsirene and exchanges it with a clock through the kernel.
 * The grid shows tbSirene, and clicks move the dataset's current row, which is the row that
 * editing and deleting act on. Adding and editing share one path: the small dialog collects the
 * input, Acionamento7x turns it into column values, and editaEntrada stores them. Receiving
 * replaces the whole table inside a transaction and then reopens the dataset; sending converts the
 * rows first and hands them to the kernel afterwards.
 */
#include "drivers/henry/7x/TfmAcionamentos.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/db/Transacao.h"
#include "core/ui/ColunasGrade.h"
#include "core/ui/MolduraJanela.h"
#include "core/ui/Mensagens.h"
#include "drivers/henry/7x/Acionamento7x.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QAction>
#include <QGuiApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The index is the day's number throughout: it picks the checkbox in cbDias, the flag in
// Acionamento7x::Dias and the column in ColunasDias(). Changing the order here alone would store
// days under the wrong column.
const char* const NomesDias[8] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado", "Feriado"};

} // namespace

TfmAddAcionamentos::TfmAddAcionamentos(QWidget* pai) : QDialog(pai)
{
    setWindowTitle(QStringLiteral("Acionamentos"));
    auto* grupo = new QGroupBox(QStringLiteral("Dias de acionamento"), this);
    auto* grade = new QGridLayout(grupo);
    edHora = new QLineEdit(grupo);
    edHora->setObjectName(QStringLiteral("edHora"));
    // In a Qt mask "0" is an optional digit and "9" a required one, so the first digit of the hour
    // may stay blank.
    edHora->setInputMask(QStringLiteral("09:99;_"));
    edHora->setText(QStringLiteral("00:00"));
    edDuracao = new QLineEdit(QStringLiteral("5"), grupo);
    edDuracao->setObjectName(QStringLiteral("edDuracao"));
    edDuracao->setMaxLength(2);
    grade->addWidget(new QLabel(QStringLiteral("Hora"), grupo), 0, 0);
    grade->addWidget(edHora, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Duração"), grupo), 1, 0);
    grade->addWidget(edDuracao, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("segundos"), grupo), 1, 2);
    for (int i = 0; i < 8; ++i) {
        cbDias[i] = new QCheckBox(QString::fromUtf8(NomesDias[i]), grupo);
        cbDias[i]->setObjectName(QStringLiteral("cb") + QString::fromUtf8(NomesDias[i]));
        // A new entry starts with Monday to Friday ticked, indexes 1 to 5.
        cbDias[i]->setChecked(i >= 1 && i <= 5);
        // Two checkboxes to a row, below the time and duration: index 5 lands in row 4, column 1.
        grade->addWidget(cbDias[i], 2 + i / 2, i % 2);
    }
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // OK closes the dialog without checking the input; editaEntrada converts it once exec() has
    // returned.
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btOK);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    layout->addLayout(botoes);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The dataset has to exist before montaTela, which gives its model to the grid, and has its SQL
// before RemoveNoLock is called with this dialog. If opening fails, the error is shown and the
// window stays usable for another attempt through actReceber, which opens the dataset again.
TfmAcionamentos::TfmAcionamentos(Kernel7x* kernel, QWidget* pai) : QDialog(pai), kernel_(kernel)
{
    setWindowTitle(QGuiApplication::applicationDisplayName());
    tbSirene = new Dataset(QStringLiteral("tbSirene"), this);
    if (dmDados)
        tbSirene->setConexao(dmDados->ConexaoBD.nome());
    tbSirene->setSql(QStringLiteral("select * from tbsirene with (nolock)"));
    tbSirene->setTabela(QStringLiteral("tbsirene"), {});
    if (dmDados)
        dmDados->RemoveNoLock(this);
    montaTela();
    try {
        tbSirene->abrir();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfmAcionamentos::montaTela()
{
    const FaixaTitulo cabecalho = CriaFaixaTitulo(QStringLiteral("Acionamentos de sirene"), this);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(new ColunasGrade({QStringLiteral("Horário"), QStringLiteral("Duração"), QStringLiteral("Descrição")},
                                       {QStringLiteral("hora"), QStringLiteral("duracao"), QStringLiteral("descricao")},
                                       tbSirene->modelo(), this));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) { tbSirene->irPara(i.row()); });
    // A table view gets its mouse events through its viewport, so the filter must sit there for
    // eventFilter to see double clicks.
    DBGrid1->viewport()->installEventFilter(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Excluir1 = PopupMenu1->addAction(QStringLiteral("Excluir"));
    Excluir1->setObjectName(QStringLiteral("Excluir1"));
    connect(Excluir1, &QAction::triggered, this, &TfmAcionamentos::Excluir1Click);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& ponto) {
        const QModelIndex i = DBGrid1->indexAt(ponto);
        // Makes the row under the mouse current before the menu opens, so that Excluir1Click
        // deletes the row the operator pointed at. Outside the rows the current one stays.
        if (i.isValid())
            tbSirene->irPara(i.row());
        PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(ponto));
    });

    auto* barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto acao = [this, barra](const char* nome, const char* texto, void (TfmAcionamentos::*metodo)()) {
        QAction* a = barra->addAction(QString::fromUtf8(texto));
        a->setObjectName(QString::fromUtf8(nome));
        connect(a, &QAction::triggered, this, metodo);
        return a;
    };
    actEnviar = acao("actEnviar", "&Enviar", &TfmAcionamentos::actEnviarExecute);
    actReceber = acao("actReceber", "&Receber", &TfmAcionamentos::actReceberExecute);
    actAdicionar = acao("actAdicionar", "&Adicionar", &TfmAcionamentos::actAdicionarExecute);
    ActSair = barra->addAction(QStringLiteral("&Fechar"));
    ActSair->setObjectName(QStringLiteral("ActSair"));
    connect(ActSair, &QAction::triggered, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cabecalho.painel);
    layout->addWidget(barra);
    layout->addWidget(DBGrid1);
    resize(520, 360);
}

// Moves the dataset to the double-clicked row before DBGrid1DblClick reads it. A double click
// below the last row opens the current entry instead. Returning true keeps the view from handling
// the event as well.
bool TfmAcionamentos::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == DBGrid1->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex linha = DBGrid1->indexAt(static_cast<QMouseEvent*>(evento)->position().toPoint());
        if (linha.isValid())
            tbSirene->irPara(linha.row());
        DBGrid1DblClick();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Tests for an empty dataset first, so the column is read only when there is a row.
bool TfmAcionamentos::temEntrada() const
{
    return !tbSirene->vazio() && !tbSirene->texto(QStringLiteral("hora")).trimmed().isEmpty();
}

void TfmAcionamentos::editaEntrada(TfmAddAcionamentos& dialogo, bool nova)
{
    if (dialogo.exec() != QDialog::Accepted)
        return;
    Acionamento7x::Dias dias{};
    // Dias must not have more elements than the dialog has checkboxes, as its size drives the loop
    // over cbDias.
    for (size_t i = 0; i < dias.size(); ++i)
        dias[i] = dialogo.cbDias[i]->isChecked();
    try {
        // The input is converted before inserir or editar, so values that Linha rejects do not
        // open a row for change. An error from here up to gravar reaches the catch below, which
        // cancels the change and shows the message.
        const QHash<QString, QString> linha =
            Acionamento7x::Linha(dialogo.edHora->text(), dialogo.edDuracao->text(), dias);
        if (nova)
            tbSirene->inserir();
        else
            tbSirene->editar();
        for (auto c = linha.constBegin(); c != linha.constEnd(); ++c)
            tbSirene->setCampo(c.key(), c.value());
        tbSirene->gravar();
    } catch (const ErroSistema& e) {
        tbSirene->cancelar();
        Mensagens::erro(e.mensagem());
    }
}

void TfmAcionamentos::actAdicionarExecute()
{
    TfmAddAcionamentos dialogo(this);
    editaEntrada(dialogo, true);
}

void TfmAcionamentos::DBGrid1DblClick()
{
    if (!temEntrada())
        return;
    // Fills the dialog from the current row, with a day ticked when its column holds "S", and then
    // shares editaEntrada with the add action.
    TfmAddAcionamentos dialogo(this);
    dialogo.edHora->setText(tbSirene->texto(QStringLiteral("hora")).trimmed());
    dialogo.edDuracao->setText(tbSirene->texto(QStringLiteral("duracao")).trimmed());
    for (int i = 0; i < 8; ++i)
        dialogo.cbDias[i]->setChecked(tbSirene->texto(Acionamento7x::ColunasDias().at(i)) == QLatin1String("S"));
    editaEntrada(dialogo, false);
}

void TfmAcionamentos::Excluir1Click()
{
    if (!temEntrada() || !Mensagens::pergunta(QStringLiteral("Deseja excluir este acionamento?")))
        return;
    try {
        tbSirene->excluir();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

// Replaces the contents of tbsirene with the clock's list. If the kernel reports failure, the
// method returns with the table as it was. If the clock's list is empty, the table ends up empty
// too.
void TfmAcionamentos::actReceberExecute()
{
    if (!kernel_->RecebeAcionamentos(IndiceKernel))
        return;
    try {
        QList<QHash<QString, QString>> linhas;
        SAcionamento acionamento;
        // The clock's list is read and converted to the end before the transaction starts, so an
        // error in the conversion leaves the old rows in place and no transaction waits on the
        // clock.
        while (kernel_->LeProximoAcionamento(IndiceKernel, acionamento))
            linhas << Acionamento7x::Linha(acionamento);
        {
            Transacao transacao(tbSirene->conexao(), QStringLiteral("Acionamentos"));
            QSqlQuery q(tbSirene->conexao());
            if (!q.exec(QStringLiteral("delete from tbsirene")))
                throw ErroBanco(QStringLiteral("Apagar acionamentos"), q.lastError());
            for (const QHash<QString, QString>& linha : linhas) {
                // The column names are taken once and used both for the statement and for the
                // bound values, which keeps the two in the same order although a QHash has none of
                // its own. Two columns give "(hora, duracao) values (?, ?)".
                const QStringList colunas = linha.keys();
                q.prepare(QStringLiteral("insert into tbsirene (%1) values (%2)")
                              .arg(colunas.join(QStringLiteral(", ")),
                                   QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
                for (const QString& coluna : colunas)
                    q.addBindValue(linha.value(coluna));
                if (!q.exec())
                    throw ErroBanco(QStringLiteral("Incluir acionamento"), q.lastError());
            }
            // Reached only when the delete and the inserts have all succeeded. The block then ends
            // the life of transacao before the dataset is opened again to show the new rows.
            transacao.confirma();
        }
        tbSirene->abrir();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfmAcionamentos::actEnviarExecute()
{
    QList<SAcionamento> registros;
    try {
        // Reads the rows by position, so the grid's current row does not move. An error in one row
        // leaves before the kernel has been given a single entry, which avoids sending part of the
        // list.
        for (int linha = 0; linha < tbSirene->registros(); ++linha) {
            registros << Acionamento7x::Registro([this, linha](const QString& coluna) {
                return tbSirene->valorEm(linha, tbSirene->campos().indexOf(coluna)).toString();
            });
        }
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    for (const SAcionamento& registro : registros)
        kernel_->AdicionaAcionamento(IndiceKernel, registro);
    // The entries added above are a list being built in the kernel; this call transfers it, and
    // its result decides which message appears.
    if (kernel_->EnviaAcionamentos(IndiceKernel))
        Mensagens::informacao(QStringLiteral("Lista de sirene enviada!"));
    else
        Mensagens::informacao(QStringLiteral("Não foi possível enviar lista de sirene"));
}
