/*
 * Gives the USB export tests the same database rows before each test, so that the files built from
 * them can be compared with stored references. SetUp empties the tables, then inserts department
 * and cost centre first, because the employees need their keys. insere runs a finished SQL text
 * and returns the new key, while digital binds a template's bytes as parameters.
 */
#pragma once

#include "tests/support/EsquemaTeste.h"

#include <QSqlQuery>
#include <QVariant>

// Three employees for the USB files: Ana (proximity 0A1234, a "[" in her name, a PRISMA
// template on finger 1, a 7X one on finger 2, an iDClass one), Bruno (no proximity, no
// template) and Carlos (dismissed); Ana in a department, Bruno in a cost centre.
class ColaboradoresUSBTeste : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        // Templates and clock links go before the employees, and departments and cost centres
        // after them, so no row is deleted while another still refers to it.
        for (const char* tabela : {"tbdigitais", "tbcolabrep", "tbcolaborador", "tbdepto", "tbccusto"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        deptoAna_ = insere(QStringLiteral("insert into tbdepto (nomedepto, codigoexporta) values ('Fábrica', 'F1')"));
        ccustoBruno_ = insere(QStringLiteral("insert into tbccusto (nomeccusto, idempresa) values ('Vendas', 1)"));
        const int ana = insere(QStringLiteral(
            "insert into tbcolaborador (nome, matricula, pis, cpf, proximidade, usadigital, demitido, iddepto) "
            "values ('Ana [Souza]', '00000000000000012345', '012345678901', '12345678901', '0A1234', 'S', 'N', %1)")
                                   .arg(deptoAna_));
        insere(QStringLiteral(
            "insert into tbcolaborador (nome, matricula, pis, cpf, proximidade, usadigital, demitido, idccusto) "
            "values ('Bruno Lima', '00000000000000000777', '098765432109', '98765432100', '', 'N', null, %1)")
                   .arg(ccustoBruno_));
        insere(QStringLiteral(
            "insert into tbcolaborador (nome, matricula, pis, cpf, proximidade, usadigital, demitido) "
            "values ('Carlos Dias', '00000000000000000888', '011111111111', '11111111111', '', 'N', 'S')"));
        QByteArray prisma;
        QByteArray x7 = QByteArrayLiteral("7XAB");
        // The PRISMA template is 384 bytes counting 0 to 255 and then 0 to 127, stored as 768
        // hexadecimal digits. The 7X one is 4 + 384 + 4 = 392 characters.
        for (int i = 0; i < 384; ++i) {
            prisma += char(i % 256);
            x7 += char('A' + i % 26);
        }
        x7 += QByteArrayLiteral("ZZZZ");
        digital(ana, QStringLiteral("7X"), 2, x7);
        digital(ana, QStringLiteral("PRISMA"), 1, prisma.toHex().toUpper());
        // Finger 2 is inserted before finger 1, so insertion order differs from finger order.
        digital(ana, QStringLiteral("CLASS"), 2, QByteArrayLiteral("RkVGRw=="));
        digital(ana, QStringLiteral("CLASS"), 1, QByteArrayLiteral("QUJDRA=="));
        digital(ana, QStringLiteral("TOPD"), 1, QByteArrayLiteral("topdata"));
    }

    int insere(const QString& sql) const
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        // The key must be read from the query object that ran the insert.
        return q.lastInsertId().toInt();
    }
    void digital(int idcolaborador, const QString& tipo, int dedo, const QByteArray& dados) const
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("insert into tbdigitais (idcolaborador, tipoequipamento, dedo, digital) values "
                                 "(:id, :tipo, :dedo, :digital)"));
        q.bindValue(QStringLiteral(":id"), idcolaborador);
        q.bindValue(QStringLiteral(":tipo"), tipo);
        q.bindValue(QStringLiteral(":dedo"), dedo);
        q.bindValue(QStringLiteral(":digital"), dados);
        EXPECT_TRUE(q.exec());
    }

    // Keys are generated by the database, so tests filter by these and not by fixed numbers.
    int deptoAna_ = 0;
    int ccustoBruno_ = 0;
};
