/*
 * Runs a wizard that replaces the memory layout of a 7X clock. About a second after construction
 * the present layout is read into formatacao_ and drawn; the user then ticks sections and types
 * their sizes. Moving on to the last page turns the answers into a new layout, which overwrites
 * formatacao_ and is drawn in a second chart, and the button there sends it. Page numbers are
 * positions in Notebook1, so the order in which montaTela adds pages must agree with Formatacao7x.
 * The caller has to set IndiceKernel, Digitos and MemoriaExpandida after construction, before they
 * are used.
 */
#include "drivers/henry/7x/TfmFormatacao.h"

#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "drivers/henry/7x/Valores7x.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

using Formatacao7x::Pedido;

namespace {

QLabel* Titulo(const QString& texto, QWidget* pai)
{
    auto* rotulo = new QLabel(texto, pai);
    QFont fonte = rotulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 3);
    rotulo->setFont(fonte);
    rotulo->setWordWrap(true);
    return rotulo;
}

// The view takes ownership of the new chart, so deleting the page frees both.
QChartView* Grafico(QWidget* pai, const char* nome)
{
    auto* vista = new QChartView(new QChart, pai);
    vista->setObjectName(QString::fromLatin1(nome));
    vista->setRenderHint(QPainter::Antialiasing);
    vista->chart()->legend()->setAlignment(Qt::AlignRight);
    vista->setMinimumSize(420, 260);
    return vista;
}

void MostraFatias(QChartView* vista, const QList<Formatacao7x::Fatia>& fatias)
{
    QChart* grafico = vista->chart();
    // removeAllSeries also deletes the old series, so a chart can be filled again each time the
    // user comes back to the last page with other answers.
    grafico->removeAllSeries();
    auto* serie = new QPieSeries(grafico);
    for (const Formatacao7x::Fatia& f : fatias) {
        // The text feeds the legend, as slice labels are hidden by default: a share of 12.5 named
        // Feriados reads "Feriados 12.50%".
        QPieSlice* fatia =
            serie->append(QStringLiteral("%1 %2%").arg(f.nome).arg(f.percentual, 0, 'f', 2), f.percentual);
        fatia->setColor(f.cor);
    }
    grafico->addSeries(serie);
}

} // namespace

TfmFormatacao::TfmFormatacao(Kernel7x* kernel, QWidget* pai) : QDialog(pai), kernel_(kernel)
{
    setWindowTitle(QStringLiteral("Formatação de memória"));
    montaTela();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfmFormatacao::Timer1Timer);
    // The delay gives the caller time to fill in IndiceKernel and MemoriaExpandida, which the read
    // uses, and lets the first page appear beforehand.
    Timer1->start();
    mudaPagina(0);
}

void TfmFormatacao::montaTela()
{
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    // Each call appends a page, so its number follows from the order of the calls: 0 greeting, 1
    // present layout, 2 choice of sections, 3 to 8 the sections in button order, 9 the result. A
    // page put in between would shift the later ones away from the numbers Formatacao7x works
    // with.
    const auto pagina = [this](const QString& titulo) {
        auto* p = new QWidget(Notebook1);
        auto* layout = new QVBoxLayout(p);
        layout->addWidget(Titulo(titulo, p));
        Notebook1->addWidget(p);
        return layout;
    };
    const auto campo = [this](QFormLayout* form, const char* nome, const QString& rotulo) {
        auto* edit = new QLineEdit(QStringLiteral("1"), this);
        edit->setObjectName(QString::fromLatin1(nome));
        // The label doubles as the accessible name because pedido builds its error texts from it.
        // The event filter limits typing in the field to digits.
        edit->setAccessibleName(rotulo);
        edit->installEventFilter(this);
        form->addRow(rotulo, edit);
        return edit;
    };
    const auto paginaDeCampos = [&](const QString& titulo) {
        QVBoxLayout* layout = pagina(titulo);
        auto* form = new QFormLayout;
        layout->addLayout(form);
        layout->addStretch();
        return std::pair{layout, form};
    };

    QVBoxLayout* p0 = pagina(QStringLiteral("Bem vindo ao Assistente de Formatação"));
    auto* figura = new QLabel(Notebook1);
    figura->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(96, 96));
    figura->setAlignment(Qt::AlignCenter);
    p0->addWidget(figura, 1);
    p0->addWidget(new QLabel(QStringLiteral("Clique em Avançar para continuar"), Notebook1));

    QVBoxLayout* p1 = pagina(QStringLiteral("Sua formatação atual"));
    Chart1 = Grafico(Notebook1, "Chart1");
    Memo1 = new QPlainTextEdit(Notebook1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    p1->addWidget(Chart1, 1);
    p1->addWidget(Memo1, 1);

    QVBoxLayout* p2 = pagina(QStringLiteral("Selecione abaixo o(s) recurso(s) que você necessita"));
    auto* grade = new QGridLayout;
    const char* const nomes[6][2] = {{"sbFuncoes", "Funções"},          {"sbFeriados", "Feriados"},
                                     {"sbAcionamentos", "Acionamentos"}, {"sbListaAcesso", "Lista de acesso"},
                                     {"sbHorarios", "Horários"},        {"sbMensagens", "Msg. Específicas"}};
    // Button i stands for section i in pedido and in ProximaPagina, so the rows of nomes must keep
    // the order of Pedido::Recurso. The grid has two columns: i = 3 lands in row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        sbRecursos[i] = new QPushButton(QString::fromUtf8(nomes[i][1]), Notebook1);
        sbRecursos[i]->setObjectName(QString::fromLatin1(nomes[i][0]));
        sbRecursos[i]->setCheckable(true);
        sbRecursos[i]->setMinimumHeight(40);
        grade->addWidget(sbRecursos[i], i / 2, i % 2);
    }
    p2->addLayout(grade);
    p2->addStretch();

    auto [l3, f3] = paginaDeCampos(QStringLiteral("Funções"));
    edFuncoes = campo(f3, "edFuncoes", QStringLiteral("Quantas funções você precisa:"));
    auto [l4, f4] = paginaDeCampos(QStringLiteral("Feriados"));
    edFeriados = campo(f4, "edFeriados",
                       QStringLiteral("Determine abaixo quantos feriados sua empresa considera por ano"));
    auto [l5, f5] = paginaDeCampos(QStringLiteral("Acionamentos de sirene"));
    edAcionamentos = campo(f5, "edAcionamentos",
                           QStringLiteral("Determine abaixo quantos acionamentos você precisa configurar"));
    auto [l6, f6] = paginaDeCampos(QStringLiteral("Lista de acesso"));
    edListaAcesso =
        campo(f6, "edListaAcesso", QStringLiteral("Determine quantos colaboradores deve suportar a lista"));
    // The title is at position 0 and the form at 1, so inserting at 2 puts the note above the
    // stretch that closes the page.
    l6->insertWidget(2, new QLabel(QStringLiteral("A lista de acesso está limitada de acordo com a "
                                                  "configuração do equipamento"),
                                   Notebook1));
    auto [l7, f7] = paginaDeCampos(QStringLiteral("Escalas, horários e períodos"));
    edPeriodos = campo(f7, "edPeriodos", QStringLiteral("Quantos períodos sua empresa precisa"));
    edHorarios = campo(f7, "edHorarios", QStringLiteral("Quantos horários sua empresa precisa"));
    edEscalas = campo(f7, "edEscalas", QStringLiteral("Quantas escalas sua empresa precisa"));
    edPeriodosHorario = campo(f7, "edPeriodosHorario", QStringLiteral("Quantos períodos possui cada horário"));
    edDuracaoEscala = campo(f7, "edDuracaoEscala", QStringLiteral("Qual a duração da maior escala em dias"));
    auto [l8, f8] = paginaDeCampos(QStringLiteral("Mensagens específicas"));
    edMensagens = campo(f8, "edMensagens",
                        QStringLiteral("Determine abaixo quantas mensagens específicas você deseja"));
    edUsuarios = campo(f8, "edUsuarios", QStringLiteral("Determine a quantidade de usuários por mensagem"));

    QVBoxLayout* p9 = pagina(QStringLiteral("Parabéns! Está tudo preparado para formatação"));
    Chart2 = Grafico(Notebook1, "Chart2");
    p9->addWidget(Chart2, 1);

    btAnterior = new QPushButton(QStringLiteral("Anterior"), this);
    btAnterior->setObjectName(QStringLiteral("btAnterior"));
    btAvancar = new QPushButton(QStringLiteral("Avançar"), this);
    btAvancar->setObjectName(QStringLiteral("btAvancar"));
    btAvancar->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btAnterior, &QPushButton::clicked, this, &TfmFormatacao::btAnteriorClick);
    connect(btAvancar, &QPushButton::clicked, this, &TfmFormatacao::btAvancarClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btAnterior);
    botoes->addWidget(btAvancar);
    botoes->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Notebook1, 1);
    layout->addLayout(botoes);
    setFixedSize(600, 420);
}

bool TfmFormatacao::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString texto = tecla->text();
        // Keys that yield no text, such as the arrows, go through to the field. Returning true
        // swallows the key, so a typed letter does not reach the edit.
        const bool digito = texto.size() == 1 && texto[0] >= u'0' && texto[0] <= u'9';
        if (!texto.isEmpty() && !digito && tecla->key() != Qt::Key_Backspace)
            return true; // Sonumeros: only digits and backspace
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfmFormatacao::Timer1Timer()
{
    // The timer is stopped before processEvents, which could otherwise deliver another tick and
    // start a second read inside this one. Handling the pending events also lets the page paint
    // before the read.
    Timer1->stop();
    QCoreApplication::processEvents();
    Memo1->clear();
    // On failure page 1 shows the text in place of the chart. The wizard can still go on, because
    // the new layout is worked out from the answers and Digitos, not from the layout read here.
    if (!kernel_->RecebeFormatacao(IndiceKernel, formatacao_)) {
        Memo1->setPlainText(QStringLiteral("Não foi possível verificar a existência de registros"));
        Memo1->show();
        Chart1->hide();
        return;
    }
    Memo1->hide();
    Chart1->show();
    MostraFatias(Chart1, Formatacao7x::FatiasAtuais(formatacao_, Formatacao7x::Capacidade(MemoriaExpandida)));
}

Pedido TfmFormatacao::pedido() const
{
    Pedido p;
    for (int i = 0; i < 6; ++i)
        p.recursos[i] = sbRecursos[i]->isChecked();
    // A section that is not ticked counts 0 whatever its field holds, so an emptied field there
    // raises no error. With Feriados alone ticked and 12 typed, feriados is 12 and the other
    // counts are 0.
    const auto numero = [](const QLineEdit* campo, bool escolhido) {
        if (!escolhido)
            return 0;
        if (campo->text().isEmpty())
            throw ErroSistema(QStringLiteral("Preencha o campo \"%1\".").arg(campo->accessibleName()));
        // Pasted text passes the key filter: a count is refused unless it is 0 to 65535.
        return Valores7x::NoIntervalo(campo->text(), std::numeric_limits<quint16>::max(),
                                      campo->accessibleName());
    };
    p.funcoes = numero(edFuncoes, p.recursos[Pedido::Funcoes]);
    p.feriados = numero(edFeriados, p.recursos[Pedido::Feriados]);
    p.acionamentos = numero(edAcionamentos, p.recursos[Pedido::Acionamentos]);
    p.listaAcesso = numero(edListaAcesso, p.recursos[Pedido::ListaAcesso]);
    p.periodos = numero(edPeriodos, p.recursos[Pedido::Horarios]);
    p.horarios = numero(edHorarios, p.recursos[Pedido::Horarios]);
    p.escalas = numero(edEscalas, p.recursos[Pedido::Horarios]);
    p.mensagens = numero(edMensagens, p.recursos[Pedido::Mensagens]);
    p.usuariosPorMensagem = numero(edUsuarios, p.recursos[Pedido::Mensagens]);
    return p;
}

void TfmFormatacao::btAvancarClick()
{
    const int atual = Notebook1->currentIndex();
    // The last page sends the layout computed on entering it and does not read the fields again. A
    // failed send keeps the dialog open, so the user can press Concluir once more or go back.
    if (atual == Formatacao7x::PaginaFinal) {
        if (kernel_->EnviaFormatacao(IndiceKernel, formatacao_)) {
            Mensagens::informacao(QStringLiteral(
                "Formatação enviada! Aguarde alguns instantes para a auto-formatação do equipamento"));
            accept();
        } else {
            Mensagens::informacao(QStringLiteral(
                "Formatação não foi enviada! Verifique as conexões do equipamento. Se houver registros no "
                "equipamento, a formatação também não pode ser enviada!"));
        }
        return;
    }
    std::array<bool, 6> recursos{};
    for (int i = 0; i < 6; ++i)
        recursos[i] = sbRecursos[i]->isChecked();
    const int proxima = Formatacao7x::ProximaPagina(atual, recursos);
    if (proxima == Formatacao7x::PaginaFinal) {
        try {
            // The answers are checked together on the way to the last page, so an error may
            // concern a field on a page already left, which is why its text carries the field's
            // label. The assignment comes after the calculation, so an exception leaves
            // formatacao_ as it was and the wizard on the current page.
            const Formatacao7x::Layout layout = Formatacao7x::NovaFormatacao(pedido(), Digitos);
            formatacao_ = layout.formatacao;
            MostraFatias(Chart2, Formatacao7x::FatiasNovas(layout, Formatacao7x::Capacidade(MemoriaExpandida)));
        } catch (const ErroSistema& e) {
            Mensagens::aviso(e.mensagem());
            return;
        }
    }
    mudaPagina(proxima);
}

// Goes to page 1 from wherever the user is, not one page back. Buttons and fields keep their
// answers, and Chart1 still shows the layout read from the clock, as it is drawn in Timer1Timer
// alone. The new layout is computed again on the way forward.
void TfmFormatacao::btAnteriorClick()
{
    mudaPagina(1);
}

void TfmFormatacao::mudaPagina(int pagina)
{
    Notebook1->setCurrentIndex(pagina);
    btAvancar->setText(pagina == Formatacao7x::PaginaFinal ? QStringLiteral("Concluir") : QStringLiteral("Avançar"));
    // btAnterior leads to page 1, so it has a use from page 2 on.
    btAnterior->setVisible(pagina > 1);
}
