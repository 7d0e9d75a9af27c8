#pragma once

#include "core/ui/pesquisa/AbrePesquisa.h"

#include <QString>

#include <functional>
#include <memory>

class JanelaPrincipal;
class TFmSplash;
class TdmDados;

// The start-up of the management program, from the program file to the main window
// on the screen. Executa runs the steps in order; each step is public so that it
// can be run on its own. A step that ends the start-up returns false and leaves
// resultado() saying how; errors of the steps are thrown, and Executa shows them.
class Inicializacao
{
public:
    enum class Resultado
    {
        Iniciando,
        Executando, // the main window exists: run the message loop
        Encerrado,  // the operator ended the run (first run or login cancelled, no company)
        Abortado,   // the process ends at once (three wrong passwords, connection already open)
        Falhou      // an error was shown; no main window
    };
    using FabricaJanela = std::function<std::unique_ptr<JanelaPrincipal>()>;

    // The data module is created at once (as the global dmDados) on a connection
    // named `nomeConexao`, and the base form's audit hook goes to it until the
    // start-up object is destroyed; `fabrica` creates the main window.
    explicit Inicializacao(FabricaJanela fabrica, const QString& nomeConexao = QStringLiteral("ConexaoBD"));
    ~Inicializacao();
    Inicializacao(const Inicializacao&) = delete;
    Inicializacao& operator=(const Inicializacao&) = delete;

    // Every step below; any error is shown in an error box titled with the
    // application's title and ends the start-up (Falhou). On Executando the main
    // window is shown.
    Resultado Executa(const QString& arquivoPrograma);

    // 1. PastaSistema: the folder of the program file, ending in "/".
    void DefinePastaSistema(const QString& arquivoPrograma);
    // 2. A connection that is already open ends the process.
    bool VerificaConexaoFechada();
    // 3. VersaoSistema.
    void DefineVersao();
    // 4. Registration of the converter library; its failure is shown.
    bool RegistraDsm();
    // 5. sistema.ini of PastaSistema into the data module, and the values read from it.
    void LeConfiguracao();
    // 6. The lock hint off the data module's queries (unless SQL Server).
    void RemoveNoLock();
    // 7. The start-up picture with the version.
    void MostraSplash();
    // 8. First run and login.
    bool Conecta();
    // 9 and 10. Schema upgrade (not on Oracle), then the picture goes; what the upgrade
    // could not carry over is shown.
    void AtualizaBanco();
    // 11 to 13. The company to work with; none ends the run.
    bool EscolheEmpresa();
    // 14. The main window, with the company's name in its status bar.
    void CriaJanela();
    // 15. qyAchaPermisso on the operator's row.
    void AbrePermissao();
    // 16. The exchange with the HR product: the import of its companies and employees.
    void Integra();

    // The company search of step 11.
    static ArgumentosPesquisa PesquisaDeEmpresas();

    TdmDados& dados() const { return *dados_; }
    TFmSplash* splash() const { return splash_.get(); }
    JanelaPrincipal* janela() const { return janela_.get(); }
    Resultado resultado() const { return resultado_; }

    // Registers the converter library; gives the failure's text, empty on success.
    // The converter substitute needs no registration: the default succeeds.
    std::function<QString()> registroDsm = [] { return QString(); };

private:
    // Ends the start-up: no picture, no main window, the connection closed; false.
    bool encerra(Resultado resultado);
    // Shows the error and ends the start-up as Falhou.
    Resultado falha(const QString& texto);

    FabricaJanela fabrica_;
    std::unique_ptr<TdmDados> dados_;
    std::unique_ptr<TFmSplash> splash_;
    std::unique_ptr<JanelaPrincipal> janela_;
    Resultado resultado_ = Resultado::Iniciando;
};
