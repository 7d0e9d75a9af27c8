#pragma once

#include "core/db/ConexaoBD.h"

#include <QString>
#include <QStringList>

class IniFile;

// Where the operators' MySQL accounts are managed.
struct ConfiguracaoContas
{
    ParametrosConexao administrador; // the server (no database) and the administrative login
    QString banco;                   // the system's database, on which accounts get their rights
    QStringList hosts;               // the host parts every account is made for
};

// The server, port and database of `conexao` with the administrative login and the
// host parts of the settings ([DADOS] usuarioadmincontas, senhaadmincontas, hostscontas).
ConfiguracaoContas ConfiguracaoContasMySQL(const ParametrosConexao& conexao, const IniFile& ini);

// The MySQL accounts of the operators, managed over an administrative connection of
// its own (ConexaoRoot). An account of the program is login@host for every host part,
// holding exactly SELECT, INSERT, UPDATE, DELETE and EXECUTE on the system's database
// and nothing else; an account with any other right is never touched. Names must be
// plain identifiers and are quoted; passwords are escaped literals. Every routine
// throws ErroSistema with the reason, and never names the password.
class ContasMySQL
{
public:
    explicit ContasMySQL(ConfiguracaoContas configuracao);
    ~ContasMySQL();
    ContasMySQL(const ContasMySQL&) = delete;
    ContasMySQL& operator=(const ContasMySQL&) = delete;

    // Creates the account at every host part, identified by the password. Refuses a
    // bad name, an empty password and a name that any server account already has;
    // when a host part fails, the accounts this call made are dropped again.
    void CriaUsuarioMySQL(const QString& login, const QString& senha);
    // Grants the program's rights on the system's database at every host part; only
    // to accounts that hold no rights yet or exactly these.
    void ConcedePermissoesMySQL(const QString& login);
    // Sets the password at every host part; only accounts of the program.
    void AlteraSenhaMySQL(const QString& login, const QString& senha);

    // The rights SHOW GRANTS lists for an account.
    enum class Direitos
    {
        Inexistente,
        Nenhum,     // USAGE only
        DoPrograma, // exactly the program's rights on the system's database
        Outros
    };
    static Direitos ClassificaDireitos(const QStringList& linhasShowGrants, const QString& objetoBanco);

private:
    void abre();
    bool existeConta(const QString& login);
    Direitos direitos(const QString& login, const QString& host);
    // Every host part must hold one of `aceitos`.
    void exigeDireitos(const QString& login, std::initializer_list<Direitos> aceitos);
    void executa(const QString& sql, const QString& passo, const QString& segredo = {});
    QString conta(const QString& login, const QString& host) const;
    QString literal(const QString& valor) const;

    ConfiguracaoContas configuracao_;
    ConexaoBD conexao_;
    bool semBarraInvertida_ = false; // the session's sql_mode has NO_BACKSLASH_ESCAPES
};

// `banco`.* as a GRANT names it, with "_" escaped so that it is no wildcard.
QString ObjetoBancoMySQL(const QString& banco);
