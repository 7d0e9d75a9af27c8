/*
 * Shows the clocks linked to one master row and changes them through coletores_. setMestre chooses
 * the row, and with id 0 the buttons are disabled and the list is empty. Each database step runs
 * inside executar_, which deals with its errors, and each action ends in atualiza, so the list
 * shows what the table holds rather than what was clicked. Ids travel in the list items under
 * Qt::UserRole.
 */
#include "registers/cadastros/QuadroColetores.h"

#include "core/data/TdmDados.h"
#include "core/ui/Botao.h"
#include "core/ui/Mensagens.h"
#include "core/ui/pesquisa/AbrePesquisa.h"
#include "core/util/Rotinas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QuadroColetores::QuadroColetores(ColetoresVinculados coletores, TdmDados& dados, Executor executar,
                                 Opcoes opcoes, QWidget* pai)
    : QWidget(pai), lbColetores(new QListWidget(this)),
      btAdicionar(Botao("btAdicionar", QStringLiteral("Adicionar"), this)),
      btRemover(Botao("btRemover", QStringLiteral("Remover"), this)), coletores_(std::move(coletores)),
      dados_(dados), executar_(std::move(executar)), opcoes_(std::move(opcoes))
{
    lbColetores->setObjectName(QStringLiteral("lbColetores"));
    auto* botoes = new QVBoxLayout;
    botoes->addWidget(btAdicionar);
    botoes->addWidget(btRemover);
    connect(btAdicionar, &QPushButton::clicked, this, [this] { adiciona(); });
    connect(btRemover, &QPushButton::clicked, this, [this] { remove(); });
    // Without comTodos both pointers stay null, which is why setMestre tests each button before
    // using it.
    if (opcoes_.comTodos) {
        btAdicionarTodos = Botao("btAdicionarTodos", QStringLiteral("Adicionar todos"), this);
        btRemoverTodos = Botao("btRemoverTodos", QStringLiteral("Remover todos"), this);
        botoes->addWidget(btAdicionarTodos);
        botoes->addWidget(btRemoverTodos);
        connect(btAdicionarTodos, &QPushButton::clicked, this,
                [this] { todos(opcoes_.perguntaAdicionarTodos, &ColetoresVinculados::AdicionaTodos); });
        connect(btRemoverTodos, &QPushButton::clicked, this,
                [this] { todos(opcoes_.perguntaRemoverTodos, &ColetoresVinculados::RemoveTodos); });
    }
    botoes->addStretch();
    lbAviso = new QLabel(QStringLiteral("Grave o cadastro para incluir coletores."), this);
    lbAviso->setObjectName(QStringLiteral("lbAviso"));
    auto* lista = new QVBoxLayout;
    lista->addWidget(lbColetores, 1);
    lista->addWidget(lbAviso);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(lista, 1);
    layout->addLayout(botoes);
    // Must come last: it touches the buttons and lbAviso, which have to exist by then.
    setMestre(0);
}

void QuadroColetores::setMestre(int idMestre)
{
    idMestre_ = idMestre;
    // A master row not saved yet has no clocks: the buttons wait for it, and say so.
    for (QPushButton* botao : {btAdicionar, btRemover, btAdicionarTodos, btRemoverTodos}) {
        if (botao)
            botao->setEnabled(idMestre_ != 0);
    }
    lbAviso->setVisible(idMestre_ == 0);
    atualiza();
}

void QuadroColetores::atualiza()
{
    // Cleared before the id is tested, so that going back to 0 removes the previous master's
    // clocks. If the read fails, the list stays empty.
    lbColetores->clear();
    if (!idMestre_)
        return;
    executar_([&] {
        for (const ColetoresVinculados::Coletor& c : coletores_.Coletores(dados_.banco(), idMestre_)) {
            auto* item = new QListWidgetItem(c.descricao, lbColetores);
            item->setData(Qt::UserRole, c.idColetor);
        }
    });
}

void QuadroColetores::adiciona()
{
    if (!idMestre_)
        return;
    executar_([&] {
        ArgumentosPesquisa pesquisa;
        pesquisa.Rotulos = {QStringLiteral("Descrição")};
        pesquisa.Campos = {QStringLiteral("descricao"), QStringLiteral("idcoletor")};
        pesquisa.Tabela = QStringLiteral("tbcoletor");
        pesquisa.Titulo = QStringLiteral("Pesquisa de Coletores");
        pesquisa.Limite = QStringLiteral("200");
        // The search gets the rules coletores_ was built with, so a single clock can be picked
        // only from those that AdicionaTodos would offer.
        pesquisa.Filtro = ColetoresVinculados::FiltroPesquisa(SessaoLista::atual(), coletores_.regras());
        pesquisa.Conexao = dados_.banco().connectionName();
        const ResultadoPesquisa escolha = Rotinas::AbrePesquisa(pesquisa, this);
        // Index 1 is idcoletor, the second entry of Campos; changing the order there means
        // changing it here. An invalid or null value adds nothing.
        if (escolha[1].isValid() && !escolha[1].isNull())
            coletores_.Adiciona(dados_.banco(), idMestre_, escolha[1].toInt());
    });
    atualiza();
}

void QuadroColetores::remove()
{
    const QListWidgetItem* item = lbColetores->currentItem();
    // With no current item nothing is deleted and the list is merely read again.
    if (idMestre_ && item)
        executar_([&] { coletores_.Remove(dados_.banco(), idMestre_, item->data(Qt::UserRole).toInt()); });
    atualiza();
}

void QuadroColetores::todos(const QString& pergunta,
                            void (ColetoresVinculados::*acao)(QSqlDatabase, int, const SessaoLista&) const)
{
    // An empty question goes straight to the action; a refused one leaves both table and list
    // untouched.
    if (!idMestre_ || (!pergunta.isEmpty() && !Mensagens::pergunta(pergunta)))
        return;
    // The result of executar_ is not used, because the list is read again after success and
    // failure alike.
    executar_([&] { (coletores_.*acao)(dados_.banco(), idMestre_, SessaoLista::atual()); });
    atualiza();
}
