#pragma once

#include <QString>

class ConexaoBD;
class IniFile;

// What the first-run dialog gathers.
struct ValoresConfiguracao
{
    int tipoBanco = 0;
    QString host;
    QString base;
    QString usuario;
    QString senha;
    QString porta;
};

// The first-run configuration once the operator has confirmed: sets HostBanco,
// NomeBanco (MySQL), PortaBanco and TipoBanco, connects to the server, creates a
// missing database, gives the schema to a database without tables, and writes
// [DADOS] with the credentials in Base64, emptying senhaadminmysql and senhainicialadmin.
class ConfiguracaoInicial
{
public:
    ConfiguracaoInicial(ConexaoBD& conexao, IniFile& ini);

    // False when the server cannot be reached (erroConexao() has the driver's text).
    // Throws ErroSistema for a port that is not a whole number, a database name that
    // cannot be created, a database to be created or filled without [DADOS]
    // senhainicialadmin (refused before anything is made), a failing creation and an
    // unwritable settings file; [DADOS] is written only after success.
    bool aplica(const ValoresConfiguracao& valores);
    const QString& erroConexao() const { return erroConexao_; }

private:
    void preparaBanco(const ValoresConfiguracao& valores);
    void gravaConfiguracao(const ValoresConfiguracao& valores, int porta);

    ConexaoBD& conexao_;
    IniFile& ini_;
    QString erroConexao_;
};
