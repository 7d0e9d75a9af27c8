/*
 * Wraps one named Qt database connection and works out the parameters to open it with. configura
 * must come before abre, because it registers the name that the other methods only look up. For a
 * login, ConfiguraParaLogin passes on what ParametrosLogin gathers from Globais and the settings
 * file.
 */
#include "core/db/ConexaoBD.h"

#include "core/Globais.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"

#include <QSqlError>

ConexaoBD::ConexaoBD(QString nome) : nome_(std::move(nome)) {}

ConexaoBD::~ConexaoBD()
{
    if (QSqlDatabase::contains(nome_)) {
        // The false keeps Qt from opening the connection just to look it up. The handle is a
        // temporary, gone before removeDatabase, which expects none in use.
        QSqlDatabase::database(nome_, false).close();
        QSqlDatabase::removeDatabase(nome_);
    }
}

void ConexaoBD::configura(const ParametrosConexao& parametros)
{
    const MotorBanco* motor = MotorBanco::para(parametros.tipoBanco);
    // Checked first, so an unknown engine leaves the existing connection and parametros_ as they
    // were.
    if (!motor)
        throw ErroSistema(
            QStringLiteral("Tipo de banco de dados desconhecido: %1").arg(parametros.tipoBanco));
    if (QSqlDatabase::contains(nome_)) {
        QSqlDatabase::database(nome_, false).close();
        // A registration is tied to its driver, so only a change of driver discards it; otherwise
        // it is closed and reused.
        if (QSqlDatabase::database(nome_, false).driverName() != motor->driverQt())
            QSqlDatabase::removeDatabase(nome_);
    }
    QSqlDatabase db = QSqlDatabase::contains(nome_) ? QSqlDatabase::database(nome_, false)
                                                    : QSqlDatabase::addDatabase(motor->driverQt(), nome_);
    motor->aplica(db, parametros);
    parametros_ = parametros;
}

bool ConexaoBD::abre()
{
    QSqlDatabase db = banco();
    return db.isOpen() || db.open();
}

void ConexaoBD::fecha()
{
    if (QSqlDatabase::contains(nome_))
        QSqlDatabase::database(nome_, false).close();
}

bool ConexaoBD::aberta() const
{
    return QSqlDatabase::contains(nome_) && QSqlDatabase::database(nome_, false).isOpen();
}

QString ConexaoBD::ultimoErro() const
{
    return banco().lastError().text();
}

QSqlDatabase ConexaoBD::banco() const
{
    return QSqlDatabase::database(nome_, false);
}

void ConexaoBD::ConfiguraParaLogin(const QString& login, const IniFile& ini)
{
    const MotorBanco* motor = MotorBanco::para(Globais::TipoBanco);
    if (!motor)
        return;
    // The connection configured earlier stays in force for this login, in any letter case.
    if (motor->tipo() == TiposBanco::MySQL && login.toLower() == QLatin1String("root"))
        return;
    Globais::SufixoNoLock = motor->sufixoNoLock();
    // Dereferencing is valid: ParametrosLogin returns nothing only for an unknown engine, excluded
    // above.
    configura(*ParametrosLogin(Globais::TipoBanco, ini));
}

ParametrosConexao ParametrosEmbutidos(const IniFile& ini)
{
    ParametrosConexao p;
    p.tipoBanco = TiposBanco::MySQL;
    p.host = QStringLiteral("localhost");
    p.porta = 3310;
    p.banco = QStringLiteral("kyv");
    p.usuario = QStringLiteral("root");
    // Only the password comes from the settings; the rest is fixed.
    p.senha = ler(ini, Chaves::SenhaAdminConexao);
    return p;
}

QString DriverOdbc(int tipoBanco, const IniFile& ini)
{
    switch (tipoBanco) {
    case TiposBanco::SqlServer:
        return ler(ini, Chaves::DriverOdbcSqlServer);
    case TiposBanco::Oracle:
        return ler(ini, Chaves::DriverOdbcOracle);
    default:
        return {};
    }
}

std::optional<ParametrosConexao> ParametrosLogin(int tipoBanco, const IniFile& ini)
{
    const MotorBanco* motor = MotorBanco::para(tipoBanco);
    if (!motor)
        return std::nullopt;
    const Credenciais credenciais = lerCredenciais(ini);
    ParametrosConexao p;
    p.tipoBanco = tipoBanco;
    p.host = Globais::HostBanco;
    p.porta = Globais::PortaBanco;
    // The engine decides whether the database name comes from the global or from the settings.
    p.banco = motor->bancoEmNomeBanco() ? Globais::NomeBanco : ler(ini, Chaves::Database);
    p.usuario = credenciais.usuario;
    p.senha = credenciais.senha;
    p.driverOdbc = DriverOdbc(tipoBanco, ini);
    return p;
}
