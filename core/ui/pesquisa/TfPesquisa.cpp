/*
 * Shows a modal dialog that searches one table and gives back the row the operator picks.
 * AbrePesquisa constructs it, runs the first search through MontaColunas and then enters exec.
 * Later changes of the text or the limit start Timer1, which leads through pesquisar to
 * ExecutaPesquisa, where SqlPesquisa builds the statement and QyPesquisa is reopened. The grid's
 * current row drives the dataset's position, from which resultado reads the answer. The row limit
 * and the order chosen in the list are stored in the ini under the table's name.
 */
#include "core/ui/pesquisa/TfPesquisa.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/settings/ChavesIni.h"
#include "core/settings/IniFile.h"
#include "core/ui/GradeSelecao.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// The shown columns of the search with their captions as titles.
class ColunasPesquisa : public QIdentityProxyModel
{
public:
    ColunasPesquisa(const QStringList& rotulos, QObject* pai) : QIdentityProxyModel(pai), rotulos_(rotulos) {}

    int columnCount(const QModelIndex& pai) const override
    {
        // The model is a flat table, so an index inside it has no columns. The source is still
        // null until the constructor sets it.
        if (pai.isValid() || !sourceModel())
            return 0;
        // With 3 captions and 5 fields the grid shows 3 columns; the other 2 stay in the source,
        // where resultado reads them.
        return qMin(static_cast<int>(rotulos_.size()), sourceModel()->columnCount());
    }
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        if (orientacao == Qt::Horizontal && secao >= 0 && secao < rotulos_.size()) {
            if (papel == Qt::DisplayRole)
                return rotulos_[secao];
            if (papel == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        return QIdentityProxyModel::headerData(secao, orientacao, papel);
    }

private:
    QStringList rotulos_;
};

// The order list, telling when its drop-down closes.
class ListaOrdem : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> aoFecharLista;

    void hidePopup() override
    {
        // The list also closes when nothing is chosen, a case in which activated is not emitted,
        // so the callback hangs here.
        QComboBox::hidePopup();
        if (aoFecharLista)
            aoFecharLista();
    }
};

QStringList dados(const QStringList& lista)
{
    QStringList dados;
    for (int i = 0; i < lista.size() && dados.size() < 6; ++i) {
        // The first entry stays even when empty; later empty ones are dropped, so {"Nome", "",
        // "Cidade"} gives two. Stopping at six keeps the fields within the result array. An empty
        // list stays empty and is refused later by validar.
        if (i == 0 || !lista[i].isEmpty())
            dados << lista[i];
    }
    return dados;
}

} // namespace

TfPesquisa::TfPesquisa(const ArgumentosPesquisa& a, IniFile& ini, QWidget* pai) : QDialog(pai), ini_(ini)
{
    setObjectName(QStringLiteral("fPesquisa"));
    textoInicial_ = a.TextoInicial;
    rotulos_ = dados(a.Rotulos);
    consulta_.campos = dados(a.Campos);
    consulta_.colunas = static_cast<int>(rotulos_.size());
    // The name is also the key in the ini, so callers that write it in different case share one
    // stored order and limit.
    consulta_.tabela = a.Tabela.toLower();
    consulta_.tabelaJoin = a.TabelaJoin;
    consulta_.campoJoin = a.CampoJoin;
    consulta_.filtro = a.Filtro;
    limiteAtual_ = a.Limite;

    montarTela();
    Label1->setText(a.Titulo);
    QyPesquisa = new Dataset(QStringLiteral("QyPesquisa"), this);
    QyPesquisa->setConexao(a.Conexao);
    auto* colunas = new ColunasPesquisa(rotulos_, this);
    colunas->setSourceModel(QyPesquisa->modelo());
    DBGrid1->setModel(colunas);
    // setModel gives the grid a new selection model, so this connection must come after it. Mouse
    // and keyboard both pass through here to move the dataset.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { QyPesquisa->irPara(atual.row()); });
}

void TfPesquisa::montarTela()
{
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    resize(772, 526);

    auto* faixa = new QWidget(this);
    faixa->setObjectName(QStringLiteral("pnTitulo"));
    faixa->setAutoFillBackground(true);
    QPalette cores = faixa->palette();
    cores.setColor(QPalette::Window, QColor(0x1e, 0x3c, 0x96));
    faixa->setPalette(cores);
    Label1 = new QLabel(faixa);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont fonteTitulo = Label1->font();
    fonteTitulo.setPointSize(18);
    fonteTitulo.setBold(true);
    Label1->setFont(fonteTitulo);
    Label1->setStyleSheet(QStringLiteral("color: white"));
    auto* linhaTitulo = new QHBoxLayout(faixa);
    linhaTitulo->addWidget(Label1);

    EdtIncremental = new QLineEdit(this);
    EdtIncremental->setObjectName(QStringLiteral("EdtIncremental"));
    EdtIncremental->setToolTip(QStringLiteral("Digite aqui o texto a pesquisar"));
    ckIncremental = new QCheckBox(QStringLiteral("&Pesquisa incremental"), this);
    ckIncremental->setObjectName(QStringLiteral("ckIncremental"));
    ckIncremental->setChecked(true);
    ckIncremental->setToolTip(QStringLiteral(
        "Marque esta opção para buscar os registros que contenham o texto indicado no campo pesquisa"));
    edLimite = new QLineEdit(this);
    edLimite->setObjectName(QStringLiteral("edLimite"));
    edLimite->setMaxLength(4);
    edLimite->setFixedWidth(60);
    // Accepts digits or nothing, so with the length above the operator can type at most 9999. An
    // empty box is a valid choice: it removes the limit.
    edLimite->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edLimite));
    edLimite->setToolTip(QStringLiteral("Este campo limita a quantidade de registros exibidos abaixo"));
    auto* rotuloLimite = new QLabel(QStringLiteral("Limite"), this);
    rotuloLimite->setBuddy(edLimite);
    auto* linhaBusca = new QHBoxLayout;
    linhaBusca->addWidget(EdtIncremental, 1);
    linhaBusca->addWidget(ckIncremental);
    linhaBusca->addWidget(rotuloLimite);
    linhaBusca->addWidget(edLimite);

    DBGrid1 = CriaGradeSelecao(this);
    QFont fonteTitulos = DBGrid1->horizontalHeader()->font();
    fonteTitulos.setBold(true);
    DBGrid1->horizontalHeader()->setFont(fonteTitulos);
    DBGrid1->setToolTip(QStringLiteral("Duplo clique para confirmar a seleção do registro"));

    auto* lista = new ListaOrdem(this);
    ComboBox1 = lista;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setToolTip(QStringLiteral("Indique neste campo a ordem da pesquisa"));
    auto* rotuloOrdem = new QLabel(QStringLiteral("&Campo chave:"), this);
    rotuloOrdem->setBuddy(ComboBox1);
    BtnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));
    BtnFechar->setToolTip(QStringLiteral("Cancelar pesquisa"));
    // In a QDialog an auto-default button may be pressed by Enter, which here would cancel the
    // search.
    BtnFechar->setAutoDefault(false);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(rotuloOrdem);
    rodape->addWidget(ComboBox1, 1);
    rodape->addStretch(2);
    rodape->addWidget(BtnFechar);

    auto* corpo = new QVBoxLayout(this);
    corpo->addWidget(faixa);
    corpo->addLayout(linhaBusca);
    corpo->addWidget(DBGrid1, 1);
    corpo->addLayout(rodape);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Starting a running timer begins its interval again, so the query waits for a pause of 200 ms
    // in the typing instead of running at each key.
    Timer1->setInterval(200);
    Timer1->setSingleShot(true);

    connect(Timer1, &QTimer::timeout, this, &TfPesquisa::pesquisar);
    connect(EdtIncremental, &QLineEdit::textChanged, this, [this](const QString& texto) {
        const QString maiusculas = texto.toUpper();
        // setText emits textChanged again, now with capitals, and that nested call starts the
        // timer; hence the return. The cursor is put back because setText moves it to the end,
        // which would disturb typing in the middle of the text.
        if (maiusculas != texto) {
            const int cursor = EdtIncremental->cursorPosition();
            EdtIncremental->setText(maiusculas);
            EdtIncremental->setCursorPosition(cursor);
            return;
        }
        Timer1->start();
    });
    connect(edLimite, &QLineEdit::textChanged, this, &TfPesquisa::LimiteAlterado);
    connect(ckIncremental, &QCheckBox::clicked, this, [this]() {
        EdtIncremental->setFocus();
        pesquisar();
    });
    connect(ComboBox1, &QComboBox::activated, this, [this](int indice) {
        guardar(Chaves::SecaoPesquisa, QString::number(indice));
        pesquisar();
    });
    lista->aoFecharLista = [this]() { EdtIncremental->setFocus(); };
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        // A column without a caption, or a caption not in the list, gives -1 and the click is
        // ignored.
        const int indice = coluna < rotulos_.size() ? ComboBox1->findText(rotulos_[coluna]) : -1;
        if (indice >= 0 && indice != ComboBox1->currentIndex()) {
            // setCurrentIndex does not emit activated, so the search is started here and the ini
            // keeps the order last chosen in the list.
            ComboBox1->setCurrentIndex(indice);
            pesquisar();
        }
    });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    EdtIncremental->installEventFilter(this);
    ComboBox1->installEventFilter(this);
    // Mouse events of an item view go to its viewport, so the filter must sit there to see the
    // double click.
    DBGrid1->viewport()->installEventFilter(this);
}

void TfPesquisa::LimiteAlterado(const QString& texto)
{
    guardar(Chaves::SecaoPesqLimit, texto);
    // The limit goes through the same delay as the text, so typing "150" does not run a search for
    // 1 and another for 15.
    Timer1->start();
}

void TfPesquisa::guardar(const char* secao, const QString& valor)
{
    // An ini that cannot be written costs only the stored preference: the error is shown and the
    // caller goes on to its search.
    try {
        ini_.gravarTexto(QString::fromUtf8(secao), consulta_.tabela, valor);
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfPesquisa::MontaColunas()
{
    // Must precede the search below, which reads the limit from this box.
    edLimite->setText(ini_.lerTexto(QString::fromUtf8(Chaves::SecaoPesqLimit), consulta_.tabela,
                                    QString::fromUtf8(Chaves::PesqLimitPadrao)));
    // Emptied first, so a second call does not list the captions twice.
    ComboBox1->clear();
    ComboBox1->addItems(rotulos_);
    const int ordem = ini_.lerInteiro(QString::fromUtf8(Chaves::SecaoPesquisa), consulta_.tabela,
                                      Chaves::PesquisaOrdemPadrao);
    // A stored order may not fit this caller: 4 with three captions falls back to 0.
    ComboBox1->setCurrentIndex(ordem >= 0 && ordem < ComboBox1->count() ? ordem : 0);
    // Called directly and not through pesquisar, so an error of the first search reaches the
    // caller of AbrePesquisa.
    ExecutaPesquisa();
}

void TfPesquisa::ExecutaPesquisa()
{
    // limiteAtual_ starts with the caller's limit. With "100" there, a box showing "0" keeps 100;
    // "20" then replaces it, and a later "0" keeps 20.
    limiteAtual_ = SqlPesquisa::proximoLimite(limiteAtual_, edLimite->text());
    // The statement is built before the dataset is closed, so when montar throws, the rows already
    // shown stay.
    const ComandoPesquisa comando =
        SqlPesquisa::montar(consulta_, EdtIncremental->text(), ckIncremental->isChecked(),
                            ComboBox1->currentIndex(), limiteAtual_, Globais::TipoBanco);
    QyPesquisa->fechar();
    QyPesquisa->setSql(comando.sql);
    QyPesquisa->setParametro(QString::fromUtf8(SqlPesquisa::Parametro), comando.padrao);
    QyPesquisa->abrir();
    // Every column as wide as its values; the last one fills the rest.
    for (int coluna = 0; coluna + 1 < DBGrid1->model()->columnCount(); ++coluna)
        DBGrid1->resizeColumnToContents(coluna);
    // Puts the grid, and through it the dataset, on the first row; without rows it does nothing.
    irParaLinha(0);
}

void TfPesquisa::pesquisar()
{
    // A search started by another control makes a pending one superfluous, as it already reads the
    // current text and limit.
    Timer1->stop();
    try {
        ExecutaPesquisa();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfPesquisa::irParaLinha(int linha)
{
    if (linha >= 0 && linha < QyPesquisa->registros())
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(linha, 0));
}

void TfPesquisa::moverLinha(int passo)
{
    // On the last of 5 rows, position 4, a step down asks for 5 and is held at 4.
    irParaLinha(qBound(0, QyPesquisa->posicao() + passo, QyPesquisa->registros() - 1));
}

ResultadoPesquisa TfPesquisa::resultado() const
{
    ResultadoPesquisa r;
    // A search that failed on opening may leave the dataset closed, so being active is tested
    // before the rows.
    const bool temLinha = QyPesquisa->ativo() && !QyPesquisa->vazio();
    for (int i = 0; i < consulta_.campos.size(); ++i)
        r[i] = temLinha ? QyPesquisa->valorEm(QyPesquisa->posicao(), i) : QVariant::fromValue(nullptr);
    return r;
}

void TfPesquisa::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (mostrado_)
        return;
    mostrado_ = true;
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    // A text that is not empty starts the timer, so its search follows the unfiltered one already
    // run by MontaColunas.
    EdtIncremental->setText(textoInicial_);
    EdtIncremental->setFocus();
    // When this is the text MontaColunas already set, setText emits nothing. The fallback "0"
    // keeps the limit in force.
    edLimite->setText(
        ini_.lerTexto(QString::fromUtf8(Chaves::SecaoPesqLimit), consulta_.tabela, QStringLiteral("0")));
}

bool TfPesquisa::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == DBGrid1->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        // With no row to confirm, a double click cancels the dialog.
        QyPesquisa->vazio() ? reject() : accept();
        return true;
    }
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    // Enter moves on to the grid and is consumed, so the dialog does not act on it.
    if (objeto == ComboBox1 && enter) {
        DBGrid1->setFocus();
        return true;
    }
    if (objeto != EdtIncremental)
        return QDialog::eventFilter(objeto, evento);
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    // The arrows walk through the grid while the focus stays in the text box. Left and Right do
    // the same as Up and Down, so they do not move the text cursor.
    case Qt::Key_Left:
    case Qt::Key_Up:
        moverLinha(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        moverLinha(1);
        return true;
    default:
        return QDialog::eventFilter(objeto, evento);
    }
}

namespace Rotinas {

ResultadoPesquisa AbrePesquisa(const ArgumentosPesquisa& argumentos, IniFile& ini, QWidget* pai)
{
    TfPesquisa dialogo(argumentos, ini, pai);
    // Runs before exec, so if the first search throws, the dialog is never shown.
    dialogo.MontaColunas();
    // The result is read while the dialog, and with it its dataset, still exists.
    return dialogo.exec() == QDialog::Accepted ? dialogo.resultado() : ResultadoPesquisa{};
}

ResultadoPesquisa AbrePesquisa(const ArgumentosPesquisa& argumentos, QWidget* pai)
{
    // The folder and the file name are joined as they are, so PastaSistema must end with a
    // separator. The dialog holds a reference to this object, which lives until the call returns.
    IniFile ini(Globais::PastaSistema + QStringLiteral("sistema.ini"));
    return AbrePesquisa(argumentos, ini, pai);
}

} // namespace Rotinas
