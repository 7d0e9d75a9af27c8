/*
 * Edits one registered clock, the row on which the caller has left `tbColetor_`. montaTela builds
 * the widgets and registers in `campos_`, for each column, one function that shows the stored
 * value and one that reads the widget back. mostraLinha runs the first over the row, and
 * actOKExecute compares the second with the row and writes only the differences. The converter
 * search writes to the row before OK, so a pending edit counts as a change there and is dropped by
 * reject. Serial ports come from `portas_`, listed once in the constructor.
 */
#include "operations/relogios/TfmAltera.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/settings/IniFile.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"
#include "drivers/vendor/TfTopData.h"
#include "drivers/vendor/conversor/TfmConfigConversor.h"
#include "platform/serial/PortaCom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Items of a list whose stored value differs from its text.
struct Item
{
    // Read as UTF-8 for display, while `valor`, the code kept in the database, is read as Latin-1.
    const char* texto;
    const char* valor;
};

// The order must match PaginaAltera and the order in which montaTela adds the pages, since the
// index of this list is used directly as the page index. "Modem", for instance, is item 3 and page
// 3.
const Item Ligacoes[] = {
    {"Serial 232", "2"}, {"Tcp/IP", "T"}, {"USB", "U"}, {"Modem", "M"}, {"Serial 485", "4"}};
const Item ModosTrabalho[] = {
    {"Offline", "0"}, {"Online", "1"}, {"On/Off", "2"}, {"On/Off Ctrl Acesso", "3"}};
const Item Velocidades[] = {{"9600", "0"}, {"19200", "1"}, {"57600", "2"}, {"115200", "3"}};
// Indexes of the pages in PageControl1, compared with its current index to find which port and
// number lists are in use.
enum PaginaAltera
{
    Serial232,
    TCPIP,
    USB,
    Modem,
    Serial485
};

// The array size is deduced from the argument, so a new entry in a table needs no change here. The
// stored code goes into the item's data, where Seleciona looks it up.
template <std::size_t N> QComboBox* Lista(const Item (&itens)[N], QWidget* pai)
{
    auto* lista = new QComboBox(pai);
    for (const Item& item : itens)
        lista->addItem(QString::fromUtf8(item.texto), QString::fromLatin1(item.valor));
    return lista;
}

// Text and data are both the zero-filled number, so 7 is listed and read back as "07".
QComboBox* ListaNumeros(QWidget* pai)
{
    auto* lista = new QComboBox(pai);
    for (int n = 1; n <= 85; ++n) {
        const QString numero = QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
        lista->addItem(numero, numero);
    }
    return lista;
}

QLineEdit* Texto(int tamanho, QWidget* pai)
{
    auto* edit = new QLineEdit(pai);
    edit->setMaxLength(tamanho);
    return edit;
}

// Selects the item of the stored value; a value the list lacks is added under
// `textoAusente` (the value itself when empty), so it is kept.
void Seleciona(QComboBox* lista, const QString& valor, const QString& textoAusente = {})
{
    // An empty value with no matching item gives index -1, which clears the selection. currentData
    // then reads back as an empty string, so an unset column does not count as changed.
    int indice = lista->findData(valor);
    if (indice < 0 && !valor.isEmpty()) {
        lista->addItem(textoAusente.isEmpty() ? valor : textoAusente, valor);
        indice = lista->count() - 1;
    }
    lista->setCurrentIndex(indice);
}

// Models whose login and password boxes are shown; for the others mostraLinha hides them.
bool ComLoginESenha(const QString& modelo)
{
    using namespace Modelo;
    return modelo == HEXA || modelo == COMPAC || modelo == CLASS || modelo == SFADV || modelo == TOPD;
}

} // namespace

// The row must already be the clock to edit. `portas_` is filled before montaTela, which copies it
// into the port lists, and mostraLinha comes last because it needs the widgets and `campos_`.
TfmAltera::TfmAltera(Dataset& tbColetor, IniFile& ini, const FontePortasSeriais& portas, QWidget* parent)
    : QDialog(parent), tbColetor_(tbColetor), ini_(ini), portas_(PortasSeriais::Lista(ini, portas))
{
    setWindowTitle(QGuiApplication::applicationDisplayName());
    montaTela();
    mostraLinha();
}

void TfmAltera::montaTela()
{
    edDescricao = Texto(50, this);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    ckCatraca = new QCheckBox(QStringLiteral("Catraca"), this);
    cbUnidade = new QComboBox(this);
    cbUnidade->setObjectName(QStringLiteral("cbUnidade"));
    // A blank entry for a clock without a unit; its empty data is stored as null.
    cbUnidade->addItem(QString(), QString());
    Dataset unidades(QStringLiteral("qyUnidades"));
    // Uses the connection of the edited table. The list copies the texts, so the local dataset can
    // go away when this method ends.
    unidades.setConexao(tbColetor_.conexao().connectionName());
    unidades.setSql(
        QStringLiteral("select idunidade, descricao from tbunidade with (nolock) order by descricao"));
    unidades.abrir();
    for (int linha = 0; linha < unidades.registros(); ++linha) {
        unidades.irPara(linha);
        cbUnidade->addItem(unidades.texto(QStringLiteral("descricao")),
                           unidades.texto(QStringLiteral("idunidade")));
    }
    ckFiltraMesmaEmpresa = new QCheckBox(QStringLiteral("Filtrar colaboradores da mesma empresa"), this);
    lbLogin = new QLabel(QStringLiteral("Login"), this);
    edLogin = Texto(20, this);
    lbSenha = new QLabel(QStringLiteral("Senha"), this);
    edSenha = Texto(20, this);
    edSenha->setEchoMode(QLineEdit::Password);
    JvDBComboBox1 = Lista(Ligacoes, this);
    JvDBComboBox1->setObjectName(QStringLiteral("JvDBComboBox1"));
    cbModoCom = Lista(ModosTrabalho, this);

    PageControl1 = new QStackedWidget(this);
    auto* serial232 = new QWidget(PageControl1);
    cbPorta232 = new QComboBox(serial232);
    cbNumero232 = ListaNumeros(serial232);
    cbVelocidade = Lista(Velocidades, serial232);
    auto* f232 = new QFormLayout(serial232);
    f232->addRow(QStringLiteral("Porta"), cbPorta232);
    f232->addRow(QStringLiteral("Número"), cbNumero232);
    f232->addRow(QStringLiteral("Velocidade"), cbVelocidade);
    auto* tcpip = new QWidget(PageControl1);
    edIP = Texto(15, tcpip);
    edIP->setObjectName(QStringLiteral("edIP"));
    SpeedButton6 = new QToolButton(tcpip);
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    SpeedButton6->setText(QStringLiteral("..."));
    SpeedButton6->setToolTip(QStringLiteral("Procurar conversor"));
    connect(SpeedButton6, &QToolButton::clicked, this, &TfmAltera::SpeedButton6Click);
    auto* linhaIP = new QHBoxLayout;
    linhaIP->addWidget(edIP);
    linhaIP->addWidget(SpeedButton6);
    edPortaIP = Texto(5, tcpip);
    edURL = Texto(200, tcpip);
    edURL->setObjectName(QStringLiteral("edURL"));
    ckIPDinamico = new QCheckBox(QStringLiteral("IP Dinâmico"), tcpip);
    auto* fTcp = new QFormLayout(tcpip);
    fTcp->addRow(QStringLiteral("IP"), linhaIP);
    fTcp->addRow(QStringLiteral("Porta"), edPortaIP);
    fTcp->addRow(QStringLiteral("URL"), edURL);
    fTcp->addRow(QString(), ckIPDinamico);
    auto* usb = new QWidget(PageControl1);
    auto* modem = new QWidget(PageControl1);
    cbPortaModem = new QComboBox(modem);
    edFone = Texto(30, modem);
    cbNumeroModem = ListaNumeros(modem);
    auto* fModem = new QFormLayout(modem);
    fModem->addRow(QStringLiteral("Porta modem"), cbPortaModem);
    fModem->addRow(QStringLiteral("Fone"), edFone);
    fModem->addRow(QStringLiteral("Número"), cbNumeroModem);
    auto* serial485 = new QWidget(PageControl1);
    cbPorta485 = new QComboBox(serial485);
    cbNumero485 = ListaNumeros(serial485);
    auto* f485 = new QFormLayout(serial485);
    f485->addRow(QStringLiteral("Porta"), cbPorta485);
    f485->addRow(QStringLiteral("Número"), cbNumero485);
    // Pages are added in the order of PaginaAltera; another order would show the wrong page for a
    // link.
    for (QWidget* pagina : {serial232, tcpip, usb, modem, serial485})
        PageControl1->addWidget(pagina);
    for (QComboBox* lista : {cbPorta232, cbPortaModem, cbPorta485})
        listaPortas(lista);
    // Keeps the visible page in step with the chosen link, which also changes the lists that "com"
    // and "numrel" are read from.
    connect(JvDBComboBox1, &QComboBox::currentIndexChanged, PageControl1, &QStackedWidget::setCurrentIndex);

    edReciboAtual = Texto(9, this);
    // Nine digits at most, which still fits a 32-bit integer.
    edReciboAtual->setValidator(new QIntValidator(0, 999999999, edReciboAtual));
    edReciboLimite = Texto(9, this);
    edReciboLimite->setValidator(new QIntValidator(0, 999999999, edReciboLimite));
    auto* bobina = new QGroupBox(QStringLiteral("Previsão de uso da bobina"), this);
    auto* fBobina = new QHBoxLayout(bobina);
    fBobina->addWidget(new QLabel(QStringLiteral("Atual"), bobina));
    fBobina->addWidget(edReciboAtual);
    fBobina->addWidget(new QLabel(QStringLiteral("Limite"), bobina));
    fBobina->addWidget(edReciboLimite);

    auto* gerais = new QFormLayout;
    gerais->addRow(QStringLiteral("Descrição"), edDescricao);
    gerais->addRow(QString(), ckCatraca);
    gerais->addRow(QStringLiteral("Unidade"), cbUnidade);
    gerais->addRow(QString(), ckFiltraMesmaEmpresa);
    gerais->addRow(lbLogin, edLogin);
    gerais->addRow(lbSenha, edSenha);
    gerais->addRow(QStringLiteral("Tipo de comunicação"), JvDBComboBox1);
    gerais->addRow(QStringLiteral("Modo de trabalho"), cbModoCom);

    auto* actOK = new QAction(QStringLiteral("&OK"), this);
    actOK->setObjectName(QStringLiteral("actOK"));
    auto* actCancelar = new QAction(QStringLiteral("&Cancelar"), this);
    actCancelar->setObjectName(QStringLiteral("actCancelar"));
    actCancelar->setShortcut(Qt::Key_Escape);
    connect(actOK, &QAction::triggered, this, &TfmAltera::actOKExecute);
    connect(actCancelar, &QAction::triggered, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Alteração de equipamento"), this).painel);
    layout->addWidget(BarraAcoes({actOK, actCancelar}, this));
    layout->addLayout(gerais);
    layout->addWidget(PageControl1);
    layout->addWidget(bobina);
    setMinimumWidth(560);

    // Each call adds one entry to `campos_`. An editable widget left out here would neither show
    // the stored value nor be saved.
    liga(QStringLiteral("descricao"), edDescricao);
    liga(QStringLiteral("catraca"), ckCatraca);
    // Bound by hand rather than through liga, because a unit id missing from the list is shown as
    // a blank while its id stays in the item's data. Pressing OK therefore does not clear it.
    campos_.append(
        {QStringLiteral("idunidade"),
         [this](const QString& v) { Seleciona(cbUnidade, v, QStringLiteral(" ")); }, // no such unit
         [this]() { return cbUnidade->currentData().toString(); }});
    liga(QStringLiteral("filtramesmaempresa"), ckFiltraMesmaEmpresa);
    liga(QStringLiteral("loginhexa"), edLogin);
    liga(QStringLiteral("senhahexa"), edSenha);
    liga(QStringLiteral("tipocomunicacao"), JvDBComboBox1);
    liga(QStringLiteral("modocom"), cbModoCom);
    liga(QStringLiteral("velocidade"), cbVelocidade);
    liga(QStringLiteral("ip"), edIP);
    liga(QStringLiteral("portaip"), edPortaIP);
    liga(QStringLiteral("url"), edURL);
    liga(QStringLiteral("ipdinamico"), ckIPDinamico);
    liga(QStringLiteral("telefone"), edFone);
    liga(QStringLiteral("qtdreciboatual"), edReciboAtual);
    liga(QStringLiteral("qtdrecibo"), edReciboLimite);
    // The port and the number live on three pages: the page of the link gives them.
    const auto daPagina = [this](QComboBox* s232, QComboBox* modem, QComboBox* s485) {
        switch (PageControl1->currentIndex()) {
        case Serial232:
            return s232;
        case Modem:
            return modem;
        case Serial485:
            return s485;
        // The TCP/IP and USB pages have neither list.
        default:
            return static_cast<QComboBox*>(nullptr);
        }
    };
    // Binds the two columns with the same code, each with its lists in the order serial 232,
    // modem, serial 485.
    for (const auto& par :
         {std::pair{QStringLiteral("com"), std::array{cbPorta232, cbPortaModem, cbPorta485}},
          std::pair{QStringLiteral("numrel"), std::array{cbNumero232, cbNumeroModem, cbNumero485}}}) {
        const QString coluna = par.first;
        const auto listas = par.second;
        campos_.append(
            {coluna,
             [listas, coluna](const QString& v) {
                 // The column holds only the port's number, so a port that is not listed now is
                 // shown under the name built by PortaCom::Nome. A missing clock number is shown
                 // as it is.
                 const QString ausente = coluna == QLatin1String("com") ? PortaCom::Nome(v.toInt()) : v;
                 // All three lists get the stored value, not just the visible one, so changing the
                 // link keeps the same port and number selected.
                 for (QComboBox* lista : listas)
                     Seleciona(lista, v, ausente);
             },
             [this, coluna, listas, daPagina]() {
                 QComboBox* lista = daPagina(listas[0], listas[1], listas[2]);
                 // On a page without these lists the stored value is handed back, so actOKExecute
                 // sees no change and the column keeps its content.
                 return lista ? lista->currentData().toString() : tbColetor_.texto(coluna).trimmed();
             }});
    }
}

// The text is trimmed on reading because the stored side is trimmed too; stray spaces around it do
// not count as a change.
void TfmAltera::liga(const QString& coluna, QLineEdit* edit)
{
    campos_.append({coluna, [edit](const QString& v) { edit->setText(v); },
                    [edit]() { return edit->text().trimmed(); }});
}

// Only "S" ticks the box. Reading back depends on the former value: an empty one left unticked
// stays empty, "S" unticked becomes "N", and a ticked box gives "S".
void TfmAltera::liga(const QString& coluna, QCheckBox* caixa)
{
    campos_.append({coluna, [caixa](const QString& v) { caixa->setChecked(v == QLatin1String("S")); },
                    [caixa, coluna, this]() {
                        const QString antes = tbColetor_.texto(coluna).trimmed();
                        // An unset flag stays unset while the box stays unticked.
                        if (!caixa->isChecked() && antes != QLatin1String("S"))
                            return antes;
                        return caixa->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
                    }});
}

// Works on the item's data, not its text. Seleciona adds a stored code that the list lacks, so it
// survives an OK.
void TfmAltera::liga(const QString& coluna, QComboBox* lista)
{
    campos_.append({coluna, [lista](const QString& v) { Seleciona(lista, v); },
                    [lista]() { return lista->currentData().toString(); }});
}

// The number goes into the data as text, the form in which "com" is compared and stored.
void TfmAltera::listaPortas(QComboBox* lista)
{
    for (const PortaSerial& porta : std::as_const(portas_))
        lista->addItem(porta.nome, QString::number(porta.numero));
}

// Fills the widgets from the row, then adapts the form to the clock's model.
void TfmAltera::mostraLinha()
{
    for (const Campo& campo : std::as_const(campos_))
        campo.mostra(tbColetor_.texto(campo.coluna).trimmed());
    // Needed besides the connected signal, which is not emitted when the list's index stays the
    // same. With no link selected the index is -1, and qMax brings up page 0.
    PageControl1->setCurrentIndex(qMax(0, JvDBComboBox1->currentIndex()));
    const QString modelo = tbColetor_.texto(QStringLiteral("tipoequipamento")).trimmed();
    for (QWidget* w : std::initializer_list<QWidget*>{lbLogin, edLogin, lbSenha, edSenha})
        w->setVisible(ComLoginESenha(modelo));
    // A Top Data clock keeps its CPF and key in the same two columns that hold login and password
    // for other models, so only the labels change.
    const bool topData = modelo == Modelo::TOPD;
    lbLogin->setText(topData ? QStringLiteral("CPF:") : QStringLiteral("Login"));
    lbSenha->setText(topData ? QStringLiteral("Chave:") : QStringLiteral("Senha"));
    Habilita7X(false);
}

// Switches the four controls together. A disabled widget still takes part in `campos_`, so its
// stored value is shown and read back as usual.
void TfmAltera::Habilita7X(bool habilita)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ckCatraca, JvDBComboBox1, cbModoCom, SpeedButton6})
        w->setEnabled(habilita);
}

void TfmAltera::SpeedButton6Click()
{
    // Without a choice, neither the row nor the boxes change.
    const std::optional<ConversorEscolhido> conversor = EscolheConversor(this);
    if (!conversor)
        return;
    try {
        // The row is put into editing and receives the address at once, but nothing is saved until
        // actOKExecute calls gravar. An error leaves the boxes as they were.
        tbColetor_.editar();
        tbColetor_.setCampo(QStringLiteral("portaip"), QString::number(conversor->porta));
        tbColetor_.setCampo(QStringLiteral("ip"), conversor->ip);
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    // The boxes follow the row. Otherwise actOKExecute would find the old address in them and
    // write it back over the new one.
    edIP->setText(conversor->ip);
    edPortaIP->setText(QString::number(conversor->porta));
}

// "Cancelar", Escape and closing the window all come through here, so the edit that
// SpeedButton6Click may have opened is dropped before the dialog ends.
void TfmAltera::reject()
{
    tbColetor_.cancelar();
    QDialog::reject();
}

void TfmAltera::actOKExecute()
{
    // The differences are gathered before the row is put into editing, so the refusals below can
    // return without having altered it.
    QList<std::pair<QString, QString>> mudancas;
    for (const Campo& campo : std::as_const(campos_)) {
        const QString valor = campo.valor();
        if (valor != tbColetor_.texto(campo.coluna).trimmed())
            mudancas.append({campo.coluna, valor});
    }
    // The URL is required only while the chosen link is TCP/IP ("T"); with another link a ticked
    // box does not hold the dialog.
    if (ckIPDinamico->isChecked() && edURL->text().trimmed().isEmpty() &&
        JvDBComboBox1->currentData().toString() == QLatin1String("T")) {
        Mensagens::informacao(QStringLiteral("Favor informar a URL!"));
        edURL->setFocus();
        return;
    }
    if (tbColetor_.texto(QStringLiteral("tipoequipamento")).trimmed() == Modelo::TOPD) {
        // RecusaCpfTopData answers with the message to show, or with nothing when the login is
        // accepted.
        if (const std::optional<QString> cpf = RecusaCpfTopData(edLogin->text().trimmed())) {
            Mensagens::informacao(*cpf);
            edLogin->setFocus();
            return;
        }
    }
    // The second condition covers a converter chosen without further typing: row and boxes already
    // agree, so `mudancas` is empty although the row still has to be saved.
    if (!mudancas.isEmpty() || tbColetor_.estado() == Dataset::Estado::Editando) {
        try {
            tbColetor_.editar();
            // An emptied box is stored as null, not as an empty string.
            for (const auto& [coluna, valor] : std::as_const(mudancas))
                tbColetor_.setCampo(coluna, valor.isEmpty() ? QVariant() : QVariant(valor));
            // Written with each save, whichever column changed; an OK without changes leaves it
            // alone.
            tbColetor_.setCampo(QStringLiteral("recebeuconfig"), QStringLiteral("N"));
            tbColetor_.gravar();
        } catch (const ErroSistema& e) {
            // Ends the edit so that the row is not left half changed. The dialog stays open with
            // the typed values, converter address included, and the next OK compares them with the
            // restored row again.
            if (tbColetor_.estado() == Dataset::Estado::Editando)
                tbColetor_.cancelar();
            Mensagens::erro(e.mensagem());
            return;
        }
        // A device without a number of its own keeps the one it was stored under.
        try {
            // Runs after the row is saved, so a number is written to the ini only once a clock
            // uses it. Of the listed ports, just a new one whose number equals the stored "com"
            // qualifies.
            for (const PortaSerial& porta : std::as_const(portas_))
                if (porta.novo &&
                    QString::number(porta.numero) == tbColetor_.texto(QStringLiteral("com")).trimmed())
                    PortasSeriais::GravaPorta(ini_, porta);
        } catch (const ErroSistema& e) {
            // The clock is already saved at this point, so the error is reported and the dialog
            // still closes as accepted.
            Mensagens::erro(e.mensagem());
        }
    }
    accept();
}
