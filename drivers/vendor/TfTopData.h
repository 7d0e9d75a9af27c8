#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class GravaRegistrosAFD;
class RodadaColeta;
class InnerRepPlus;
class QLabel;

// The clock a Top Data routine reaches: tbcoletor ip, portaip, loginhexa (a CPF) and
// senhahexa.
struct ConexaoTopData
{
    QString ip;
    int porta = 0;
    QString login;
    QString senha;
};

// The Top Data clock driver: a status window whose routines each open their own
// connection through the Inner Rep Plus component, do one job and return whether it
// succeeded, leaving the tagged answer or the state text ("Erro", "Timeout", "Repouso",
// "Aguardando", "Exceção" for a component error) in TextoRetorno. A login that is not a
// valid CPF gives "Informe um CPF válido!" and closes the window, and so does a component
// that is not available (ComponentesFabricante.h), with its text. Request lines go in
// Memo1; results come back in Memo1 or mmDigitais.
class TfTopData : public QWidget
{
    Q_OBJECT
public:
    explicit TfTopData(QWidget* pai = nullptr);
    ~TfTopData() override;

    // A new component connected to the clock; the connect result (0 connected). Callers
    // check that the component is available first.
    int AbreConexao(const ConexaoTopData& conexao);

    bool LeInfoREP(const ConexaoTopData& conexao);
    bool RecebeEmpregador(const ConexaoTopData& conexao);
    // An empty CEI goes as "0"; kind "1" CNPJ, "2" CPF.
    bool EnviaEmpregador(const ConexaoTopData& conexao, const QString& razaoSocial, const QString& local,
                         const QString& tipo, const QString& documento, const QString& cei);
    // Memo1: one line per employee, tags operacao (EXC... deletes), matricula,
    // proximidade, nome, verificadigital (S...), pis. The state of the deletion batch
    // when there is one, else of the inclusion batch.
    bool EnviaColaboradores(const ConexaoTopData& conexao);
    // Reads the records `rodada` asks for, one request each (a renewed one on a new
    // connection), and stores what it takes in `registros` in batches, until the run ends.
    // A record request refused ("Erro"), one whose state stays below 2 ("Timeout") or an
    // error of the component ("Exceção") ends the run there (encerra, FalhaComunicacaoTopData
    // and the text); false then, and also with the store's text when a batch is not stored;
    // the batches stored before stay. The notices of what the run decided are in Avisos.
    bool RecebeAFD(const ConexaoTopData& conexao, RodadaColeta& rodada, GravaRegistrosAFD& registros);
    bool RecebeColaboradores(const ConexaoTopData& conexao);
    // Memo1: one line per employee with the tag pis; templates into mmDigitais.
    bool RecebeDigitais(const ConexaoTopData& conexao);
    bool ExcluiDigitais(const ConexaoTopData& conexao);
    bool ListaDigitais(const ConexaoTopData& conexao);
    // Memo1: "<digital>" blocks with pis, dig1 and dig2.
    bool EnviaDigitais(const ConexaoTopData& conexao);

    QString TextoRetorno;
    // The last routine was refused, before anything went to the clock, for a login that is
    // not a valid CPF.
    bool CpfRecusado = false;
    QStringList Avisos;
    QStringList Memo1;
    QStringList mmDigitais;
    QLabel* lbStatus;

    // Records stored per batch, and state reads of a record request before "Timeout".
    static inline int RegistrosPorLote = 100;
    static inline int LeiturasPorRegistro = 1000;
    // Calls of a template batch that keeps answering 4 before it counts as failed.
    static inline int ChamadasDeLote = 1000;

private:
    // The start of every routine; false (closing the window) when not connected.
    bool inicia(const ConexaoTopData& conexao);
    // TextoRetorno for a state 1 to 4; true when 0.
    bool estado(int valor);
    bool digitaisSolicitadas(const ConexaoTopData& conexao, bool excluir);
    void status(const QString& texto);

    std::unique_ptr<InnerRepPlus> componente_;
};

// The start of the message of a Top Data routine that failed; its text follows.
inline const QString FalhaComunicacaoTopData = QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ");

// The text of a component state: 1 "Erro", 2 "Timeout", 3 "Repouso", 4 "Aguardando";
// empty for 0 and any other.
QString TextoEstadoTopData(int estado);

// Where the clock's CPF is set.
inline constexpr const char* OndeInformarCpfTopData =
    "Informe o CPF do relógio em \"Alterar\" (botão direito do mouse sobre o relógio).";

// Why `login` cannot be a Top Data clock's login, which is a CPF written bare or with its
// dots and dash ("529.982.247-25"): "Favor informar o CPF!" when it is blank, "Informe um
// CPF válido!" when it is no such CPF; none when it can.
std::optional<QString> RecusaCpfTopData(const QString& login);
// A routine refused for the clock's login, which RecusaCpfTopData refuses: the setting
// missing or wrong, that nothing went to the clock, and where the CPF is set.
QString TextoCpfRecusadoTopData(const QString& login);
