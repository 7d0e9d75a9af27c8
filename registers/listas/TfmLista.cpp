/*
 * Shows a searchable list in a dialog and closes it with the chosen row current in qyPesquisa_.
 * Typing restarts Timer1; when it fires, Timer1Timer asks comando for the SQL, reopens the dataset
 * and selects the first row. The grid's current row drives the dataset's cursor, and aceitar reads
 * the key from that cursor. An event filter on the window and its controls turns Enter, Escape,
 * the arrows and double clicks into accepting, closing and moving.
 */
#include "registers/listas/TfmLista.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/ColunasGrade.h"
#include "core/ui/GradeSelecao.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "registers/listas/ResultadosLista.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool ehEnter(int tecla)
{
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}

} // namespace

TfmLista::TfmLista(const DefinicaoLista& definicao, QWidget* pai) : QDialog(pai), definicao_(definicao)
{
    setObjectName(definicao_.nome);
    qyPesquisa_ = new Dataset(QStringLiteral("qyPesquisa"), this);
    qyPesquisa_->setConexao(dmDados->ConexaoBD.nome());
    montarTela();
}

void TfmLista::montarTela()
{
    setWindowTitle(definicao_.titulo.isEmpty() ? QGuiApplication::applicationDisplayName()
                                               : definicao_.titulo);
    resize(640, 440);
    auto* corpo = new QVBoxLayout(this);

    if (!definicao_.cabecalho.isEmpty()) {
        auto* cabecalho = new QLabel(definicao_.cabecalho, this);
        cabecalho->setObjectName(QStringLiteral("lbCabecalho"));
        QFont fonte = cabecalho->font();
        fonte.setPointSize(14);
        fonte.setBold(true);
        cabecalho->setFont(fonte);
        corpo->addWidget(cabecalho);
    }

    Label1 = new QLabel(definicao_.rotulo, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    corpo->addWidget(Label1);
    corpo->addWidget(Edit1);

    DBGrid1 = CriaGradeSelecao(this);
    QStringList titulos;
    QStringList campos;
    for (const ColunaLista& coluna : definicao_.colunas) {
        titulos << coluna.titulo;
        campos << coluna.campo;
    }
    // The columns follow definicao_.colunas, so a header's index also finds its entry there in
    // ordenarPelaColuna. setModel gives the grid a new selection model, so the connection to it
    // must come later.
    DBGrid1->setModel(new ColunasGrade(titulos, campos, qyPesquisa_->modelo(), this));
    corpo->addWidget(DBGrid1, 1);

    rodape_ = new QHBoxLayout;
    if (!definicao_.ordens.isEmpty()) {
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        for (const OrdemLista& ordem : definicao_.ordens)
            ComboBox1->addItem(ordem.item);
        if (definicao_.campoChave) {
            auto* rotulo = new QLabel(QStringLiteral("&Campo chave:"), this);
            rotulo->setBuddy(ComboBox1);
            rodape_->addWidget(rotulo);
        }
        rodape_->addWidget(ComboBox1);
        // activated fires for the operator's choice, not for setCurrentIndex, so ordenarPelaColuna
        // has to refill by itself.
        connect(ComboBox1, &QComboBox::activated, this, &TfmLista::Timer1Timer);
    }
    rodape_->addStretch(1);
    if (definicao_.campoChave) {
        BtnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
        BtnFechar->setObjectName(QStringLiteral("BtnFechar"));
        BtnFechar->setToolTip(QStringLiteral("Cancelar pesquisa"));
        BtnFechar->setAutoDefault(false);
        rodape_->addWidget(BtnFechar);
        connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    }
    corpo->addLayout(rodape_);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfmLista::Timer1Timer);
    // Each change starts the 200 ms again: keys at 0, 150 and 300 ms give one query, at about 500
    // ms.
    connect(Edit1, &QLineEdit::textChanged, Timer1, qOverload<>(&QTimer::start));

    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { qyPesquisa_->irPara(atual.row()); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmLista::ordenarPelaColuna);
    // Last, because it reaches only the controls that exist by now, the grid's viewport among
    // them.
    observaTeclas(this);
}

void TfmLista::adicionaAoRodape(QWidget* controle)
{
    // With BtnFechar present the control goes just before it, so the button stays last.
    rodape_->insertWidget(rodape_->count() - (BtnFechar ? 1 : 0), controle);
    observaTeclas(controle);
}

// The window sees the keys of its controls first.
void TfmLista::observaTeclas(QWidget* controle)
{
    controle->installEventFilter(this);
    for (QWidget* filho : controle->findChildren<QWidget*>())
        filho->installEventFilter(this);
}

void TfmLista::Timer1Timer()
{
    // A direct call from the combo box or a header may find the timer running, which would repeat
    // the same query.
    Timer1->stop();
    qyPesquisa_->fechar();
    const QString campoOrdem =
        ComboBox1 ? definicao_.ordens.value(ComboBox1->currentIndex()).campo : QString();
    try {
        const ComandoLista c = comando(Edit1->text(), campoOrdem);
        qyPesquisa_->setSql(c.sql);
        // The new statement may use other names than the last one, so the old values must go
        // first.
        qyPesquisa_->limparParametros();
        for (auto it = c.parametros.cbegin(); it != c.parametros.cend(); ++it)
            qyPesquisa_->setParametro(it.key(), it.value());
        qyPesquisa_->abrir();
    } catch (const ErroSistema& e) {
        qyPesquisa_->fechar();
        Mensagens::erro(e.mensagem());
    }
    DBGrid1->resizeColumnsToContents();
    // Puts the cursor on the first match, so Enter right after a search takes it.
    irParaLinha(0);
}

void TfmLista::irParaLinha(int linha)
{
    if (linha >= 0 && linha < qyPesquisa_->registros())
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(linha, 0));
}

void TfmLista::ordenarPelaColuna(int coluna)
{
    // ordem is an index into the combo box items; a negative one marks a column that does not
    // sort.
    const int ordem = definicao_.colunas.value(coluna).ordem;
    if (!ComboBox1 || ordem < 0 || ordem == ComboBox1->currentIndex())
        return;
    ComboBox1->setCurrentIndex(ordem);
    Timer1Timer();
}

void TfmLista::aceitar(int resultado)
{
    // With a key field, a null or 0 in it counts as no choice; without one, having rows is enough.
    // When refused, the window stays open.
    const bool aceita = definicao_.chave.isEmpty() ? qyPesquisa_->registros() > 0
                                                   : qyPesquisa_->campo(definicao_.chave).toInt() > 0;
    if (aceita)
        done(resultado);
}

void TfmLista::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // A window can be shown again after being hidden; the focus and the first fill happen once.
    if (mostrado_)
        return;
    mostrado_ = true;
    Edit1->setFocus();
    if (definicao_.preencheAoMostrar)
        Timer1Timer();
}

bool TfmLista::eventFilter(QObject* objeto, QEvent* evento)
{
    // The first press of the double click has already made the row current, so the dataset stands
    // on it. Off the rows nothing is accepted.
    if (objeto == DBGrid1->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        if (DBGrid1->indexAt(static_cast<QMouseEvent*>(evento)->position().toPoint()).isValid())
            aceitar(QDialog::Accepted);
        return true;
    }
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (ehEnter(tecla->key())) {
        // The numeric keypad's Enter carries its own modifier, removed so that Shift with it
        // counts too. Ctrl+Shift+Enter is not Shift alone and gives Accepted.
        const Qt::KeyboardModifiers modificadores = tecla->modifiers() & ~Qt::KeypadModifier;
        const bool sim = definicao_.shiftEnterSim && modificadores == Qt::ShiftModifier;
        aceitar(sim ? ResultadoSim : QDialog::Accepted);
        return true;
    }
    if (objeto == Edit1 && (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down)) {
        // Moves through the list while the focus stays in the text box. With 10 rows, Down on row
        // 9 asks for 10 and is held at 9.
        irParaLinha(qBound(0, qyPesquisa_->posicao() + (tecla->key() == Qt::Key_Up ? -1 : 1),
                           qyPesquisa_->registros() - 1));
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}
