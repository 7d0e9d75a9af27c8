/*
 * Gates and opens the exchange with the Tarvelon databases. The engine chosen by
 * Globais::TipoBanco decides whether a database must first be found by name; after that the
 * ImportaTarvelon callback does the import, if one is set. The two connect methods share one
 * helper, which builds the second connection's parameters from the program's own connection, the
 * ini credentials and a database name.
 */
#include "core/data/TdmDados.h"

#include "core/Globais.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcIntegra, "kyv.integra")

bool TdmDados::IntegraTarvelon()
{
    const MotorBanco* motor = MotorBanco::para(Globais::TipoBanco);
    // criaBancos is tested first because ExisteBancoTarvelon also answers false for an engine
    // without separate databases; asking it alone would shut such an engine out of the exchange.
    if (!motor || (motor->criaBancos() && !ExisteBancoTarvelon()))
        return false;
    // Without a callback the result is still true: it reports that the exchange can run, not that
    // something was imported.
    if (ImportaTarvelon)
        ImportaTarvelon(*this);
    return true;
}

bool TdmDados::ExisteBancoTarvelon() const
{
    const MotorBanco* motor = MotorBanco::para(Globais::TipoBanco);
    if (!motor || !motor->criaBancos()) // Oracle: no database to look for
        return false;
    QSqlQuery q(banco());
    q.prepare(motor->sqlExisteBanco());
    q.bindValue(QStringLiteral(":nome"), ler(ArquivoIni, Chaves::NomeBancoTarvelon));
    if (!q.exec()) {
        // The exchange never ends the program.
        qCWarning(lcIntegra) << "procura do banco do Tarvelon RH:" << q.lastError().text();
        return false;
    }
    return q.next();
}

namespace {

bool ConectaBancoTarvelon(::ConexaoBD& conexao, const ::ConexaoBD& propria, const IniFile& ini,
                          const QString& banco)
{
    // The name is checked before it goes into the connection parameters; ConectaEmpTarv passes on
    // whatever its caller gives.
    ExigeIdentificadorSeguro(banco);
    // The engine comes from the program's own open parameters, so both connections use the same
    // type of database.
    const MotorBanco* motor = MotorBanco::para(propria.parametros().tipoBanco);
    if (!motor)
        throw ErroSistema(QStringLiteral("Tipo de banco de dados desconhecido"));
    const Credenciais tarv = lerCredenciaisTarvelon(ini);
    conexao.configura(motor->parametrosTarvelon(propria.parametros(), banco, tarv.usuario, tarv.senha));
    return conexao.abre();
}

} // namespace

bool TdmDados::ConectaTarvelon()
{
    return ConectaBancoTarvelon(ConexaoTarvelon, ConexaoBD, ArquivoIni,
                                ler(ArquivoIni, Chaves::NomeBancoTarvelon));
}

bool TdmDados::ConectaEmpTarv(const QString& banco)
{
    return ConectaBancoTarvelon(ConexaoEmpTarv, ConexaoBD, ArquivoIni, banco);
}
