/*
 * Runs a wizard that gathers the data of a new clock, page by page, in one QStackedWidget. The
 * widgets hold the state: dados() reads them afresh for the checks and for the Status query, and
 * the pages stay alive when the user goes back. btAvancarClick drives the flow: leaving the model
 * page runs aplicaModelo, which sets up the later pages for that model, and the link then decides
 * which settings page follows. The TCP page and the last page must pass a NovoRel check before the
 * wizard moves on. Finishing stores a newly found serial port and accepts the dialog; no clock row
 * is written here.
 */
#include "operations/relogios/TfmNovoRel.h"

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "core/schema/Esquema.h"
#include "core/ui/CampoSenha.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "operations/coleta/ColetaID671.h"
#include "operations/relogios/NumeroREPNovoRel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using CadastroRelogios::Ligacao;
using NovoRel::Equipamento;
using NovoRel::Pagina;

// A box that holds as many characters as its tbcoletor column, and is as wide as them up
// to a long line.
QLineEdit* Texto(const char* coluna, QWidget* pai)
{
    constexpr int LinhaLonga = 50;
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(QString::fromLatin1(coluna));
    // A width of 0 leaves the box without a limit of its own, at Qt's default length and size.
    if (const int largura =
            Esquema::LarguraTexto(QStringLiteral("tbcoletor"), QString::fromLatin1(coluna), Globais::TipoBanco)) {
        edit->setMaxLength(largura);
        // Two extra characters leave room for the frame and cursor. A 15-character column gets a
        // box 17 zeros wide; a 200-character one stops at 52, though it still accepts 200
        // characters.
        const int caracteres = qMin(largura, LinhaLonga) + 2;
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * caracteres);
    }
    return edit;
}

QLabel* Titulo(const QString& texto, QWidget* pai)
{
    // The font is changed on a copy and set back, so the label keeps the family and size it
    // inherited and gains only the weight.
    auto* rotulo = new QLabel(texto, pai);
    QFont fonte = rotulo->font();
    fonte.setBold(true);
    rotulo->setFont(fonte);
    return rotulo;
}

QVBoxLayout* LayoutPagina(QWidget* pagina, const QString& titulo)
{
    // Constructing the layout with the page installs it there, so callers append below the title
    // and must not set another layout.
    auto* layout = new QVBoxLayout(pagina);
    layout->addWidget(Titulo(titulo, pagina));
    return layout;
}

void Mostra(std::initializer_list<QWidget*> controles, bool visivel)
{
    // setVisible(true) on a page that is not current only clears the explicit hide; the control
    // appears once its page does. This lets aplicaModelo prepare pages ahead of time.
    for (QWidget* w : controles)
        w->setVisible(visivel);
}

} // namespace

// The order of calls matters: montaTela creates the port lists that ListaPortasSeriais fills, and
// vaiPara touches pages and buttons that must already exist.
TfmNovoRel::TfmNovoRel(TdmDados& dados, const FontePortasSeriais& portas, QWidget* parent)
    : QDialog(parent), dados_(dados), portas_(PortasSeriais::Lista(dados.ArquivoIni, portas))
{
    setWindowTitle(QGuiApplication::applicationDisplayName());
    montaTela();
    ListaPortasSeriais();
    vaiPara(Pagina::Bemvindo);
}

void TfmNovoRel::montaTela()
{
    // The order of this list must match the values of Pagina, because pagina() and vaiPara cast
    // between the enum and the stack index. Inserting a page in one place only would send the
    // wizard to the wrong page.
    Paginas = new QStackedWidget(this);
    for (QWidget* pagina : {paginaBemvindo(), paginaTipoequip(), paginaTipoCom(), paginaTcp(), paginaSerial(),
                            paginaModem(), paginaNomeEquip()})
        Paginas->addWidget(pagina);

    btAnterior = new QPushButton(QStringLiteral("Anterior"), this);
    btAvancar = new QPushButton(QStringLiteral("Avançar"), this);
    btCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    // Push buttons in a QDialog are autoDefault, so a focused one would take Enter. Turning that
    // off leaves Enter in a field to btAvancar, the default button.
    for (QPushButton* b : {btAnterior, btAvancar, btCancel})
        b->setAutoDefault(false);
    btAvancar->setDefault(true);
    connect(btAnterior, &QPushButton::clicked, this, &TfmNovoRel::btAnteriorClick);
    connect(btAvancar, &QPushButton::clicked, this, &TfmNovoRel::btAvancarClick);
    // The cancel button goes through the overridden reject, as do Esc and the window's close
    // button, so they all ask for confirmation.
    connect(btCancel, &QPushButton::clicked, this, &TfmNovoRel::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btAnterior);
    botoes->addWidget(btAvancar);
    botoes->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Adicionando novo Equipamento"), this).painel);
    layout->addWidget(Paginas, 1);
    layout->addLayout(botoes);
    setMinimumSize(560, 400);
}

QWidget* TfmNovoRel::paginaBemvindo()
{
    auto* pagina = new QWidget(this);
    auto* layout = LayoutPagina(pagina, QStringLiteral("Bem vindo ao Assistente para a instalação"));
    layout->addWidget(Titulo(QStringLiteral("de novo equipamento"), pagina));
    layout->addStretch();
    layout->addWidget(new QLabel(QStringLiteral("Clique em Avançar para continuar"), pagina));
    return pagina;
}

QWidget* TfmNovoRel::paginaTipoequip()
{
    auto* pagina = new QWidget(this);
    auto* layout = LayoutPagina(pagina, QStringLiteral("Selecione o modelo de equipamento"));
    auto* grade = new QGridLayout;
    grupoModelo_ = new QButtonGroup(this);
    int indice = 0;
    for (const NovoRel::ModeloNovoRel& modelo : NovoRel::Modelos()) {
        auto* botao = new QToolButton(pagina);
        botao->setText(modelo.legenda);
        botao->setCheckable(true);
        botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        botao->setMinimumHeight(32);
        // The button id is the Equipamento value itself, which equipamento() casts back. The
        // position in the grid plays no part in it.
        grupoModelo_->addButton(botao, static_cast<int>(modelo.equipamento));
        BotoesModelo.append(botao);
        // Three buttons per row: the fifth model, index 4, lands on row 1, column 1.
        grade->addWidget(botao, indice / 3, indice % 3);
        ++indice;
    }
    // One model is checked from the start, and the exclusive group keeps one checked after that.
    // first() requires that Modelos() is not empty.
    BotoesModelo.first()->setChecked(true);
    layout->addLayout(grade);
    layout->addStretch();
    return pagina;
}

QWidget* TfmNovoRel::paginaTipoCom()
{
    auto* pagina = new QWidget(this);
    auto* layout = LayoutPagina(pagina, QStringLiteral("Selecione a forma de comunicação"));
    rbTcp = new QRadioButton(QStringLiteral("TCP/IP"), pagina);
    rbSerial232 = new QRadioButton(QStringLiteral("Serial 232"), pagina);
    rbSerial485 = new QRadioButton(QStringLiteral("Serial 485"), pagina);
    rbUSB = new QRadioButton(QStringLiteral("USB"), pagina);
    rbModem = new QRadioButton(QStringLiteral("Modem"), pagina);
    // The radio buttons share the page as parent, which makes them mutually exclusive without a
    // button group.
    for (QRadioButton* b : {rbTcp, rbSerial232, rbSerial485, rbUSB, rbModem})
        layout->addWidget(b);
    rbTcp->setChecked(true);
    layout->addStretch();
    return pagina;
}

QWidget* TfmNovoRel::paginaTcp()
{
    auto* pagina = new QWidget(this);
    auto* layout = LayoutPagina(pagina, QStringLiteral("Informe os dados de comunicação TCP/IP"));
    JvIPAddress1 = Texto("ip", pagina);
    // Limits the shape while typing: up to four groups of at most three digits, or nothing.
    // Unfinished text such as "192.168." is accepted, and so is "999", since the value of a group
    // is not looked at. The page's data goes to VerificaTcp when the user moves on.
    JvIPAddress1->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(\\d{1,3}(\\.\\d{0,3}){0,3})?$")), JvIPAddress1));
    JvIPAddress1->setText(QStringLiteral("0.0.0.0"));
    Edit1 = Texto("portaip", pagina);
    // Starting value; aplicaModelo replaces it when the model brings a port of its own, and the
    // Status and converter searches may replace it too.
    Edit1->setText(QStringLiteral("3000"));
    SpeedButton6 = new QToolButton(pagina);
    SpeedButton6->setText(QStringLiteral("..."));
    SpeedButton6->setToolTip(QStringLiteral("Procurar conversor serial/Ethernet"));
    connect(SpeedButton6, &QToolButton::clicked, this, &TfmNovoRel::SpeedButton6Click);
    ckIPDinamico = new QCheckBox(QStringLiteral("IP Dinâmico"), pagina);
    lbURL = new QLabel(QStringLiteral("URL"), pagina);
    edURL = Texto("url", pagina);
    auto* endereco = new QHBoxLayout;
    endereco->addWidget(JvIPAddress1);
    endereco->addWidget(SpeedButton6);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Endereço IP"), endereco);
    form->addRow(QStringLiteral("Porta"), Edit1);
    form->addRow(QString(), ckIPDinamico);
    form->addRow(lbURL, edURL);
    layout->addLayout(form);
    auto* nota = new QLabel(QStringLiteral("Você pode escolher entre IP fixo ou dinâmico. Se escolher dinâmico, "
                                           "informe a URL de conexão. Será preciso contatar o administrador de "
                                           "rede para verificar a disponibilidade deste recurso."),
                            pagina);
    nota->setWordWrap(true);
    layout->addWidget(nota);
    layout->addStretch();
    return pagina;
}

QWidget* TfmNovoRel::paginaSerial()
{
    auto* pagina = new QWidget(this);
    auto* layout = LayoutPagina(pagina, QStringLiteral("Informe os dados da comunicação serial"));
    cbPortaSerial = new QComboBox(pagina);
    lbNumero = new QLabel(QStringLiteral("Número:"), pagina);
    cbNumRel = new QComboBox(pagina);
    // Numbers are padded to two digits, "01" to "85". dados() passes on this text, not the index,
    // so 7 travels as "07".
    for (int n = 1; n <= 85; ++n)
        cbNumRel->addItem(QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')));
    RadioGroup1 = new QGroupBox(QStringLiteral("Velocidade"), pagina);
    auto* velocidades = new QVBoxLayout(RadioGroup1);
    // The order of this list is data: dados() stores the position of the checked speed, so 57600
    // becomes 2. Reordering or inserting a speed changes the meaning of that number.
    for (const char* v : {"9600", "19200", "57600", "115200"}) {
        auto* b = new QRadioButton(QString::fromLatin1(v), RadioGroup1);
        velocidades->addWidget(b);
        velocidades_.append(b);
    }
    velocidades_.first()->setChecked(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Porta Serial:"), cbPortaSerial);
    form->addRow(lbNumero, cbNumRel);
    layout->addLayout(form);
    layout->addWidget(RadioGroup1);
    layout->addStretch();
    return pagina;
}

QWidget* TfmNovoRel::paginaModem()
{
    auto* pagina = new QWidget(this);
    auto* layout = LayoutPagina(pagina, QStringLiteral("Informe os dados da comunicação via modem"));
    cbPortaModem = new QComboBox(pagina);
    Edit3 = Texto("telefone", pagina);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Porta"), cbPortaModem);
    form->addRow(QStringLiteral("Telefone"), Edit3);
    layout->addLayout(form);
    layout->addStretch();
    return pagina;
}

QWidget* TfmNovoRel::paginaNomeEquip()
{
    auto* pagina = new QWidget(this);
    auto* layout = new QVBoxLayout(pagina);
    Edit2 = Texto("descricao", pagina);
    lbNumREP = new QLabel(QStringLiteral("Nº REP:"), pagina);
    edNumREPip = Texto("codigocoletor", pagina);
    // MarcaSimulado is given an empty number to obtain just its mark, and the trim drops the space
    // around it.
    lbNumREPSimulado = new QLabel(MarcaSimulado(QString()).trimmed(), pagina);
    lbNumREPSimulado->hide();
    // textChanged also fires for setText, so the mark follows both typing and a number filled in
    // by the Status button.
    connect(edNumREPip, &QLineEdit::textChanged, this, &TfmNovoRel::marcaNumeroSimulado);
    SpeedButton1 = new QPushButton(QStringLiteral("Status"), pagina);
    SpeedButton1->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfmNovoRel::SpeedButton1Click);
    lbLogin = new QLabel(QStringLiteral("Login"), pagina);
    edLogin = Texto("loginhexa", pagina);
    lbSenha = new QLabel(QStringLiteral("Senha"), pagina);
    edSenha = Texto("senhahexa", pagina);
    ConfiguraCampoSenha(edSenha);
    auto* numero = new QHBoxLayout;
    numero->addWidget(edNumREPip, 1); // as wide as it may be, also beside its mark
    numero->addWidget(lbNumREPSimulado);
    numero->addWidget(SpeedButton1);
    numero->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nome Equipamento:"), Edit2);
    form->addRow(lbNumREP, numero);
    form->addRow(lbLogin, edLogin);
    form->addRow(lbSenha, edSenha);
    layout->addLayout(form);
    layout->addStretch();
    return pagina;
}

void TfmNovoRel::ListaPortasSeriais()
{
    for (const PortaSerial& porta : std::as_const(portas_)) {
        cbPortaModem->addItem(porta.nome);
        cbPortaSerial->addItem(porta.nome);
    }
    // The extra debug port is added to the serial list alone and is not in portas_, so
    // gravaPortaNova finds no entry to store for it.
    if (Globais::ModoDebug && cbPortaSerial->findText(QStringLiteral("COM5")) < 0)
        cbPortaSerial->addItem(QStringLiteral("COM5"));
    // With no ports the index is -1 and currentText() is empty, which is what dados() then passes
    // on.
    cbPortaModem->setCurrentIndex(cbPortaModem->count() > 0 ? 0 : -1);
    cbPortaSerial->setCurrentIndex(cbPortaSerial->count() > 0 ? 0 : -1);
}

NovoRel::Equipamento TfmNovoRel::equipamento() const
{
    // checkedId() is -1 when nothing is checked; qMax turns that into the model with value 0
    // instead of an invalid enum value.
    return static_cast<Equipamento>(qMax(0, grupoModelo_->checkedId()));
}

NovoRel::Pagina TfmNovoRel::pagina() const
{
    return static_cast<Pagina>(Paginas->currentIndex());
}

Ligacao TfmNovoRel::ligacao() const
{
    if (rbSerial232->isChecked())
        return Ligacao::Serial232;
    if (rbSerial485->isChecked())
        return Ligacao::Serial485;
    if (rbUSB->isChecked())
        return Ligacao::USB;
    if (rbModem->isChecked())
        return Ligacao::Modem;
    // TCP/IP is the fallback, so the result is valid even if no button is checked.
    return Ligacao::TCPIP;
}

CadastroRelogios::DadosNovoRelogio TfmNovoRel::dados() const
{
    // Reads the controls of every page, including those hidden for this model. Values that must
    // not carry over from an earlier choice of model have to be cleared here or in aplicaModelo.
    const NovoRel::ModeloNovoRel& modelo = NovoRel::DoEquipamento(equipamento());
    CadastroRelogios::DadosNovoRelogio d;
    d.descricao = Edit2->text().trimmed();
    // The number box may still hold text from another model, so it counts only for a model that
    // has a REP number.
    d.numeroREP = modelo.numeroREP ? edNumREPip->text().trimmed() : QString();
    d.ligacao = ligacao();
    d.ipDinamico = ckIPDinamico->isChecked();
    d.url = edURL->text().trimmed();
    d.ip = JvIPAddress1->text().trimmed();
    d.portaIP = Edit1->text().trimmed();
    d.portaSerial = cbPortaSerial->currentText();
    d.portaModem = cbPortaModem->currentText();
    d.numrel = cbNumRel->currentText();
    d.catraca = modelo.equipamento == Equipamento::Catraca7x;
    if (modelo.modelo)
        d.modelos = {*modelo.modelo};
    // Login and password are taken exactly as typed, unlike the trimmed fields above, so leading
    // and trailing spaces are kept.
    d.login = edLogin->text();
    d.senha = edSenha->text();
    // Stores the index in the speed list, not the baud rate: "19200" checked gives 1.
    for (qsizetype i = 0; i < velocidades_.size(); ++i)
        if (velocidades_.at(i)->isChecked())
            d.velocidade = int(i);
    d.impressaoCertificado = impressao_;
    return d;
}

// Must run before a later page is shown, and runs again each time the user leaves the model page.
// It then overwrites a port, login or password typed earlier whenever the model has a default for
// it.
void TfmNovoRel::aplicaModelo()
{
    const NovoRel::ModeloNovoRel& modelo = NovoRel::DoEquipamento(equipamento());
    const std::pair<QRadioButton*, Ligacao> ligacoes[] = {{rbTcp, Ligacao::TCPIP},
                                                          {rbSerial232, Ligacao::Serial232},
                                                          {rbSerial485, Ligacao::Serial485},
                                                          {rbUSB, Ligacao::USB},
                                                          {rbModem, Ligacao::Modem}};
    for (const auto& [botao, l] : ligacoes)
        botao->setEnabled(NovoRel::LigacaoHabilitada(modelo.equipamento, l));
    // A model that skips the link page has the link of the page it goes to.
    if (modelo.soTcp || modelo.proxima == Pagina::Tcp || !NovoRel::LigacaoHabilitada(modelo.equipamento, ligacao()))
        rbTcp->setChecked(true);
    // Comes after the TCP/IP rule so that it wins: this model ends up on Serial 232 whatever was
    // selected before.
    if (modelo.equipamento == Equipamento::REPip)
        rbSerial232->setChecked(true);
    Mostra({lbNumero, cbNumRel, RadioGroup1}, modelo.equipamento != Equipamento::REPip);
    Mostra({lbNumREP, edNumREPip, SpeedButton1}, modelo.numeroREP);
    // Must follow the change of visibility above, because the mark depends on whether the number
    // box is hidden.
    marcaNumeroSimulado();
    Mostra({SpeedButton6}, modelo.conversor);
    // The converter search is supplied from outside; without it the button can be seen but not
    // clicked.
    SpeedButton6->setEnabled(static_cast<bool>(BuscaConversor));
    Mostra({ckIPDinamico}, modelo.ipDinamico);
    // dados() reads the box even when it is hidden, so a tick left from another model would
    // otherwise mark this clock as having a dynamic IP.
    if (!modelo.ipDinamico)
        ckIPDinamico->setChecked(false);
    Mostra({lbURL, edURL}, modelo.url);
    Mostra({lbLogin, edLogin, lbSenha, edSenha}, modelo.loginSenha);
    // An empty port means the model has no default, and the text already in the box stays.
    if (!modelo.porta.isEmpty())
        Edit1->setText(modelo.porta);
    // A model without default credentials leaves both boxes as they are. With them, the password
    // is replaced in any case, but the login only if one is given.
    if (const std::optional<NovoRel::Credenciais> c = NovoRel::CredenciaisPadrao(modelo.equipamento, dados_.ArquivoIni)) {
        if (c->login)
            edLogin->setText(*c->login);
        edSenha->setText(c->senha);
    }
    const bool topData = modelo.equipamento == Equipamento::TopData;
    lbLogin->setText(topData ? QStringLiteral("CPF:") : QStringLiteral("Login"));
    lbSenha->setText(topData ? QStringLiteral("Chave:") : QStringLiteral("Senha"));
}

void TfmNovoRel::vaiPara(Pagina destino)
{
    // The page is switched before the focus is set, so the field that receives the focus is on the
    // page in view.
    Paginas->setCurrentIndex(static_cast<int>(destino));
    btAnterior->setVisible(destino != Pagina::Bemvindo);
    btAvancar->setText(destino == Pagina::NomeEquip ? QStringLiteral("Concluir") : QStringLiteral("Avançar"));
    switch (destino) {
    case Pagina::Tcp:
        JvIPAddress1->setFocus();
        break;
    case Pagina::Serial:
        cbPortaSerial->setFocus();
        break;
    case Pagina::Modem:
        cbPortaModem->setFocus();
        break;
    case Pagina::NomeEquip:
        Edit2->setFocus();
        break;
    // Pages without a field to start in put the focus on the advance button, so the keyboard can
    // carry on from there.
    default:
        btAvancar->setFocus();
        break;
    }
}

bool TfmNovoRel::recusa(const std::optional<NovoRel::Recusa>& motivo)
{
    // No reason means the data was accepted. The result reads as "was refused": callers stay on
    // the page when it is true.
    if (!motivo)
        return false;
    Mensagens::informacao(motivo->mensagem);
    // There is no default case, so a new Campo value needs its own case here, or its message
    // appears without moving the focus.
    switch (motivo->campo) {
    case NovoRel::Campo::IP:
        JvIPAddress1->setFocus();
        break;
    case NovoRel::Campo::Porta:
        Edit1->setFocus();
        break;
    case NovoRel::Campo::URL:
        edURL->setFocus();
        break;
    case NovoRel::Campo::Nome:
        Edit2->setFocus();
        break;
    case NovoRel::Campo::NumeroREP:
        edNumREPip->setFocus();
        break;
    case NovoRel::Campo::Login:
        edLogin->setFocus();
        break;
    }
    return true;
}

void TfmNovoRel::btAvancarClick()
{
    // An exception must not escape a slot into Qt's event loop. When a check or the storing of a
    // port throws ErroSistema, the message is shown and the wizard stays on the same page with its
    // data.
    try {
        switch (pagina()) {
        case Pagina::Bemvindo:
            vaiPara(Pagina::Tipoequip);
            break;
        case Pagina::Tipoequip:
            // Precedes the page change because it may also change the selected link, which the
            // link page shows and the last page relies on.
            aplicaModelo();
            vaiPara(NovoRel::DoEquipamento(equipamento()).proxima);
            break;
        case Pagina::TipoCom:
            vaiPara(NovoRel::PaginaDaLigacao(ligacao()));
            break;
        case Pagina::Tcp:
            if (!recusa(NovoRel::VerificaTcp(dados_, dados())))
                vaiPara(Pagina::NomeEquip);
            break;
        // These pages move on without a check of their own; their values are part of what
        // VerificaConclusao receives at the end.
        case Pagina::Serial:
        case Pagina::Modem:
            vaiPara(Pagina::NomeEquip);
            break;
        case Pagina::NomeEquip:
            if (recusa(NovoRel::VerificaConclusao(dados_, equipamento(), dados())))
                break;
            // The port is stored before accept(), so a failure here leaves the dialog open instead
            // of closing it as finished.
            gravaPortaNova();
            accept();
            break;
        }
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfmNovoRel::btAnteriorClick()
{
    // Going back leads to the model page, not to the page just before: from Tcp reached through
    // TipoCom, the user returns to Tipoequip. Advancing from there applies the model again.
    vaiPara(pagina() == Pagina::Tipoequip ? Pagina::Bemvindo : Pagina::Tipoequip);
}

void TfmNovoRel::SpeedButton1Click()
{
    ContextoNumeroREP contexto;
    contexto.pai = this;
    // The callback is set only if AbreREP exists; wrapping an empty function would make it look
    // available and throw when called.
    if (AbreREP)
        contexto.abreREP = [this](int porta) { return AbreREP(porta, this); };
    contexto.confirma = [](const QString& impressao) {
        return Mensagens::pergunta(TextoConfirmaCertificado(impressao));
    };
    // The query works on a snapshot of the fields, and each part of the result is optional: what
    // it does not bring leaves its field untouched.
    const ResultadoNumeroREP resultado = ConsultaNumeroREP(dados(), contexto);
    if (resultado.portaIP)
        Edit1->setText(*resultado.portaIP);
    if (resultado.numeroREP) {
        // Set before the text, because setText triggers marcaNumeroSimulado, which compares the
        // box with this value. A real number clears it.
        numeroSimulado_ = resultado.simulado ? *resultado.numeroREP : QString();
        edNumREPip->setText(*resultado.numeroREP);
        // Needed as well as the signal: setText with the text already in the box emits nothing,
        // yet the same number may have changed between real and simulated.
        marcaNumeroSimulado();
    }
    // An empty fingerprint does not erase one obtained by an earlier query; dados() keeps passing
    // that one on.
    if (!resultado.impressaoCertificado.isEmpty())
        impressao_ = resultado.impressaoCertificado;
    // Shown last, so the fields already hold the result while the message is read.
    if (resultado.caixa)
        Mensagens::mostrar(*resultado.caixa);
}

void TfmNovoRel::SpeedButton6Click()
{
    if (!BuscaConversor)
        return;
    // No value means no converter was chosen, and the address and port stay as typed.
    if (const std::optional<ConversorEscolhido> conversor = BuscaConversor(this)) {
        JvIPAddress1->setText(conversor->ip);
        Edit1->setText(QString::number(conversor->porta));
    }
}

void TfmNovoRel::reject()
{
    // Without a yes the dialog stays open with everything typed so far. Finishing goes through
    // accept() and does not ask.
    if (Mensagens::pergunta(QStringLiteral("Deseja cancelar o assistente?")))
        QDialog::reject();
}

void TfmNovoRel::marcaNumeroSimulado()
{
    // isHidden() tests an explicit hide, while isVisible() would also be false when the page is
    // not current, as when aplicaModelo calls this. Editing one digit of a simulated number
    // removes the mark, and typing it back restores it.
    lbNumREPSimulado->setVisible(!edNumREPip->isHidden() && !numeroSimulado_.isEmpty() &&
                                 edNumREPip->text() == numeroSimulado_);
}

void TfmNovoRel::gravaPortaNova()
{
    // A device without a number of its own keeps the one the clock is stored under.
    const Ligacao l = ligacao();
    // A TCP/IP clock uses no local port, so whatever the port lists show is ignored.
    if (l == Ligacao::TCPIP)
        return;
    // Links other than TCP/IP and modem, USB included, take the name from the serial list.
    const QString nome = l == Ligacao::Modem ? cbPortaModem->currentText() : cbPortaSerial->currentText();
    // Only a port flagged as new is written, and only the one in use; other new ports in the list
    // are left unstored. With an empty list the loop does nothing.
    for (const PortaSerial& porta : std::as_const(portas_))
        if (porta.novo && porta.nome == nome)
            PortasSeriais::GravaPorta(dados_.ArquivoIni, porta);
}
