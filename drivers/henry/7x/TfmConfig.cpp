/*
 * Shows and changes the settings of one clock, held in the current row of the shared dataset
 * tbColetor_. Each bound control writes its column into that row as the operator changes it, and
 * carrega copies the row back into the controls; the changes stay pending until posta saves them.
 * Receiving and importing fill the row from the clock or a file, while sending and exporting build
 * a SConfiguracao from it. The board type in the row decides which tabs, controls and choices are
 * available. On the employer tab, the send and receive actions deal with the company data instead.
 */
#include "drivers/henry/7x/TfmConfig.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/VinculoEmpresa.h"
#include "core/ui/ArquivoParaGravar.h"
#include "core/ui/ColunasGrade.h"
#include "core/ui/MolduraJanela.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "drivers/henry/7x/Configuracao7x.h"
#include "drivers/henry/7x/Empregador7x.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

// Joins the companies with the one clock of :pidcoletor, so a company comes back once when
// idcoletor is unique. `enviada` is computed from tbempresarep, which means the query must be
// opened again to show a changed link. CoresEmpresas and PreencheEmpregador depend on that column.
const QString SqlEmpresa = QStringLiteral(
    "select e.idempresa, e.razaosocial, e.tipopessoafj, e.cpfcnpj, e.cei, e.localtrabalho, c.idcoletor, "
    "c.descricao, case when exists (select 1 from tbempresarep r with (nolock) where r.idempresa = e.idempresa "
    "and r.idcoletor = c.idcoletor) then 'S' else 'N' end as enviada "
    "from tbempresa e with (nolock), tbcoletor c with (nolock) where c.idcoletor = :pidcoletor "
    "order by e.razaosocial");

const QString ReceberPrimeiro = QStringLiteral("Receba as configurações primeiro!");

// Replaces the choices of a combo and keeps the selection by value, not by position, since the new
// list may order them differently. If the old value is not in the new list, findData gives -1 and
// the combo shows no choice.
void Reescolhe(QComboBox* combo, const Escolhas7x::Lista& escolhas)
{
    const QString atual = combo->currentData().toString();
    // clear and addItem change the current index; without the blocker those steps would reach
    // grava and overwrite the column with a value nobody picked.
    const QSignalBlocker bloqueio(combo);
    combo->clear();
    for (const Escolhas7x::Escolha& e : escolhas)
        combo->addItem(e.texto, e.valor);
    combo->setCurrentIndex(combo->findData(atual));
}

// Brings a shorter document to 14 characters: one with 11 gets three zeros in front. A longer one
// is left unchanged.
QString Documento14(const QString& documento)
{
    return documento.trimmed().rightJustified(14, QLatin1Char('0'));
}

const QString FiltroConfiguracao = QStringLiteral("Arquivos de configuração (*.CF7)");

// DBGrid1DrawColumnCell: white text, on green for the companies linked to the clock
// (`enviada` "S") and on navy for the others.
class CoresEmpresas : public QIdentityProxyModel
{
public:
    // The source model becomes the parent of this one and is deleted together with it by its own
    // owner; `empresas` is just referenced and has to outlive the model.
    CoresEmpresas(const Dataset* empresas, QAbstractItemModel* fonte) : QIdentityProxyModel(fonte), empresas_(empresas)
    {
        setSourceModel(fonte);
    }

    QVariant data(const QModelIndex& indice, int papel) const override
    {
        if (papel == Qt::ForegroundRole)
            return QColor(Qt::white);
        if (papel != Qt::BackgroundRole)
            return QIdentityProxyModel::data(indice, papel);
        // Looked up at each call because the model is built before qyEmpresa is opened. The row of
        // the index is used directly as the dataset row, which requires the models in between to
        // keep the dataset's order.
        const int enviada = int(empresas_->campos().indexOf(QStringLiteral("enviada")));
        return QColor(empresas_->valorEm(indice.row(), enviada).toString() == QLatin1String("S") ? Qt::darkGreen
                                                                                                : Qt::darkBlue);
    }

private:
    const Dataset* empresas_;
};

} // namespace

// Needs dmDados and its tbColetor placed on the clock to configure. The order matters: qyEmpresa
// must exist before montaTela builds the grid on its model, and ProgressBar1 must exist before it
// is passed to defineProgresso_. The parameter pidcoletor is set once here and serves the later
// openings too. An error when opening the companies is shown, and the other tabs still work.
TfmConfig::TfmConfig(Kernel7x* kernel, std::function<void(QProgressBar*)> defineProgresso,
                     std::function<void(const QString&)> mostraRegistros, QWidget* pai)
    : QDialog(pai),
      kernel_(kernel),
      defineProgresso_(std::move(defineProgresso)),
      mostraRegistros_(std::move(mostraRegistros)),
      tbColetor_(dmDados->tbColetor)
{
    setWindowTitle(QStringLiteral("Configurações 7x"));
    qyEmpresa = new Dataset(QStringLiteral("qyEmpresa"), this);
    qyEmpresa->setConexao(dmDados->ConexaoBD.nome());
    qyEmpresa->setSql(SqlEmpresa);
    montaTela();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfmConfig::Timer1Timer);

    // FormCreate
    dmDados->RemoveNoLock(this);
    if (defineProgresso_)
        defineProgresso_(ProgressBar1);
    PageControl1->setCurrentIndex(0);
    for (QLabel* l : {lbTipoPessoa, lbRazaoSocial, lbCNPJ, lbCEI})
        l->clear();
    try {
        qyEmpresa->setParametro(QStringLiteral("pidcoletor"), tbColetor_->inteiro(QStringLiteral("idcoletor")));
        qyEmpresa->abrir();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

// Reads the current row including changes not yet saved. Trimming lets a value padded with blanks
// still compare equal to "S" or to a choice.
QString TfmConfig::coluna(const QString& nome) const
{
    return tbColetor_->texto(nome).trimmed();
}

// Finds the control bound to a column; a column without one gives nullptr, so callers that use the
// result directly must name a column bound in one of the monta methods.
QWidget* TfmConfig::controle(const QString& coluna) const
{
    for (const Vinculo& v : vinculos_) {
        if (v.coluna == coluna)
            return v.controle;
    }
    return nullptr;
}

QString TfmConfig::status() const
{
    return StatusBar1->currentMessage();
}

// Creates a combo tied to a column in both directions: a change by the operator goes to grava, and
// the function kept in vinculos_ lets carrega show the stored value. The item's data is what gets
// stored, not its text.
QComboBox* TfmConfig::combo(const QString& coluna, const Escolhas7x::Lista& escolhas, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QStringLiteral("cb") + coluna);
    Reescolhe(c, escolhas);
    connect(c, &QComboBox::currentIndexChanged, this, [this, c, coluna] {
        // An index of -1 means no choice and is not stored, so the column keeps its value.
        if (c->currentIndex() >= 0)
            grava(coluna, c->currentData().toString());
    });
    vinculos_ << Vinculo{coluna, c, [c](const QString& valor) { c->setCurrentIndex(c->findData(valor)); }};
    return c;
}

// Stores "S" or "N"; when loading, whatever is not "S" shows as unticked.
QCheckBox* TfmConfig::caixa(const QString& coluna, const QString& texto, QWidget* pai)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QStringLiteral("ck") + coluna);
    connect(c, &QCheckBox::toggled, this,
            [this, coluna](bool marcada) { grava(coluna, marcada ? QStringLiteral("S") : QStringLiteral("N")); });
    vinculos_ << Vinculo{coluna, c, [c](const QString& valor) { c->setChecked(valor == QLatin1String("S")); }};
    return c;
}

QLineEdit* TfmConfig::edit(const QString& coluna, QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QStringLiteral("ed") + coluna);
    // textEdited comes from typing and not from setText, so loading the field does not write it
    // back.
    connect(e, &QLineEdit::textEdited, this, [this, coluna](const QString& texto) { grava(coluna, texto); });
    vinculos_ << Vinculo{coluna, e, [e](const QString& valor) { e->setText(valor); }};
    return e;
}

// Binds a slider and the label beside it to one column. The label is appended to valoresBarras_ so
// that the caller can place it in its own layout right after this call.
QSlider* TfmConfig::barra(const QString& coluna, int minimo, int maximo, QWidget* pai)
{
    auto* b = new QSlider(Qt::Horizontal, pai);
    b->setRange(minimo, maximo);
    auto* valor = new QLabel(pai);
    valor->setObjectName(QStringLiteral("lb") + coluna);
    valor->setMinimumWidth(24);
    valoresBarras_ << valor;
    // Runs when the operator moves the bar. While carrega loads, the slider's signals are blocked,
    // and for that reason the function in vinculos_ sets the label itself.
    connect(b, &QSlider::valueChanged, this, [this, coluna, valor](int v) {
        valor->setText(QString::number(v));
        grava(coluna, QString::number(v));
    });
    // The number beside the bar shows the column, also past the bar's end.
    vinculos_ << Vinculo{coluna, b, [b, valor](const QString& texto) {
                             // setValue limits the number to the bar's range while the label gets
                             // the text as stored: with a range of 48 to 52, "55" leaves the bar
                             // at 52 and the label at "55". The column stays at 55, since the
                             // blocked signal does not write 52 back.
                             b->setValue(texto.toInt());
                             valor->setText(texto);
                         }};
    return b;
}

// Builds the pages before adding them as tabs; along the way they fill vinculos_ and porPlaca_, on
// which carrega and HabilitaPorPlaca later work. The order of addTab is the order on screen, but
// other methods find a tab through its widget, so reordering does not disturb them.
void TfmConfig::montaTela()
{
    const FaixaTitulo faixa = CriaFaixaTitulo(QString(), this);
    lbTitulo = faixa.rotulo;

    auto* ferramentas = new QToolBar(this);
    ferramentas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Ties an action to a method of this class through a member pointer, and gives it its object
    // name.
    const auto acao = [this, ferramentas](const char* nome, const char* texto, void (TfmConfig::*metodo)()) {
        QAction* a = ferramentas->addAction(QString::fromUtf8(texto));
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, metodo);
        return a;
    };
    actEnviar = acao("actEnviar", "Enviar", &TfmConfig::actEnviarExecute);
    actReceber = acao("actReceber", "Receber", &TfmConfig::actReceberExecute);
    actExportar = acao("actExportar", "Exportar", &TfmConfig::actExportarExecute);
    actImportar = acao("actImportar", "Importar", &TfmConfig::actImportarExecute);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsComunicacao = montaComunicacao();
    tsPerifericos = montaPerifericos();
    tsAcesso = montaAcesso();
    tsAvancado = montaAvancado();
    tsBiometria = montaBiometria();
    tsEmpregador = montaEmpregador();
    PageControl1->addTab(tsComunicacao, QStringLiteral("Modo de comunicação"));
    PageControl1->addTab(tsPerifericos, QStringLiteral("Periféricos"));
    PageControl1->addTab(tsAcesso, QStringLiteral("Acesso"));
    PageControl1->addTab(tsAvancado, QStringLiteral("Avançado"));
    PageControl1->addTab(tsBiometria, QStringLiteral("Biometria"));
    PageControl1->addTab(tsEmpregador, QStringLiteral("Empregador"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(faixa.painel);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(ferramentas);
    layout->addWidget(StatusBar1);
    setFixedSize(640, 520);
}

// The labels stay empty here and are filled by MostraDadosEquipamento, which also decides whether
// gbMensagem is shown. The collector code is the one column bound on this tab.
QWidget* TfmConfig::montaComunicacao()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsComunicacao"));
    auto* layout = new QVBoxLayout(aba);
    auto* modelo = new QGroupBox(QStringLiteral("Modelo"), aba);
    auto* form = new QFormLayout(modelo);
    const auto rotulo = [modelo](const char* nome) {
        auto* l = new QLabel(modelo);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    lbPlaca = rotulo("lbPlaca");
    lbFirmware = rotulo("lbFirmware");
    lbComunicacao = rotulo("lbComunicacao");
    lbTipo = rotulo("lbTipo");
    form->addRow(QStringLiteral("Placa"), lbPlaca);
    form->addRow(QStringLiteral("Firmware"), lbFirmware);
    form->addRow(QStringLiteral("Comunicação"), lbComunicacao);
    form->addRow(QStringLiteral("Tipo"), lbTipo);
    layout->addWidget(modelo);

    gbMensagem = new QGroupBox(QStringLiteral("Mensagem"), aba);
    gbMensagem->setObjectName(QStringLiteral("gbMensagem"));
    auto* texto = new QLabel(QStringLiteral("Para ter acesso aos dados do equipamento é necessárior eceber as "
                                            "configurações. Após receber as configurações, você terá certeza que "
                                            "seu equipamento está comunicando e pronto para personalização"),
                             gbMensagem);
    texto->setWordWrap(true);
    (new QVBoxLayout(gbMensagem))->addWidget(texto);
    layout->addWidget(gbMensagem);

    auto* codigo = new QFormLayout;
    codigo->addRow(QStringLiteral("Código do coletor:"), edit(QStringLiteral("codigocoletor"), aba));
    layout->addLayout(codigo);
    layout->addStretch();
    return aba;
}

// Starts with the choices for boards other than PlacaOrion. Once the board is known,
// HabilitaPorPlaca swaps the lists of teclado, leitor1 and leitor3, whereas leitor2 keeps its list
// and is disabled on that board.
QWidget* TfmConfig::montaPerifericos()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsPerifericos"));
    auto* layout = new QVBoxLayout(aba);
    auto* entrada = new QGroupBox(QStringLiteral("Entrada de dados"), aba);
    auto* form = new QFormLayout(entrada);
    form->addRow(QStringLiteral("Teclado"), combo(QStringLiteral("teclado"), Escolhas7x::Teclado(false), entrada));
    form->addRow(QStringLiteral("Leitor 1"), combo(QStringLiteral("leitor1"), Escolhas7x::Leitor(1, false), entrada));
    QComboBox* leitor2 = combo(QStringLiteral("leitor2"), Escolhas7x::Leitor(2, false), entrada);
    form->addRow(QStringLiteral("Leitor 2"), leitor2);
    form->addRow(QStringLiteral("Módulo biométrico"),
                 combo(QStringLiteral("leitor3"), Escolhas7x::Leitor(3, false), entrada));
    porPlaca_ << leitor2;
    layout->addWidget(entrada);

    auto* reles = new QTabWidget(aba);
    reles->setObjectName(QStringLiteral("PageControl2"));
    // The relay number is part of the column names: relay 3 uses rele3, estado3 and temporele3.
    // The loop therefore depends on those numbered columns existing in the clock's row.
    for (int n = 1; n <= 5; ++n) {
        auto* rele = new QWidget;
        auto* f = new QFormLayout(rele);
        QComboBox* funcao = combo(QStringLiteral("rele%1").arg(n), Escolhas7x::Rele(n), rele);
        f->addRow(QStringLiteral("Função"), funcao);
        f->addRow(QStringLiteral("Estado"), combo(QStringLiteral("estado%1").arg(n), Escolhas7x::Estados(), rele));
        f->addRow(QStringLiteral("Tempo"), edit(QStringLiteral("temporele%1").arg(n), rele));
        reles->addTab(rele, QStringLiteral("Relé %1").arg(n));
        porPlaca_ << rele;
        if (n == 1)
            porPlaca_ << funcao;
    }
    layout->addWidget(reles);
    return aba;
}

// The two combos and the two groups are registered in porPlaca_. Disabling a group also disables
// the controls inside it, so those need no entry of their own.
QWidget* TfmConfig::montaAcesso()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsAcesso"));
    auto* layout = new QVBoxLayout(aba);
    auto* form = new QFormLayout;
    QComboBox* liberacao = combo(QStringLiteral("ctrlacesso"), Escolhas7x::LiberacaoUsuarios(), aba);
    QComboBox* gravacao = combo(QStringLiteral("gravacaoreg"), Escolhas7x::GravacaoRegistros(), aba);
    form->addRow(QStringLiteral("Liberação dos usuários"), liberacao);
    form->addRow(QStringLiteral("Gravação dos registros"), gravacao);
    layout->addLayout(form);

    auto* antipassback = new QGroupBox(QStringLiteral("Anti passback"), aba);
    auto* fa = new QFormLayout(antipassback);
    fa->addRow(caixa(QStringLiteral("antipassback"), QStringLiteral("Habilitado"), antipassback));
    fa->addRow(caixa(QStringLiteral("modoentradasaida"), QStringLiteral("Modo entrada/saída"), antipassback));
    fa->addRow(QStringLiteral("Tempo de bloqueio"), edit(QStringLiteral("tempobloqueio"), antipassback));
    layout->addWidget(antipassback);

    auto* revista = new QGroupBox(QStringLiteral("Opções de revista"), aba);
    auto* fr = new QHBoxLayout(revista);
    fr->addWidget(combo(QStringLiteral("revista"), Escolhas7x::Revistas(), revista));
    fr->addWidget(edit(QStringLiteral("porcentagemrevista"), revista));
    layout->addWidget(revista);
    layout->addStretch();
    porPlaca_ << liberacao << gravacao << antipassback << revista;
    return aba;
}

// Binds the columns of this tab from tables of column and label, so a new option takes one more
// pair. Those that depend on the board also go into porPlaca_; the password options and the inner
// biometrics page are not among them and stay enabled.
QWidget* TfmConfig::montaAvancado()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsAvancado"));
    auto* layout = new QGridLayout(aba);

    auto* livre = new QGroupBox(QStringLiteral("Padrão livre"), aba);
    auto* fl = new QVBoxLayout(livre);
    for (const auto& [coluna, texto] : {std::pair{"padraod", "Padrão D"},
                                        {"letras", "Letras"},
                                        {"padraolivre", "Padrão livre"},
                                        {"digitosautomaticos", "Dígitos automáticos"}}) {
        QCheckBox* c = caixa(QString::fromLatin1(coluna), QString::fromUtf8(texto), livre);
        fl->addWidget(c);
        porPlaca_ << c;
    }
    auto* digitos = new QHBoxLayout;
    auto* rotuloDigitos = new QLabel(QStringLiteral("Dígitos do cartão"), livre);
    QLineEdit* edDigitos = edit(QStringLiteral("digitos"), livre);
    digitos->addWidget(rotuloDigitos);
    digitos->addWidget(edDigitos);
    fl->addLayout(digitos);
    porPlaca_ << livre << rotuloDigitos << edDigitos;
    layout->addWidget(livre, 0, 0);

    auto* seguranca = new QGroupBox(QStringLiteral("Segurança"), aba);
    auto* fs = new QVBoxLayout(seguranca);
    QCheckBox* ocultar = caixa(QStringLiteral("ocultardigitos"), QStringLiteral("Ocultar dígitos teclados"), seguranca);
    fs->addWidget(ocultar);
    fs->addWidget(caixa(QStringLiteral("senhaajustes"), QStringLiteral("Solicitar senha para ajustes"), seguranca));
    QLineEdit* senha = edit(QStringLiteral("senha"), seguranca);
    // Hides the characters on screen; the column still receives the text as typed, through the
    // binding made by edit.
    senha->setEchoMode(QLineEdit::Password);
    senha->setMaxLength(5);
    fs->addWidget(senha);
    porPlaca_ << ocultar;
    layout->addWidget(seguranca, 0, 1);

    auto* internas = new QTabWidget(aba);
    auto* diversas = new QWidget;
    auto* fd = new QGridLayout(diversas);
    int i = 0;
    for (const auto& [coluna, texto] : {std::pair{"ativarmaster", "Ativar master"},
                                        {"sinaliza", "Sinalizar 50% de memória"},
                                        {"modocatracainvertida", "Modo catraca invertida"},
                                        {"catracaduploacionamento", "Catraca com duplo acionamento"},
                                        {"trataperiodo", "Tratar período de bloqueio"},
                                        {"funcoesespecificas", "Habilitar funções específicas"},
                                        {"habilitarvisitantes", "Habilitar visitantes"}}) {
        QCheckBox* c = caixa(QString::fromLatin1(coluna), QString::fromUtf8(texto), diversas);
        // Fills two columns from left to right: the seventh box, with i = 6, stands alone in row
        // 3.
        fd->addWidget(c, i / 2, i % 2);
        porPlaca_ << c;
        ++i;
    }
    internas->addTab(diversas, QStringLiteral("Diversas"));
    auto* biometria = new QWidget;
    auto* fb = new QGridLayout(biometria);
    i = 0;
    for (const auto& [coluna, texto] : {std::pair{"verificardigitaisonline", "Verificar digitais em Online"},
                                        {"biometriaamboslados", "Biometria libera ambos lados"},
                                        {"bloquear1n", "Bloquear verificação 1 para N"},
                                        {"leitorasnaoverificamdigital", "Leitoras não verificam digital"}}) {
        fb->addWidget(caixa(QString::fromLatin1(coluna), QString::fromUtf8(texto), biometria), i / 2, i % 2);
        ++i;
    }
    auto* autoOn = new QFormLayout;
    autoOn->addRow(QStringLiteral("AutoOn"), combo(QStringLiteral("autoonbiometrico"), Escolhas7x::AutoOn(), biometria));
    // Row 2 is the first free one, as the four boxes above take rows 0 and 1. Another pair in that
    // list would need this row moved down.
    fb->addLayout(autoOn, 2, 0);
    internas->addTab(biometria, QStringLiteral("Biometria"));
    layout->addWidget(internas, 1, 0, 1, 2);
    return aba;
}

// Builds the biometric settings as four bars with a label on either side. The tab is shown or
// hidden by MostraDadosEquipamento, HabilitaPorPlaca, mostraAbas and the import, so the call made
// last decides.
QWidget* TfmConfig::montaBiometria()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsBiometria"));
    auto* layout = new QVBoxLayout(aba);
    auto* luz = new QFormLayout;
    luz->addRow(QStringLiteral("Condições de luminosidade"),
                combo(QStringLiteral("lightingcondition"), Escolhas7x::Luminosidade(), aba));
    layout->addLayout(luz);
    auto* captura = new QGroupBox(QStringLiteral("Captura e verificação"), aba);
    auto* grade = new QGridLayout(captura);
    // `n` counts from 1 for the name and from 0 for the grid row, so TrackBar1 sits in row 0.
    const auto linha = [&](int n, const char* texto, const char* coluna, int minimo, int maximo) {
        QSlider* b = barra(QString::fromLatin1(coluna), minimo, maximo, captura);
        b->setObjectName(QStringLiteral("TrackBar%1").arg(n));
        grade->addWidget(new QLabel(QString::fromUtf8(texto), captura), n - 1, 0);
        grade->addWidget(b, n - 1, 1);
        // The last label is the one the call to barra above has just added; creating another bar
        // in between would put the wrong number beside this one.
        grade->addWidget(valoresBarras_.last(), n - 1, 2);
        return b;
    };
    TrackBar1 = linha(1, "Segurança da verificação", "securitylevel", 48, 82);
    TrackBar2 = linha(2, "Modo rápido", "fastmode", 48, 54);
    TrackBar3 = linha(3, "Qualidade do cadastro", "imagequality", 48, 51);
    TrackBar4 = linha(4, "Sensibilidade", "sensitivity", 48, 52);
    Button5 = new QPushButton(QStringLiteral("Padrão"), captura);
    Button5->setObjectName(QStringLiteral("Button5"));
    connect(Button5, &QPushButton::clicked, this, &TfmConfig::Button5Click);
    grade->addWidget(Button5, 4, 1, Qt::AlignRight);
    layout->addWidget(captura);
    layout->addStretch();
    return aba;
}

// Shows the company linked to the clock in the labels and the companies to choose from in the
// grid. The grid has two models over the dataset: ColunasGrade picks the column and CoresEmpresas
// adds the colours.
QWidget* TfmConfig::montaEmpregador()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsEmpregador"));
    auto* layout = new QVBoxLayout(aba);
    auto* dados = new QGroupBox(QStringLiteral("Dados da empresa no REP"), aba);
    auto* form = new QFormLayout(dados);
    const auto rotulo = [dados](const char* nome) {
        auto* l = new QLabel(dados);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    lbTipoPessoa = rotulo("lbTipoPessoa");
    lbRazaoSocial = rotulo("lbRazaoSocial");
    lbCNPJ = rotulo("lbCNPJ");
    lbCEI = rotulo("lbCEI");
    form->addRow(QStringLiteral("Tipo Pessoa"), lbTipoPessoa);
    form->addRow(QStringLiteral("Razão Social"), lbRazaoSocial);
    form->addRow(QStringLiteral("CNPJ / CPF"), lbCNPJ);
    form->addRow(QStringLiteral("CEI"), lbCEI);
    layout->addWidget(dados);

    DBGrid1 = new QTableView(aba);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(new CoresEmpresas(
        qyEmpresa, new ColunasGrade({QStringLiteral("Razão Social")}, {QStringLiteral("razaosocial")},
                                    qyEmpresa->modelo(), this)));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    // The company under the grid's cursor, however the operator moved it.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (i.isValid())
                    qyEmpresa->irPara(i.row());
            });
    layout->addWidget(DBGrid1, 1);
    return aba;
}

// A spontaneous event comes from the window system, for example when a minimised window is
// restored; skipping it avoids reloading the row and starting the check of the clock again.
void TfmConfig::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (!evento->spontaneous())
        FormShow();
}

// Accepting, rejecting and closing the dialog pass through here. The timer is stopped so that no
// check starts after closing, and the receiver of the progress bar is given nullptr so that it
// does not keep a pointer to a widget of this dialog.
void TfmConfig::done(int resultado)
{
    Timer1->stop();
    if (defineProgresso_)
        defineProgresso_(nullptr);
    QDialog::done(resultado);
}

// Prepares the window each time the program shows it. Until a configuration has been received, the
// first tab is the one left visible; afterwards HabilitaPorPlaca sets up the tabs for the board.
// The order is needed because MostraDadosEquipamento decides on gbMensagem, which is then tested.
void TfmConfig::FormShow()
{
    lbTitulo->setText(coluna(QStringLiteral("descricao")));
    carrega();
    MostraDadosEquipamento();
    if (gbMensagem->isVisibleTo(this)) {
        for (QWidget* aba : {tsPerifericos, tsAcesso, tsAvancado, tsBiometria, tsEmpregador})
            PageControl1->setTabVisible(PageControl1->indexOf(aba), false);
    } else {
        HabilitaPorPlaca();
    }
    // Puts the talk with the clock off by half a second, so the window can appear before the calls
    // that wait for an answer.
    Timer1->start();
    try {
        // Reopens the query made in the constructor to pick up changes since then. If that fails,
        // PreencheEmpregador checks whether the dataset is active before reading it.
        qyEmpresa->abrir();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
    PreencheEmpregador();
}

// Copies the current row into the bound controls without writing back. Two guards are in place:
// the blocker silences the control being loaded, and carregando_ makes grava return early should a
// change still arrive. Without them, showing a value that a control cannot represent could alter
// the row.
void TfmConfig::carrega()
{
    carregando_ = true;
    for (const Vinculo& v : vinculos_) {
        const QSignalBlocker bloqueio(v.controle);
        v.mostra(coluna(v.coluna));
    }
    carregando_ = false;
}

// Puts one change by the operator into the current row and leaves it pending; posta saves it
// later, after a transfer or a check of the clock. An error is shown here because the call comes
// from a signal, where no caller could handle it.
void TfmConfig::grava(const QString& nome, const QString& valor)
{
    if (carregando_)
        return;
    try {
        tbColetor_->editar();
        tbColetor_->setCampo(nome, valor);
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

// Writes a set of columns into the pending row. Unlike grava it lets errors through to the caller,
// ignores carregando_ and does not refresh the controls, so callers run carrega when the screen
// has to follow.
void TfmConfig::gravaColunas(const QHash<QString, QString>& colunas)
{
    tbColetor_->editar();
    for (auto c = colunas.constBegin(); c != colunas.constEnd(); ++c)
        tbColetor_->setCampo(c.key(), c.value());
}

// Saves the pending row, including edits the operator made before the current action. With nothing
// being edited or inserted it does nothing, so callers need not track whether a change was made.
void TfmConfig::posta()
{
    if (tbColetor_->estado() == Dataset::Estado::Editando || tbColetor_->estado() == Dataset::Estado::Inserindo)
        tbColetor_->gravar();
}

void TfmConfig::mensagem(const QString& texto)
{
    StatusBar1->showMessage(texto);
}

bool TfmConfig::empregadorAtivo() const
{
    return PageControl1->currentWidget() == tsEmpregador;
}

// Brings back the tabs that FormShow hides before the first configuration. tsEmpregador is left
// alone, as it depends on the board and is handled by HabilitaPorPlaca.
void TfmConfig::mostraAbas(bool biometria)
{
    PageControl1->setTabVisible(PageControl1->indexOf(tsBiometria), biometria);
    for (QWidget* aba : {tsPerifericos, tsAcesso, tsAvancado})
        PageControl1->setTabVisible(PageControl1->indexOf(aba), true);
}

// Refreshes the texts about the clock from the current row, so it must run after the new values
// have been put there. The box asking to receive the configuration is shown while recebeuconfig is
// "N".
void TfmConfig::MostraDadosEquipamento()
{
    gbMensagem->setVisible(coluna(QStringLiteral("recebeuconfig")) == QLatin1String("N"));
    lbFirmware->setText(coluna(QStringLiteral("versao")));
    const auto nomeia = [](QLabel* rotulo, const std::optional<QString>& nome) {
        // A code without a name leaves the label with its previous text.
        if (nome)
            rotulo->setText(*nome);
    };
    nomeia(lbComunicacao, Escolhas7x::Nome(Escolhas7x::Comunicacoes(), coluna(QStringLiteral("tipocomunicacao"))));
    nomeia(lbTipo, Escolhas7x::Nome(Escolhas7x::Tipos(), coluna(QStringLiteral("modocom"))));
    nomeia(lbPlaca, Escolhas7x::Nome(Escolhas7x::Placas(), coluna(QStringLiteral("placa")), true));
    PageControl1->setTabVisible(PageControl1->indexOf(tsBiometria),
                                coluna(QStringLiteral("autoonbiometrico")) == QLatin1String("S") ||
                                    coluna(QStringLiteral("biometriaamboslados")) == QLatin1String("S"));
}

// Adapts the window to the board in the row. With PlacaOrion the controls in porPlaca_ are
// disabled, the access and biometrics tabs disappear and the employer tab appears; another board
// gets the reverse. It then swaps the choices that differ between boards.
void TfmConfig::HabilitaPorPlaca()
{
    const bool orion = coluna(QStringLiteral("placa")) == QString::number(Escolhas7x::PlacaOrion);
    for (QWidget* w : porPlaca_)
        w->setEnabled(!orion);
    PageControl1->setTabVisible(PageControl1->indexOf(tsBiometria), !orion);
    PageControl1->setTabVisible(PageControl1->indexOf(tsAcesso), !orion);
    PageControl1->setTabVisible(PageControl1->indexOf(tsEmpregador), orion);
    Reescolhe(qobject_cast<QComboBox*>(controle(QStringLiteral("teclado"))), Escolhas7x::Teclado(orion));
    Reescolhe(qobject_cast<QComboBox*>(controle(QStringLiteral("leitor1"))), Escolhas7x::Leitor(1, orion));
    Reescolhe(qobject_cast<QComboBox*>(controle(QStringLiteral("leitor3"))), Escolhas7x::Leitor(3, orion));
    // Needed after the lists have changed: a stored value that was missing from the old list left
    // its combo without a choice, and Reescolhe can keep only what was selected. Loading from the
    // row selects it now.
    carrega();
}

// Checks the connection by reading the number of records. If that fails, it lets the kernel detect
// the speed, stores it and tries the reading once more. A successful reading updates qtderegistros
// and passes the count to mostraRegistros_. If the second reading fails, the detected speed stays
// saved and the status bar keeps its last message.
void TfmConfig::Timer1Timer()
{
    Timer1->stop();
    mensagem(QStringLiteral("Verificando informações..."));
    // Lets the status bar paint its message before the next kernel call holds up the event loop.
    QCoreApplication::processEvents();
    try {
        int quantidade = 0;
        if (kernel_->LeQtdeRegistros(IndiceKernel, quantidade)) {
            mensagem(QStringLiteral("Conexão executada com sucesso."));
            gravaColunas({{QStringLiteral("qtderegistros"), QString::number(quantidade)}});
            if (mostraRegistros_)
                mostraRegistros_(QStringLiteral("%1 registros").arg(quantidade, 6, 10, QLatin1Char('0')));
            posta();
            return;
        }
        mensagem(QStringLiteral("Detectando velocidade"));
        QCoreApplication::processEvents();
        int velocidade = 0;
        if (!kernel_->DetectaVelocidade(IndiceKernel, velocidade)) {
            mensagem(QStringLiteral("Não foi possível verificar a existência de registros"));
            return;
        }
        mensagem(QStringLiteral("Velocidade detectada"));
        // The speed must be set in the kernel before the second reading, which would otherwise
        // repeat the attempt with the old one.
        kernel_->DefineVelocidade(IndiceKernel, velocidade);
        gravaColunas({{QStringLiteral("velocidade"), QString::number(velocidade)}});
        posta();
        if (kernel_->LeQtdeRegistros(IndiceKernel, quantidade)) {
            mensagem(QStringLiteral("Conexão executada com sucesso."));
            gravaColunas({{QStringLiteral("qtderegistros"), QString::number(quantidade)}});
            if (mostraRegistros_)
                mostraRegistros_(QStringLiteral("%1 registros").arg(quantidade, 6, 10, QLatin1Char('0')));
            posta();
        }
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

// Takes the clock's configuration into the row and saves it, together with edits that were still
// pending. When the employer tab is open, it fetches the company data instead.
void TfmConfig::actReceberExecute()
{
    if (empregadorAtivo()) {
        PesquisaEmpregador();
        return;
    }
    QCoreApplication::processEvents();
    SConfiguracao recebida;
    if (!kernel_->RecebeConfiguracoes(IndiceKernel, recebida)) {
        ProgressBar1->hide();
        mensagem(QStringLiteral("Não foi possível receber a configuração"));
    } else {
        try {
            QHash<QString, QString> colunas = Configuracao7x::Recebidas(recebida);
            // Marks the clock as received, which opens export and import and makes
            // MostraDadosEquipamento hide the request to receive first.
            colunas.insert(QStringLiteral("recebeuconfig"), QStringLiteral("S"));
            gravaColunas(colunas);
            // Reads the columns just written, so it has to follow gravaColunas. HabilitaPorPlaca
            // comes later because the received data may name another board, and it also loads the
            // controls.
            mostraAbas(coluna(QStringLiteral("autoonbiometrico")) == QLatin1String("S") ||
                       coluna(QStringLiteral("biometriaamboslados")) == QLatin1String("S"));
            posta();
            HabilitaPorPlaca();
            mensagem(QStringLiteral("Configurações recebidas!"));
            MostraDadosEquipamento();
        } catch (const ErroSistema& e) {
            // Drops the pending row, and the controls are loaded again so that the screen does not
            // show values that were not saved.
            tbColetor_->cancelar();
            carrega();
            Mensagens::erro(e.mensagem());
        }
    }
    // Runs after success and failure alike, but not for the employer tab, which has returned by
    // then.
    kernel_->EnviaBip(IndiceKernel, 0);
}

// Sends the row as it stands, with edits not yet saved, and saves it once the clock has accepted
// it. If the conversion fails, the clock is not contacted; if the transfer fails, the edits stay
// pending and can be sent again.
void TfmConfig::actEnviarExecute()
{
    if (empregadorAtivo()) {
        EnviaEmpregador();
        return;
    }
    SConfiguracao configuracao;
    try {
        configuracao = Configuracao7x::ParaEnviar([this](const QString& nome) { return coluna(nome); });
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    if (kernel_->EnviaConfiguracoes(IndiceKernel, configuracao)) {
        try {
            posta();
        } catch (const ErroSistema& e) {
            // The clock already has the configuration at this point, so an error in saving is
            // reported and the success message of the transfer still follows.
            Mensagens::erro(e.mensagem());
        }
        mensagem(QStringLiteral("Configurações enviadas!"));
    } else {
        ProgressBar1->hide();
        mensagem(QStringLiteral("Não foi possível enviar a configuração"));
    }
    kernel_->EnviaBip(IndiceKernel, 0);
}

// Writes the configuration to a CF7 file, built from the row in the same way as for sending, so
// pending edits are included. It is refused while recebeuconfig is "N".
void TfmConfig::actExportarExecute()
{
    if (coluna(QStringLiteral("recebeuconfig")) == QLatin1String("N")) {
        Mensagens::informacao(ReceberPrimeiro);
        return;
    }
    const std::optional<QString> escolhido = EscolheArquivoNovoOuSubstituido(
        this, {QStringLiteral("Salvar configurações"), Globais::PastaSistema,
               {FiltroConfiguracao}, QStringLiteral("CF7")});
    if (!escolhido)
        return;
    QByteArray conteudo;
    try {
        conteudo = Configuracao7x::Arquivo(
            Configuracao7x::ParaEnviar([this](const QString& nome) { return coluna(nome); }));
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place in commit, so a failure on the way
    // leaves a file of the same name as it was. Comparing the count from write with the size also
    // catches an incomplete write.
    QSaveFile arquivo(*escolhido);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() || !arquivo.commit()) {
        Mensagens::informacao(QStringLiteral("Problemas na exportação. Verifique as permissões do arquivo!"));
        return;
    }
    Mensagens::informacao(QStringLiteral("Exportação concluída!"));
}

// Works in two stages. The first reads and converts the file without touching the row, so an
// unusable file changes nothing. The second writes the columns, adjusts the tabs and saves; an
// error there cancels the pending row and reloads the controls.
void TfmConfig::actImportarExecute()
{
    if (coluna(QStringLiteral("recebeuconfig")) == QLatin1String("N")) {
        Mensagens::informacao(ReceberPrimeiro);
        return;
    }
    QFileDialog OpenDialog1(this, QStringLiteral("Importar configurações"), Globais::PastaSistema, FiltroConfiguracao);
    OpenDialog1.setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1.setFileMode(QFileDialog::ExistingFile);
    if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty())
        return;
    QHash<QString, QString> colunas;
    try {
        QFile arquivo(OpenDialog1.selectedFiles().constFirst());
        if (!arquivo.open(QIODevice::ReadOnly))
            throw ErroArquivo(arquivo.errorString());
        colunas = Configuracao7x::LeArquivo(arquivo.readAll());
    } catch (const ErroSistema&) {
        Mensagens::informacao(QStringLiteral("Problemas na importação. Verifique a versão do arquivo!"));
        return;
    }
    try {
        colunas.insert(QStringLiteral("recebeuconfig"), QStringLiteral("S"));
        gravaColunas(colunas);
        for (QWidget* aba : {tsPerifericos, tsAcesso, tsAvancado})
            PageControl1->setTabVisible(PageControl1->indexOf(aba), true);
        bool autoOn = false;
        const int valorAutoOn = coluna(QStringLiteral("autoonbiometrico")).toInt(&autoOn);
        if ((autoOn && valorAutoOn > 0) || coluna(QStringLiteral("biometriaamboslados")) == QLatin1String("S")) {
            // Reads the biometric settings from the clock, not from the file, and does so before
            // posta so that both sets of columns are saved together.
            LeBiometria();
            PageControl1->setTabVisible(PageControl1->indexOf(tsBiometria), true);
        } else {
            PageControl1->setTabVisible(PageControl1->indexOf(tsBiometria), false);
        }
        posta();
        carrega();
        mensagem(QStringLiteral("Configurações recebidas!"));
    } catch (const ErroSistema& e) {
        tbColetor_->cancelar();
        carrega();
        Mensagens::erro(e.mensagem());
    }
}

// Adds the clock's biometric settings to the pending row and leaves saving to the caller. If the
// clock does not deliver them, the columns keep their values and no message appears.
void TfmConfig::LeBiometria()
{
    SConfigBiometria biometria;
    if (kernel_->RecebeConfigBiometria(IndiceKernel, biometria))
        gravaColunas(Configuracao7x::Biometria(biometria));
}

// Puts the default values into the pending row and lets carrega show them. Sensitivity 55 lies
// past the end of its bar, at 52: the bar stops there while the label and the column hold 55.
// Nothing is saved or sent until a later action does so.
void TfmConfig::Button5Click()
{
    gravaColunas({{QStringLiteral("securitylevel"), QStringLiteral("80")},
                  {QStringLiteral("fastmode"), QStringLiteral("54")},
                  {QStringLiteral("imagequality"), QStringLiteral("51")},
                  {QStringLiteral("sensitivity"), QStringLiteral("55")},
                  {QStringLiteral("lightingcondition"), QStringLiteral("N")}});
    carrega();
}

// Fetches the employer from the clock, stores it and refreshes the tab. The query is opened again
// even if the clock gave nothing, so the labels then show the link known to the database.
void TfmConfig::PesquisaEmpregador()
{
    SEmpregador empregador;
    if (kernel_->RecebeEmpregador(IndiceKernel, empregador)) {
        try {
            Empregador7x::GravaRecebido(tbColetor_->conexao(), tbColetor_->inteiro(QStringLiteral("idcoletor")),
                                        empregador);
        } catch (const ErroSistema& e) {
            Mensagens::erro(e.mensagem());
        }
    }
    try {
        qyEmpresa->abrir();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
    PreencheEmpregador();
}

// Shows the first company marked as linked, in the order of the query, which is by name. The
// labels are cleared first, so with no linked company or a query that is not open they stay empty.
void TfmConfig::PreencheEmpregador()
{
    for (QLabel* l : {lbTipoPessoa, lbRazaoSocial, lbCNPJ, lbCEI})
        l->clear();
    if (!qyEmpresa->ativo())
        return;
    const QStringList campos = qyEmpresa->campos();
    // Reads by row number and leaves the current row where it is, so the company selected for
    // sending does not change.
    const auto valor = [&](int linha, const char* campo) {
        return qyEmpresa->valorEm(linha, int(campos.indexOf(QString::fromLatin1(campo)))).toString().trimmed();
    };
    for (int linha = 0; linha < qyEmpresa->registros(); ++linha) {
        if (valor(linha, "enviada") != QLatin1String("S"))
            continue;
        // A type other than "J", including an empty one, is shown as FISICA.
        lbTipoPessoa->setText(valor(linha, "tipopessoafj") == QLatin1String("J") ? QStringLiteral("JURIDICA")
                                                                                : QStringLiteral("FISICA"));
        lbRazaoSocial->setText(valor(linha, "razaosocial"));
        lbCNPJ->setText(Documento14(valor(linha, "cpfcnpj")));
        lbCEI->setText(valor(linha, "cei"));
        return;
    }
}

// Sends the company under the grid's cursor to the clock after a confirmation. The link in the
// database is replaced only once the clock has accepted the data, so a refused question or a
// failed transfer leaves it unchanged.
void TfmConfig::EnviaEmpregador()
{
    if (!qyEmpresa->ativo() || qyEmpresa->vazio()) {
        Mensagens::aviso(QStringLiteral("Selecione Uma Empresa !!"), QStringLiteral("AVISO"));
        return;
    }
    const auto campo = [this](const char* nome) { return qyEmpresa->texto(QString::fromLatin1(nome)); };
    // The id and the record are taken from the same row before the question is shown, so the link
    // stored later belongs to the company that was sent.
    const int idempresa = qyEmpresa->inteiro(QStringLiteral("idempresa"));
    const SEmpregador empregador = Empregador7x::Registro({campo("tipopessoafj"), campo("cpfcnpj"), campo("cei"),
                                                           campo("razaosocial"), campo("localtrabalho")});
    if (!Mensagens::pergunta(QStringLiteral("ATENÇÂO !!!\n\nDeseja realmente enviar os dados\ndo empregador para o "
                                            "REP??")))
        return;
    if (!kernel_->EnviaEmpregador(IndiceKernel, empregador)) {
        Mensagens::aviso(QStringLiteral("Falha Ao Enviar Os Dados !!!"), QStringLiteral("AVISO"));
        return;
    }
    Mensagens::informacao(QStringLiteral("Dados Enviados Com Sucesso !!!"), QStringLiteral("AVISO"));
    try {
        VinculoEmpresa::Substitui(tbColetor_->conexao(), tbColetor_->inteiro(QStringLiteral("idcoletor")),
                                  idempresa);
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
    // Reads the employer back from the clock and reopens the query, which updates `enviada`, and
    // with it the row colours and the labels. It runs even if storing the link failed.
    PesquisaEmpregador();
}
