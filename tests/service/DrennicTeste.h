#pragma once

#include "tests/service/ProgramaDrennic.h"
#include "tests/support/EsquemaTeste.h"

#include <QSqlQuery>

// drennic run against the suite's database (ProgramaDrennic).
class DrennicTeste : public TesteComEsquema, protected ProgramaDrennic
{
protected:
    void SetUp() override { prepara(banco().parametros()); }

    // A company `razaoSocial` whose clocks are collected every minute; its id.
    int cadastraEmpresaDeUmMinuto(const QString& razaoSocial)
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("insert into tbempresa (razaosocial) values (:razao)"));
        q.bindValue(QStringLiteral(":razao"), razaoSocial);
        EXPECT_TRUE(q.exec());
        const int id = q.lastInsertId().toInt();
        banco().executar(
            QStringLiteral("insert into tbagendamonitora (idempresa, dtimekyvrelogio, dtimetarvelonkyv, "
                           "dtimeconectividade) values (%1, 1, 20, 20)")
                .arg(id));
        return id;
    }

    // A client-mode clock of REP number `nrRep` linked to the company `idEmpresa` (0: to
    // none, so the service keeps asking its number); its id.
    int cadastraRelogioCliente(const QByteArray& nrRep, int idEmpresa)
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(
            q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento) values ('SF', 'REPSUP')")));
        const int id = q.lastInsertId().toInt();
        banco().executar(
            QStringLiteral("insert into tbconfigrepsup (idcoletor, nr_rep, mac) values (%1, '%2', '%3')")
                .arg(id)
                .arg(QString::fromLatin1(nrRep), QString::fromLatin1(RelogioClienteFake::MacPadrao)));
        if (idEmpresa != 0)
            banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                                 .arg(idEmpresa)
                                 .arg(id));
        return id;
    }
};
