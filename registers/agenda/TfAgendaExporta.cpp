/*
 * Edits one export schedule on the dataset given to T_FPai and shows its clocks in a
 * QuadroColetores panel. DtsPadrao ties the editors and weekday boxes to columns, and values set
 * on the dataset from code are brought to the screen with mostrar(). Each change of record or
 * state recomputes idAgenda() and passes it to the panel as its master id, with 0 standing for no
 * saved schedule.
 */
#include "registers/agenda/TfAgendaExporta.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/Botao.h"
#include "core/ui/base/FonteDados.h"
#include "core/util/Rotinas.h"
#include "registers/cadastros/QuadroColetores.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* Editor(const char* nome, QWidget* pai)
{
    auto* editor = new QLineEdit(pai);
    editor->setObjectName(QLatin1String(nome));
    return editor;
}

} // namespace

// The list and button members are pointers to widgets that belong to quadroColetores, so that
// member must be declared, and therefore initialized, before them.
TfAgendaExporta::TfAgendaExporta(TdmDados& dados, QWidget* pai)
    : T_FPai(*dados.tbAgendaExporta, pai), edDescricao(Editor("edDescricao", corpo())),
      edHora(Editor("edHora", corpo())), edSalvarEm(Editor("edSalvarEm", corpo())),
      btPasta(Botao("btPasta", QStringLiteral("..."), corpo())),
      quadroColetores(new QuadroColetores(
          {QStringLiteral("tbagendaexportarep"),
           QStringLiteral("idagendaexporta"),
           {.soAtivos = false, .preservaOcultos = false}},
          dados, [this](const std::function<void()>& passo) { return executar(passo); }, {})),
      lbColetores(quadroColetores->lbColetores), btAdicionar(quadroColetores->btAdicionar),
      btRemover(quadroColetores->btRemover), btAdicionarTodos(quadroColetores->btAdicionarTodos),
      btRemoverTodos(quadroColetores->btRemoverTodos)
{
    setObjectName(QStringLiteral("fAgendaExporta"));
    Label1->setText(QStringLiteral("Agendamento de exportação"));
    const QString chave = QStringLiteral("pidagendaexporta");
    dataset().setParametro(chave, QVariant()); // opens empty until a schedule is looked up

    edDescricao->setMaxLength(50);
    // The mask asks for two digits on each side of the colon, as in 08:30.
    edHora->setInputMask(QStringLiteral("99:99"));
    edSalvarEm->setMaxLength(250);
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
    // Each column name is used twice, for the bound field and for the object name: "dom" gives a
    // box called ckdom. Renaming an entry therefore changes both.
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

    auto* layout = new QVBoxLayout(corpo());
    layout->addLayout(campos);
    layout->addWidget(new QLabel(QStringLiteral("Coletores a exportar"), corpo()));
    layout->addWidget(quadroColetores, 1);
    resize(560, 480);

    connect(btPasta, &QPushButton::clicked, this, [this] { escolhePasta(); });
    // The id depends on the record and on the state, so both signals are needed: starting an
    // insert must take the panel to 0, and leaving that state must give it the id. Each handler
    // recomputes from the dataset, so the order in which the signals arrive does not matter.
    connect(&dataset(), &Dataset::registroMudou, this, [this] { quadroColetores->setMestre(idAgenda()); });
    connect(&dataset(), &Dataset::estadoMudou, this, [this] { quadroColetores->setMestre(idAgenda()); });

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("Descrição")};
    pesquisa.Campos = {QStringLiteral("descricao"), QStringLiteral("idagendaexporta")};
    pesquisa.Tabela = QStringLiteral("tbagendaexporta");
    pesquisa.Titulo = QStringLiteral("Pesquisa de Agendamentos");
    pesquisa.Limite = QStringLiteral("200");
    // `chave` is the parameter set to null above, so the lookup and the empty opening share one
    // name.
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
    // The tests run from left to right, so the field is not read on a closed or empty dataset. A
    // record being inserted also gives 0, while one being edited keeps its id and its clocks stay
    // on show.
    if (!d.ativo() || d.vazio() || d.estado() == Dataset::Estado::Inserindo)
        return 0;
    return d.inteiro(QStringLiteral("idagendaexporta"));
}

void TfAgendaExporta::escolhePasta()
{
    // Outside editing and inserting the click ends here, before the folder dialog opens.
    const Dataset::Estado estado = dataset().estado();
    if (estado != Dataset::Estado::Editando && estado != Dataset::Estado::Inserindo)
        return;
    const QString pasta = Rotinas::SelecionaPasta(this, QStringLiteral("Selecione a pasta desejada"));
    // An empty answer keeps the folder already in the field.
    if (pasta.isEmpty())
        return;
    // The folder is written to the dataset, not to the editor; mostrar() then refreshes the bound
    // editors from it.
    dataset().setCampo(QStringLiteral("salvarem"), pasta);
    DtsPadrao->mostrar();
}
