#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class Dataset;
class MotorBanco;
class QSqlQuery;

// One employee of the list of a clock.
struct TListaColaboradores
{
    int idcolaborador = 0;
    QString nome;
    QString matricula;
    QString pis;
    QString cpf;         // empty in the company list
    QString operacao;    // empty in the company list until the operator sets one
    QString proximidade; // as stored
    QString situacao;    // empty in the company list
    bool usadigital = false;
    bool demitido = false;
    bool estanorelogio = false; // the clock holds his PIS (tbcolabrep)
    bool autorizado = false;
    bool reenviar = false; // tbcolabrep.reenviar "S", read for the clock service only
    // Why nothing may be sent for him: the clock names another employee, or no single
    // one, by his PIS (empty: he is the one). His operation is what it would be; a
    // clock's row of his PIS that names another is not his (estanorelogio false).
    QString recusa;
};

// A saved check mark, of one employee (companies may share a matricula).
struct TListaCheck
{
    int idcolaborador = 0;
    bool marcado = false;
};

// A row of the employee list view.
struct LinhaColaborador
{
    int idcolaborador = 0;
    QString nome;
    QString matricula;
    QString proximidade; // display form
    QString pis;
    QString cpf;
    QString verificaDigital; // "Sim" or "Não"
    QString operacao;
    QString resultado;
    QString situacao; // the template column once a send starts
    int imagem = 0;   // 0 idle, 1 being sent, 2 done, 3 failed
    bool marcado = false;
};

// The words of the operations; the clock service gives its own.
struct PalavrasOperacao
{
    QString inclusao = QStringLiteral("Inclusão");
    QString edicao = QStringLiteral("Edição");
    QString exclusao = QStringLiteral("Exclusão");
    QString nada = QStringLiteral("NADA");
};

// How the clock service's build differs from the window's: no CPF needed,
// tbcolabrep.reenviar read, no name filter, the employees of the clock's companies
// taken only when filtramesmaempresa is "S" (the window takes them unless it is "N"),
// and the build's three statements sent as one that reads the clock's
// filtramesmaempresa itself (FiltraMesmaEmpresa is then not used).
struct OpcoesLista
{
    bool exigeCpf = true;
    bool leReenviar = false;
    bool filtraNome = true;
    bool mesmaEmpresaSoComS = false;
    bool consultaUnica = false;

    static OpcoesLista Servico() { return {false, true, false, true, true}; }
};

// What the operator filters by.
struct FiltroLista
{
    QString pesquisa;        // edPesquisa; matched literally
    bool soDigitais = false; // ckSodigitais
    bool inclusao = true;    // ckInclusao
    bool edicao = true;      // ckEdicao
    bool exclusao = true;    // ckExclusao
};

// The display form of a stored proximidade: six hexadecimal digits read as the decimal
// of the first two followed by the decimal of the last four ("0A1B2C" is "106956");
// any other length as stored. No value when six characters are not hexadecimal.
std::optional<QString> ProximidadeExibida(const QString& armazenada);

// The statements of the builds; `motor` says how the clock's key is compared as text
// and how a LIKE escapes.
namespace SqlListaColaboradores {
QString Autorizados(const MotorBanco& motor, bool mesmaEmpresa, bool soDigitais,
                    const OpcoesLista& opcoes = {});
QString Bloqueados(const MotorBanco& motor, const OpcoesLista& opcoes = {});
QString InseridosNaoAutorizados(const MotorBanco& motor, const OpcoesLista& opcoes = {});
// The three above as one statement, each row led by its block (1, 2, 3), with the
// employees of the clock's companies when its filtramesmaempresa is "S".
QString Relogio(const MotorBanco& motor, bool soDigitais, const OpcoesLista& opcoes);
QString Empresa(const MotorBanco& motor, bool soDigitais);
} // namespace SqlListaColaboradores

// The employee list rule of one clock (which employees it must hold, and what to do
// to bring it in line with the database) and the list of one company for the
// all-clocks mode. Builds run on the database connection of `nomeConexao` and throw
// ErroBanco when a statement fails; the caller shows it.
class ListaColaboradoresREP
{
public:
    explicit ListaColaboradoresREP(const QString& nomeConexao, const MotorBanco& motor,
                                   PalavrasOperacao palavras = {}, OpcoesLista opcoes = {});

    // The clock (0: all-clocks mode), its tbcoletor.filtramesmaempresa, and the company
    // of the all-clocks mode.
    int IdColetor = 0;
    QString FiltraMesmaEmpresa;
    int IdEmpresa = 0;
    FiltroLista filtro;
    // Each text the progress panel shows, as the build reaches it.
    std::function<void(const QString&)> aoProgresso;
    // Runs one statement of a build with its parameters (names without ":") and hands it
    // back executed; a caller that builds often keeps its statements prepared so. Unset:
    // each statement is prepared on the connection for its one run.
    using Parametros = QList<std::pair<QString, QVariant>>;
    std::function<QSqlQuery&(const QString& sql, const Parametros& parametros)> executa;

    // IdColetor and FiltraMesmaEmpresa from the row on which tbColetor stands.
    void DefineRelogio(const Dataset& tbColetor);

    // One build at a time: false, with nothing done, while one runs (a request that
    // arrives from inside a build is dropped). Otherwise the one-clock build when there
    // is a clock, the company list when there is none.
    bool AtualizaLista();
    bool EmAtualizacao() const { return emAtualizacao_; }

    // The one-clock build: GeraLista, then the default marks and the rows shown.
    void MontaListaColaboradores();
    // The entries of the one-clock build and their operations, nothing shown.
    void GeraLista();
    void MontaListaEmpresa();

    // The saved mark of the first entry with exactly this matricula; false without one.
    bool LeMarcacao(int idcolaborador) const;

    const QList<TListaColaboradores>& ListaColaboradores() const { return lista_; }
    QList<TListaCheck> ListaCheck;
    // The rows shown, in list order.
    const QList<LinhaColaborador>& Linhas() const { return linhas_; }
    // The status line: the counts of the rows shown, then the employees left out.
    const QString& Status() const { return status_; }

private:
    void progresso(const QString& texto) const;
    void abre(Dataset& consulta, const QString& sql, bool comEmpresa) const;
    // The rows of one block of the single statement; every row when `bloco` is 0.
    void leAutorizados(Dataset& consulta, int bloco = 0);
    void leBloqueados(Dataset& consulta, int bloco = 0);
    void leInseridos(Dataset& consulta, int bloco = 0);
    bool comDocumentos(const Dataset& d) const;
    void defineOperacoes();
    void marcaPadrao();
    void preencheLinhas();
    int indicePorId(int idcolaborador) const;

    QString nomeConexao_;
    const MotorBanco& motor_;
    PalavrasOperacao palavras_;
    OpcoesLista opcoes_;
    bool emAtualizacao_ = false;
    QList<TListaColaboradores> lista_;
    QList<LinhaColaborador> linhas_;
    QString status_;
};
