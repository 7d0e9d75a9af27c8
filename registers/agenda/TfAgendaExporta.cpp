#include "registers/agenda/TfAgendaExporta.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/base/FonteDados.h"
#include "core/util/Rotinas.h"
#include "registers/agenda/AgendaExporta.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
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

QLineEdit* Editor(const char* nome, QWidget* pai)
{
    auto* editor = new QLineEdit(pai);
    editor->setObjectName(QLatin1String(nome));
    return editor;
}

// The clock condition of the search: every clock, or those of the operator's companies.
QString CondicaoColetores()
{
    if (Globais::AcessoTodasEmpresas)
        return {};
    return QStringLiteral("idcoletor in (select er.idcoletor from tbempresarep er inner join tbempresapermisso ep "
                          "on ep.idempresa = er.idempresa where ep.idpermisso = %1)")
        .arg(Globais::IdPermissoAtual);
}

} // namespace

TfAgendaExporta::TfAgendaExporta(TdmDados& dados, QWidget* pai)
    : T_FPai(*dados.tbAgendaExporta, pai), edDescricao(Editor("edDescricao", corpo())),
      edHora(Editor("edHora", corpo())), edSalvarEm(Editor("edSalvarEm", corpo())),
      btPasta(Botao("btPasta", QStringLiteral("..."), corpo())), lbColetores(new QListWidget(corpo())),
      btAdicionar(Botao("btAdicionar", QStringLiteral("Adicionar"), corpo())),
      btRemover(Botao("btRemover", QStringLiteral("Remover"), corpo())),
      btAdicionarTodos(Botao("btAdicionarTodos", QStringLiteral("Adicionar todos"), corpo())),
      btRemoverTodos(Botao("btRemoverTodos", QStringLiteral("Remover todos"), corpo())), dados_(dados)
{
    setObjectName(QStringLiteral("fAgendaExporta"));
    Label1->setText(QStringLiteral("Agendamento de exportação"));
    const QString chave = QStringLiteral("pidagendaexporta");
    dataset().setParametro(chave, QVariant()); // opens empty until a schedule is looked up

    edDescricao->setMaxLength(50);
    edHora->setInputMask(QStringLiteral("99:99"));
    edSalvarEm->setMaxLength(250);
    lbColetores->setObjectName(QStringLiteral("lbColetores"));
    DtsPadrao->ligar(edDescricao, QStringLiteral("descricao"));
    DtsPadrao->ligar(edHora, QStringLiteral("hora"));
    DtsPadrao->ligar(edSalvarEm, QStringLiteral("salvarem"));

    auto* salvarEm = new QHBoxLayout;
    salvarEm->addWidget(edSalvarEm, 1);
    salvarEm->addWidget(btPasta);
    auto* dias = new QHBoxLayout;
    const std::pair<const char*, const char*> semana[] = {{"dom", "Dom"}, {"seg", "Seg"}, {"ter", "Ter"},
                                                          {"qua", "Qua"}, {"qui", "Qui"}, {"sex", "Sex"},
                                                          {"sab", "Sáb"}};
    for (const auto& [coluna, rotulo] : semana) {
        auto* caixa = new QCheckBox(QString::fromUtf8(rotulo), corpo());
        caixa->setObjectName(QStringLiteral("ck") + QLatin1String(coluna));
        DtsPadrao->ligar(caixa, QLatin1String(coluna));
        dias->addWidget(caixa);
    }
    dias->addStretch();
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Descrição"), edDescricao);
    campos->addRow(QStringLiteral("Intervalo"), edHora);
    campos->addRow(QStringLiteral("Salvar em"), salvarEm);
    campos->addRow(QString(), dias);

    auto* botoes = new QVBoxLayout;
    for (QPushButton* b : {btAdicionar, btRemover, btAdicionarTodos, btRemoverTodos})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* lista = new QHBoxLayout;
    lista->addWidget(lbColetores, 1);
    lista->addLayout(botoes);

    auto* layout = new QVBoxLayout(corpo());
    layout->addLayout(campos);
    layout->addWidget(new QLabel(QStringLiteral("Coletores a exportar"), corpo()));
    layout->addLayout(lista, 1);
    resize(560, 480);

    connect(btPasta, &QPushButton::clicked, this, [this] { escolhePasta(); });
    connect(btAdicionar, &QPushButton::clicked, this, [this] { adicionaColetor(); });
    connect(btRemover, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = lbColetores->currentItem();
        if (idAgenda() && item)
            executar([&] { AgendaExporta::RemoveColetor(dados_.banco(), idAgenda(), item->data(Qt::UserRole).toInt()); });
        atualizaColetores();
    });
    connect(btAdicionarTodos, &QPushButton::clicked, this, [this] {
        if (idAgenda())
            executar([this] { AgendaExporta::AdicionaTodos(dados_.banco(), idAgenda(), SessaoLista::atual()); });
        atualizaColetores();
    });
    connect(btRemoverTodos, &QPushButton::clicked, this, [this] {
        if (idAgenda())
            executar([this] { AgendaExporta::RemoveTodos(dados_.banco(), idAgenda()); });
        atualizaColetores();
    });
    connect(&dataset(), &Dataset::registroMudou, this, [this] { atualizaColetores(); });
    connect(&dataset(), &Dataset::estadoMudou, this, [this] { atualizaColetores(); });

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("Descrição")};
    pesquisa.Campos = {QStringLiteral("descricao"), QStringLiteral("idagendaexporta")};
    pesquisa.Tabela = QStringLiteral("tbagendaexporta");
    pesquisa.Titulo = QStringLiteral("Pesquisa de Agendamentos");
    pesquisa.Limite = QStringLiteral("200");
    setLocalizacao({pesquisa, 1, chave});
}

void TfAgendaExporta::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    DtsPadrao->mostrar(); // the new-record rule set the time and the weekdays
    edDescricao->setFocus();
}

int TfAgendaExporta::idAgenda() const
{
    const Dataset& d = dataset();
    if (!d.ativo() || d.vazio() || d.estado() == Dataset::Estado::Inserindo)
        return 0;
    return d.inteiro(QStringLiteral("idagendaexporta"));
}

void TfAgendaExporta::atualizaColetores()
{
    lbColetores->clear();
    const int id = idAgenda();
    if (!id)
        return;
    executar([&] {
        for (const AgendaExporta::ColetorAgenda& c : AgendaExporta::Coletores(dados_.banco(), id)) {
            auto* item = new QListWidgetItem(c.descricao, lbColetores);
            item->setData(Qt::UserRole, c.idColetor);
        }
    });
}

void TfAgendaExporta::escolhePasta()
{
    const Dataset::Estado estado = dataset().estado();
    if (estado != Dataset::Estado::Editando && estado != Dataset::Estado::Inserindo)
        return;
    const QString pasta = Rotinas::SelecionaPasta(this, QStringLiteral("Selecione a pasta desejada"));
    if (pasta.isEmpty())
        return;
    dataset().setCampo(QStringLiteral("salvarem"), pasta);
    DtsPadrao->mostrar();
}

void TfAgendaExporta::adicionaColetor()
{
    const int id = idAgenda();
    if (!id)
        return;
    executar([&] {
        ArgumentosPesquisa pesquisa;
        pesquisa.Rotulos = {QStringLiteral("Descrição")};
        pesquisa.Campos = {QStringLiteral("descricao"), QStringLiteral("idcoletor")};
        pesquisa.Tabela = QStringLiteral("tbcoletor");
        pesquisa.Titulo = QStringLiteral("Pesquisa de Coletores");
        pesquisa.Limite = QStringLiteral("200");
        pesquisa.Filtro = CondicaoColetores();
        const ResultadoPesquisa escolha = Rotinas::AbrePesquisa(pesquisa, this);
        if (escolha[1].isValid() && !escolha[1].isNull())
            AgendaExporta::AdicionaColetor(dados_.banco(), id, escolha[1].toInt());
    });
    atualizaColetores();
}
