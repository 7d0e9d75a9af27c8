/*
 * Applies the confirmed first-run settings in a fixed order: check the values, set the globals,
 * connect to the server, prepare the database, write the settings. aplica drives the sequence,
 * preparaBanco switches the shared connection from the server to the database itself, and
 * gravaConfiguracao comes last so that a failure before it leaves the settings file as it was.
 */
#include "core/schema/ConfiguracaoInicial.h"

#include "core/Globais.h"
#include "core/db/ConexaoBD.h"
#include "core/db/ErroBanco.h"
#include "core/schema/TdmCriaBanco.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"

#include <QSqlQuery>

ConfiguracaoInicial::ConfiguracaoInicial(ConexaoBD& conexao, IniFile& ini) : conexao_(conexao), ini_(ini) {}

bool ConfiguracaoInicial::aplica(const ValoresConfiguracao& v)
{
    const MotorBanco* motor = MotorBanco::para(v.tipoBanco);
    if (!motor)
        throw ErroSistema(QStringLiteral("Tipo de banco de dados desconhecido: %1").arg(v.tipoBanco));
    bool ok = false;
    // An empty text fails here too. Both checks come before the globals and the connection are
    // touched.
    const int porta = v.porta.trimmed().toInt(&ok);
    if (!ok)
        throw ErroSistema(QStringLiteral("'%1' não é um número inteiro válido").arg(v.porta));

    Globais::HostBanco = v.host;
    if (motor->bancoEmNomeBanco())
        Globais::NomeBanco = v.base;
    Globais::PortaBanco = porta;
    Globais::TipoBanco = v.tipoBanco;

    // The server first: MySQL and SQL Server without a database, Oracle through the host.
    ParametrosConexao p;
    p.tipoBanco = v.tipoBanco;
    p.host = v.host;
    p.porta = porta;
    p.banco = motor->bancoDoServidor(v.host);
    p.usuario = v.usuario;
    p.senha = v.senha;
    p.driverOdbc = DriverOdbc(v.tipoBanco, ini_);
    conexao_.configura(p);
    // A refused connection is an ordinary answer, false plus the driver's text, while failures
    // after it throw.
    if (!conexao_.abre()) {
        erroConexao_ = conexao_.ultimoErro();
        return false;
    }
    erroConexao_.clear();
    if (motor->criaBancos())
        preparaBanco(v);
    // If preparaBanco throws, this is not reached, and the initial administrator password stays in
    // the file for the next attempt.
    gravaConfiguracao(v, porta);
    return conexao_.aberta();
}

void ConfiguracaoInicial::preparaBanco(const ValoresConfiguracao& v)
{
    const MotorBanco* motor = MotorBanco::para(v.tipoBanco);
    const QString senhaInicial = ler(ini_, Chaves::SenhaInicialAdministrador);
    bool existe = false;
    {
        // The inner block ends the query before the connection is configured again; Qt expects no
        // live query on a connection that is closed.
        QSqlQuery q(conexao_.banco());
        q.prepare(motor->sqlExisteBanco());
        q.bindValue(QStringLiteral(":nome"), v.base);
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Procura do banco de dados"), q.lastError());
        existe = q.next();
        if (!existe) {
            // Asked for before the creation, so that a missing password does not leave an empty
            // database behind.
            TdmCriaBanco::ExigeSenhaInicial(senhaInicial);
            if (!q.exec(motor->sqlCriaBanco(v.base)))
                throw ErroBanco(QStringLiteral("Criação do banco de dados"), q.lastError());
        }
    }

    // Starts from the parameters that have just worked and changes the database name alone.
    ParametrosConexao p = conexao_.parametros();
    p.banco = v.base;
    conexao_.configura(p);
    if (!conexao_.abre())
        throw ErroSistema(conexao_.ultimoErro());
    // A new database, or one that exists without tables, receives the schema.
    if (!existe || conexao_.banco().tables(QSql::Tables).isEmpty())
        TdmCriaBanco(conexao_.banco(), v.tipoBanco, senhaInicial).CriaBanco();
}

void ConfiguracaoInicial::gravaConfiguracao(const ValoresConfiguracao& v, int porta)
{
    gravar(ini_, Chaves::Database, v.base);
    gravar(ini_, Chaves::Porta, porta);
    gravar(ini_, Chaves::HostName, v.host);
    gravar(ini_, Chaves::QualBanco, v.tipoBanco);
    gravarCredenciais(ini_, {v.usuario, v.senha});
    // The installation's passwords have served once the database is there: none stays in clear.
    for (const ChaveTexto& chave : {Chaves::SenhaAdminMySQL, Chaves::SenhaInicialAdministrador}) {
        // A key that is absent is not added; one that exists is emptied.
        if (ini_.existeChave(QLatin1String(chave.secao), QLatin1String(chave.chave)))
            gravar(ini_, chave, QString());
    }
}
