#include "registers/cadastros/TfmDeptos.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/ui/base/FonteDados.h"
#include "core/util/Rotinas.h"
#include "registers/cadastros/EditorColuna.h"

#include <QFormLayout>
#include <QLabel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* Botao(const char* nome, const QString& texto, QWidget* pai)
{
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QLatin1String(nome));
    return botao;
}

} // namespace

TfmDeptos::TfmDeptos(TdmDados& dados, QWidget* pai)
    : T_FPai(*dados.tbDepto, pai),
      edDescricao(EditorColuna("edDescricao", QStringLiteral("tbdepto"), QStringLiteral("nomedepto"), corpo())),
      edCodigo(EditorColuna("edCodigo", QStringLiteral("tbdepto"), QStringLiteral("codigoexporta"), corpo())),
      lbColetores(new QListWidget), btAdicionar(Botao("btAdicionar", QStringLiteral("Adicionar"), nullptr)),
      btRemover(Botao("btRemover", QStringLiteral("Remover"), nullptr)),
      btAdicionarTodos(Botao("btAdicionarTodos", QStringLiteral("Adicionar todos"), nullptr)),
      btRemoverTodos(Botao("btRemoverTodos", QStringLiteral("Remover todos"), nullptr)), dados_(dados),
      coletores_(QStringLiteral("tbdeptocoletor"), QStringLiteral("iddepto"))
{
    setObjectName(QStringLiteral("fmDeptos"));
    Label1->setText(Globais::RotuloDepto);
    const QString chave = QStringLiteral("piddepto");
    dataset().setParametro(chave, QVariant()); // opens empty until a department is looked up
    DtsPadrao->ligar(edDescricao, QStringLiteral("nomedepto"));
    DtsPadrao->ligar(edCodigo, QStringLiteral("codigoexporta"));
    lbColetores->setObjectName(QStringLiteral("lbColetores"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Descrição"), edDescricao);
    campos->addRow(QStringLiteral("Código para exportação"), edCodigo);

    auto* grupo = new QGroupBox(QStringLiteral("Coletores do departamento"), corpo());
    auto* botoes = new QVBoxLayout;
    for (QPushButton* b : {btAdicionar, btRemover, btAdicionarTodos, btRemoverTodos})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* lista = new QHBoxLayout(grupo);
    lista->addWidget(lbColetores, 1);
    lista->addLayout(botoes);

    auto* layout = new QVBoxLayout(corpo());
    layout->addLayout(campos);
    layout->addWidget(grupo, 1);
    resize(560, 460);

    connect(btAdicionar, &QPushButton::clicked, this, [this] { adicionaColetor(); });
    connect(btRemover, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = lbColetores->currentItem();
        if (idDepto() && item)
            executar([&] { coletores_.Remove(dados_.banco(), idDepto(), item->data(Qt::UserRole).toInt()); });
        atualizaColetores();
    });
    connect(btAdicionarTodos, &QPushButton::clicked, this, [this] {
        confirmaEExecuta(QStringLiteral("Deseja realmente adicionar todos os coletores ao departamento?"),
                         &ColetoresVinculados::AdicionaTodos);
    });
    connect(btRemoverTodos, &QPushButton::clicked, this, [this] {
        confirmaEExecuta(QStringLiteral("Deseja realmente remover todos os coletores do departamento?"),
                         &ColetoresVinculados::RemoveTodos);
    });
    connect(&dataset(), &Dataset::registroMudou, this, [this] { atualizaColetores(); });
    connect(&dataset(), &Dataset::estadoMudou, this, [this] { atualizaColetores(); });

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("Código de exportação"), Globais::RotuloDepto};
    pesquisa.Campos = {QStringLiteral("codigoexporta"), QStringLiteral("nomedepto"), QStringLiteral("iddepto")};
    pesquisa.Tabela = QStringLiteral("tbdepto");
    pesquisa.Titulo = QStringLiteral("Pesquisa de ") + Globais::RotuloDepto;
    pesquisa.Limite = QStringLiteral("200");
    setLocalizacao({pesquisa, 2, chave});
}

void TfmDeptos::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    edDescricao->setFocus();
}

int TfmDeptos::idDepto() const
{
    const Dataset& d = dataset();
    if (!d.ativo() || d.vazio() || d.estado() == Dataset::Estado::Inserindo)
        return 0;
    return d.inteiro(QStringLiteral("iddepto"));
}

void TfmDeptos::atualizaColetores()
{
    lbColetores->clear();
    const int id = idDepto();
    if (!id)
        return;
    executar([&] {
        for (const ColetoresVinculados::Coletor& c : coletores_.Coletores(dados_.banco(), id)) {
            auto* item = new QListWidgetItem(c.descricao, lbColetores);
            item->setData(Qt::UserRole, c.idColetor);
        }
    });
}

void TfmDeptos::adicionaColetor()
{
    const int id = idDepto();
    if (!id)
        return;
    executar([&] {
        ArgumentosPesquisa pesquisa;
        pesquisa.Rotulos = {QStringLiteral("Descrição")};
        pesquisa.Campos = {QStringLiteral("descricao"), QStringLiteral("idcoletor")};
        pesquisa.Tabela = QStringLiteral("tbcoletor");
        pesquisa.Titulo = QStringLiteral("Pesquisa de Coletores");
        pesquisa.Limite = QStringLiteral("200");
        pesquisa.Filtro = ColetoresVinculados::FiltroPesquisa(SessaoLista::atual());
        pesquisa.Conexao = dados_.banco().connectionName();
        const ResultadoPesquisa escolha = Rotinas::AbrePesquisa(pesquisa, this);
        if (escolha[1].isValid() && !escolha[1].isNull())
            coletores_.Adiciona(dados_.banco(), id, escolha[1].toInt());
    });
    atualizaColetores();
}

void TfmDeptos::confirmaEExecuta(const QString& pergunta,
                                 void (ColetoresVinculados::*acao)(QSqlDatabase, int, const SessaoLista&) const)
{
    const int id = idDepto();
    if (!id || !Mensagens::pergunta(pergunta))
        return;
    executar([&] { (coletores_.*acao)(dados_.banco(), id, SessaoLista::atual()); });
    atualizaColetores();
}
