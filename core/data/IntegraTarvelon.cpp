#include "core/data/TdmDados.h"

#include "core/Globais.h"
#include "core/settings/ChavesIni.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcIntegra, "kyv.integra")

bool TdmDados::IntegraTarvelon()
{
    if (!ExisteBancoTarvelon())
        return false;
    qCInfo(lcIntegra) << "banco do Tarvelon RH encontrado:" << ler(ArquivoIni, Chaves::NomeBancoTarvelon)
                      << "- importação não disponível";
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
