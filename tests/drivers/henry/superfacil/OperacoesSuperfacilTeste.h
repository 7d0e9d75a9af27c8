#pragma once

#include "drivers/henry/superfacil/TfmSuperFacilREP.h"
#include "tests/drivers/henry/prismaops/OperacoesPrismaTeste.h"

#include <QSqlError>
#include <QSqlQuery>

// The operations' fixture with the fake clock answering as a "REPSUP671" Superfacil
// clock (three-digit result codes), the clock's row of that model.
class OperacoesSuperfacilTeste : public OperacoesPrismaTeste
{
protected:
    void SetUp() override
    {
        OperacoesPrismaTeste::SetUp();
        relogio.protocolo.digitosCodigo = 3;
        banco().executar(QStringLiteral("update tbcoletor set tipoequipamento = 'REPSUP671'"));
    }

    // A tbdigitais row written straight to the table.
    void insereDigital(int idColaborador, int dedo, const QString& familia, const QByteArray& digital)
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) "
                                 "values (:pid, :pdedo, :pfamilia, :pdigital)"));
        q.bindValue(QStringLiteral(":pid"), idColaborador);
        q.bindValue(QStringLiteral(":pdedo"), dedo);
        q.bindValue(QStringLiteral(":pfamilia"), familia);
        q.bindValue(QStringLiteral(":pdigital"), digital);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
};
