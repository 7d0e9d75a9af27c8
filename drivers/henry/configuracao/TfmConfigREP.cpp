/*
 * Builds the common settings dialog and runs its receive and send actions. The constructor
 * prepares the datasets, the employer page and the toolbar; the first showing loads or creates the
 * settings row through FormShow. Both actions run inside protegido, choose their branch by the
 * visible page and leave the exchange with the clock to virtual methods. Settings pass through
 * tbConfig_ and its bound controls, employers through empregador_, whose list also feeds the grid.
 */
#include "drivers/henry/configuracao/TfmConfigREP.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/ui/GradeSelecao.h"
#include "core/ui/Mensagens.h"
#include "core/ui/base/FonteDados.h"
#include "core/util/Erros.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Upper case as it is typed.
class ValidadorMaiusculo : public QRegularExpressionValidator
{
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    // The text is changed in place before the pattern is tried, so a typed "0a" becomes "0A" and
    // passes a pattern that knows only capitals.
    State validate(QString& texto, int& posicao) const override
    {
        texto = texto.toUpper();
        return QRegularExpressionValidator::validate(texto, posicao);
    }
};

// The linked company stays green while it is the selected row.
class DesenhoEmpresas : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        // The base call fills the option from the model, palette included, so the colours have to
        // be set after it.
        QStyledItemDelegate::initStyleOption(opcao, indice);
        // Recognises the linked row by the exact green that GradeEmpresas::data returns. A
        // different shade there would have to be changed here too, or the selected row would lose
        // its mark.
        if (indice.data(Qt::BackgroundRole).value<QColor>() == QColor(Qt::green)) {
            opcao->palette.setColor(QPalette::Highlight, QColor(Qt::darkGreen));
            opcao->palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
        }
    }
};

} // namespace

// The grid of the employer page: the companies' names, the one linked to the clock
// in white on green.
class GradeEmpresas : public QAbstractTableModel
{
public:
    GradeEmpresas(PaginaEmpregador& pagina, QObject* pai) : QAbstractTableModel(pai), pagina_(pagina) {}

    // The rows are read straight from the page's dataset, so the model has nothing to reload and
    // only tells the views to ask again. A reset also clears the current index, so a selection has
    // to be set after this call.
    void recarrega()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& pai = {}) const override
    {
        // A table has no rows below a cell, hence 0 for a valid parent. A closed list also counts
        // as empty, which covers the time before the first Abre.
        return pai.isValid() || !pagina_.qyEmpresa().ativo() ? 0 : pagina_.qyEmpresa().registros();
    }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& indice, int papel) const override
    {
        if (!indice.isValid())
            return {};
        // Works by row number without moving the dataset's current row, so painting does not
        // disturb the position the dialog relies on.
        const bool verde = pagina_.Vinculada(indice.row());
        switch (papel) {
        case Qt::DisplayRole: {
            const Dataset& q = pagina_.qyEmpresa();
            return q.valorEm(indice.row(),
                             static_cast<int>(q.campos().indexOf(QStringLiteral("razaosocial"))));
        }
        case Qt::BackgroundRole:
            return QColor(verde ? Qt::green : Qt::white);
        case Qt::ForegroundRole:
            return QColor(verde ? Qt::white : Qt::black);
        default:
            return {};
        }
    }
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao == 0)
            return QStringLiteral("Razão Social");
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }

private:
    PaginaEmpregador& pagina_;
};

TfmConfigREP::TfmConfigREP(const QString& nome, const QString& caption, const QString& tabela,
                           QWidget* parent)
    : QDialog(parent),
      tbConfig_(std::make_unique<Dataset>(QStringLiteral("tbConfig")))
{
    setObjectName(nome);
    setWindowTitle(caption);
    const Dataset& relogio = coletor();
    // Copied once: the settings query and the employer page keep using this id even if the shared
    // clock dataset later moves to another row.
    idColetor_ = relogio.inteiro(QStringLiteral("idcoletor"));
    empregador_ = std::make_unique<PaginaEmpregador>(*dmDados, idColetor_);

    tbConfig_->setConexao(dmDados->banco().connectionName());
    // A table name cannot be a bound parameter, so it is placed into the text; the clock's id is
    // bound later, in releLinha.
    tbConfig_->setSql(
        QStringLiteral("select * from %1 with (nolock) where idcoletor = :Pidcoletor").arg(tabela));
    tbConfig_->setTabela(tabela, {QStringLiteral("idcoletor")});
    dsConfig_ = new FonteDados(*tbConfig_, this);
    dsConfig_->setAutoEdicao(true);

    auto* corpo = new QVBoxLayout(this);
    auto* cabecalho = new QLabel(relogio.texto(QStringLiteral("descricao")), this);
    cabecalho->setObjectName(QStringLiteral("lbDescricao"));
    QFont negrito = cabecalho->font();
    negrito.setBold(true);
    negrito.setPointSize(negrito.pointSize() + 2);
    cabecalho->setFont(negrito);
    corpo->addWidget(cabecalho);

    PageControl1_ = new QTabWidget(this);
    PageControl1_->setObjectName(QStringLiteral("PageControl1"));
    corpo->addWidget(PageControl1_, 1);

    tsEmpregador_ = new QWidget(PageControl1_);
    tsEmpregador_->setObjectName(QStringLiteral("tsEmpregador"));
    auto* paginaEmpregador = new QVBoxLayout(tsEmpregador_);
    auto* grupo = new QGroupBox(QStringLiteral("Dados da empresa no REP"), tsEmpregador_);
    auto* dados = new QGridLayout(grupo);
    const auto valor = [grupo, dados](const QString& titulo, const QString& nomeValor) {
        // An empty QGridLayout already reports one row, so the first pair lands in row 1 and the
        // next in row 2; row 0 stays empty.
        const int linha = dados->rowCount();
        dados->addWidget(new QLabel(titulo, grupo), linha, 0);
        auto* rotulo = new QLabel(grupo);
        rotulo->setObjectName(nomeValor);
        rotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
        dados->addWidget(rotulo, linha, 1);
        return rotulo;
    };
    lbTipoPessoa_ = valor(QStringLiteral("Tipo Pessoa"), QStringLiteral("lbTipoPessoa"));
    lbRazaoSocial_ = valor(QStringLiteral("Razão Social"), QStringLiteral("lbRazaoSocial"));
    lbCNPJ_ = valor(QStringLiteral("CNPJ / CPF"), QStringLiteral("lbCNPJ"));
    lbCEI_ = valor(QStringLiteral("CEI"), QStringLiteral("lbCEI"));
    dados->setColumnStretch(1, 1);
    paginaEmpregador->addWidget(grupo);
    DBGrid1_ = CriaGradeSelecao(tsEmpregador_);
    grade_ = new GradeEmpresas(*empregador_, this);
    DBGrid1_->setModel(grade_);
    DBGrid1_->setItemDelegate(new DesenhoEmpresas(DBGrid1_));
    paginaEmpregador->addWidget(DBGrid1_, 1);
    PageControl1_->addTab(tsEmpregador_, QStringLiteral("Empregador"));

    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("ToolBar1"));
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actEnviar_ = barra->addAction(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Enviar"));
    actEnviar_->setObjectName(QStringLiteral("actEnviar"));
    actReceber_ = barra->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("Receber"));
    actReceber_->setObjectName(QStringLiteral("actReceber"));
    corpo->addWidget(barra);
    connect(actEnviar_, &QAction::triggered, this, [this] { actEnviarExecute(); });
    connect(actReceber_, &QAction::triggered, this, [this] { actReceberExecute(); });

    // The braced list needs one element type, so this loop suits only signals that share a
    // signature.
    for (auto sinal : {&Dataset::registroMudou, &Dataset::dadosMudaram})
        connect(tbConfig_.get(), sinal, this, &TfmConfigREP::habilitaEnviar);
    connect(tbConfig_.get(), &Dataset::estadoMudou, this, &TfmConfigREP::habilitaEnviar);
    // The row is not open yet, so this first call leaves "Enviar" disabled until a row with an
    // nr_rep is loaded.
    habilitaEnviar();

    // Creation: the labels empty, the first page shown, the company list open.
    protegido([this] {
        empregador_->Abre();
        grade_->recarrega();
    });
    resize(520, 480);
}

// Defined here, where Dataset is a complete type, as the unique_ptr members require.
TfmConfigREP::~TfmConfigREP() = default;

const Dataset& TfmConfigREP::coletor() const
{
    return *dmDados->tbColetor;
}

QFormLayout* TfmConfigREP::novaAba(const QString& nome, const QString& titulo)
{
    auto* aba = new QWidget(PageControl1_);
    aba->setObjectName(nome);
    auto* formulario = new QFormLayout(aba);
    // Inserting at the position of "Empregador" pushes that page one place to the right, so the
    // pages keep the order of the calls and the employer stays last.
    PageControl1_->insertTab(PageControl1_->indexOf(tsEmpregador_), aba, titulo);
    // A tab widget keeps its current page when another is inserted before it, so without this line
    // the dialog would open on "Empregador".
    PageControl1_->setCurrentIndex(0);
    return formulario;
}

QWidget* TfmConfigREP::linha(QFormLayout* aba, const QString& rotulo, QWidget* controle)
{
    aba->addRow(rotulo, controle);
    return controle;
}

QLineEdit* TfmConfigREP::texto(QFormLayout* aba, const QString& rotulo, const QString& coluna, int tamanho)
{
    auto* editor = new QLineEdit(aba->parentWidget());
    editor->setObjectName(coluna);
    editor->setMaxLength(tamanho);
    // The column name serves as both object name and binding, so it has to match a column of the
    // settings table. The length limit is set beforehand and restricts only what the control
    // accepts.
    dsConfig_->ligar(editor, coluna);
    linha(aba, rotulo, editor);
    return editor;
}

QLineEdit* TfmConfigREP::numero(QFormLayout* aba, const QString& rotulo, const QString& coluna, int tamanho)
{
    QLineEdit* editor = texto(aba, rotulo, coluna, tamanho);
    // Limits the characters, not the value: the field may be empty, and leading zeros stay in the
    // text.
    editor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), editor));
    return editor;
}

QLineEdit* TfmConfigREP::enderecoIP(QFormLayout* aba, const QString& rotulo, const QString& coluna)
{
    QLineEdit* editor = texto(aba, rotulo, coluna, 15);
    editor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(((25[0-5]|2[0-4]\d|1?\d?\d)(\.|$)){0,4})")), editor));
    editor->setPlaceholderText(QStringLiteral("0.0.0.0"));
    return editor;
}

QLineEdit* TfmConfigREP::mac(QFormLayout* aba, const QString& rotulo, const QString& coluna)
{
    // Six pairs and five colons make 17 characters. The pairs may be short or empty, so that the
    // address can be typed from left to right.
    QLineEdit* editor = texto(aba, rotulo, coluna, 17);
    editor->setValidator(new ValidadorMaiusculo(
        QRegularExpression(QStringLiteral("[0-9A-F]{0,2}(:[0-9A-F]{0,2}){0,5}")), editor));
    return editor;
}

QComboBox* TfmConfigREP::lista(QFormLayout* aba, const QString& rotulo, const QString& coluna,
                               const Opcoes& opcoes)
{
    auto* caixa = new QComboBox(aba->parentWidget());
    caixa->setObjectName(coluna);
    // The choices go in before the binding, so the box is already filled when ligar receives it.
    // The stored value travels as item data and may differ from the label.
    for (const auto& [texto, valor] : opcoes)
        caixa->addItem(texto, valor);
    dsConfig_->ligar(caixa, coluna);
    linha(aba, rotulo, caixa);
    return caixa;
}

QCheckBox* TfmConfigREP::marca(QFormLayout* aba, const QString& rotulo, const QString& coluna,
                               const QString& marcado, const QString& desmarcado)
{
    auto* caixa = new QCheckBox(rotulo, aba->parentWidget());
    caixa->setObjectName(coluna);
    // `marcado` and `desmarcado` are the two texts the column uses for the ticked and the cleared
    // box.
    dsConfig_->ligar(caixa, coluna, marcado, desmarcado);
    // The box carries its own label, so it takes the whole row instead of going through linha.
    aba->addRow(caixa);
    return caixa;
}

void TfmConfigREP::somenteLeitura(QWidget* controle)
{
    dsConfig_->somenteLeitura(controle);
}

QList<QPair<QString, QString>>
TfmConfigREP::valores(const QList<QPair<const char*, const char*>>& chaves) const
{
    QList<QPair<QString, QString>> itens;
    // The result keeps the order of `chaves`. It reads the dataset, not the controls, so a send
    // saves pending edits with gravaEdicao first.
    for (const auto& [chave, coluna] : chaves)
        itens.append({QString::fromLatin1(chave), tbConfig_->texto(QString::fromLatin1(coluna))});
    return itens;
}

void TfmConfigREP::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // A dialog can be shown more than once, but the row is loaded only the first time. Doing it
    // here and not in the constructor matters because FormShow calls the virtual novaLinha, and a
    // descendant's override is not reached while the base is under construction.
    if (!mostrado_) {
        mostrado_ = true;
        protegido([this] { FormShow(); });
    }
}

// Closes, binds the id and opens again, then refreshes the controls and the button. It saves
// nothing itself, so edits that must be kept have to be saved before the call.
void TfmConfigREP::releLinha()
{
    Dataset& linha = *tbConfig_;
    linha.fechar();
    linha.setParametro(QStringLiteral("Pidcoletor"), idColetor_);
    linha.abrir();
    dsConfig_->mostrar();
    habilitaEnviar();
}

void TfmConfigREP::gravaEdicao()
{
    // Does nothing while the row is merely being browsed, so callers can use it without checking
    // the state.
    if (tbConfig_->estado() == Dataset::Estado::Editando || tbConfig_->estado() == Dataset::Estado::Inserindo)
        tbConfig_->gravar();
}

void TfmConfigREP::FormShow()
{
    releLinha();
    Dataset& linha = *tbConfig_;
    if (linha.vazio()) {
        linha.inserir();
        // The key is set before novaLinha, so a descendant fills a row that already belongs to
        // this clock. The immediate save means later receives and sends find an existing row.
        linha.setCampo(QStringLiteral("idcoletor"), idColetor_);
        novaLinha(linha);
        linha.gravar();
    }
    dsConfig_->mostrar();
    habilitaEnviar();
    MostraEmpregador();
}

void TfmConfigREP::habilitaEnviar()
{
    const Dataset& linha = *tbConfig_;
    // The order matters: the field is read only once the dataset is known to be open and to have a
    // row.
    actEnviar_->setEnabled(linha.ativo() && !linha.vazio() &&
                           !linha.texto(QStringLiteral("nr_rep")).isEmpty());
}

void TfmConfigREP::MostraEmpregador()
{
    // The labels now on screen go in as the previous ones, so a stored document that is not a
    // number leaves the shown one standing. With no linked company all four come back empty.
    rotulos_ = empregador_->MostraEmpregador(rotulos_);
    lbTipoPessoa_->setText(rotulos_.tipoPessoa);
    lbRazaoSocial_->setText(rotulos_.razaoSocial);
    lbCNPJ_->setText(rotulos_.documento);
    lbCEI_->setText(rotulos_.cei);
    // The reset clears the grid's current index, so the selection has to follow it. posicao() is
    // the row on which the search for the linked company left the list.
    grade_->recarrega();
    const Dataset& lista = empregador_->qyEmpresa();
    if (!lista.vazio())
        DBGrid1_->setCurrentIndex(grade_->index(lista.posicao(), 0));
}

void TfmConfigREP::atualizaEmpregador()
{
    empregador_->Abre();
    MostraEmpregador();
}

bool TfmConfigREP::naPaginaEmpregador() const
{
    // Compares the page itself, not its index, because the index of "Empregador" grows with each
    // page a descendant adds.
    return PageControl1_->currentWidget() == tsEmpregador_;
}

// An exception ends the step where it was thrown, so the statements after it, success messages
// included, do not run. Exceptions of types not caught here go on to the caller.
void TfmConfigREP::protegido(const std::function<void()>& passo)
{
    try {
        passo();
    } catch (const ErroBanco& e) {
        Mensagens::erro(e.mensagem());
    } catch (const OperacaoAbortada&) {
        // The record rules have told the operator why.
    } catch (const ErroSistema& e) {
        Mensagens::aviso(e.mensagem());
    }
}

void TfmConfigREP::actReceberExecute()
{
    protegido([this] {
        // The page is looked at when the button is pressed, so one button serves both kinds of
        // data.
        if (naPaginaEmpregador())
            recebeEmpregadorDoRelogio();
        else
            recebeConfiguracoes();
    });
}

void TfmConfigREP::actEnviarExecute()
{
    protegido([this] {
        if (naPaginaEmpregador())
            enviaEmpregadorSelecionado();
        else
            enviaConfiguracoesAtuais();
    });
}

void TfmConfigREP::recebeConfiguracoes()
{
    QStringList linhas;
    const Retorno r = leConfiguracoes(linhas);
    // A failed read returns before the row is touched, so the operator's pending edits stay as
    // they were.
    if (!r.sucesso()) {
        Mensagens::informacao(QStringLiteral("Falha ao receber as configurações. Resposta: ") + r.texto);
        return;
    }
    // The order is fill, let the descendant adjust, then save. Aplica joins an edit already under
    // way, so unsaved values in columns the reply does not fill are saved along with the received
    // ones.
    colunas().Aplica(*tbConfig_, linhas);
    depoisDeReceber(*tbConfig_);
    tbConfig_->gravar();
    dsConfig_->mostrar();
    Mensagens::informacao(QStringLiteral("Configurações recebidas!"));
}

void TfmConfigREP::enviaConfiguracoesAtuais()
{
    // Saved before sending, so the stored row holds what the screen shows. If the save throws,
    // enviaConfiguracoes is not reached and nothing is sent.
    gravaEdicao();
    const Retorno r = enviaConfiguracoes();
    if (r.sucesso())
        Mensagens::informacao(QStringLiteral("Configurações enviadas!"));
    else
        Mensagens::informacao(QStringLiteral("Falha ao enviar configurações. Mensagem: ") + r.texto);
}

void TfmConfigREP::recebeEmpregadorDoRelogio()
{
    QStringList linhas;
    const Retorno r = leEmpregador(linhas);
    if (!r.sucesso()) {
        Mensagens::informacao(QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ") + r.texto);
        return;
    }
    // Commits the company and its link and reopens the list, so the labels and the grid can be
    // refreshed right after. If it throws, the display keeps its earlier contents and the success
    // message is skipped.
    empregador_->GravaRecebido(linhas);
    MostraEmpregador();
    Mensagens::informacao(QStringLiteral("Empregador recebido!"));
}

void TfmConfigREP::enviaEmpregadorSelecionado()
{
    // Without a selection the index is invalid and its row is -1, which the test below refuses.
    // Grid rows and list rows share the same numbers, so the row can be passed straight to the
    // employer page.
    const int linha = DBGrid1_->currentIndex().row();
    if (linha < 0 || linha >= empregador_->qyEmpresa().registros())
        throw ErroSistema(QStringLiteral("Selecione a empresa a enviar."));
    // ParaEnvio is evaluated first, so a document that is not a number throws before the exchange
    // begins.
    const Retorno r = enviaEmpregador(empregador_->ParaEnvio(linha, cpfComOnzeDigitos()));
    if (!r.sucesso()) {
        Mensagens::informacao(QStringLiteral("Falha ao enviar empregador. Mensagem: ") + r.texto);
        return;
    }
    // The link changes only after the clock has accepted the employer; a failed send keeps the old
    // one. This call reopens the list, so `linha` must not be used after it, and MostraEmpregador
    // finds the company again by its link.
    empregador_->VinculaSomente(linha);
    MostraEmpregador();
    Mensagens::informacao(QStringLiteral("Empregador enviado!"));
}
