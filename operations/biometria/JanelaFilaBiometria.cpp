/*
 * Shows two employee lists side by side and moves people between them, leaving the storage to the
 * FilaBiometria it owns. After each change the lists are read again from the database instead of
 * being edited on screen. linhasFila_ and linhasFora_ mirror the grids by index, which is how a
 * selected row is turned back into an employee. Typing in a search box restarts a timer that
 * rereads its list, and the arrow and Enter keys pressed there act on the grid below. The derived
 * windows choose the queue and the delays.
 */
#include "operations/biometria/JanelaFilaBiometria.h"

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "core/db/MotorBanco.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// An ErroSistema ends here as a message, so the caller carries on and rereads the lists even when
// the change failed. Other exceptions pass through.
void Executa(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

} // namespace

JanelaFilaBiometria::JanelaFilaBiometria(std::unique_ptr<FilaBiometria> fila, int atrasoFilaMs, int atrasoForaMs,
                                         QWidget* pai)
    : QDialog(pai), fila_(std::move(fila))
{
    setWindowTitle(QApplication::applicationName());
    montaTela(atrasoFilaMs, atrasoForaMs);
}

JanelaFilaBiometria::~JanelaFilaBiometria() = default;

void JanelaFilaBiometria::montaTela(int atrasoFilaMs, int atrasoForaMs)
{
    resize(900, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const FaixaTitulo faixa = CriaFaixaTitulo(QStringLiteral("Lista de colaboradores no REP"), this);
    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    // It stands on the light end of the band: in the band's dark blue.
    Label8->setStyleSheet(QStringLiteral("color: #1e3c96; font-weight: bold;"));
    faixa.layout->addWidget(Label8, 0, Qt::AlignRight);
    layout->addWidget(faixa.painel);

    auto* caixas = new QHBoxLayout;
    // pesquisa and grade are references to the member pointers, so each call both builds a box and
    // fills the members. The lines below that name those widgets must come after the two calls.
    const auto caixa = [this, caixas](const QString& titulo, QLineEdit*& pesquisa, QTreeWidget*& grade, int atraso,
                                      bool daFila) {
        auto* grupo = new QGroupBox(titulo, this);
        auto* v = new QVBoxLayout(grupo);
        auto* linha = new QHBoxLayout;
        linha->addWidget(new QLabel(QStringLiteral("Pesquisar:"), grupo));
        pesquisa = new QLineEdit(grupo);
        linha->addWidget(pesquisa);
        v->addLayout(linha);
        grade = new QTreeWidget(grupo);
        grade->setHeaderLabels({QStringLiteral("Matrícula"), QStringLiteral("PIS"), QStringLiteral("Nome")});
        grade->setRootIsDecorated(false);
        grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grade->setColumnWidth(0, 175);
        grade->setColumnWidth(1, 100);
        v->addWidget(grade);
        caixas->addWidget(grupo);
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(atraso);
        // Starting a running timer begins its wait again, so a burst of typing costs one query.
        // With a delay of 200 ms, keys at 0, 150 and 300 ms lead to a single read at 500 ms.
        connect(pesquisa, &QLineEdit::textChanged, timer, qOverload<>(&QTimer::start));
        connect(timer, &QTimer::timeout, this, [this, daFila] { atualiza(daFila); });
        pesquisa->installEventFilter(this);
    };
    caixa(QStringLiteral("Colaboradores incluídos no rep"), edPesquisaFora, gdFora, atrasoForaMs, false);
    caixa(QStringLiteral("Colaboradores a recolher biometria"), edPesquisaFila, gdFila, atrasoFilaMs, true);
    gdFora->setObjectName(QStringLiteral("gdFora"));
    gdFila->setObjectName(QStringLiteral("gdFila"));
    edPesquisaFora->setObjectName(QStringLiteral("edPesquisaFora"));
    edPesquisaFila->setObjectName(QStringLiteral("edPesquisaFila"));
    layout->addLayout(caixas, 1);

    auto* botoes = new QHBoxLayout;
    const auto botao = [this, botoes](const QString& texto) {
        auto* b = new QPushButton(texto, this);
        // Push buttons in a dialog are auto-default otherwise, and Enter in a grid could then
        // press one of them.
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    btAdicionar = botao(QStringLiteral("Adicionar"));
    btAdicionarTodos = botao(QStringLiteral("Adicionar todos"));
    btRemover = botao(QStringLiteral("Remover"));
    btRemoverTodos = botao(QStringLiteral("Remover todos"));
    botoes->addStretch();
    btFechar = botao(QStringLiteral("Fechar"));
    layout->addLayout(botoes);

    connect(btAdicionar, &QPushButton::clicked, this, [this] { move(true); });
    connect(btRemover, &QPushButton::clicked, this, [this] { move(false); });
    connect(btAdicionarTodos, &QPushButton::clicked, this, [this] { todos(true); });
    connect(btRemoverTodos, &QPushButton::clicked, this, [this] { todos(false); });
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(gdFora, &QTreeWidget::itemDoubleClicked, this, [this] { move(true); });
    connect(gdFila, &QTreeWidget::itemDoubleClicked, this, [this] { move(false); });
    // The first read waits for the event loop, so the constructor has finished before any database
    // error is shown.
    QTimer::singleShot(0, this, [this] { AtualizaListas(); });
}

void JanelaFilaBiometria::AtualizaListas()
{
    atualiza(true);
    atualiza(false);
}

void JanelaFilaBiometria::atualiza(bool daFila)
{
    Executa([&] {
        QTreeWidget* grade = daFila ? gdFila : gdFora;
        QList<ColaboradorFila>& linhas = daFila ? linhasFila_ : linhasFora_;
        // If the query throws, neither the list nor the grid has been touched yet, so the two
        // still match each other.
        linhas = daFila ? fila_->Fila(edPesquisaFila->text()) : fila_->Fora(edPesquisaFora->text());
        grade->clear();
        // Rows are added in list order and the grid is not sorted, which keeps row i equal to
        // linhas[i]. Turning on sorting would make move act on the wrong employee.
        for (const ColaboradorFila& c : std::as_const(linhas))
            new QTreeWidgetItem(grade, {c.matricula, c.pis, c.nome});
        // A current row is always set when there is one, so Enter in the search box has something
        // to move.
        if (grade->topLevelItemCount() > 0)
            grade->setCurrentItem(grade->topLevelItem(0));
    });
}

void JanelaFilaBiometria::move(bool paraFila)
{
    QTreeWidget* origem = paraFila ? gdFora : gdFila;
    const QList<ColaboradorFila>& linhas = paraFila ? linhasFora_ : linhasFila_;
    const int atual = origem->indexOfTopLevelItem(origem->currentItem());
    // With no current row the index is -1 and nothing happens.
    if (atual < 0 || atual >= linhas.size())
        return;
    // A copy, because linhas refers to a member that a reload replaces.
    const ColaboradorFila colaborador = linhas[atual];
    Executa([&] {
        if (paraFila)
            fila_->Adiciona(colaborador);
        else
            fila_->Remove(colaborador);
    });
    // The receiving list is read first so that the employee can be found and made current in it;
    // the list left behind is read last and goes back to its first row.
    atualiza(paraFila);
    localiza(paraFila, colaborador);
    atualiza(!paraFila);
}

void JanelaFilaBiometria::localiza(bool naFila, const ColaboradorFila& colaborador)
{
    QTreeWidget* grade = naFila ? gdFila : gdFora;
    const QList<ColaboradorFila>& linhas = naFila ? linhasFila_ : linhasFora_;
    // When the search text of that list leaves the employee out, nothing matches and the first row
    // stays current. With several matches the last one wins.
    for (int i = 0; i < linhas.size(); ++i)
        if (fila_->Mesmo(linhas[i], colaborador))
            grade->setCurrentItem(grade->topLevelItem(i));
}

// Acts on the whole clock and ignores the search texts, so employees not shown are moved as well.
void JanelaFilaBiometria::todos(bool paraFila)
{
    if (!Mensagens::pergunta(paraFila ? fila_->PerguntaAdicionarTodos() : fila_->PerguntaRemoverTodos()))
        return;
    Executa([&] {
        if (paraFila)
            fila_->AdicionaTodos();
        else
            fila_->RemoveTodos();
    });
    AtualizaListas();
}

bool JanelaFilaBiometria::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && (objeto == edPesquisaFila || objeto == edPesquisaFora)) {
        const bool daFila = objeto == edPesquisaFila;
        QTreeWidget* grade = daFila ? gdFila : gdFora;
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Enter moves a row out of the list being searched: in the left box daFila is false,
            // giving move(true), an addition.
            move(!daFila);
            return true;
        }
        if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
            const int atual = grade->indexOfTopLevelItem(grade->currentItem());
            // With no current row atual is -1, so Down selects row 0 while Up gives -2 and is
            // ignored. At either end the selection stays put instead of wrapping.
            const int proxima = atual + (tecla == Qt::Key_Down ? 1 : -1);
            if (proxima >= 0 && proxima < grade->topLevelItemCount())
                grade->setCurrentItem(grade->topLevelItem(proxima));
            // The key is consumed even when the row does not change, and the focus stays in the
            // search box.
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// The queue keeps a reference to the engine that exige returns, so that engine must live as long
// as the window. Both searches wait 100 ms.
TfColaboradorBiometria::TfColaboradorBiometria(int idColetor, const QString& modoBiometria, QWidget* pai)
    : JanelaFilaBiometria(std::make_unique<FilaREP>(dmDados->banco(), MotorBanco::exige(Globais::TipoBanco), idColetor,
                                                    modoBiometria),
                          100, 100, pai),
      IdColetor(idColetor), ModoBiometria(modoBiometria)
{
    setObjectName(QStringLiteral("fColaboradorBiometria"));
}

// Here the left list waits 200 ms and the right one 100 ms.
TfColabColetorBiometria::TfColabColetorBiometria(int idColetor, QWidget* pai)
    : JanelaFilaBiometria(
          std::make_unique<FilaAcesso>(dmDados->banco(), MotorBanco::exige(Globais::TipoBanco), idColetor), 100,
          200, pai),
      IdColetor(idColetor)
{
    setObjectName(QStringLiteral("fColabColetorBiometria"));
}
