/*
 * Builds and runs the main window of a time-clock manager: the clock list, side buttons, menus,
 * status bar and the dialogs opened from them. Menu entries and buttons pass through
 * executaComando, which checks the operator's permission and runs a stored closure inside
 * protegido, where errors become message boxes. Dialogs for one clock are registered by
 * destination in defineJanelas and get their values from a CamposJanela. These routines share
 * Kernel1 and the current record of dmDados->tbColetor. The constructor builds widgets before the
 * kernel, permissions load at the first show, and closing destroys Kernel1, which turns later
 * commands into no-ops.
 */
#include "app/TfmMain.h"

#include "app/BackupServidor.h"
#include "app/ExportaColaboradores.h"
#include "app/ImagensRelogio.h"
#include "app/ListaEquipamentos.h"
#include "app/TfConfGeral.h"
#include "app/inicio/Inicializacao.h"
#include "core/Globais.h"
#include "core/backup/TfmBackupMySQL.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/MotorBanco.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/ArquivoParaGravar.h"
#include "core/ui/Mensagens.h"
#include "core/ui/TfSobre.h"
#include "core/usuarios/AbreUsuarios.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"
#include "drivers/henry/7x/TfmAcionamentos.h"
#include "drivers/henry/7x/TfmConfig.h"
#include "drivers/henry/7x/TfmFeriados.h"
#include "drivers/henry/7x/TfmFormatacao.h"
#include "drivers/henry/7x/TfmListaAcesso.h"
#include "drivers/henry/7x/TfmMensagensPadrao.h"
#include "drivers/henry/7x/TfmMsgEspecificas.h"
#include "drivers/henry/hexa/TfmConfigHexa.h"
#include "drivers/henry/prisma/TfmConfigPrisma.h"
#include "drivers/henry/superfacil/TfmConfigSuperfacil.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/TfREPDimep.h"
#include "drivers/vendor/conversor/TfmConfigConversor.h"
#include "drivers/vendor/serialrep/MensagemRetornoREP.h"
#include "operations/biometria/JanelaFilaBiometria.h"
#include "operations/colaboradores/TfEnviaRecebeColaborador.h"
#include "operations/colaboradores/TfEnvioPrismaGeral.h"
#include "operations/colaboradores/TfTrocaRelogio.h"
#include "operations/colaboradores/TfmColaboradoresREP.h"
#include "operations/digitais/TfmDigital.h"
#include "operations/digitais/TfmDigitalPrisma.h"
#include "operations/coleta/ColetaDimep.h"
#include "operations/coleta/RegistrosColeta7x.h"
#include "operations/coleta/TfQuillom.h"
#include "operations/coleta/TfmColeta.h"
#include "operations/coleta/TfmColetaREP.h"
#include "operations/datahora/DataHoraAtual.h"
#include "operations/datahora/TfEnviaDataHora.h"
#include "operations/datahora/TfmDataHora.h"
#include "operations/empresa/TfEnviaRecebeEmpresa.h"
#include "operations/relogios/EntradasREP.h"
#include "operations/relogios/TfLogEnviaFunc.h"
#include "operations/relogios/TfMostraInfoRel.h"
#include "operations/relogios/TfTrocaBobina.h"
#include "operations/relogios/TfmAltera.h"
#include "operations/relogios/TfmNovoRel.h"
#include "platform/kernel7x/Kernel7xSimulado.h"
#include "platform/serial/PortaCom.h"
#include "registers/afd/TfImportaAFD.h"
#include "registers/afd/TfReemissao.h"
#include "registers/afd/TfSelecioneRelogio.h"
#include "registers/agenda/TfAgendaExporta.h"
#include "registers/agenda/TfmAgendamento.h"
#include "registers/associacao/TfAssociaGrupoRelogio.h"
#include "registers/exporta/TfExportaTxtREP.h"
#include "registers/bloqueios/TfAddListaBloqueioColab.h"
#include "registers/cadastros/TfEscala.h"
#include "registers/cadastros/TfFeriados.h"
#include "registers/cadastros/TfGrupoRelogio.h"
#include "registers/cadastros/TfmCCustos.h"
#include "registers/cadastros/TfmDeptos.h"
#include "registers/cadastros/TfmEmpresa.h"
#include "registers/cadastros/TfmUnidades.h"
#include "registers/colaboradores/TfmColaboradores.h"
#include "registers/exporta/TfExportaAFD.h"
#include "registers/exporta/TfmExporta.h"
#include "registers/exporta/TfmExportaPontos.h"
#include "registers/importa/TfmImporta.h"
#include "registers/relatorios/TfRelReferencia.h"
#include "registers/relatorios/TfVisualizaPontos.h"
#include "registers/tarvelon/ImportacaoAFDTarvelon.h"
#include "registers/tarvelon/TfIntegracao.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Width in pixels of the status bar panels, except the last, which stretches.
inline constexpr int LarguraPainel = 200;
// Milliseconds, shared by tmAtualizaRelogios and tmTimeoutRodape; a footer message therefore stays
// for at most 5 seconds.
inline constexpr int IntervaloTimers = 5000;

// For identifiers in plain ASCII, such as object and command names. Texts shown to the operator
// carry accents and go through QString::fromUtf8 instead, since Latin-1 would split each accented
// letter in two.
QString nome(const char* texto)
{
    return QString::fromLatin1(texto);
}

} // namespace

// dmDados must already exist: it is dereferenced in the initializer list and again for the
// connection name and the settings. An empty fabricaKernel selects Kernel7xSimulado. When the
// kernel version is refused the constructor returns early, leaving the kernel signals unconnected
// and the stored view settings unapplied, while the window stays hidden through setVisible.
TfmMain::TfmMain(FabricaKernel fabricaKernel, QWidget* pai)
    : JanelaPrincipal(pai), importacaoRH_(std::make_unique<ImportacaoAFDTarvelon>(*dmDados)),
      resolucao_(new ResolucaoEnderecos(this))
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(TituloAplicacao);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    resize(837, 628);
    // primaryScreen() is null when no screen is attached; the window then keeps its default
    // position.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    qyListaColetores = new Dataset(QStringLiteral("qyListaColetores"), this);
    qyListaColetores->setConexao(dmDados->ConexaoBD.nome());
    // montaTela comes first because the version check below writes into paineis_ and
    // DefineExibicao changes lvEquipamentos. montaMenus must also run before the end of the
    // constructor, which uses m310, Lista1 and cones1.
    montaTela();
    montaMenus();
    defineComandos();
    defineJanelas();
    // Installed on the application, not on the window, so that eventFilter sees F9 whichever
    // control has the focus.
    qApp->installEventFilter(this);

    // The closures of defineComandos and defineJanelas were stored while Kernel1 was still null.
    // That works because they read the member when they run; a closure that copied Kernel1.get()
    // at registration would keep a null pointer.
    Kernel1 = fabricaKernel ? fabricaKernel() : std::make_unique<Kernel7xSimulado>();
    if (!VerificaVersaoKernel())
        return;
    // Connected only after the version was accepted, so no handler here runs for a refused kernel.
    connect(Kernel1.get(), &Kernel7x::OnRegistro, this, &TfmMain::Kernel1Registro);
    connect(Kernel1.get(), &Kernel7x::OnProgresso, this, &TfmMain::Kernel1Progresso);
    connect(Kernel1.get(), &Kernel7x::OnExistOff, this, &TfmMain::Kernel1ExistOff);
    connect(Kernel1.get(), &Kernel7x::OnColetaEventos, this, &TfmMain::Kernel1ColetaEventos);
    // setChecked() does not emit triggered(), so restoring the tick neither runs m310Click nor
    // writes the setting back.
    m310->setChecked(ler(dmDados->ArquivoIni, Chaves::ExibirInativos));
    // Only the exact text "ICONE" gives icons; a stored "LISTA" or another value gives the list.
    DefineExibicao(ler(dmDados->ArquivoIni, Chaves::Exibir) == QLatin1String("ICONE"));
}

// Defaulted here, where the headers of the owned objects are included: std::unique_ptr needs the
// complete type to delete them.
TfmMain::~TfmMain() = default;

// Compares the whole version text, so a newer kernel is refused just like an older one. On a
// mismatch it tells the operator both versions, closes the database, marks the window as ending
// and queues the quit. The quit has to be queued because QCoreApplication::quit() does nothing
// while the event loop is not yet running, as is the case during construction.
bool TfmMain::VerificaVersaoKernel()
{
    const QString versao = Kernel1->LeVersao();
    if (versao == VersaoKernelExigida) {
        paineis_[2]->setText(QStringLiteral("Versão do Kernel: ") + versao);
        return true;
    }
    Mensagens::informacao(QStringLiteral("Versão do kernel para essa aplicação: ") + VersaoKernelExigida +
                          QStringLiteral("\nVersão do kernel em uso: ") + versao +
                          QStringLiteral("\nO sistema não pode continuar."));
    dmDados->ConexaoBD.fecha();
    // Must be set before the caller shows the window: setVisible reads it to keep the window off
    // the screen until the queued quit is handled.
    encerrando_ = true;
    // The run ends as soon as the message loop starts.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return false;
}

// show() ends up here, so a caller needs no check of its own after a refused kernel. With
// encerrando_ set, a request to show becomes a request to hide, showEvent does not arrive and
// FormShow does not load permissions or clocks.
void TfmMain::setVisible(bool visivel)
{
    JanelaPrincipal::setVisible(visivel && !encerrando_);
}

// Puts the button strip on the left and, to its right, the search field, the clock list beside the
// details panel, and the communication history. The signal connections stand at the end because
// they need the widgets created above them.
void TfmMain::montaTela()
{
    auto* central = new QWidget(this);
    auto* colunas = new QHBoxLayout(central);
    colunas->setContentsMargins(0, 0, 0, 0);
    colunas->setSpacing(0);
    colunas->addWidget(montaBotoes());

    auto* direita = new QVBoxLayout;
    direita->setContentsMargins(6, 6, 6, 6);
    auto* pesquisa = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("Pesquisar:"), central);
    Edit1 = new QLineEdit(central);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(260);
    rotulo->setBuddy(Edit1);
    pesquisa->addWidget(rotulo);
    pesquisa->addWidget(Edit1);
    pesquisa->addStretch();
    direita->addLayout(pesquisa);

    auto* meio = new QHBoxLayout;
    lvEquipamentos = new ListaEquipamentos(central);
    meio->addWidget(lvEquipamentos, 1);
    meio->addWidget(montaDetalhes());
    direita->addLayout(meio, 1);

    reStatus = new QTextEdit(central);
    reStatus->setObjectName(QStringLiteral("reStatus"));
    reStatus->setReadOnly(true);
    reStatus->setToolTip(QStringLiteral("Histórico da comunicação"));
    reStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reStatus->setFixedHeight(110);
    direita->addWidget(reStatus);
    colunas->addLayout(direita, 1);
    setCentralWidget(central);

    sbRodape = new QStatusBar(this);
    sbRodape->setObjectName(QStringLiteral("sbRodape"));
    // The index is the panel's role: 0 takes the passing messages of MensagemRodape, 1 the company
    // set by MostraEmpresa, 2 the kernel version. Changing the order or dropping below three
    // panels breaks those fixed indexes.
    for (int i = 0; i < NumeroPaineis; ++i) {
        auto* painel = new QLabel(sbRodape);
        painel->setObjectName(QStringLiteral("painel%1").arg(i));
        const bool ultimo = i == NumeroPaineis - 1;
        if (!ultimo)
            painel->setFixedWidth(LarguraPainel);
        sbRodape->addWidget(painel, ultimo ? 1 : 0); // the last one takes what is left
        paineis_[static_cast<std::size_t>(i)] = painel;
    }
    paineis_[2]->setAlignment(Qt::AlignCenter);
    setStatusBar(sbRodape);

    // setInterval() does not start a timer. Both are created stopped, and tmTimeoutRodape is
    // started by MensagemRodape.
    tmAtualizaRelogios = new QTimer(this);
    tmAtualizaRelogios->setObjectName(QStringLiteral("tmAtualizaRelogios"));
    tmAtualizaRelogios->setInterval(IntervaloTimers);
    connect(tmAtualizaRelogios, &QTimer::timeout, this, &TfmMain::tmAtualizaRelogiosTimer);
    tmTimeoutRodape = new QTimer(this);
    tmTimeoutRodape->setObjectName(QStringLiteral("tmTimeoutRodape"));
    tmTimeoutRodape->setInterval(IntervaloTimers);
    connect(tmTimeoutRodape, &QTimer::timeout, this, &TfmMain::tmTimeoutRodapeTimer);

    // The waiting panel belongs to the window but to no layout, so it floats over the central
    // widget and has to be placed by hand, which ColetaDimep does. The filled background keeps the
    // list from showing through.
    Panel10 = new QFrame(this);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    Panel10->setFrameShape(QFrame::Box);
    Panel10->setAutoFillBackground(true);
    auto* aguarde = new QLabel(
        TextoDoComponente(ComponenteFabricante::WatchComm, QStringLiteral("Coletando, por favor aguarde...")),
        Panel10);
    aguarde->setAlignment(Qt::AlignCenter);
    ProgressBar2 = new QProgressBar(Panel10);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    // Values from TfREPDimep::progresso go straight into this bar, so they are read as 0 to 100;
    // QProgressBar ignores a value outside its range.
    ProgressBar2->setRange(0, 100);
    auto* painel10 = new QVBoxLayout(Panel10);
    painel10->addWidget(aguarde);
    painel10->addWidget(ProgressBar2);
    Panel10->resize(320, 80);
    // Needed explicitly: a child that was never hidden would appear together with the window.
    Panel10->hide();

    connect(lvEquipamentos, &ListaEquipamentos::selecaoMudou, this, &TfmMain::lvEquipamentosSelectItem);
    connect(lvEquipamentos, &ListaEquipamentos::menuPedido, this, &TfmMain::MostraOpcoes);
    connect(Edit1, &QLineEdit::textChanged, this, &TfmMain::Edit1Change);
    connect(resolucao_, &ResolucaoEnderecos::resolvido, this, &TfmMain::EnderecoResolvido);
}

// Creates the side strip from a table, one tool button per row. The stretch after the buttons
// pushes ProgressBar1 to the bottom.
QWidget* TfmMain::montaBotoes()
{
    auto* Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedWidth(99);
    Panel4->setFrameShape(QFrame::StyledPanel);
    auto* coluna = new QVBoxLayout(Panel4);
    coluna->setContentsMargins(2, 6, 2, 6);
    // One row of the strip. nome is both the object name and the key of the button's permission,
    // while comando names the closure to run; the two differ when a button repeats a menu entry.
    struct Botao
    {
        const char* nome;
        const char* caption;
        const char* hint;
        QStyle::StandardPixmap imagem;
        const char* comando;
    };
    // The row "bm7" with "m21" makes a click call executaComando("bm7", "m21"): the permission
    // looked up is that of bm7, the code run is that registered for the menu entry m21. "AAA2" has
    // no menu entry and is its own command.
    const Botao botoes[] = {
        {"bm7", "&Novo", "Clique para adicionar novo equipamento", QStyle::SP_FileDialogNewFolder, "m21"},
        {"bm1", "Emp&resas", "Cadastro de empresas", QStyle::SP_DirHomeIcon, "m11"},
        {"bm3", "Co&laboradores", "Cadastro de colaboradores", QStyle::SP_FileDialogContentsView, "m14"},
        {"AAA2", "&Desativar USB",
         "Para equipamentos USB, quando conectados, clique neste botão para poder removê-los do sistema",
         QStyle::SP_BrowserStop, "AAA2"},
    };
    for (const Botao& b : botoes) {
        auto* botao = new QToolButton(Panel4);
        botao->setObjectName(nome(b.nome));
        botao->setText(QString::fromUtf8(b.caption));
        botao->setToolTip(QString::fromUtf8(b.hint));
        botao->setIcon(style()->standardIcon(b.imagem));
        botao->setIconSize(QSize(32, 32));
        botao->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        botao->setAutoRaise(true);
        botao->setFixedSize(93, 64);
        // Copied into strings that the lambda captures by value, because b refers to a local array
        // that is gone when the button is clicked.
        const QString origem = nome(b.nome), comando = nome(b.comando);
        connect(botao, &QToolButton::clicked, this,
                [this, origem, comando] { executaComando(origem, comando); });
        coluna->addWidget(botao);
    }
    coluna->addStretch();
    // The default target of progress: BarraProgresso returns it while no dialog has supplied its
    // own bar, and Kernel1Progresso shows and hides it.
    ProgressBar1 = new QProgressBar(Panel4);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(14);
    ProgressBar1->hide();
    coluna->addWidget(ProgressBar1);
    return Panel4;
}

// Builds the panel for the selected clock with its labels still empty, and returns it hidden. The
// labels are members so that other methods can fill them; Label4, for instance, receives the
// record count from the TfmColeta and TfmConfig dialogs.
QGroupBox* TfmMain::montaDetalhes()
{
    gbDados = new QGroupBox(QStringLiteral("Equipamento selecionado"), this);
    gbDados->setObjectName(QStringLiteral("gbDados"));
    gbDados->setFixedWidth(230);
    auto* coluna = new QVBoxLayout(gbDados);
    // Creates each label as a child of gbDados. The object names matter to findChild lookups, and
    // the word wrap keeps long texts inside the fixed width of 230 pixels.
    const auto rotulo = [this](const char* nomeRotulo, const char* hint = "") {
        auto* l = new QLabel(gbDados);
        l->setObjectName(nome(nomeRotulo));
        l->setToolTip(QString::fromUtf8(hint));
        l->setWordWrap(true);
        return l;
    };
    Image1 = rotulo("Image1", "Tipo de comunicação");
    Image1->setFixedSize(80, 80);
    Label1 = rotulo("Label1", "Nome do equipamento");
    QFont negrito = Label1->font();
    negrito.setBold(true);
    negrito.setPointSize(10);
    Label1->setFont(negrito);
    Label2 = rotulo("Label2");
    Label3 = rotulo("Label3");
    Label4 = rotulo("Label4");
    coluna->addWidget(Image1, 0, Qt::AlignHCenter);
    for (QLabel* l : {Label1, Label2, Label3, Label4})
        coluna->addWidget(l);

    GroupBox1 = new QGroupBox(QStringLiteral("Última coleta"), gbDados);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setToolTip(QStringLiteral("Dados da última coleta"));
    GroupBox1->setAutoFillBackground(true);
    GroupBox1->setBackgroundRole(QPalette::Button);
    auto* coleta = new QVBoxLayout(GroupBox1);
    // Created under gbDados like the others, but adding them to the layout of GroupBox1 moves them
    // to that parent, so they show and hide with the group.
    Label5 = rotulo("Label5");
    Label6 = rotulo("Label6");
    coleta->addWidget(Label5);
    coleta->addWidget(Label6);
    coluna->addWidget(GroupBox1);
    coluna->addStretch();
    // Hidden, the panel keeps its room: the icons are laid out for it from the start and
    // never move under the mouse when a clock is selected.
    QSizePolicy politica = gbDados->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    gbDados->setSizePolicy(politica);
    gbDados->hide();
    return gbDados;
}

// Adds an entry whose single name serves three purposes: object name, permission key and command
// name. AplicaPermissoes finds the action by it and executaComando looks up the closure with it,
// so a renamed entry must be renamed in defineComandos and in the permission table too. The action
// belongs to the window, not to the menu. It is returned so that the caller can hide it or make it
// checkable.
QAction* TfmMain::item(QMenu* menu, const char* nomeItem, const QString& caption)
{
    auto* acao = new QAction(caption, this);
    acao->setObjectName(nome(nomeItem));
    menu->addAction(acao);
    const QString n = nome(nomeItem);
    connect(acao, &QAction::triggered, this, [this, n] { executaComando(n, n); });
    return acao;
}

// A null pai puts the menu on the menu bar; otherwise it becomes a submenu of pai.
QMenu* TfmMain::submenu(QMenu* pai, const char* nomeMenu, const QString& caption)
{
    auto* menu = new QMenu(caption, this);
    menu->setObjectName(nome(nomeMenu));
    // The menu's own action carries the same name, because that action is what a menu bar or
    // parent menu displays. AplicaPermissoes looks for a QAction first and so shows, hides or
    // disables the whole submenu through it.
    menu->menuAction()->setObjectName(nome(nomeMenu));
    if (pai)
        pai->addMenu(menu);
    else
        menuBar()->addMenu(menu);
    return menu;
}

// Creates the menu bar and the context menu of the clock list. The names given here must match
// those registered in defineComandos: an entry without a registered command does nothing when
// clicked, and no message says so.
void TfmMain::montaMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    const auto s = [](const char* texto) { return QString::fromUtf8(texto); };

    QMenu* M1 = submenu(nullptr, "M1", s("&Cadastros"));
    item(M1, "m11", s("Empresas"));
    item(M1, "m12", s("Departamentos"));
    item(M1, "m13", s("Centros de custos"));
    item(M1, "m14", s("Colaboradores"));
    item(M1, "m17", s("Unidades"));
    QMenu* m15 = submenu(M1, "m15", s("Senhas de acesso"));
    item(m15, "m151", s("Grupos de usuários"));
    item(m15, "m152", s("Usuários"));
    item(M1, "m18", s("Feriados"));
    item(M1, "m19", s("Grupos de relógios"));
    item(M1, "m110", s("Escala de loja"));
    M1->addSeparator();
    item(M1, "Fechar1", s("Fechar"));

    QMenu* m2 = submenu(nullptr, "m2", s("&Equipamentos"));
    item(m2, "m21", s("Novo"));
    item(m2, "m22", s("Envio múltiplo de colaboradores"));
    item(m2, "m24", s("Envio múltiplo de data/hora  (Primme/Superfacil)"));
    // Kept hidden: the general Prisma list is reached only by the action.
    item(m2, "AtualizarListaDeColaboradoresGeral", s("Atualizar lista de colaboradores (Primme)"))
        ->setVisible(false);
    item(m2, "Confirmartrocadebobina1", s("Confirmar troca de bobina"));

    QMenu* m4 = submenu(nullptr, "m4", s("Relatórios"));
    item(m4, "m41", s("Registro de pontos em coletores/colaborador"));
    item(m4, "m42", s("Colaboradores com cartão proximidade"));
    item(m4, "m43", s("Histórico de envio de colaboradores (Serviço Primme)"));

    QMenu* m3 = submenu(nullptr, "m3", s("&Utilitários"));
    item(m3, "m31", s("Backup"));
    item(m3, "m32", s("Importar colaboradores"));
    item(m3, "m33", s("Exportar colaboradores"));
    item(m3, "ImportarAFD1", s("Importar AFD"));
    item(m3, "m34", s("Exportar registro de ponto"));
    item(m3, "m111", s("Exportar pontos (Serviço Primme)"));
    item(m3, "Exportarafd1", s("Exportar afd"));
    item(m3, "m16", s("Agendar coletas de AFD (7X/Primme)"));
    item(m3, "m36", s("Agendamento de exportação"));
    item(m3, "m35", s("Integração com Tarvelon RH"));
    item(m3, "m37", s("Substituição de equipamentos (Primme)"));
    item(m3, "m38", s("Verificar inatividade de colaboradores"));
    item(m3, "m39", s("Associar grupos de relógios a colaboradores"));
    // Kept as a member because its tick is the setting itself: the constructor restores it and
    // m310Click stores it. Qt toggles a checkable action before emitting triggered(), so the
    // command already reads the new state.
    m310 = item(m3, "m310", s("Exibir relógios inativos"));
    m310->setCheckable(true);
    item(m3, "m311", s("Configurações gerais"));
    item(m3, "m312", s("Exportar texto para relógio"));
    item(m3, "RecebimentodebiometriasACESSO1", s("Recebimento de biometrias (ACESSO)"));
    item(m3, "Recebimentodebiometrias1", s("Recebimento de biometrias (REP)"))->setVisible(false);
    item(m3, "Enviodebiometrias1", s("Envio de biometrias"));

    // Sits directly on the menu bar and opens no menu, which is why it is not made by item(). F9
    // runs the same command through eventFilter.
    auto* rocarempresa1 = new QAction(s("Trocar empresa"), this);
    rocarempresa1->setObjectName(QStringLiteral("rocarempresa1"));
    connect(rocarempresa1, &QAction::triggered, this,
            [this] { executaComando(QStringLiteral("rocarempresa1"), QStringLiteral("rocarempresa1")); });
    menuBar()->addAction(rocarempresa1);

    QMenu* Ajuda1 = submenu(nullptr, "Ajuda1", s("&Ajuda"));
    item(Ajuda1, "Sobre1", s("Sobre"));
    item(Ajuda1, "CLT1", s("CLT"));
    item(Ajuda1, "Portaria151020091", s("Portaria 1510/2009"));

    pmOpcoes = new QMenu(this);
    pmOpcoes->setObjectName(QStringLiteral("pmOpcoes"));
    QMenu* Exibir1 = pmOpcoes->addMenu(s("Exibir"));
    Exibir1->setObjectName(QStringLiteral("Exibir1"));
    Lista1 = item(Exibir1, "Lista1", s("Lista"));
    cones1 = item(Exibir1, "cones1", s("Ícones"));
    // A QActionGroup is exclusive by default, so ticking one view unticks the other.
    auto* exibicao = new QActionGroup(this);
    for (QAction* a : {Lista1, cones1}) {
        a->setCheckable(true);
        exibicao->addAction(a);
    }
    montaPopup();
}

// Stores one closure per command name; nothing is opened here. The closures run later through
// executaComando, so permission has been checked and a thrown error is shown by protegido, which
// is why hardly one of them handles errors itself. Dialogs declared on the stack are destroyed
// when the closure returns, so whatever they refer to has to be declared before them or belong to
// the window or to dmDados.
void TfmMain::defineComandos()
{
    // Returns a closure that keeps only the pointer to the text, so the argument must live as long
    // as the command does; the string literals passed at the end of this method do. The address is
    // SiteProduto followed by that path.
    const auto abreDocumento = [](const char* documento) {
        return [documento] {
            const QString endereco = SiteProduto + nome(documento);
            if (!QDesktopServices::openUrl(QUrl(endereco)))
                Mensagens::aviso(QStringLiteral("Não foi possível abrir o documento: nenhum navegador está "
                                                "disponível neste computador.\nEndereço: %1")
                                     .arg(endereco));
        };
    };
    defineComando(QStringLiteral("Fechar1"), [this] { close(); });
    defineComando(QStringLiteral("rocarempresa1"), [this] { rocarempresa1Click(); });
    // Deactivates the USB connections whether or not a USB clock is listed; the count merely
    // chooses the message. A failure is reported first, even with a count of zero.
    defineComando(QStringLiteral("AAA2"), [this] {
        // Counts the 7X clocks on USB that hold a kernel index. With three 7X clocks, one USB at
        // index 0, one USB at index -1 and one at index 1 on another link, the result is 1.
        const auto usb = std::count_if(Relogios_.cbegin(), Relogios_.cend(), [](const TRelogios& r) {
            return r.TipoEquipamento == Modelo::M7X && r.IndiceKernel >= 0 &&
                   r.Conexao.tipoConexao == SComConfig::Usb;
        });
        if (!Kernel1->DesativaUSB())
            Mensagens::aviso(QStringLiteral("Não foi possível desativar as conexões USB dos relógios."));
        else if (usb == 0)
            Mensagens::informacao(QStringLiteral("Nenhum relógio USB está conectado: não havia conexão USB a "
                                                 "desativar."));
        else
            Mensagens::informacao(QStringLiteral("Conexões USB desativadas (%1 relógio(s)): os relógios USB já "
                                                 "podem ser desconectados.")
                                      .arg(usb));
    });
    defineComando(QStringLiteral("m11"), [this] { T_FPai::ExecutaModal(new TfmEmpresa(*dmDados, this)); });
    defineComando(QStringLiteral("m12"), [this] { T_FPai::ExecutaModal(new TfmDeptos(*dmDados, this)); });
    defineComando(QStringLiteral("m13"), [this] { T_FPai::ExecutaModal(new TfmCCustos(*dmDados, this)); });
    defineComando(QStringLiteral("m14"),
                  [this] { T_FPai::ExecutaModal(new TfmColaboradores(*dmDados, this)); });
    defineComando(QStringLiteral("m38"), [this] {
        TfAddListaBloqueioColab janela(dmDados->banco(), this);
        janela.exec();
    });
    defineComando(QStringLiteral("m17"), [this] { T_FPai::ExecutaModal(new TfmUnidades(*dmDados, this)); });
    defineComando(QStringLiteral("m18"), [this] { T_FPai::ExecutaModal(new TfFeriados(*dmDados, this)); });
    defineComando(QStringLiteral("m19"),
                  [this] { T_FPai::ExecutaModal(new TfGrupoRelogio(*dmDados, this)); });
    defineComando(QStringLiteral("m110"), [this] { T_FPai::ExecutaModal(new TfEscala(*dmDados, this)); });
    defineComando(QStringLiteral("m151"), [this] { AbreGrupoUsuario(this); });
    defineComando(QStringLiteral("m152"), [this] { AbreUsuarios(this); });
    defineComando(QStringLiteral("m31"), [this] { m31Click(); });
    defineComando(QStringLiteral("m39"), [this] {
        TfAssociaGrupoRelogio janela(*dmDados, this);
        janela.exec();
    });
    defineComando(QStringLiteral("m32"), [this] {
        TfmImporta janela(*dmDados, this);
        janela.exec();
    });
    defineComando(QStringLiteral("m33"), [this] { m33Click(); });
    // Reached from m31Click rather than under a menu name of its own, when the database engine
    // backs up to a file.
    defineComando(ComandoBackupMySQL, [this] {
        TfmBackupMySQL janela(dmDados->banco(), dmDados->ArquivoIni, this);
        janela.exec();
    });
    defineComando(QStringLiteral("m311"), [this] {
        // TfConfGeral keeps a reference to this source, not a copy. Declared before the dialog, it
        // is destroyed after it.
        PortasSeriaisSistema portas;
        TfConfGeral janela(dmDados->ArquivoIni, portas, this);
        janela.exec();
    });
    defineComando(QStringLiteral("m312"), [this] {
        TfExportaTxtREP janela(*dmDados, this);
        janela.exec();
    });
    defineComando(QStringLiteral("Sobre1"), [this] {
        TfSobre janela(this);
        janela.exec();
    });
    defineComando(QStringLiteral("m310"), [this] { m310Click(); });
    defineComando(QStringLiteral("m21"), [this] { NovoEquipamento(); });
    defineComando(QStringLiteral("m35"), [this] {
        TfIntegracao janela(dmDados->ArquivoIni, this);
        janela.exec();
    });
    // The import dialog receives a function for asking the clock model, so it can open the choice
    // when it needs it. Cancelling that choice yields std::nullopt, which is distinct from an
    // accepted empty text.
    defineComando(QStringLiteral("ImportarAFD1"), [this] {
        TfImportaAFD janela(
            dmDados->banco(),
            [](QWidget* pai) -> std::optional<QString> {
                TfSelecioneRelogio modelo(pai);
                if (modelo.exec() != QDialog::Accepted)
                    return std::nullopt;
                return modelo.Modelo();
            },
            this);
        janela.exec();
        // Runs after the dialog closes, however it was closed, so the list reflects what the
        // import left in the database.
        AtualizaRelogios();
    });
    defineComando(QStringLiteral("m16"), [this] {
        TfmAgendamento janela(dmDados->banco(), this);
        janela.exec();
    });
    // The stored export format is read at each opening, so a change of the setting takes effect
    // without a restart.
    defineComando(QStringLiteral("m34"), [this] {
        TfmExporta janela(
            dmDados->banco(), ler(dmDados->ArquivoIni, Chaves::FormatoExporta),
            [this](int posicao, int total) {
                BarraProgresso()->setRange(0, total);
                BarraProgresso()->setValue(posicao);
                // Lets pending events, such as repainting, run between two steps while the export
                // occupies the GUI thread. Other queued events are handled here too, so code
                // called from this point must tolerate re-entry.
                QApplication::processEvents();
            },
            this);
        janela.exec();
    });
    defineComando(QStringLiteral("m111"), [this] {
        TfmExportaPontos janela(dmDados->banco(), this);
        janela.exec();
    });
    defineComando(QStringLiteral("Exportarafd1"), [this] {
        TfExportaAFD janela(dmDados->banco(), this);
        janela.exec();
    });
    defineComando(QStringLiteral("m36"),
                  [this] { T_FPai::ExecutaModal(new TfAgendaExporta(*dmDados, this)); });
    defineComando(QStringLiteral("m22"), [this] { m22Click(); });
    defineComando(QStringLiteral("m24"), [this] {
        TfEnviaDataHora janela(this);
        janela.exec();
    });
    defineComando(QStringLiteral("m37"), [this] {
        TfTrocaRelogio janela([this](int idExcluido) { return EscolheColetor(idExcluido); }, this);
        janela.exec();
    });
    defineComando(QStringLiteral("AtualizarListaDeColaboradoresGeral"), [this] {
        TfEnvioPrismaGeral janela(this);
        janela.exec();
    });
    defineComando(QStringLiteral("RecebimentodebiometriasACESSO1"),
                  [this] { Biometrias(ComandosRelogio::Destino::TfColabColetorBiometria); });
    // Sending and collecting use the same destination; the text ENVIAR or RECOLHER is what tells
    // them apart.
    defineComando(QStringLiteral("Enviodebiometrias1"), [this] {
        Biometrias(ComandosRelogio::Destino::TfColaboradorBiometria, QStringLiteral("ENVIAR"));
    });
    defineComando(QStringLiteral("Recebimentodebiometrias1"), [this] {
        Biometrias(ComandosRelogio::Destino::TfColaboradorBiometria, QStringLiteral("RECOLHER"));
    });
    // Changes the view before storing the choice, so the new view is already on screen if the
    // write throws. The stored words are those the constructor compares at the next start.
    defineComando(QStringLiteral("Lista1"), [this] {
        DefineExibicao(false);
        gravar(dmDados->ArquivoIni, Chaves::Exibir, QStringLiteral("LISTA"));
    });
    defineComando(QStringLiteral("cones1"), [this] {
        DefineExibicao(true);
        gravar(dmDados->ArquivoIni, Chaves::Exibir, QStringLiteral("ICONE"));
    });
    defineComando(QStringLiteral("Confirmartrocadebobina1"), [this] {
        TfTrocaBobina janela(this);
        janela.exec();
    });
    defineComando(QStringLiteral("m41"), [this] {
        TfVisualizaPontos janela(dmDados->banco(), this);
        janela.exec();
    });
    defineComando(QStringLiteral("m42"), [this] {
        TfRelReferencia janela(dmDados->banco(), this);
        janela.exec();
    });
    defineComando(QStringLiteral("m43"), [this] {
        TfLogEnviaFunc janela(this);
        janela.exec();
    });
    defineComando(QStringLiteral("CLT1"), abreDocumento("download/clt.pdf"));
    defineComando(QStringLiteral("Portaria151020091"), abreDocumento("download/portaria1510.pdf"));
}

// Registers how each destination is opened. Every closure constructs its dialog, copies the fields
// it needs from CamposJanela and then calls exec(). Fields assigned after construction are not
// visible to the dialog's constructor, so a dialog may rely on them only from exec() onwards.
// Several dialogs receive DefineProgresso, with which they direct the kernel's progress to a bar
// of their own.
void TfmMain::defineJanelas()
{
    using ComandosRelogio::Destino;
    defineJanela(Destino::TfmColetaREP, [this](const ComandosRelogio::CamposJanela& campos) {
        TfmColetaREP janela(
            Kernel1.get(), [this](QProgressBar* barra) { DefineProgresso(barra); }, this);
        janela.IdColetor = campos.IdColetor;
        janela.IndiceKernel = campos.IndiceKernel;
        // Passes a plain pointer: importacaoRH_ stays owned by this window, which outlives the
        // modal dialog.
        janela.defineVerificacaoRH(importacaoRH_.get());
        janela.exec();
    });
    defineJanela(Destino::TfmColeta, [this](const ComandosRelogio::CamposJanela& campos) {
        // The three functions are matched by position: clear the history, append a line to it, and
        // set the record count in Label4.
        TfmColeta janela(Kernel1.get(),
                         {[this] { LimpaHistorico(); },
                          [this](const QString& texto) { AdicionaHistorico(texto); },
                          [this](const QString& registros) { Label4->setText(registros); }},
                         this);
        janela.IdColetor = campos.IdColetor;
        janela.IndiceKernel = campos.IndiceKernel;
        janela.exec();
    });
    defineJanela(Destino::TfmColaboradoresREP, [this](const ComandosRelogio::CamposJanela& campos) {
        ServicosColaboradores servicos;
        servicos.Kernel = Kernel1.get();
        // Translates a clock id into its kernel index when the dialog asks. The result is -1 both
        // for an id that is not in the list and for a clock that is not a 7X, since only 7X clocks
        // are reached through the kernel index here.
        servicos.IndiceKernel = [this](int idColetor) {
            const int posicao = posicaoDoRelogio(idColetor);
            return posicao < 0 || Relogios_.at(posicao).TipoEquipamento != u"7X"
                       ? -1
                       : Relogios_.at(posicao).IndiceKernel;
        };
        // Passed as a function so that the Dimep module is created, or given the address of the
        // current clock, only when it is called for.
        servicos.CriaDimep = [this]() -> TfREPDimep& { return CriaDimep(); };
        QList<ItemRelogio> relogios;
        // Takes a snapshot of the visible list for the dialog; later changes in the main list do
        // not reach it.
        for (int i = 0; i < lvEquipamentos->quantidade(); ++i) {
            // SemImagem marks a row without a picture and is no valid picture number, so it is
            // tested before ImagensRelogio is asked and gives an empty icon.
            const int imagem = lvEquipamentos->imagem(i);
            relogios.append(
                {lvEquipamentos->caption(i), lvEquipamentos->local(i),
                 imagem == ListaRelogios::SemImagem ? QIcon() : ImagensRelogio::Equipamento(imagem),
                 lvEquipamentos->stateIndex(i)});
        }
        TfmColaboradoresREP janela(
            servicos, [this](QProgressBar* barra) { DefineProgresso(barra); }, relogios, this);
        // An empty caption keeps the title the dialog gave itself.
        if (!campos.Caption.isEmpty())
            janela.setWindowTitle(campos.Caption);
        janela.Label8->setText(campos.Label8);
        janela.IndiceKernel = campos.IndiceKernel;
        janela.IdColetor = campos.IdColetor;
        janela.IdEmpresa = campos.IdEmpresa;
        janela.exec();
    });
    defineJanela(Destino::TfEnviaRecebeColaborador, [this](const ComandosRelogio::CamposJanela& campos) {
        TfEnviaRecebeColaborador janela(this);
        janela.Label8->setText(campos.Label8);
        janela.IdEmpresa = campos.IdEmpresa;
        janela.CodigoColetor = campos.CodigoColetor;
        janela.exec();
    });
    defineJanela(Destino::TfmDigitalPrisma, [this](const ComandosRelogio::CamposJanela& campos) {
        TfmDigitalPrisma janela(campos.IdEmpresa, this);
        janela.setWindowTitle(campos.Caption);
        janela.exec();
    });
    defineJanela(Destino::TfmDigital, [this](const ComandosRelogio::CamposJanela& campos) {
        QList<RelogioDigital7X> relogios;
        // Row i of the list and position i of Relogios_ must be the same clock: caption and
        // picture come from the row, model, connection and id from Relogios_. A list reordered or
        // filtered on one side only would pair the wrong data.
        for (int i = 0; i < lvEquipamentos->quantidade(); ++i) {
            const int imagem = lvEquipamentos->imagem(i);
            const TRelogios& r = Relogios_.at(i);
            // For a 7X the location text is built from its connection and the kernel index is
            // passed on; other models keep the list's text and get -1, so positions still match
            // the main list.
            relogios.append({lvEquipamentos->caption(i),
                             r.TipoEquipamento == Modelo::M7X ? LigacaoDigital7X(r.Conexao) : lvEquipamentos->local(i),
                             imagem == ListaRelogios::SemImagem ? QIcon() : ImagensRelogio::Equipamento(imagem),
                             r.IdColetor, r.TipoEquipamento == Modelo::M7X ? r.IndiceKernel : -1});
        }
        TfmDigital janela(*Kernel1, relogios, this);
        janela.setWindowTitle(campos.Caption);
        janela.IndiceKernel = campos.IndiceKernel;
        janela.IndiceRelogio = campos.PosicaoRelogio;
        janela.IdEmpresa = campos.IdEmpresa;
        janela.exec();
    });
    defineJanela(Destino::TfColaboradorBiometria, [this](const ComandosRelogio::CamposJanela& campos) {
        TfColaboradorBiometria janela(campos.IdColetor, campos.ModoBiometria, this);
        janela.Label8->setText(campos.Label8);
        janela.exec();
    });
    defineJanela(Destino::TfColabColetorBiometria, [this](const ComandosRelogio::CamposJanela& campos) {
        TfColabColetorBiometria janela(campos.IdColetor, this);
        janela.Label8->setText(campos.Label8);
        janela.exec();
    });
    defineJanela(Destino::TfEnviaRecebeEmpresa, [this](const ComandosRelogio::CamposJanela& campos) {
        ContextoEmpregador contexto;
        // Asks the operator to accept the certificate whose fingerprint is shown; the answer goes
        // back as a bool to the code that is connecting.
        contexto.confirma = [](const QString& impressao) {
            return Mensagens::pergunta(TextoConfirmaCertificado(impressao));
        };
        contexto.CriaDimep = [this]() -> TfREPDimep& { return CriaDimep(); };
        TfEnviaRecebeEmpresa janela(*dmDados, contexto, this);
        janela.CodigoColetor = campos.CodigoColetor;
        janela.exec();
    });
    defineJanela(Destino::TfReemissao, [this](const ComandosRelogio::CamposJanela& campos) {
        TfReemissao janela(dmDados->banco(), campos.IdColetor, campos.Label6, this);
        janela.exec();
    });
    defineJanela(Destino::ColetaDimep, [this](const ComandosRelogio::CamposJanela&) { ColetaDimep(); });
    defineJanela(Destino::TfmAltera, [this](const ComandosRelogio::CamposJanela& campos) {
        PortasSeriaisSistema portas;
        TfmAltera janela(*dmDados->tbColetor, dmDados->ArquivoIni, portas, this);
        janela.Habilita7X(campos.Habilita7X);
        // Assigned on both outcomes, so a cancelled dialog also clears a true left by an earlier
        // edit.
        relogioAlterado_ = janela.exec() == QDialog::Accepted;
    });
    // The new-clock assistant returns the typed data and registers nothing itself; std::nullopt
    // means it was cancelled. The data are taken before the dialog is destroyed on return.
    defineAssistenteNovoRelogio([this]() -> std::optional<CadastroRelogios::DadosNovoRelogio> {
        PortasSeriaisSistema portas;
        TfmNovoRel janela(*dmDados, portas, this);
        janela.AbreREP = [](int porta, QWidget* pai) { return EntradasREP::AbreREP(*dmDados, porta, pai); };
        janela.BuscaConversor = &EscolheConversor;
        if (janela.exec() != QDialog::Accepted)
            return std::nullopt;
        return janela.dados();
    });
    defineJanela(Destino::StatusREP, [this](const ComandosRelogio::CamposJanela&) { StatusREP(); });
    defineJanela(Destino::RecebeAFDSerial,
                 [this](const ComandosRelogio::CamposJanela&) { RecebeAFDSerial(); });
    defineJanela(Destino::TfmDataHora, [this](const ComandosRelogio::CamposJanela& campos) {
        TfmDataHora janela(
            Kernel1.get(), [this](const QString& texto) { MensagemRodape(texto); }, this);
        janela.IndiceKernel = campos.IndiceKernel;
        janela.exec();
    });
    // Sends the date and time by one of two routes, chosen by the model in the current tbColetor
    // record. The model text is trimmed before the comparison, so padding in the column does not
    // send a REP-IP clock down the wrong route.
    defineJanela(Destino::DataHoraPorModelo, [this](const ComandosRelogio::CamposJanela&) {
        if (dmDados->tbColetor->texto(QStringLiteral("tipoequipamento")).trimmed() == Modelo::REPIP) {
            DataHoraREPSerial();
            return;
        }
        ContextoDataHora contexto;
        contexto.pai = this;
        contexto.confirma = [](const QString& impressao) {
            return Mensagens::pergunta(TextoConfirmaCertificado(impressao));
        };
        contexto.dimep = [this]() -> TfREPDimep& { return CriaDimep(); };
        // An empty result means there is nothing to tell the operator, so no box is shown.
        if (const auto caixa = EnviaDataHoraAtual(*dmDados->tbColetor, dmDados->banco(), contexto))
            Mensagens::mostrar(*caixa);
    });
    defineJanela(Destino::TfmConfigPrisma, [this](const ComandosRelogio::CamposJanela&) {
        TfmConfigPrisma janela(this);
        janela.exec();
    });
    defineJanela(Destino::TfmConfigHexa, [this](const ComandosRelogio::CamposJanela&) {
        TfmConfigHexa janela(this);
        janela.exec();
    });
    defineJanela(Destino::TfmConfigMorvenza, [this](const ComandosRelogio::CamposJanela& campos) {
        TfmConfigMorvenza janela(this);
        janela.setWindowTitle(campos.Caption);
        janela.exec();
    });
    defineJanela(Destino::TfmConfigSuperfacil, [this](const ComandosRelogio::CamposJanela&) {
        TfmConfigSuperfacil janela(this);
        janela.exec();
    });
    defineJanela(Destino::TfmConfig, [this](const ComandosRelogio::CamposJanela& campos) {
        TfmConfig janela(
            Kernel1.get(), [this](QProgressBar* barra) { DefineProgresso(barra); },
            [this](const QString& registros) { Label4->setText(registros); }, this);
        janela.IndiceKernel = campos.IndiceKernel;
        janela.exec();
    });
    defineJanela(Destino::TfmFormatacao, [this](const ComandosRelogio::CamposJanela& campos) {
        TfmFormatacao janela(Kernel1.get(), this);
        janela.IndiceKernel = campos.IndiceKernel;
        janela.Digitos = campos.Digitos;
        janela.MemoriaExpandida = campos.MemoriaExpandida;
        janela.exec();
    });
    defineJanela(Destino::TfmAcionamentos, [this](const ComandosRelogio::CamposJanela& campos) {
        TfmAcionamentos janela(Kernel1.get(), this);
        janela.IndiceKernel = campos.IndiceKernel;
        janela.exec();
    });
    defineJanela(Destino::TfmMensagensPadrao, [this](const ComandosRelogio::CamposJanela& campos) {
        TfmMensagensPadrao janela(Kernel1.get(), this);
        janela.IndiceKernel = campos.IndiceKernel;
        janela.exec();
    });
    defineJanela(Destino::TfmMsgEspecificas, [this](const ComandosRelogio::CamposJanela& campos) {
        TfmMsgEspecificas janela(Kernel1.get(), this);
        janela.IndiceKernel = campos.IndiceKernel;
        janela.exec();
    });
    defineJanela(Destino::TfmFeriados, [this](const ComandosRelogio::CamposJanela& campos) {
        TfmFeriados janela(Kernel1.get(), this);
        janela.IndiceKernel = campos.IndiceKernel;
        janela.exec();
    });
    defineJanela(Destino::TfmListaAcesso, [this](const ComandosRelogio::CamposJanela& campos) {
        TfmListaAcesso janela(Kernel1.get(), this);
        janela.IndiceKernel = campos.IndiceKernel;
        janela.exec();
    });
}

// Creates the module at the first request and reuses it afterwards; the window owns it, and
// callers must not delete it. Address and port are copied from the current tbColetor record on
// every call, so the table must be positioned on the wanted clock beforehand. A port text that is
// not a number becomes 0.
TfREPDimep& TfmMain::CriaDimep()
{
    if (!ModuloDimep) {
        ModuloDimep = new TfREPDimep(this);
        // Made only together with the module. Connecting on every call would add a further
        // connection each time and repeat every progress value.
        connect(ModuloDimep, &TfREPDimep::progresso, ProgressBar2, &QProgressBar::setValue);
    }
    const Dataset& t = *dmDados->tbColetor;
    ModuloDimep->IP = t.texto(QStringLiteral("ip")).trimmed();
    ModuloDimep->Porta = t.texto(QStringLiteral("portaip")).trimmed().toInt();
    ModuloDimep->TimeOut = 30000;
    return *ModuloDimep;
}

// Collects the records of the current clock while the waiting panel covers the window, then shows
// what went wrong and the result. The work runs in the GUI thread, hence the explicit
// processEvents() and repaint() calls before it starts: without them the panel might not be drawn
// until the collection is over.
void TfmMain::ColetaDimep()
{
    const int idcoletor = dmDados->tbColetor->inteiro(QStringLiteral("idcoletor"));
    ProgressBar2->setValue(0);
    Panel10->show();
    Panel10->raise();
    QCoreApplication::processEvents();
    // Centres the panel, then shifts it 50 pixels to the left. With a window of 837 by 628 and a
    // panel of 320 by 80, x is 418 - 160 - 50 = 208 and y is 314 - 40 = 274.
    Panel10->move(width() / 2 - Panel10->width() / 2 - 50, height() / 2 - Panel10->height() / 2);
    Panel10->repaint();
    repaint();
    // Hides the panel when the scope is left by an exception as well; otherwise an error shown by
    // protegido would leave it covering the list.
    struct Esconde
    {
        QWidget* painel;
        ~Esconde() { painel->hide(); }
    } esconde{Panel10};
    // The leading :: selects the free function; without it the name would resolve to this
    // parameterless method. The last argument is called by the collection to hand the records to
    // the HR system.
    const ResultadoColetaDimep resultado =
        ::ColetaDimep(CriaDimep(), dmDados->banco(), idcoletor, DestinoRHDimep());
    // Hidden here already, ahead of the guard, so that the panel is not behind the message boxes
    // that follow.
    Panel10->hide();
    // The four checks are independent. A collection can succeed and still report that the
    // hand-over to HR failed, in which case the operator sees the hand-over message first and the
    // success message last.
    if (!resultado.avisos.isEmpty())
        Mensagens::aviso(resultado.avisos.join(u'\n'));
    if (!resultado.falhaImportacaoRH.isEmpty())
        Mensagens::informacao(resultado.falhaImportacaoRH);
    if (!resultado.falhaLimpezaRH.isEmpty())
        Mensagens::erro(resultado.falhaLimpezaRH);
    if (resultado.sucesso)
        Mensagens::informacao(TextoDoComponente(ComponenteFabricante::WatchComm, resultado.mensagem));
    else
        Mensagens::erro(resultado.mensagem);
}

// Reads the state of the REP on the current clock's serial port and offers to register the device
// when it answers. The port is read first because the lookup below may move tbColetor to another
// record.
void TfmMain::StatusREP()
{
    const int porta = dmDados->tbColetor->texto(QStringLiteral("com")).trimmed().toInt();
    const QString retorno = EntradasREP::AbreREP(*dmDados, porta, this);
    // A leading '0' means success. An empty reply does not start with it and is therefore treated
    // as a failure, like an error code.
    if (!retorno.startsWith(u'0')) {
        Mensagens::informacao(MensagemRetornoREP(retorno));
        return;
    }
    const InfoREP info = InfoREP::De(retorno);
    QString descricao;
    // Looks the device up by serial number, not by the record the operator started from, since
    // another clock may be plugged into that port. If it is registered, tbColetor is left
    // positioned on it; if not, the description stays empty.
    if (const std::optional<int> id = CadastroRelogios::ColetorPorCodigo(*dmDados, info.numeroSerie)) {
        CadastroRelogios::PosicionaColetor(*dmDados, *id);
        descricao = dmDados->tbColetor->texto(QStringLiteral("descricao")).trimmed();
    }
    TfMostraInfoRel janela(this);
    janela.Mostra(info, descricao);
    // Only the insert button continues; closing the window leaves the database as it was.
    if (janela.exec() != TfMostraInfoRel::ResultadoInserir)
        return;
    // The serial number serves both as REP number and as the first description. The port is the
    // one that has just answered, turned from its number into a port name.
    CadastroRelogios::DadosNovoRelogio novo;
    novo.descricao = info.numeroSerie;
    novo.numeroREP = info.numeroSerie;
    novo.ligacao = CadastroRelogios::Ligacao::Serial232;
    novo.portaSerial = PortaCom::Nome(porta);
    novo.modelos = {CadastroRelogios::BotaoModelo::RepIP};
    CadastroRelogios::NovoRelogio(*dmDados, novo);
    // The list is emptied before it is loaded again, so the new clock appears in a freshly built
    // list.
    LimpaRelogios();
    AtualizaRelogios();
}

// Collects an AFD file from the REP on the serial port: proposes a file name, lets the operator
// change it and choose a period, records the collection in the log and passes the file to the HR
// import. Clock id, port and code are taken from tbColetor before the dialog opens.
void TfmMain::RecebeAFDSerial()
{
    const Dataset& t = *dmDados->tbColetor;
    const int idColetor = t.inteiro(QStringLiteral("idcoletor"));
    const int porta = t.texto(QStringLiteral("com")).trimmed().toInt();
    QString pasta = ler(dmDados->ArquivoIni, Chaves::AfdFolder, Globais::PastaSistema);
    // With an empty folder no path is created and the proposal is a bare file name. Otherwise the
    // slash is added so that the name can be appended, and mkpath() creates missing parent folders
    // as well.
    if (!pasta.isEmpty()) {
        if (!pasta.endsWith(u'/'))
            pasta += u'/';
        QDir().mkpath(pasta);
    }
    const QString inicial = ler(dmDados->ArquivoIni, Chaves::QuillomInitialDir, Globais::PastaSistema);
    // A setting that is present but empty also falls back to PastaSistema.
    TfQuillom dialogo(inicial.isEmpty() ? Globais::PastaSistema : inicial, this);
    // For clock code 12 the proposal is the folder followed by AFD12_, then year, month and day in
    // two digits each, and .txt. Collecting twice on one day therefore proposes the same name.
    dialogo.Edit1->setText(pasta + QStringLiteral("AFD") +
                           t.texto(QStringLiteral("codigocoletor")).trimmed() + QStringLiteral("_") +
                           QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral(".txt"));
    if (dialogo.exec() != QDialog::Accepted)
        return;
    const QString arquivo = dialogo.Edit1->text();
    // Opened before the transfer so that the start time is the real one. The entry is closed only
    // after success; a failed collection returns earlier and keeps an entry with no end written
    // here.
    const int idLog =
        AbreLogColeta(*dmDados->tbLogColeta, idColetor, std::nullopt, QDateTime::currentDateTime());
    // The check box and the two dates travel together: the box tells the collection how to treat
    // the period.
    const QString retorno =
        EntradasREP::AbreREPColeta(*dmDados, porta, arquivo, dialogo.CheckBox1->isChecked(),
                                   dialogo.edInicio->date(), dialogo.edFim->date(), this);
    if (!retorno.startsWith(u'0')) {
        Mensagens::informacao(MensagemRetornoREP(retorno));
        return;
    }
    FechaLogColeta(*dmDados->tbLogColeta, idLog, QDateTime::currentDateTime());
    Mensagens::informacao(QStringLiteral("Coleta realizada com sucesso!"));
    if (ler(dmDados->ArquivoIni, Chaves::VerAfd))
        QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
    // Comes last, after the log is closed and success is reported: a failed import cannot undo the
    // collection.
    ImportaAFDTarvelon(arquivo);
}

// Passes the function and not its value, so the time is read when it is called for and not before
// the connection is made.
void TfmMain::DataHoraREPSerial()
{
    Mensagens::mostrar(EnviaDataHoraREPSerial(*dmDados, &QDateTime::currentDateTime, this));
}

// Chooses what happens to the collected records and returns it as a function for the collection to
// call. There are three results: an empty function when the hand-over is switched off, one that
// only records why it is impossible, and one that performs it. The obstacles are tested now, but
// they reach the operator only through resultado, so they never stop the collection itself.
EntregaRHDimep TfmMain::DestinoRHDimep()
{
    const int nivel = dmDados->ArquivoIni.lerInteiro(QString::fromLatin1(Chaves::IntegraNivel.secao),
                                                     QString::fromLatin1(Chaves::IntegraNivel.chave),
                                                     Chaves::IntegraNivelAfdPadrao);
    // Level 2 switches the hand-over off. Without the HR database, or on an engine the
    // hand-over does not serve, the operator is told that the punches were not handed over.
    if (nivel == 2)
        return {};
    // The engine is tested before the HR database is looked for, so ExisteBancoTarvelon is not
    // asked on an unknown engine or one without separate databases.
    const MotorBanco* proprio = MotorBanco::para(Globais::TipoBanco);
    QString impedimento;
    if (!proprio || !proprio->criaBancos())
        impedimento = QStringLiteral("a entrega dos pontos ao Tarvelon RH não é feita com este tipo de banco de "
                                     "dados (Oracle).");
    else if (!dmDados->ExisteBancoTarvelon())
        impedimento = QStringLiteral("o banco %1 do Tarvelon RH não foi encontrado.")
                          .arg(ler(dmDados->ArquivoIni, Chaves::NomeBancoTarvelon));
    if (!impedimento.isEmpty())
        return [impedimento](const QStringList&, const QString&, ResultadoColetaDimep& resultado) {
            resultado.falhaImportacaoRH =
                QStringLiteral("Falha ao importar os pontos no Tarvelon. Mensagem: ") + impedimento;
        };
    // Captures nothing and reaches the database through the global dmDados, so it may outlive this
    // call. An ErroSistema ends here as text in falhaImportacaoRH; if it went further, the result
    // of a collection already made would be lost with it.
    return [](const QStringList& linhas, const QString& serie, ResultadoColetaDimep& resultado) {
        try {
            if (!dmDados->ConectaTarvelon())
                throw ErroSistema(dmDados->ConexaoTarvelon.ultimoErro());
            // The engine is looked up again from the HR connection's own parameters, because that
            // database need not be of the type in Globais::TipoBanco.
            const MotorBanco* motor = MotorBanco::para(dmDados->ConexaoTarvelon.parametros().tipoBanco);
            if (!motor)
                throw ErroSistema(QStringLiteral("Tipo de banco de dados desconhecido"));
            EntregaColetaDimepRH(dmDados->ConexaoTarvelon.banco(), *motor, linhas, serie, resultado);
        } catch (const ErroSistema& e) {
            resultado.falhaImportacaoRH =
                QStringLiteral("Falha ao importar os pontos no Tarvelon. Mensagem: ") + e.mensagem();
        }
    };
}

// Has its own protegido, so an import error is shown and the caller goes on as after a success.
// The capture by reference is sound because protegido runs the closure before returning.
void TfmMain::ImportaAFDTarvelon(const QString& arquivo)
{
    protegido([&] { importacaoRH_->ImportaCompleta(arquivo, this); });
}

// Registering a name again replaces the earlier closure.
void TfmMain::defineComando(const QString& nomeComando, std::function<void()> comando)
{
    comandos_.insert(nomeComando, std::move(comando));
}

// The common gate for menus, buttons and F9. origem is the control that was used and decides the
// permission; nomeComando decides what runs. Because they are separate, a button can be forbidden
// while the menu entry with the same command stays allowed. An unknown command is ignored without
// a message.
void TfmMain::executaComando(const QString& origem, const QString& nomeComando)
{
    if (!Kernel1 || !permissoes_.permitido(origem)) // closed, or not allowed
        return;
    const auto comando = comandos_.constFind(nomeComando);
    if (comando != comandos_.constEnd())
        protegido(*comando);
}

// Runs acao at once and turns its exceptions into error boxes; Qt does not support exceptions
// leaving a slot or event handler. The steps of acao after the throw are skipped, while the caller
// continues normally and gets no sign of the failure. An exception of another kind still passes
// through.
void TfmMain::protegido(const std::function<void()>& acao)
{
    try {
        // ErroSistema is caught first so that its own QString text is shown; other standard
        // exceptions offer only what(), read as UTF-8.
        acao();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    } catch (const std::exception& e) {
        Mensagens::erro(QString::fromUtf8(e.what()));
    }
}

void TfmMain::MostraEmpresa(const QString& razaosocial)
{
    paineis_[1]->setText(razaosocial);
}

// A window receives a show event each time it reappears, for instance after being minimised, but
// the loading in FormShow must happen once.
void TfmMain::showEvent(QShowEvent* evento)
{
    JanelaPrincipal::showEvent(evento);
    if (mostrado_)
        return;
    // Set before FormShow, which can open message boxes and so process events; a second show event
    // arriving meanwhile finds the flag already set.
    mostrado_ = true;
    FormShow();
}

// Loads what depends on the operator. Permissions are applied before the clocks are read, so a
// slow or failing database does not leave forbidden entries enabled.
void TfmMain::FormShow()
{
    // A group that cannot be read grants nothing; the error is shown.
    permissoes_ = PermissoesMenu::SemGrupo(Globais::TipoUsuarioAtual);
    // If reading the group throws, the assignment does not take place and the restrictive value
    // set above stays in force.
    protegido([this] {
        permissoes_ =
            PermissoesMenu::DoOperador(*dmDados, Globais::IdPermissoAtual, Globais::TipoUsuarioAtual);
    });
    AplicaPermissoes();
    // Guarded separately, so that a failure to list the clocks still lets the menu captions below
    // be set.
    protegido([this] { AtualizaRelogios(); });
    // Departments and cost centres carry configurable names. The results are used unchecked:
    // montaMenus must keep creating entries called m12 and m13.
    findChild<QAction*>(QStringLiteral("m12"))->setText(Globais::RotuloDepto);
    findChild<QAction*>(QStringLiteral("m13"))->setText(Globais::RotuloCCusto);
}

// Visibility and enabling are separate answers, so an entry may be shown but disabled. The action
// is looked for before the widget because a submenu has both under one name, and it is the action
// that the menu bar displays. The widget branch serves the side buttons. Names found as neither
// are passed over.
void TfmMain::AplicaPermissoes()
{
    for (const PermissoesMenu::Item& i : PermissoesMenu::Itens()) {
        const bool visivel = permissoes_.visivel(i.nome), permitido = permissoes_.permitido(i.nome);
        if (auto* acao = findChild<QAction*>(i.nome)) {
            acao->setVisible(visivel);
            acao->setEnabled(permitido);
        } else if (auto* controle = findChild<QWidget*>(i.nome)) {
            controle->setVisible(visivel);
            controle->setEnabled(permitido);
        }
    }
}

// Makes F9 change the company from any control of this window. The event is left alone when it
// belongs to another window or when a modal dialog is open.
bool TfmMain::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F9) {
        // Qt delivers a key first to the native window object, which is not a QWidget; the cast
        // then gives null and the event moves on to the focused control.
        auto* controle = qobject_cast<QWidget*>(objeto);
        if (controle && controle->window() == this && !QApplication::activeModalWidget()) {
            executaComando(QStringLiteral("rocarempresa1"), QStringLiteral("rocarempresa1"));
            // Consumes the key. Otherwise it would be offered to the parent widgets in turn, and
            // each of them would pass here and run the command again. It is consumed even when the
            // operator lacks the permission.
            return true;
        }
    }
    return JanelaPrincipal::eventFilter(objeto, evento);
}

// Asks before leaving; a refusal ignores the event and nothing has been touched by then.
void TfmMain::closeEvent(QCloseEvent* evento)
{
    if (!Mensagens::pergunta(QStringLiteral("Deseja realmente sair?"))) {
        evento->ignore();
        return;
    }
    // The timers stop before the kernel is destroyed, so no tick comes after it. A null Kernel1 is
    // also the mark by which executaComando recognises a closed window.
    tmAtualizaRelogios->stop();
    tmTimeoutRodape->stop();
    Kernel1.reset();
    evento->accept();
    // Queued so that this close event is completed before the event loop ends.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// Lets the operator choose another company and reloads the clocks for it. The positions in
// RetornoPesquisa follow the columns of PesquisaDeEmpresas: 0 the tax number, 1 the name, 2 the
// id. A changed column order there must be followed here.
void TfmMain::rocarempresa1Click()
{
    ArgumentosPesquisa argumentos = Inicializacao::PesquisaDeEmpresas();
    argumentos.Conexao = dmDados->ConexaoBD.nome();
    Globais::RetornoPesquisa = Rotinas::AbrePesquisa(argumentos, dmDados->ArquivoIni, this);
    const QVariant& cpfcnpj = Globais::RetornoPesquisa[0];
    // Without a tax number nothing was chosen: the current company and the list stay as they are,
    // although RetornoPesquisa has already been overwritten.
    if (cpfcnpj.isNull() || cpfcnpj.toString().isEmpty()) {
        Mensagens::aviso(QStringLiteral("É preciso selecionar a empresa para continuar!"));
        return;
    }
    // Set before AtualizaRelogios, so that the reload runs with the new company in force.
    Globais::IdEmpresaAtual = Globais::RetornoPesquisa[2].toInt();
    MostraEmpresa(Globais::RetornoPesquisa[1].toString());
    AtualizaRelogios();
}

// The kind of backup depends on the database engine. An unknown engine gives a null pointer and is
// treated as having no backup, so nothing happens and no message appears.
void TfmMain::m31Click()
{
    const MotorBanco* motor = MotorBanco::para(Globais::TipoBanco);
    switch (motor ? motor->backup() : MotorBanco::Backup::Nenhum) {
    case MotorBanco::Backup::Arquivo:
        // Goes through executaComando with the menu entry as origin, so the dialog is subject to
        // the permission of m31 and needs no entry of its own.
        executaComando(QStringLiteral("m31"), ComandoBackupMySQL);
        break;
    case MotorBanco::Backup::Servidor: {
        if (!Mensagens::pergunta(
                QStringLiteral("Este processo irá gerar um arquivo de backup do banco de dados, no "
                               "servidor. \nO tempo de geração do backup poderá demorar muitos "
                               "minutos, dependendo do tamanho do banco de dados.\nDeseja "
                               "continuar?")))
            return;
        // Override cursors form a stack, so each set needs one restore. Success and ErroSistema
        // both restore it before their message box, which would otherwise show the wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            ExecutaBackupServidor(dmDados->ConexaoBD.parametros());
        } catch (const ErroSistema& e) {
            QApplication::restoreOverrideCursor();
            Mensagens::informacao(QStringLiteral("Não foi possível gerar o backup.\nMensagem do banco: ") +
                                  e.mensagem());
            break;
        }
        QApplication::restoreOverrideCursor();
        Mensagens::informacao(QStringLiteral("Backup concluído com sucesso!"));
        break;
    }
    case MotorBanco::Backup::Nenhum: // Oracle
        break;
    }
}

// Declining the question or the file choice ends it without a message. An error thrown while
// writing skips the success message and is shown by protegido.
void TfmMain::m33Click()
{
    if (!Mensagens::pergunta(QStringLiteral("Deseja exportar os colaboradores?")))
        return;
    const std::optional<QString> arquivo = EscolheArquivoNovoOuSubstituido(this, {});
    if (!arquivo)
        return;
    ExportaColaboradores::Gera(*dmDados->qySQL, *arquivo);
    Mensagens::informacao(QStringLiteral("Arquivo gerado com sucesso!"));
}

// The setting is stored before the reload, so that a reload consulting it finds the new value.
void TfmMain::m310Click()
{
    gravar(dmDados->ArquivoIni, Chaves::ExibirInativos, m310->isChecked());
    AtualizaRelogios();
}

// Switches the list between icons and rows, with a larger bold font for icons (10 points against
// 8). It changes only the screen; the commands Lista1 and cones1 store the choice. setChecked()
// emits no triggered(), so calling this from those commands does not start them again.
void TfmMain::DefineExibicao(bool icones)
{
    lvEquipamentos->defineIcones(icones);
    cones1->setChecked(icones);
    Lista1->setChecked(!icones);
    QFont fonte = lvEquipamentos->font();
    fonte.setBold(icones);
    fonte.setPointSize(icones ? 10 : 8);
    lvEquipamentos->setFont(fonte);
}

void TfmMain::AdicionaHistorico(const QString& texto)
{
    reStatus->append(texto);
}

void TfmMain::LimpaHistorico()
{
    reStatus->clear();
}

// Directs progress to a dialog's bar; a null pointer gives it back to ProgressBar1. The bar
// remains the dialog's property.
void TfmMain::DefineProgresso(QProgressBar* barra)
{
    barraProgresso_ = barra;
}

QProgressBar* TfmMain::BarraProgresso() const
{
    return barraProgresso_ ? barraProgresso_ : ProgressBar1;
}

// Shows a passing message in the first status panel. A timer already running is not restarted, so
// the time counts from the first message: a second one set 3 seconds later replaces the text and
// is cleared 2 seconds after that.
void TfmMain::MensagemRodape(const QString& texto)
{
    paineis_[0]->setText(texto);
    if (!tmTimeoutRodape->isActive())
        tmTimeoutRodape->start();
}

// Handles a record that arrives while the clock is online. The thread index must be the same in
// both calls, so that the answer goes to the clock that sent the record. The history line takes
// this computer's time, not a time from the record.
void TfmMain::Kernel1Registro(int pThreadIndex)
{
    SRegistro registro;
    Kernel1->LeRegistroOnline(pThreadIndex, registro);
    Kernel1->EnviaResposta(pThreadIndex, SResposta{129, QStringLiteral("Liberado"), 3});
    AdicionaHistorico(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm:ss")) +
                      QStringLiteral(" - ") + registro.matricula);
}

void TfmMain::Kernel1Progresso(int, int pByte, int pByteMax, int, int)
{
    QProgressBar* barra = BarraProgresso();
    // The maximum goes first because QProgressBar ignores a value above it: with an old maximum of
    // 100, setting 150 of 200 would be lost. The bar is visible at 150 of 200 and hides at 200 of
    // 200.
    barra->setMaximum(pByteMax);
    barra->setValue(pByte);
    barra->setVisible(pByteMax != pByte);
}

void TfmMain::Kernel1ExistOff(int, int, int)
{
    AdicionaHistorico(QStringLiteral("Existe registros off line. Favor coletar"));
}

// Passes the result of the event collection to the collection window; without one, when
// fmColetaREP is null, the event is dropped.
void TfmMain::Kernel1ColetaEventos(int, bool pResultado, int, const QString&)
{
    if (fmColetaREP)
        fmColetaREP->HabilitaTela(true, pResultado);
}

// A QTimer repeats by default. Stopping it clears each message once and lets the next
// MensagemRodape start a full interval.
void TfmMain::tmTimeoutRodapeTimer()
{
    tmTimeoutRodape->stop();
    paineis_[0]->clear();
}
