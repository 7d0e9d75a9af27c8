#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Where and as whom a connection goes; `banco` is the database (empty: the server).
struct ParametrosConexao
{
    int tipoBanco = 0;
    QString host;
    int porta = 0; // 0: the driver's default
    QString banco;
    QString usuario;
    QString senha;
    QString driverOdbc; // SQL Server and Oracle: the ODBC driver's name
};

// The HR product's company table: its select and the names of the columns read.
struct TabelaEmpresasTarvelon
{
    QString sql;
    QString documento;
    QString cei;
    QString codigo;
    QString razao; // empty: the company's name is its document
};

// A column as the schema declares it: MySQL's form, and SQL Server's where it differs.
struct DeclaracaoColuna
{
    QString tipo;          // empty: a column of SQL Server only
    QString tipoSqlServer; // empty: `tipo`, a "date" taken as "datetime"
    bool naoNulo = false;
    bool autoNumero = false;
    bool identidadeSqlServer = true; // false: auto-numbered in MySQL only
    std::optional<bool> naoNuloSqlServer;
};

// What differs between the engines: Qt driver, connection set-up, the SQL Server
// lock hint, database and column statements and the errors that mean "already
// done". One instance per engine; `para` gives nullptr for an unknown engine code.
class MotorBanco
{
public:
    static const MotorBanco* para(int tipoBanco);
    // The engine of the code; throws ErroSistema for an unknown one.
    static const MotorBanco& exige(int tipoBanco);
    virtual ~MotorBanco() = default;

    virtual int tipo() const = 0;
    // The engine's name as the about box shows it.
    virtual QString nome() const = 0;
    virtual QString driverQt() const = 0;
    // " with (nolock) " on SQL Server, empty elsewhere.
    virtual QString sufixoNoLock() const { return {}; }
    // The expression for the server's current date and time; empty where the service
    // stamps none (Oracle).
    virtual QString agoraServidor() const { return {}; }
    // An expression compared as text with a VARCHAR(20) column: convert(Varchar(20), ...)
    // on SQL Server, the expression itself elsewhere.
    virtual QString comoTexto20(const QString& expressao) const { return expressao; }
    // A DATETIME expression as the text "yyyy-mm-dd hh:mm:ss".
    virtual QString momentoComoTexto(const QString& expressao) const = 0;
    // Puts host, port, database and credentials on a connection of driverQt().
    virtual void aplica(QSqlDatabase& db, const ParametrosConexao& parametros) const = 0;
    // The ODBC connection string (SQL Server, Oracle); empty for MySQL.
    virtual QString textoConexao(const ParametrosConexao&) const { return {}; }

    // Databases are looked for and created on MySQL and SQL Server only.
    virtual bool criaBancos() const { return true; }
    // The program creates and upgrades the schema (not on Oracle).
    virtual bool esquemaPeloSistema() const { return true; }
    // The login's database is NomeBanco, read at start-up (MySQL); the other engines
    // read [DADOS] database at every attempt.
    virtual bool bancoEmNomeBanco() const { return false; }
    // The connection's database while the first-run dialog reaches the server: none,
    // or the host box (Oracle).
    virtual QString bancoDoServidor(const QString&) const { return {}; }
    // The first-run dialog lets the port be edited (MySQL); the other engines are
    // reached through their driver's settings.
    virtual bool portaConfiguravel() const { return false; }
    // Every operator also gets an account of the database server, with his password.
    virtual bool contaPorOperador() const { return false; }
    enum class Backup
    {
        Arquivo,  // the program dumps the database to a file
        Servidor, // a procedure writes the backup on the server
        Nenhum,
    };
    virtual Backup backup() const = 0;
    // Select that gives a row when a database named :nome exists.
    virtual QString sqlExisteBanco() const = 0;
    // Throws ErroSistema when the name is not a plain identifier.
    virtual QString sqlCriaBanco(const QString& nome) const;

    virtual QString sqlAdicionaColuna(const QString& tabela, const QString& definicao) const;
    virtual QString sqlAlteraColuna(const QString& tabela, const QString& definicao) const = 0;
    virtual QString sqlRemoveProcedimento(const QString& nome) const;

    // An insert of a row that gives no value: every column takes its default. Throws
    // ErroSistema where the engine has no such form (Oracle).
    virtual QString sqlInsereVazio(const QString& tabela) const;
    // An insert of `linhas` rows in one statement, each a positional parameter per
    // column, that leaves out a row whose `chaves` the table already has.
    virtual QString sqlInsereNovos(const QString& tabela, const QStringList& colunas,
                                   const QStringList& chaves, int linhas) const;
    // Rows of one sqlInsereNovos of four columns (SQL Server takes at most 2100
    // parameters a statement).
    virtual int linhasPorInsercao() const { return 500; }

    // The LIKE pattern of a text matched literally: "%", "_" and "\" (and "[" on SQL
    // Server) escaped with "\".
    virtual QString escapaLike(const QString& texto) const;
    // What follows a LIKE so that "\" escapes; MySQL does it by default.
    virtual QString clausulaEscape() const { return QStringLiteral(" ESCAPE '\\'"); }

    // The clause that limits a select to `linhas` rows (none for linhas <= 0), after
    // "select" (SQL Server's "top n") or after the order (MySQL's "limit n"). With
    // `padraoSql`, an engine without a clause of its own takes the standard
    // "fetch first n rows only" (Oracle).
    virtual QString limiteNoInicio(int) const { return {}; }
    virtual QString limiteNoFim(int linhas, bool padraoSql) const;

    // The schema's forms on the engine. A column's type is empty where the engine has
    // no such column; its constraints are what follows the type.
    virtual QString tipoColuna(const DeclaracaoColuna& coluna) const { return coluna.tipo; }
    virtual QString restricoesColuna(const DeclaracaoColuna& coluna) const;
    virtual QStringList chavePrimaria(const QStringList& chave, const std::optional<QStringList>&) const
    {
        return chave;
    }
    virtual QString sqlChavePrimaria(const QString& tabela, const QStringList& colunas) const;
    // The engine has the tables and rows the schema declares for MySQL only.
    virtual bool temItensSoMySql() const { return false; }
    // The create text of a procedure declared in MySQL's and SQL Server's forms (empty
    // where it has none); empty on an engine without the program's procedures.
    virtual QString procedimento(const QString&, const QString&) const { return {}; }
    // The call of a program's procedure with one bound parameter ":" + name per entry of
    // `parametros`, in the procedure's order: by position on MySQL, by name on SQL
    // Server; empty on an engine without the program's procedures (Oracle).
    virtual QString sqlChamaProcedimento(const QString&, const QStringList&) const { return {}; }

    // The table, column, index or procedure is already there, or already gone.
    bool jaFeito(const QSqlError& erro) const;
    // The statement named a table that does not exist.
    bool tabelaInexistente(const QSqlError& erro) const;

    // `nome` quoted as an identifier; throws ErroSistema unless it matches
    // ^[A-Za-z0-9_]{1,64}$.
    virtual QString citaIdentificador(const QString& nome) const = 0;

    // A named lock of the server, held by the connection that took it until it releases
    // it or closes: a select of one value, 1 when :pnome was taken within :psegundos
    // seconds; and the select that releases it. Throw ErroSistema on an engine without
    // one (Oracle).
    virtual QString sqlObtemTrava() const;
    virtual QString sqlLiberaTrava() const;

    // HR product (Tarvelon RH) databases on this server.
    // The connection to its database `banco` from the own connection's settings;
    // `usuarioTarv` and `senhaTarv` are the HR login ([DADOS] usuariotarv/senhatarv).
    virtual ParametrosConexao parametrosTarvelon(ParametrosConexao propria, const QString& banco,
                                                 const QString& usuarioTarv, const QString& senhaTarv) const;
    virtual TabelaEmpresasTarvelon empresasTarvelon() const;
    // The value of importaafd.sessao for a hand-over stamp.
    virtual QVariant sessaoTarvelon(const QDateTime& sessao) const { return sessao; }
    // The procedure that turns the rows of :psessao into punches of the clock :prep.
    virtual QString sqlInsereListaTarvelon(bool layout671) const;
    // How the HR employees enter tbcolaborador: one insert-select across databases
    // (MySQL), or one by one, the PIS checked first (SQL Server) or not (Oracle).
    enum class ImportacaoColaboradoresRH
    {
        EmLote,
        PorLinha,
        PorLinhaValidandoPis,
    };
    virtual ImportacaoColaboradoresRH importacaoColaboradoresTarvelon() const
    {
        return ImportacaoColaboradoresRH::EmLote;
    }
    // The table `tabela` of the HR database `hr` (parametrosTarvelon), qualified for a
    // statement on the own connection.
    virtual QString tabelaTarvelon(const ParametrosConexao& hr, const QString& tabela) const
    {
        return tabelaDoBanco(hr.banco, tabela);
    }

    // `tabela` of the database `banco` of this server, qualified (banco is quoted;
    // ErroSistema unless it is a plain identifier); an empty `banco`: the table alone.
    virtual QString tabelaDoBanco(const QString& banco, const QString& tabela) const;
    // `expressao` left-padded with "0" to `n` characters.
    virtual QString completaComZeros(const QString& expressao, int n) const;
    // The length in characters of a text expression.
    virtual QString comprimento(const QString& expressao) const;

protected:
    // The rows of sqlInsereNovos as a derived table named v with the columns' names.
    virtual QString linhasDerivadas(const QStringList& colunas, int linhas) const;
    virtual QStringList codigosJaFeito() const = 0;
    virtual QStringList codigosTabelaInexistente() const = 0;
};

// True for a name that may be spliced into SQL as an identifier.
bool IdentificadorSeguro(const QString& nome);
// Throws ErroSistema naming the identifier when it is not safe.
void ExigeIdentificadorSeguro(const QString& nome);
