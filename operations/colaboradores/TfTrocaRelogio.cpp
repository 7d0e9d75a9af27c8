/*
 * Lets the user pick an old and a new clock and has the employees and fingerprints of the first
 * sent to the second. escolhe and limpa keep the id and the text of each side in step;
 * btSubstituirClick checks the two ids, asks for confirmation and runs a TrocaRelogio kept in
 * troca_. The run reports through callbacks, some filling the two trees and others redrawing one
 * row by its number. The trees mirror troca_->Colaboradores and troca_->Digitais index by index,
 * so a list must be filled before its rows can be redrawn.
 */
#include "operations/colaboradores/TfTrocaRelogio.h"

#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "operations/colaboradores/ImagensLinha.h"
#include "operations/colaboradores/TrocaRelogio.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The template list's pictures (0 waiting, 3 sending, 1 sent, 2 failed) as those of the
// employee list.
int ImagemDigital(int imagem)
{
    // Indexed by the template picture: sent 1 gives 2, failed 2 gives 3, sending 3 gives 1, and
    // waiting stays 0.
    static constexpr int comoColaborador[] = {0, 2, 3, 1};
    // A number outside 0 to 3 would read beyond the table, so it falls back to waiting.
    return imagem >= 0 && imagem <= 3 ? comoColaborador[imagem] : 0;
}

QTreeWidget* Lista(const QString& nome, const QStringList& colunas, QWidget* pai)
{
    auto* lista = new QTreeWidget(pai);
    lista->setObjectName(nome);
    lista->setRootIsDecorated(false);
    lista->setHeaderLabels(colunas);
    lista->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return lista;
}

// Adding conteudo to the layout makes the group box its parent, so the box, itself owned by pai,
// deletes it.
QGroupBox* Grupo(const QString& titulo, QWidget* conteudo, QWidget* pai)
{
    auto* grupo = new QGroupBox(titulo, pai);
    auto* layout = new QVBoxLayout(grupo);
    layout->addWidget(conteudo);
    return grupo;
}

} // namespace

// escolheColetor serves the two "..." buttons; an empty function is accepted and makes them do
// nothing.
TfTrocaRelogio::TfTrocaRelogio(EscolheColetor escolheColetor, QWidget* pai)
    : QDialog(pai), escolheColetor_(std::move(escolheColetor))
{
    setObjectName(QStringLiteral("fTrocaRelogio"));
    setWindowTitle(QStringLiteral("Substituição de equipamentos"));
    montaTela();
}

TfTrocaRelogio::~TfTrocaRelogio() = default;

void TfTrocaRelogio::montaTela()
{
    resize(900, 640);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(CriaFaixaTitulo(QStringLiteral("Substituição de equipamentos"), this).painel);
    for (const char* texto :
         {"Essa opção envia os colaboradores do relógio antigo para o relógio novo.",
          "Após esse processo, será preciso reenviar a lista de funcionários para o novo relógio.",
          "Envie a empresa para o novo relógio antes de executar essa operação."})
        principal->addWidget(new QLabel(QString::fromUtf8(texto), this));

    // Builds one side of the exchange and stores its widgets in the members passed by reference as
    // edit and botao. antigo is captured by value in the click handler, which runs after this
    // lambda is gone.
    const auto lado = [this](const QString& titulo, const QString& nome, QLineEdit*& edit,
                             QToolButton*& botao, bool antigo) {
        auto* grupo = new QGroupBox(titulo, this);
        auto* layout = new QHBoxLayout(grupo);
        edit = new QLineEdit(grupo);
        edit->setObjectName(QStringLiteral("edColetor") + nome);
        edit->setReadOnly(true);
        edit->installEventFilter(this);
        botao = new QToolButton(grupo);
        botao->setObjectName(QStringLiteral("btColetor") + nome);
        botao->setText(QStringLiteral("..."));
        connect(botao, &QToolButton::clicked, this, [this, antigo] { escolhe(antigo); });
        layout->addWidget(edit, 1);
        layout->addWidget(botao);
        return grupo;
    };
    auto* relogios = new QHBoxLayout;
    relogios->addWidget(lado(QStringLiteral("Relógio antigo"), QStringLiteral("Antigo"), edColetorAntigo,
                             btColetorAntigo, true));
    relogios->addWidget(
        lado(QStringLiteral("Relógio novo"), QStringLiteral("Novo"), edColetorNovo, btColetorNovo, false));
    principal->addLayout(relogios);

    lvColaboradoresRep =
        Lista(QStringLiteral("lvColaboradoresRep"),
              {QStringLiteral("Nome"), QStringLiteral("Matrícula"), QStringLiteral("Proximidade"),
               QStringLiteral("PIS"), QStringLiteral("Verifica Digital"), QStringLiteral("Operação"),
               QStringLiteral("Resultado")},
              this);
    principal->addWidget(Grupo(QStringLiteral("Colaboradores"), lvColaboradoresRep, this), 3);
    lvDigitaisBanco = Lista(QStringLiteral("lvDigitaisBanco"),
                            {QStringLiteral("Nome"), QStringLiteral("Matrícula"), QStringLiteral("Dedo"),
                             QStringLiteral("Resultado")},
                            this);
    principal->addWidget(Grupo(QStringLiteral("Digitais"), lvDigitaisBanco, this), 2);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    principal->addWidget(ProgressBar1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btSubstituir = new QPushButton(QStringLiteral("Substituir"), this);
    btSubstituir->setObjectName(QStringLiteral("btSubstituir"));
    connect(btSubstituir, &QPushButton::clicked, this, &TfTrocaRelogio::btSubstituirClick);
    btFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(btSubstituir);
    botoes->addWidget(btFechar);
    principal->addLayout(botoes);
}

// A double click or the Delete key on one of the two fields clears that side. Returning true stops
// the event there, so the line edit does not handle it as well; other events go on to QDialog.
bool TfTrocaRelogio::eventFilter(QObject* objeto, QEvent* evento)
{
    const bool antigo = objeto == edColetorAntigo;
    if (antigo || objeto == edColetorNovo) {
        const bool limpar =
            evento->type() == QEvent::MouseButtonDblClick ||
            (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete);
        if (limpar) {
            limpa(antigo);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// The picker is given the id held by the opposite side: with 7 chosen as the new clock, picking
// the old one calls escolheColetor_(7). When nothing is chosen, this side stays unchanged.
void TfTrocaRelogio::escolhe(bool antigo)
{
    if (!escolheColetor_)
        return;
    const std::optional<ColetorEscolhido> escolhido =
        escolheColetor_(antigo ? IdColetorNovo : IdColetorAntigo);
    if (!escolhido)
        return;
    (antigo ? IdColetorAntigo : IdColetorNovo) = escolhido->idcoletor;
    (antigo ? edColetorAntigo : edColetorNovo)->setText(escolhido->descricao);
}

// 0 marks a side as not chosen, which is what btSubstituirClick tests.
void TfTrocaRelogio::limpa(bool antigo)
{
    (antigo ? IdColetorAntigo : IdColetorNovo) = 0;
    (antigo ? edColetorAntigo : edColetorNovo)->clear();
}

void TfTrocaRelogio::btSubstituirClick()
{
    if (IdColetorAntigo == 0) {
        Mensagens::informacao(QStringLiteral("Informe o relógio antigo!"));
        return;
    }
    if (IdColetorNovo == 0) {
        Mensagens::informacao(QStringLiteral("Informe o relógio novo!"));
        return;
    }
    if (!Mensagens::pergunta(QStringLiteral("Tem certeza que deseja enviar para o relógio novo, a lista de "
                                            "funcionários que está no relógio antigo? ")))
        return;
    // Each run gets a new TrocaRelogio, and the one of the run before is destroyed here. It is a
    // member rather than a local because the callbacks read its lists through troca_.
    troca_ = std::make_unique<TrocaRelogio>(*dmDados);
    troca_->PausaMs = PausaMs;
    troca_->pai = this;
    troca_->aoListarColaboradores = [this] { listaColaboradores(); };
    troca_->aoListarDigitais = [this] { listaDigitais(); };
    troca_->aoMudarColaborador = [this](int linha) { mostraColaborador(linha); };
    troca_->aoMudarDigital = [this](int linha) { mostraDigital(linha); };
    troca_->aoProgresso = [this](int posicao, int maximo) {
        ProgressBar1->setMaximum(maximo);
        ProgressBar1->setValue(posicao);
    };
    // A second click during the run would replace troca_ while its Substitui is still active. Both
    // ways out below enable the button again before their message.
    btSubstituir->setEnabled(false);
    try {
        troca_->Substitui(IdColetorAntigo, IdColetorNovo);
    } catch (const ErroSistema& e) {
        btSubstituir->setEnabled(true);
        Mensagens::erro(e.mensagem());
        return;
    }
    btSubstituir->setEnabled(true);
    // Reached when Substitui returns without an error; how each row fared stands in its
    // "Resultado" column.
    Mensagens::informacao(QStringLiteral("Colaboradores e Digitais enviados!"));
}

// Appends in the order of troca_->Colaboradores, so the number mostraColaborador gets serves for
// both the item and the line. The bar restarts with one step per employee, until aoProgresso sets
// another maximum.
void TfTrocaRelogio::listaColaboradores()
{
    lvColaboradoresRep->clear();
    for (const LinhaTroca& l : std::as_const(troca_->Colaboradores)) {
        auto* item = new QTreeWidgetItem(lvColaboradoresRep, {l.nome, l.matricula, l.proximidade, l.pis,
                                                              l.verificaDigital, l.operacao, l.resultado});
        item->setCheckState(0, Qt::Checked);
        item->setIcon(0, ImagemDaLinha(*this, l.imagem));
    }
    ProgressBar1->setMaximum(static_cast<int>(troca_->Colaboradores.size()));
    ProgressBar1->setValue(0);
    QCoreApplication::processEvents();
}

// Works like listaColaboradores, but the bar is left to aoProgresso, and the picture numbers go
// through ImagemDigital because the templates use other codes.
void TfTrocaRelogio::listaDigitais()
{
    lvDigitaisBanco->clear();
    for (const LinhaDigitalTroca& d : std::as_const(troca_->Digitais)) {
        auto* item =
            new QTreeWidgetItem(lvDigitaisBanco, {d.nome, d.matricula, QString::number(d.dedo), d.resultado});
        item->setCheckState(0, Qt::Checked);
        item->setIcon(0, ImagemDaLinha(*this, ImagemDigital(d.imagem)));
    }
    QCoreApplication::processEvents();
}

// Redraws the icon and the result; the other cells keep what listaColaboradores wrote. The item is
// tested first, so a number without one returns before the line is looked up.
void TfTrocaRelogio::mostraColaborador(int linha)
{
    QTreeWidgetItem* item = lvColaboradoresRep->topLevelItem(linha);
    if (!item)
        return;
    const LinhaTroca& l = troca_->Colaboradores[linha];
    item->setIcon(0, ImagemDaLinha(*this, l.imagem));
    // Column 6 is "Resultado", the last of the seven labels given in montaTela.
    item->setText(6, l.resultado);
    lvColaboradoresRep->scrollToItem(item);
}

void TfTrocaRelogio::mostraDigital(int linha)
{
    QTreeWidgetItem* item = lvDigitaisBanco->topLevelItem(linha);
    if (!item)
        return;
    const LinhaDigitalTroca& d = troca_->Digitais[linha];
    item->setIcon(0, ImagemDaLinha(*this, ImagemDigital(d.imagem)));
    // "Resultado" is column 3 here, as this list has four columns.
    item->setText(3, d.resultado);
    lvDigitaisBanco->scrollToItem(item);
}
