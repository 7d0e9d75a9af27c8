/*
 * Runs the dialog that chooses the serial port of two readers and the kind of iButton reader. The
 * constructor builds the widgets and then fills them from the ini file, and OK writes the choices
 * back. The port boxes are filled from portas_ in its own order, so a box index is also an index
 * into portas_; code that changes one must change the other.
 */
#include "app/TfConfGeral.h"

#include "core/settings/ChavesIni.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// TIPOIBUTTON by the position in "Modelo".
constexpr int TiposIButton[] = {1, 6};

} // namespace

// The widgets must exist before FormCreate() selects values in them.
TfConfGeral::TfConfGeral(IniFile& ini, const FontePortasSeriais& fonte, QWidget* pai)
    : QDialog(pai), ini_(ini), fonte_(fonte)
{
    setObjectName(QStringLiteral("fConfGeral"));
    montaTela();
    FormCreate();
}

void TfConfGeral::montaTela()
{
    cbIbutton = new QComboBox(this);
    cbIbutton->setObjectName(QStringLiteral("cbIbutton"));
    cbModelo = new QComboBox(this);
    cbModelo->setObjectName(QStringLiteral("cbModelo"));
    // The order must match TiposIButton: "Serial" is stored as 1 and "USB" as 6.
    cbModelo->addItems({QStringLiteral("Serial"), QStringLiteral("USB")});
    cbProximidade = new QComboBox(this);
    cbProximidade->setObjectName(QStringLiteral("cbProximidade"));

    actOK = new QAction(QStringLiteral("&OK"), this);
    actOK->setObjectName(QStringLiteral("actOK"));
    actOK->setShortcut(QKeySequence(Qt::Key_F3));
    actCancelar = new QAction(QStringLiteral("&Cancelar"), this);
    actCancelar->setObjectName(QStringLiteral("actCancelar"));

    auto* campos = new QFormLayout;
    campos->setContentsMargins(10, 6, 10, 10);
    campos->addRow(QStringLiteral("Ibutton"), cbIbutton);
    campos->addRow(QStringLiteral("Modelo"), cbModelo);
    campos->addRow(QStringLiteral("Proximidade"), cbProximidade);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Configurações gerais"), this).painel);
    layout->addWidget(BarraAcoes({actOK, actCancelar}, this));
    layout->addLayout(campos);
    layout->addStretch(1);
    resize(420, 220);

    connect(actOK, &QAction::triggered, this, &TfConfGeral::actOKExecute);
    // Cancelling closes the dialog without writing, as the boxes are saved only by actOKExecute().
    connect(actCancelar, &QAction::triggered, this, &QDialog::reject);
}

void TfConfGeral::FormCreate()
{
    // A kind not in the list leaves "Modelo" empty.
    const int tipo = ler(ini_, Chaves::TipoIButton);
    const auto* tipoNaLista = std::find(std::begin(TiposIButton), std::end(TiposIButton), tipo);
    // The distance from the start of the table is the box index, so a stored 6 selects position 1,
    // "USB".
    cbModelo->setCurrentIndex(
        tipoNaLista == std::end(TiposIButton) ? -1 : int(tipoNaLista - std::begin(TiposIButton)));
    setWindowTitle(QCoreApplication::applicationName());
    ListaPortasSeriais();
}

// Reads the ports again and selects the saved one in each box.
void TfConfGeral::ListaPortasSeriais()
{
    portas_ = PortasSeriais::Lista(ini_, fonte_);
    const int porta = ler(ini_, Chaves::LeitorPorta), portaProx = ler(ini_, Chaves::LeitorPortaProx);
    for (QComboBox* lista : {cbIbutton, cbProximidade}) {
        lista->clear();
        for (const PortaSerial& p : std::as_const(portas_))
            lista->addItem(p.nome);
        // A combo box selects its first item by itself once it gets one. Resetting to -1 keeps a
        // port nobody chose from looking like the saved one.
        lista->setCurrentIndex(-1);
    }
    // A saved port that is not in the list matches nothing, so its box stays empty and OK will ask
    // for a choice.
    for (qsizetype i = 0; i < portas_.size(); ++i) {
        if (portas_.at(i).numero == porta)
            cbIbutton->setCurrentIndex(int(i));
        if (portas_.at(i).numero == portaProx)
            cbProximidade->setCurrentIndex(int(i));
    }
}

// Both readers need a port. The table ties each box to its ini key and its message, so one loop
// serves both, and the dialog closes only when everything has been written.
void TfConfGeral::actOKExecute()
{
    const struct
    {
        QComboBox* lista;
        const ChaveInteiro& chave;
        const char* mensagem;
    } leitores[] = {
        {cbIbutton, Chaves::LeitorPorta, "Escolha a porta serial do leitor Ibutton."},
        {cbProximidade, Chaves::LeitorPortaProx, "Escolha a porta serial do leitor de proximidade."},
    };
    try {
        for (const auto& leitor : leitores) {
            const int indice = leitor.lista->currentIndex();
            // The focus goes to the box without a choice, and the dialog stays open.
            if (indice < 0 || indice >= portas_.size()) {
                leitor.lista->setFocus();
                Mensagens::erro(QString::fromUtf8(leitor.mensagem));
                return;
            }
            const PortaSerial& porta = portas_.at(indice);
            PortasSeriais::GravaPorta(ini_, porta);
            gravar(ini_, leitor.chave, porta.numero);
        }
        // With "Modelo" empty nothing is written, so a stored kind that the list does not know
        // survives an OK.
        if (cbModelo->currentIndex() >= 0)
            gravar(ini_, Chaves::TipoIButton, TiposIButton[cbModelo->currentIndex()]);
    } catch (const ErroSistema& e) {
        // After a failed write the dialog stays open with the choices still in the boxes, so the
        // user can try again.
        Mensagens::erro(e.mensagem());
        return;
    }
    accept();
}
