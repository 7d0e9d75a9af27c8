/*
 * Edits one employee record together with the lists that hang from it: fingerprints, reference
 * codes, allowed collectors, collectors already sent to and suspensions. The plain fields are
 * bound to the dataset through DtsPadrao, while the tabs are refilled by atualizaAbas() whenever
 * the dataset signals a new record or state. Tab actions that need the employee go through
 * comColaborador(), which saves pending edits, runs the action with the id and then reloads the
 * tabs. An id of 0 means that no saved employee is at hand, and those actions then do nothing.
 */
#include "registers/colaboradores/TfmColaboradores.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ServicosBanco.h"
#include "core/ui/Botao.h"
#include "core/ui/Mensagens.h"
#include "core/ui/SaidaCampo.h"
#include "core/ui/base/FonteDados.h"
#include "core/util/Rotinas.h"
#include "registers/bloqueios/TfAddBloqueioColab.h"
#include "registers/cadastros/EditorColuna.h"
#include "platform/tmex/Tmex.h"
#include "registers/colaboradores/LeituraCracha.h"
#include "registers/colaboradores/TfLerProximidade.h"
#include "registers/colaboradores/TfmCadastraDig.h"
#include "registers/colaboradores/TfmLerIbutton.h"
#include "registers/colaboradores/TfmSelecionaDedo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString Tabela = QStringLiteral("tbcolaborador");

// Accepts the characters of `permitidos` only, upper-casing letters when asked.
class ValidadorCaracteres : public QValidator
{
public:
    ValidadorCaracteres(QString permitidos, bool maiusculas, QObject* pai)
        : QValidator(pai), permitidos_(std::move(permitidos)), maiusculas_(maiusculas)
    {
    }
    // Never returns Intermediate, so a forbidden character is refused as it is typed. Upper-casing
    // rewrites the text in place before the test: with the hexadecimal set "1a" becomes "1A" and
    // passes, while "1G" is refused. Empty text is acceptable.
    State validate(QString& texto, int&) const override
    {
        if (maiusculas_)
            texto = texto.toUpper();
        for (const QChar c : texto)
            if (!permitidos_.contains(c))
                return Invalid;
        return Acceptable;
    }

private:
    QString permitidos_;
    bool maiusculas_;
};

const QString Digitos = QStringLiteral("0123456789");
const QString Hexadecimais = QStringLiteral("0123456789ABCDEF");

// Makes an editor for a column of tbcolaborador. `maximo` can only tighten the length EditorColuna
// gave: 11 leaves a limit of 8 alone and cuts 20 to 11, and 0 means no extra limit. An empty
// `permitidos` means no validator.
QLineEdit* Editor(const char* nome, const char* coluna, QWidget* pai, int maximo = 0, const QString& permitidos = {},
                  bool maiusculas = false)
{
    QLineEdit* editor = EditorColuna(nome, Tabela, QString::fromUtf8(coluna), pai);
    if (maximo && (editor->maxLength() > maximo))
        editor->setMaxLength(maximo);
    if (!permitidos.isEmpty())
        editor->setValidator(new ValidadorCaracteres(permitidos, maiusculas, editor));
    return editor;
}

// "(idempresa = <current> or idempresa in <the operator's companies>)", or empty when
// the operator sees every company.
QString FiltroEmpresas()
{
    // An empty result tells callers to add no condition at all, so abreListas() must test for it
    // before writing "where".
    if (Globais::AcessoTodasEmpresas)
        return {};
    // The column name carries no table prefix, which lets the same text filter both tbcolaborador
    // in the search and tbempresa in the company list.
    return QStringLiteral("(idempresa = %1 or idempresa in (select idempresa from tbempresapermisso where "
                          "idpermisso = %2))")
        .arg(Globais::IdEmpresaAtual)
        .arg(Globais::IdPermissoAtual);
}

// The query must select the key first and the text second: column 0 becomes the item's data and
// column 1 its trimmed label. The list is emptied first, so a reload does not duplicate entries.
void PreencheLista(QComboBox* lista, QSqlDatabase db, const QString& sql,
                   std::initializer_list<std::pair<const char*, QVariant>> parametros)
{
    lista->clear();
    QSqlQuery q = ExecutaSQL(db, QStringLiteral("Lendo a lista"), sql, parametros);
    while (q.next())
        lista->addItem(q.value(1).toString().trimmed(), q.value(0));
}

} // namespace

TfmColaboradores::TfmColaboradores(TdmDados& dados, QWidget* pai)
    : T_FPai(*dados.tbcolaborador, pai), dados_(dados), vinculos_(dados.banco()),
      autorizados_(QStringLiteral("tbcolabcoletor"), QStringLiteral("idcolaborador"))
{
    setObjectName(QStringLiteral("fmColaboradores"));
    Label1->setText(QStringLiteral("Colaboradores"));
    const QString chave = QStringLiteral("pidcolaborador");
    // Gives the key parameter a typed null integer when it has no value yet, and leaves a value
    // set earlier alone.
    if (!dataset().parametro(chave).isValid())
        dataset().setParametro(chave, QVariant(QMetaType::fromType<int>()));

    auto* layout = new QVBoxLayout(corpo());
    layout->addWidget(montaCampos());
    pcAbas = new QTabWidget(corpo());
    pcAbas->setObjectName(QStringLiteral("pcAbas"));
    pcAbas->addTab(montaAbaDigitais(), QStringLiteral("&Digitais"));
    pcAbas->addTab(montaAbaReferencias(), QStringLiteral("Códig&os referência"));
    pcAbas->addTab(montaAbaAutorizados(), QStringLiteral("Coletores autorizados"));
    grEnviados = new QListWidget;
    grEnviados->setObjectName(QStringLiteral("grEnviados"));
    pcAbas->addTab(grEnviados, QStringLiteral("Coletores que foi enviado"));
    pcAbas->addTab(montaAbaSuspensos(), QStringLiteral("Coletores suspensos"));
    layout->addWidget(pcAbas, 1);
    resize(760, 640);

    // Both signals are needed. Moving to another record changes the employee, while a state change
    // alone can also change the answer of idColaborador(), which drops to 0 when an insertion
    // begins.
    connect(&dataset(), &Dataset::registroMudou, this, [this] { atualizaAbas(); });
    connect(&dataset(), &Dataset::estadoMudou, this, [this] { atualizaAbas(); });

    ArgumentosPesquisa pesquisa;
    pesquisa.Titulo = QStringLiteral("Pesquisa de Colaboradores");
    pesquisa.Tabela = Tabela;
    pesquisa.Rotulos = {QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("PIS"),
                        QStringLiteral("CPF")};
    // Campos has one entry more than Rotulos: idcolaborador, the key, has no label. It stands at
    // index 4, the number handed to setLocalizacao() below, so a reordering here has to change
    // that number as well.
    pesquisa.Campos = {QStringLiteral("matricula"), QStringLiteral("nome"), QStringLiteral("pis"),
                       QStringLiteral("cpf"), QStringLiteral("idcolaborador")};
    pesquisa.Limite = QStringLiteral("200");
    // Built once, when the form is constructed, so the operator's company and access must be in
    // Globais by then. abreListas() builds its own copy at each show.
    pesquisa.Filtro = FiltroEmpresas();
    setLocalizacao({pesquisa, 4, chave});
}

QWidget* TfmColaboradores::montaCampos()
{
    auto* painel = new QWidget(corpo());
    edMatricula = Editor("edMatricula", "matricula", painel);
    edPis = Editor("edPis", "pis", painel);
    edCodigo = Editor("edCodigo", "codigo", painel, 11, Hexadecimais, true);
    edCodigo->setToolTip(QStringLiteral("Use para ler o identificador a partir do DS9"));
    edCpf = Editor("edCpf", "cpf", painel, 11, Digitos);
    edNome = Editor("edNome", "nome", painel);
    edProximidade = Editor("edProximidade", "proximidade", painel, 11, Digitos);
    edProximidade->setToolTip(QStringLiteral("Use para ler o cartão de proximidade"));
    edProximidadeS = Editor("edProximidadeS", "proximidades", painel, 0, Hexadecimais, true);
    cbEmpresa = new QComboBox(painel);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    cbDepto = new QComboBox(painel);
    cbDepto->setObjectName(QStringLiteral("cbDepto"));
    cbCCusto = new QComboBox(painel);
    cbCCusto->setObjectName(QStringLiteral("cbCCusto"));
    ckDemitido = new QCheckBox(QStringLiteral("Demitido:"), painel);
    ckDemitido->setObjectName(QStringLiteral("ckDemitido"));

    DtsPadrao->ligar(edMatricula, QStringLiteral("matricula"));
    DtsPadrao->ligar(edPis, QStringLiteral("pis"));
    DtsPadrao->ligar(edCodigo, QStringLiteral("codigo"));
    DtsPadrao->ligar(edCpf, QStringLiteral("cpf"));
    DtsPadrao->ligar(edNome, QStringLiteral("nome"));
    DtsPadrao->ligar(edProximidade, QStringLiteral("proximidade"));
    DtsPadrao->ligar(edProximidadeS, QStringLiteral("proximidadeS"));
    DtsPadrao->ligar(cbEmpresa, QStringLiteral("idempresa"));
    DtsPadrao->ligar(cbDepto, QStringLiteral("iddepto"));
    DtsPadrao->ligar(cbCCusto, QStringLiteral("idccusto"));
    DtsPadrao->ligar(ckDemitido, QStringLiteral("demitido"));
    // Only these two fields have rules on leaving, which eventFilter() applies.
    edMatricula->installEventFilter(this);
    edPis->installEventFilter(this);

    // A list with its clear button, which zeroes the column while the row is edited.
    const auto comLimpar = [this, painel](QComboBox* lista, const char* nome, const QString& coluna) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(lista, 1);
        QPushButton* limpar = Botao(nome, QStringLiteral("X"), painel);
        limpar->setFixedWidth(28);
        // The lambda copies `coluna`, because comLimpar has long returned when the button is
        // clicked.
        connect(limpar, &QPushButton::clicked, this, [this, coluna] {
            if (!emEdicao())
                return;
            // Writes 0 to the dataset and then asks DtsPadrao to redisplay, because the change is
            // made behind the bound list's back.
            dataset().setCampo(coluna, 0);
            DtsPadrao->mostrar();
        });
        linha->addWidget(limpar);
        return linha;
    };

    auto* grade = new QGridLayout(painel);
    grade->setContentsMargins(0, 0, 0, 0);
    // Each logical column takes two grid columns, the label at coluna * 2 and the control right
    // after it: column 1 puts its label at 2 and its control at 3.
    const auto campo = [&](int linha, int coluna, const QString& rotulo, auto* controle) {
        grade->addWidget(new QLabel(rotulo, painel), linha, coluna * 2);
        // Has to be decided at compile time: `controle` may be a layout or a widget, and the call
        // meant for the other kind would not compile.
        if constexpr (std::is_same_v<decltype(controle), QHBoxLayout*>)
            grade->addLayout(controle, linha, coluna * 2 + 1);
        else
            grade->addWidget(controle, linha, coluna * 2 + 1);
    };
    campo(0, 0, QStringLiteral("Matrícula:"), edMatricula);
    campo(0, 1, QStringLiteral("PIS:"), edPis);
    btLerIbutton = Botao("btLerIbutton", QStringLiteral("..."), painel);
    btLerIbutton->setToolTip(edCodigo->toolTip());
    btLerProximidade = Botao("btLerProximidade", QStringLiteral("..."), painel);
    btLerProximidade->setToolTip(edProximidade->toolTip());
    connect(btLerIbutton, &QPushButton::clicked, this, [this] {
        // The code read goes into the current row, so the reader dialog opens only while the row
        // is being edited.
        if (!emEdicao())
            return;
        TfmLerIbutton leitor(dados_.ArquivoIni, TmexAtual(), this);
        // Acceptance alone is not taken as enough here; an empty code would overwrite the stored
        // one.
        if (leitor.exec() == QDialog::Accepted && !leitor.Codigo().isEmpty())
            gravaCodigoLido(edCodigo, QStringLiteral("codigo"), leitor.Codigo());
    });
    connect(btLerProximidade, &QPushButton::clicked, this, [this] {
        if (!emEdicao())
            return;
        TfLerProximidade leitor(dados_.ArquivoIni, this);
        // No test for empty text is needed, since TfLerProximidade accepts only after at least one
        // digit. The field gets the last 6 characters: "0012AB34CD" is stored as "AB34CD".
        if (leitor.exec() == QDialog::Accepted)
            gravaCodigoLido(edProximidade, QStringLiteral("proximidade"),
                            LeituraCracha::CodigoProximidade(leitor.Codigo()));
    });
    const auto comBotao = [](QLineEdit* campo, QPushButton* botao) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(campo, 1);
        botao->setFixedWidth(28);
        linha->addWidget(botao);
        return linha;
    };
    campo(1, 0, QStringLiteral("Ibutton:"), comBotao(edCodigo, btLerIbutton));
    campo(1, 1, QStringLiteral("CPF:"), edCpf);
    grade->addWidget(new QLabel(QStringLiteral("Nome:"), painel), 2, 0);
    // The name spans grid columns 1 to 3, the width of both logical columns without the first
    // label.
    grade->addWidget(edNome, 2, 1, 1, 3);
    campo(3, 0, QStringLiteral("Proximidade (W):"), comBotao(edProximidade, btLerProximidade));
    campo(3, 1, QStringLiteral("(S):"), edProximidadeS);
    campo(4, 0, QStringLiteral("Empresa:"), comLimpar(cbEmpresa, "btLimpaEmpresa", QStringLiteral("idempresa")));
    campo(4, 1, Globais::RotuloDepto, comLimpar(cbDepto, "btLimpaDepto", QStringLiteral("iddepto")));
    campo(5, 0, Globais::RotuloCCusto, comLimpar(cbCCusto, "btLimpaCCusto", QStringLiteral("idccusto")));
    grade->addWidget(ckDemitido, 5, 3);
    return painel;
}

QWidget* TfmColaboradores::montaAbaDigitais()
{
    // Made without a parent because the constructor hands it to pcAbas->addTab(), which takes
    // ownership. The other tab builders do the same.
    auto* aba = new QWidget;
    lvDigitais = new QListWidget(aba);
    lvDigitais->setObjectName(QStringLiteral("lvDigitais"));
    btCadastrarDigital = Botao("btCadastrarDigital", QStringLiteral("&Cadastrar"), aba);
    btExcluirDigital = Botao("btExcluirDigital", QStringLiteral("E&xcluir"), aba);
    btExcluirDigital->setEnabled(false);
    ckUsaDigital = new QCheckBox(QStringLiteral("&Usa digital"), aba);
    ckUsaDigital->setObjectName(QStringLiteral("ckUsaDigital"));
    DtsPadrao->ligar(ckUsaDigital, QStringLiteral("usadigital"));
    // The signal's first argument is the new current item, null when nothing is current any more,
    // so the button follows the selection.
    connect(lvDigitais, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { btExcluirDigital->setEnabled(item != nullptr); });
    connect(btCadastrarDigital, &QPushButton::clicked, this, [this] { cadastraDigital(); });
    connect(btExcluirDigital, &QPushButton::clicked, this, [this] { excluiDigital(); });

    auto* botoes = new QVBoxLayout;
    botoes->addWidget(btCadastrarDigital);
    botoes->addWidget(btExcluirDigital);
    botoes->addWidget(ckUsaDigital);
    botoes->addStretch();
    auto* layout = new QHBoxLayout(aba);
    layout->addWidget(lvDigitais, 1);
    layout->addLayout(botoes);
    return aba;
}

QWidget* TfmColaboradores::montaAbaReferencias()
{
    auto* aba = new QWidget;
    grReferencias = new QListWidget(aba);
    grReferencias->setObjectName(QStringLiteral("grReferencias"));
    edReferencia = new QLineEdit(aba);
    edReferencia->setObjectName(QStringLiteral("edReferencia"));
    edReferencia->setMaxLength(20);
    edReferencia->setValidator(new ValidadorCaracteres(Digitos, false, edReferencia));
    btAdicionarReferencia = Botao("btAdicionarReferencia", QStringLiteral("A&dicionar"), aba);
    btRemoverReferencia = Botao("btRemoverReferencia", QStringLiteral("&Remover"), aba);
    connect(btAdicionarReferencia, &QPushButton::clicked, this, [this] { adicionaReferencia(); });
    connect(btRemoverReferencia, &QPushButton::clicked, this, [this] { removeReferencia(); });

    auto* botoes = new QVBoxLayout;
    botoes->addWidget(edReferencia);
    botoes->addWidget(btAdicionarReferencia);
    botoes->addWidget(btRemoverReferencia);
    botoes->addStretch();
    auto* layout = new QHBoxLayout(aba);
    auto* coluna = new QVBoxLayout;
    coluna->addWidget(new QLabel(QStringLiteral("Código"), aba));
    coluna->addWidget(grReferencias, 1);
    layout->addLayout(coluna, 1);
    layout->addLayout(botoes);
    return aba;
}

QWidget* TfmColaboradores::montaAbaAutorizados()
{
    auto* aba = new QWidget;
    grAutorizados = new QListWidget(aba);
    grAutorizados->setObjectName(QStringLiteral("grAutorizados"));
    btAdiciona = Botao("btAdiciona", QStringLiteral("Adiciona"), aba);
    btRemove = Botao("btRemove", QStringLiteral("Remove"), aba);
    btAdicionaGrupo = Botao("btAdicionaGrupo", QStringLiteral("Adiciona Grupo"), aba);
    btAdicionarTodos = Botao("btAdicionarTodos", QStringLiteral("Adicionar todos"), aba);
    btRemoverTodos = Botao("btRemoverTodos", QStringLiteral("Remover todos"), aba);

    connect(btAdiciona, &QPushButton::clicked, this, [this] {
        // The collector is chosen inside the action, so pending edits are saved before the search
        // opens, and a save that is refused means no search at all.
        comColaborador([this](int id) {
            const int idcoletor = escolhe(QStringLiteral("Pesquisa de Coletores"), QStringLiteral("tbcoletor"),
                                          QStringLiteral("idcoletor"),
                                          ColetoresVinculados::FiltroPesquisa(SessaoLista::atual()));
            // escolhe() returns 0 when nothing was picked, and nothing is linked then.
            if (idcoletor)
                autorizados_.Adiciona(dados_.banco(), id, idcoletor);
        });
    });
    connect(btRemove, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = grAutorizados->currentItem();
        if (item)
            comColaborador(
                [&](int id) { autorizados_.Remove(dados_.banco(), id, item->data(Qt::UserRole).toInt()); });
    });
    connect(btAdicionaGrupo, &QPushButton::clicked, this, [this] {
        comColaborador([this](int id) {
            const int grupo = escolhe(QStringLiteral("Pesquisa de Grupos de Relógios"),
                                      QStringLiteral("tbgruporelogio"), QStringLiteral("idgruporelogio"));
            if (grupo)
                vinculos_.AdicionaGrupo(id, grupo);
        });
    });
    connect(btAdicionarTodos, &QPushButton::clicked, this, [this] {
        comColaborador([this](int id) {
            // Asked inside the action, thus after the save: answering no cancels the linking but
            // not the save that came before it.
            if (Mensagens::pergunta(QStringLiteral("Você tem certeza que deseja ADICIONAR TODOS OS RELÓGIOS para "
                                                   "este colaborador?")))
                autorizados_.AdicionaTodos(dados_.banco(), id, SessaoLista::atual());
        });
    });
    connect(btRemoverTodos, &QPushButton::clicked, this, [this] {
        SessaoLista todas = SessaoLista::atual();
        todas.acessoTodasEmpresas = true;
        comColaborador([&](int id) { autorizados_.RemoveTodos(dados_.banco(), id, todas); });
    });

    auto* botoes = new QVBoxLayout;
    for (QPushButton* b : {btAdiciona, btRemove, btAdicionaGrupo, btAdicionarTodos, btRemoverTodos})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* layout = new QHBoxLayout(aba);
    layout->addWidget(grAutorizados, 1);
    layout->addLayout(botoes);
    return aba;
}

QWidget* TfmColaboradores::montaAbaSuspensos()
{
    auto* aba = new QWidget;
    grSuspensos = new QTreeWidget(aba);
    grSuspensos->setObjectName(QStringLiteral("grSuspensos"));
    grSuspensos->setRootIsDecorated(false);
    // Column 0 also carries the collector's id as UserRole data, set in atualizaAbas() and read
    // back by removeSuspensao().
    grSuspensos->setHeaderLabels({QStringLiteral("Coletor"), QStringLiteral("Data da suspensão"),
                                  QStringLiteral("Motivo")});
    btAdicionarSuspensao = Botao("btAdicionarSuspensao", QStringLiteral("Adicionar"), aba);
    btRemoverSuspensao = Botao("btRemoverSuspensao", QStringLiteral("Remover"), aba);
    btSuspenderEnviados = Botao("btSuspenderEnviados", QStringLiteral("Adicionar todos já enviados"), aba);
    ckVerificaInatividade = new QCheckBox(QStringLiteral("Verificar ausência de registro de ponto"), aba);
    ckVerificaInatividade->setObjectName(QStringLiteral("ckVerificaInatividade"));
    ckVerificaInatividade->setToolTip(
        QStringLiteral("Se esta opção estiver marcada, a verificação de falta de pontos por periodo, irá incluir o "
                       "colaborador como suspenso no relógio automaticamente"));
    DtsPadrao->ligar(ckVerificaInatividade, QStringLiteral("verificainatividade"));
    connect(btAdicionarSuspensao, &QPushButton::clicked, this, [this] { adicionaSuspensao(); });
    connect(btRemoverSuspensao, &QPushButton::clicked, this, [this] { removeSuspensao(); });
    connect(btSuspenderEnviados, &QPushButton::clicked, this, [this] { suspendeEnviados(); });

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btAdicionarSuspensao, btRemoverSuspensao, btSuspenderEnviados})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* layout = new QVBoxLayout(aba);
    layout->addWidget(grSuspensos, 1);
    layout->addLayout(botoes);
    layout->addWidget(ckVerificaInatividade);
    return aba;
}

// Runs at each show, without a once-only flag, so the three lists are read again and the first tab
// is selected every time. The lists are filled before the base class handles the event.
void TfmColaboradores::showEvent(QShowEvent* evento)
{
    if (Globais::TipoUsuarioAtual == QStringLiteral("U")) {
        ActIncluir->setVisible(false);
        ActExcluir->setVisible(false);
    }
    abreListas();
    T_FPai::showEvent(evento);
    pcAbas->setCurrentIndex(0);
}

void TfmColaboradores::abreListas()
{
    executar([this] {
        // The filter is either empty or a complete condition in parentheses, so only the "where"
        // has to be added or left out.
        const QString filtro = FiltroEmpresas();
        PreencheLista(cbEmpresa, dados_.banco(),
                      QStringLiteral("select idempresa, razaosocial from tbempresa") +
                          (filtro.isEmpty() ? QString() : QStringLiteral(" where ") + filtro) +
                          QStringLiteral(" order by razaosocial"),
                      {});
        PreencheLista(cbDepto, dados_.banco(),
                      QStringLiteral("select iddepto, nomedepto from tbdepto order by nomedepto"), {});
        // Cost centres come from the operator's current company, not from the one chosen in
        // cbEmpresa; picking another company in the form does not reload this list.
        PreencheLista(cbCCusto, dados_.banco(),
                      QStringLiteral("select idccusto, nomeccusto from tbccusto where idempresa = :pidempresa "
                                     "order by nomeccusto"),
                      {{"pidempresa", Globais::IdEmpresaAtual}});
    });
}

bool TfmColaboradores::eventFilter(QObject* objeto, QEvent* evento)
{
    // The event type is tested first, which is what makes the cast to QFocusEvent valid.
    if (evento->type() == QEvent::FocusOut && SaiuDoCampo(static_cast<QFocusEvent*>(evento))) {
        const bool editando = emEdicao();
        // The order of the tests counts: saiMatricula() may write to the dataset, so it must not
        // run unless the row is being edited. It returns false for a number already in use, and
        // the exit is then refused.
        if (objeto == edMatricula && editando && !saiMatricula())
            RecusaSaida(edMatricula, static_cast<QFocusEvent*>(evento));
        else if (objeto == edPis && editando && !edPis->text().isEmpty() && edPis->text().size() < 12) {
            // Pads a short PIS with zeros to 12 digits: "12345678901" becomes "012345678901".
            // Empty text is left alone, so ActGravarExecute() can still notice that it is missing.
            dataset().setCampo(QStringLiteral("pis"), edPis->text().rightJustified(12, u'0'));
            DtsPadrao->mostrar();
        }
    }
    return T_FPai::eventFilter(objeto, evento);
}

// Normalises the number, then looks for another employee who has it; false means it is taken. The
// normalised form must be the one searched for, because it is also the one written to the record.
bool TfmColaboradores::saiMatricula()
{
    // An empty field stays empty: saving asks for the matrícula.
    if (edMatricula->text().trimmed().isEmpty())
        return true;
    // Pads to 20 characters, so "123" becomes seventeen zeros followed by 123. Longer text is not
    // cut.
    const QString matricula = edMatricula->text().rightJustified(20, u'0');
    // Writing only on a difference means that merely passing through the field does not change the
    // row.
    if (dataset().texto(QStringLiteral("matricula")) != matricula) {
        dataset().setCampo(QStringLiteral("matricula"), matricula);
        DtsPadrao->mostrar();
    }
    bool livre = true;
    executar([&] {
        Dataset& q = *dados_.qyAchaColaborador;
        // Closed before the parameter changes and then opened again, so the rows come from a run
        // with the new number.
        q.fechar();
        q.setParametro(QStringLiteral("pmat"), matricula);
        q.abrir();
        const bool inserindo = dataset().estado() == Dataset::Estado::Inserindo;
        // While inserting, any row found is a clash, since the new employee has no id yet. While
        // editing, the employee's own row is allowed: for id 7 the result {7} is free and {7, 9}
        // is not. The loop stops at the first clash.
        for (q.primeiro(); !q.eof() && livre; q.proximo())
            livre = !inserindo && q.inteiro(QStringLiteral("idcolaborador")) == idColaborador();
    });
    if (!livre)
        Mensagens::aviso(QStringLiteral("Já existe colaborador cadastrado com essa matrícula"));
    return livre;
}

// Once the base class has begun the insertion there is no id, so MontaListaDigitais() only empties
// the list left by the previous employee.
void TfmColaboradores::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    edMatricula->setFocus();
    MontaListaDigitais();
}

void TfmColaboradores::ActGravarExecute()
{
    struct Exigido
    {
        QLineEdit* campo;
        QString mensagem;
    };
    const Exigido exigidos[] = {
        {edNome, QStringLiteral("Informe o nome para o colaborador")},
        {edPis, QStringLiteral("Informe o PIS para o colaborador. Se o colaborador não possuir pis, você pode usar "
                               "o número do CPF, precedendo os números com o número 9. \r\rExemplo: para o CPF "
                               "12345678901, digite: 912345678901")},
        {edCpf, QStringLiteral("Informe o CPF para o colaborador")},
    };
    // Checks in the order of the table and stops at the first blank field, giving one message at a
    // time. Returning before the base call leaves the row in edit state, and colaboradorSalvo()
    // relies on that to see that the save did not happen.
    for (const Exigido& e : exigidos) {
        if (e.campo->text().trimmed().isEmpty()) {
            Mensagens::aviso(e.mensagem);
            e.campo->setFocus();
            return;
        }
    }
    T_FPai::ActGravarExecute();
}

// Returns 0 when the dataset is closed, empty or inserting. Callers treat 0 as "no employee", so
// linked rows are never read or written for a record that is not saved yet.
int TfmColaboradores::idColaborador() const
{
    const Dataset& d = dataset();
    if (!d.ativo() || d.vazio() || d.estado() == Dataset::Estado::Inserindo)
        return 0;
    return d.inteiro(QStringLiteral("idcolaborador"));
}

// Unlike idColaborador(), this also answers during an insertion, with whatever the row holds so
// far; a closed or empty dataset gives an empty string.
QString TfmColaboradores::pis() const
{
    return dataset().ativo() && !dataset().vazio() ? dataset().texto(QStringLiteral("pis")) : QString();
}

// Saves through the same path as the save button, required fields included. ActGravarExecute()
// returns nothing, so the dataset's state tells the outcome: anything but Navegando means the row
// is still pending, and the answer is 0.
int TfmColaboradores::colaboradorSalvo()
{
    if (emEdicao())
        ActGravarExecute();
    return dataset().estado() == Dataset::Estado::Navegando ? idColaborador() : 0;
}

// The common path of the tab actions. `acao` runs before this returns, so it may capture locals by
// reference. The tabs are refreshed even when the action was skipped, which keeps them in step
// with the record after a refused save.
void TfmColaboradores::comColaborador(const std::function<void(int id)>& acao)
{
    if (const int id = colaboradorSalvo())
        executar([&] { acao(id); });
    atualizaAbas();
}

// Opens a search by description and returns the chosen key, or 0 when there is none. `tabela` must
// have a column named descricao, and an empty `filtro` sets no restriction.
int TfmColaboradores::escolhe(const QString& titulo, const QString& tabela, const QString& chave,
                              const QString& filtro)
{
    ArgumentosPesquisa pesquisa;
    pesquisa.Titulo = titulo;
    pesquisa.Tabela = tabela;
    pesquisa.Rotulos = {QStringLiteral("Descrição")};
    pesquisa.Campos = {QStringLiteral("descricao"), chave};
    pesquisa.Limite = QStringLiteral("200");
    pesquisa.Filtro = filtro;
    // Passes the name of the form's own connection, so the search runs on the same database.
    pesquisa.Conexao = dados_.banco().connectionName();
    const ResultadoPesquisa escolha = Rotinas::AbrePesquisa(pesquisa, this);
    // Index 1 is the position of `chave` in Campos; a missing or null value there becomes 0.
    return escolha[1].isValid() && !escolha[1].isNull() ? escolha[1].toInt() : 0;
}

// Empties every list before testing the id, so a new or absent employee never shows the previous
// one's links. It runs on each dataset signal and after each action, so it must stay free of
// writes to the dataset, which could signal again.
void TfmColaboradores::atualizaAbas()
{
    MontaListaDigitais();
    grReferencias->clear();
    grAutorizados->clear();
    grEnviados->clear();
    grSuspensos->clear();
    const int id = idColaborador();
    if (!id)
        return;
    executar([&] {
        grReferencias->addItems(vinculos_.Referencias(id));
        for (const ColetoresVinculados::Coletor& c : autorizados_.Coletores(dados_.banco(), id)) {
            auto* item = new QListWidgetItem(c.descricao.trimmed(), grAutorizados);
            // The id travels with the item because the visible text is only the description;
            // btRemove reads it back.
            item->setData(Qt::UserRole, c.idColetor);
        }
        // The collectors already sent to are looked up by PIS and not by id, so without a PIS
        // there is nothing to ask for.
        if (!pis().isEmpty())
            grEnviados->addItems(vinculos_.ColetoresEnviados(pis()));
        for (const VinculosColaborador::Suspensao& s : vinculos_.Suspensoes(id)) {
            auto* item = new QTreeWidgetItem(
                grSuspensos, {s.descricao, s.databloqueio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), s.motivo});
            item->setData(0, Qt::UserRole, s.idcoletor);
        }
    });
}

void TfmColaboradores::MontaListaDigitais()
{
    lvDigitais->clear();
    // Emptying the list leaves nothing selected, and the button must stay off until an item is
    // chosen.
    btExcluirDigital->setEnabled(false);
    const int id = idColaborador();
    if (!id)
        return;
    executar([&] {
        for (const VinculosColaborador::Digital& d : vinculos_.Digitais(id)) {
            auto* item = new QListWidgetItem(VinculosColaborador::NomeDedo(d.dedo), lvDigitais);
            // Holds the fingerprint's own id, which excluiDigital() needs; the label is just the
            // finger's name.
            item->setData(Qt::UserRole, d.iddigital);
        }
    });
}

void TfmColaboradores::gravaCodigoLido(QLineEdit* campo, const QString& coluna, const QString& codigo)
{
    // The value goes straight to the dataset, where the editor's limit does not act, so the length
    // is checked here. A code that is too long is refused and not cut: 12 characters for edCodigo,
    // which takes 11 at most, give the warning and leave the row as it was.
    if (codigo.size() > campo->maxLength()) {
        Mensagens::aviso(QStringLiteral("O código lido (%1) tem %2 caracteres; o campo aceita no máximo %3.")
                             .arg(codigo)
                             .arg(codigo.size())
                             .arg(campo->maxLength()));
        return;
    }
    dataset().setCampo(coluna, codigo);
    DtsPadrao->mostrar();
}

void TfmColaboradores::cadastraDigital()
{
    // The employee is saved first, because the fingerprint is stored under the id and PIS. Then
    // the finger is chosen and captured; cancelling either dialog stores nothing. seletor stays
    // alive until the end because its Dedo is read after the capture.
    comColaborador([this](int id) {
        TfmSelecionaDedo seletor(this);
        // Marks the fingers that already have a fingerprint before the person chooses.
        seletor.PintaCadastrados(vinculos_.DedosCadastrados(id));
        if (seletor.exec() != QDialog::Accepted)
            return;
        TfmCadastraDig cadastro(dados_.ArquivoIni, LeitorDigital::DaExecucao(), this);
        if (cadastro.exec() == QDialog::Accepted)
            vinculos_.GravaDigital(id, pis(), seletor.Dedo, cadastro.TextoDigital());
    });
}

// Works outside comColaborador(): the fingerprint's own id is enough, so pending edits are neither
// saved nor needed. Only the fingerprint list is reloaded afterwards.
void TfmColaboradores::excluiDigital()
{
    const QListWidgetItem* item = lvDigitais->currentItem();
    if (!item || !Mensagens::pergunta(QStringLiteral("Deseja realmente excluir?")))
        return;
    executar([&] { vinculos_.ExcluiDigital(item->data(Qt::UserRole).toInt()); });
    MontaListaDigitais();
}

void TfmColaboradores::adicionaReferencia()
{
    const QString codigo = edReferencia->text().trimmed();
    comColaborador([&](int id) {
        // Tested inside the action, so clicking with an empty code still saves pending edits and
        // refreshes the tabs.
        if (codigo.isEmpty())
            return;
        vinculos_.AdicionaReferencia(id, pis(), codigo);
        // Cleared only after the code was handed over, so a refused save leaves the typed text in
        // place for another try.
        edReferencia->clear();
    });
}

void TfmColaboradores::removeReferencia()
{
    const QListWidgetItem* item = grReferencias->currentItem();
    if (!item)
        return;
    // The text is copied now because saving refreshes the tabs, and clearing grReferencias deletes
    // the item that `item` points to.
    const QString codigo = item->text();
    comColaborador([&](int id) { vinculos_.RemoveReferencia(id, pis(), codigo); });
}

void TfmColaboradores::adicionaSuspensao()
{
    comColaborador([this](int id) {
        // Built only once the employee is saved; its collector list is loaded before it is shown,
        // and cancelling records no suspension.
        TfAddBloqueioColab dialogo(this);
        dialogo.AbreColetores(dados_.banco());
        if (dialogo.exec() == QDialog::Accepted)
            vinculos_.Suspende(id, dialogo.IdColetor(), dialogo.Motivo());
    });
}

void TfmColaboradores::removeSuspensao()
{
    const QTreeWidgetItem* item = grSuspensos->currentItem();
    // The id is taken before comColaborador(), whose refresh deletes the tree's items. No
    // selection gives 0, which the next test treats as nothing to remove.
    const int idcoletor = item ? item->data(0, Qt::UserRole).toInt() : 0;
    if (!idcoletor || !Mensagens::pergunta(QStringLiteral("Deseja realmente excluir a suspensão de ponto no "
                                                          "coletor selecionado?")))
        return;
    comColaborador([&](int id) { vinculos_.RemoveSuspensao(id, idcoletor); });
}

void TfmColaboradores::suspendeEnviados()
{
    comColaborador([this](int id) {
        // The confirmation comes after the save and before the dialog, so answering no leaves the
        // suspensions untouched.
        if (!Mensagens::pergunta(QStringLiteral("Você tem certeza que deseja ADICIONAR SUPENSÃO DE TODOS OS "
                                                "RELÓGIOS para este colaborador?")))
            return;
        TfAddBloqueioColab dialogo(this);
        // One reason serves all the collectors, so there is none to choose. The PIS goes along
        // with the id because the collectors already sent to are found by it, as in
        // atualizaAbas().
        dialogo.EscondeColetores();
        if (dialogo.exec() == QDialog::Accepted)
            vinculos_.SuspendeEnviados(id, pis(), dialogo.Motivo());
    });
}
