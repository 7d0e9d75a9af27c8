#pragma once

#include "core/db/MotorBanco.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

class IniFile;

// Shown, followed by the driver's text, when the server cannot be reached.
inline const QString MensagemFalhaConexao =
    QStringLiteral("Não foi possível conectar ao servidor. \rMensagem: ");

// The data module's database connection: one named Qt connection whose driver
// follows the engine of its settings. Removed from Qt when the object goes.
class ConexaoBD
{
public:
    explicit ConexaoBD(QString nome = QStringLiteral("ConexaoBD"));
    ~ConexaoBD();
    ConexaoBD(const ConexaoBD&) = delete;
    ConexaoBD& operator=(const ConexaoBD&) = delete;

    const QString& nome() const { return nome_; }
    const ParametrosConexao& parametros() const { return parametros_; }
    // Closes the connection and takes these settings; throws ErroSistema for an
    // unknown engine.
    void configura(const ParametrosConexao& parametros);
    // False when it cannot open; ultimoErro() then has the driver's text.
    bool abre();
    void fecha();
    bool aberta() const;
    QString ultimoErro() const;
    QSqlDatabase banco() const;

    // One login attempt (the login loop calls it before opening): for the engine
    // TipoBanco, SufixoNoLock and the settings of ParametrosLogin. On MySQL the
    // login "root" (any case) keeps the connection as it is; an unknown engine
    // changes nothing. The credentials are read from the file at every call.
    void ConfiguraParaLogin(const QString& login, const IniFile& ini);

private:
    QString nome_;
    ParametrosConexao parametros_;
};

// Protocol mysql, host localhost, port 3310, database kyv, user root and the
// installation's administrator password.
ParametrosConexao ParametrosEmbutidos(const IniFile& ini);
// The settings of a login attempt for an engine: HostBanco, PortaBanco, the database
// (NomeBanco on MySQL, [DADOS] database otherwise) and the Base64 credentials of
// [DADOS]; nullopt for an unknown engine.
std::optional<ParametrosConexao> ParametrosLogin(int tipoBanco, const IniFile& ini);
// The ODBC driver of the engine's setting (empty for MySQL).
QString DriverOdbc(int tipoBanco, const IniFile& ini);
