#pragma once

#include "app/ComandosRelogio.h"
#include "app/PermissoesMenu.h"
#include "app/Relogios.h"
#include "app/ResolucaoEnderecos.h"
#include "app/inicio/JanelaPrincipal.h"
#include "core/relogios/CadastroRelogios.h"
#include "operations/coleta/ColetaDimep.h"

#include <QHash>
#include <QList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

struct ColetorEscolhido;
class Dataset;
class ImportacaoAFDTarvelon;
class Kernel7x;
class TfREPDimep;
class ListaEquipamentos;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTextEdit;
class QTimer;
class QToolButton;

// The main window of kyv: the clock list with its 7X registrations in the one Kernel
// component `Kernel1`, the main menu and shortcut buttons under the permissions of the
// operator's group, the communication history, the progress bar and the status bar
// (panel 0 command footer, 1 current company, 2 Kernel version, 3 address resolution).
//
// Commands are kept by name: every menu item, button and popup item runs the command
// registered under its name (defineComando) when the operator may use it. Items whose
// window does not exist yet stay in the menu with no command.
class TfmMain : public JanelaPrincipal
{
    Q_OBJECT

public:
    static constexpr int NumeroPaineis = 4;
    static inline const QString VersaoKernelExigida = QStringLiteral("7.2.0.47");
    // Name of the command the Backup item runs on MySQL: the MySQL backup window.
    static inline const QString ComandoBackupMySQL = QStringLiteral("TfmBackupMySQL");

    using FabricaKernel = std::function<std::unique_ptr<Kernel7x>()>;
    // The lookup of the clocks' host names; the system's resolver unless one is set.
    using Resolvedor = ResolucaoEnderecos::Consulta;

    // Needs the data module dmDados. Without a factory the simulated component is used.
    // When the component's version is not VersaoKernelExigida the operator is told,
    // the connection is closed and the run ends: the window is never shown.
    explicit TfmMain(FabricaKernel fabricaKernel = {}, QWidget* pai = nullptr);
    ~TfmMain() override;

    void MostraEmpresa(const QString& razaosocial) override;
    // The Kernel version check ended the run.
    bool Encerrando() const { return encerrando_; }

    // Clock list. AtualizaRelogios updates the listed clocks, appends new ones and drops
    // those that no longer belong (deleted, of another company, or inactive while
    // inactive clocks are hidden); LimpaRelogios empties the list and releases the 7X
    // registrations. Database errors are thrown (ErroBanco).
    void AtualizaRelogios();
    void LimpaRelogios();
    // Starts resolving the URL of a clock with a dynamic address and returns at once:
    // its item shows the stored address until the answer arrives, which then goes
    // into tbcoletor.ip, the item and, for a 7X clock, its Kernel link. A failure
    // keeps the stored address.
    void ResolveIPDinamico(const DadosColetor& coletor);
    // Positions dmDados.tbColetor on the clock.
    void PosicionaColetor(int idcoletor);
    // The details panel of the selected clock.
    void ExibeEquipamento();
    // Entry i belongs to item i of lvEquipamentos.
    const QList<TRelogios>& Relogios() const { return Relogios_; }
    ListaEquipamentos* lista() const { return lvEquipamentos; }
    Kernel7x* Kernel() const { return Kernel1.get(); }
    void defineResolvedor(Resolvedor resolvedor) { resolucao_->defineConsulta(std::move(resolvedor)); }

    // Communication history and progress, for the windows that run over this one.
    void AdicionaHistorico(const QString& texto);
    void LimpaHistorico();
    // The bar the Kernel progress moves: `barra`, or the window's own when nullptr.
    void DefineProgresso(QProgressBar* barra);
    QProgressBar* BarraProgresso() const;
    // Panel 0 until 5 seconds after the first message of a burst.
    void MensagemRodape(const QString& texto);

    // Commands.
    void defineComando(const QString& nome, std::function<void()> comando);
    // Runs the command `nome` for the item or button `origem` when the operator may use
    // `origem`; errors are shown.
    void executaComando(const QString& origem, const QString& nome);
    const PermissoesMenu& Permissoes() const { return permissoes_; }
    void rocarempresa1Click();
    void m31Click();
    void m33Click();

    // Clock commands. Each window a command opens is registered by its destination;
    // a destination with none registered opens nothing.
    using AbreJanela = std::function<void(const ComandosRelogio::CamposJanela& campos)>;
    void defineJanela(ComandosRelogio::Destino destino, AbreJanela abre);
    // The new-clock wizard: what the operator chose, or nothing when cancelled.
    using AssistenteNovoRelogio = std::function<std::optional<CadastroRelogios::DadosNovoRelogio>()>;
    void defineAssistenteNovoRelogio(AssistenteNovoRelogio assistente)
    {
        assistente_ = std::move(assistente);
    }
    // Runs a popup command on the selected clock.
    void ComandoRelogio(ComandosRelogio::Comando comando);
    void NovoEquipamento();
    void m22Click();
    // The biometric work lists: the clock search, then the list window.
    // The clock search, then the queue window of `destino` in `modo` ("RECOLHER" refused
    // for the models that cannot collect templates).
    void Biometrias(ComandosRelogio::Destino destino, const QString& modo = {});
    // False, after "Receba a empresa antes de coletar!", when the clock has no company.
    bool VerificaEmpresaREP(int idcoletor);
    // The popup items of the clock on which dmDados.tbColetor stands.
    void pmOpcoesPopup();
    // The Dimep driver, made at the first use and kept, set for the clock on which
    // dmDados.tbColetor stands (its ip, portaip and a 30 s time-out).
    TfREPDimep& CriaDimep();
    // Collects a Dimep clock's new punches in this window, Panel10 showing meanwhile.
    void ColetaDimep();
    // The serial REP's commands: its status (and registering it), its collection, its time.
    void StatusREP();
    void RecebeAFDSerial();
    void DataHoraREPSerial();
    // The HR hand-over of a Dimep collection; none at [INTEGRA] NIVEL 2 or without the HR database.
    EntregaRHDimep DestinoRHDimep();
    TfREPDimep* ModuloDimep = nullptr;
    // Checks a collected AFD file against the HR product and, on the operator's word,
    // shows the import notes window that hands its punches over.
    void ImportaAFDTarvelon(const QString& arquivo);

    QLabel* painel(int indice) const { return paineis_.at(static_cast<std::size_t>(indice)); }

protected:
    void setVisible(bool visivel) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaTela();
    void montaMenus();
    QWidget* montaBotoes();
    QGroupBox* montaDetalhes();
    QAction* item(QMenu* menu, const char* nome, const QString& caption);
    QMenu* submenu(QMenu* pai, const char* nome, const QString& caption);
    void defineComandos();
    // The windows of the clock commands that this program has.
    void defineJanelas();
    bool VerificaVersaoKernel();

    void FormShow();
    void AplicaPermissoes();

    // Events of the Kernel component.
    void Kernel1Registro(int pThreadIndex);
    void Kernel1Progresso(int pThreadIndex, int pByte, int pByteMax, int pBuffer, int pBufferMax);
    void Kernel1ExistOff(int pThreadIndex, int pQtRegs, int pNumRel);
    void Kernel1ColetaEventos(int pThreadIndex, bool pResultado, int pQtdeEventosColetados,
                              const QString& pPathAFD);

    void tmAtualizaRelogiosTimer();
    void tmTimeoutRodapeTimer();
    void lvEquipamentosSelectItem();
    void MostraOpcoes(const QPoint& posicao);
    void Edit1Change(const QString& texto);
    void DefineExibicao(bool icones);
    void m310Click();

    int posicaoDoRelogio(int idcoletor) const;
    void removeRelogio(int posicao);
    void refrescaRelogio(int posicao, const DadosColetor& coletor);
    void incluiRelogio(const DadosColetor& coletor);
    // The answer to the lookup of `host` for the clocks that wait for it.
    void EnderecoResolvido(const QString& host, const QString& endereco);
    // Registers again the 7X links whose address was resolved after their registration.
    void religaRelogios();
    bool coletorEmEdicao() const;
    // No rebuild runs, and no modal window nor edit holds dmDados.tbColetor.
    bool podeReconstruir() const;
    void montaPopup();
    void AplicaPopup();
    void abre(ComandosRelogio::Destino destino, const ComandosRelogio::CamposJanela& campos);
    // The company chooser on the clock's companies (0: every company of the operator):
    // the only one without showing it, else the one chosen (OK), 0 for every company
    // (Yes, when `todasComSim`), nothing when closed.
    std::optional<int> EscolheEmpresa(int idcoletor, bool todasComSim);
    // A clock from the clock lookup list, leaving out `idExcluido`.
    std::optional<ColetorEscolhido> EscolheColetor(int idExcluido);
    void Excluir();
    void AtivarDesativar();
    void Digitais(int posicao);
    void ListaColaboradores(int posicao);
    void ComandoRapido7X(bool sucesso, const char* sim, const char* nao);
    // Runs `acao`, showing a database or system error instead of letting it through.
    void protegido(const std::function<void()>& acao);

    std::unique_ptr<Kernel7x> Kernel1;
    std::unique_ptr<ImportacaoAFDTarvelon> importacaoRH_;
    QList<TRelogios> Relogios_;
    PermissoesMenu permissoes_;
    QHash<QString, std::function<void()>> comandos_;
    ResolucaoEnderecos* resolucao_;
    QHash<QString, QList<DadosColetor>> aguardandoEndereco_; // by host name
    QHash<int, QString> religar_; // 7X clocks by idcoletor: the address their link waits for
    QHash<ComandosRelogio::Destino, AbreJanela> janelas_;
    AssistenteNovoRelogio assistente_;
    bool encerrando_ = false;
    bool mostrado_ = false;
    bool reconstruindo_ = false;
    // Whether the last "Alterar" window was confirmed: a cancelled one leaves the list as it is.
    bool relogioAlterado_ = false;

    ListaEquipamentos* lvEquipamentos;
    Dataset* qyListaColetores;
    QLineEdit* Edit1;
    QGroupBox* gbDados;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QGroupBox* GroupBox1;
    QLabel* Label5;
    QLabel* Label6;
    QTextEdit* reStatus;
    QProgressBar* ProgressBar1;
    QProgressBar* barraProgresso_ = nullptr;
    QFrame* Panel10;
    QProgressBar* ProgressBar2;
    QMenu* pmOpcoes;
    QAction* Lista1;
    QAction* cones1;
    QAction* m310;
    QTimer* tmAtualizaRelogios;
    QTimer* tmTimeoutRodape;
    QStatusBar* sbRodape;
    std::array<QLabel*, NumeroPaineis> paineis_{};
};
