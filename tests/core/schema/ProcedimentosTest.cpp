/*
 * Calls the stored procedures on a real MySQL database and compares the rows they leave, as text,
 * with the expected ones. ProcedimentosMySql clears the tables before a test; SincronizaKyv adds
 * source databases of its own and replaces spSincronizaKyv with a text that reads from them.
 * LinhasDaConsulta writes NULL as a word and an empty string as nothing between the bars, so the
 * expectations tell the two apart.
 */
#include "core/schema/Procedimentos.h"
#include "tests/core/schema/EsquemaEsperado.h"
#include "tests/support/EsquemaTeste.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

class ProcedimentosMySql : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        // Employees go before the companies, so that none is left pointing at a deleted one.
        for (const char* tabela : {"tbcolabrep", "tbcolaborador"})
            banco().executar(QStringLiteral("delete from %1").arg(QString::fromLatin1(tabela)));
        // Company 1 stays, because the tests use it by number.
        banco().executar(QStringLiteral("delete from tbempresa where idempresa > 1"));
    }
};

TEST_F(ProcedimentosMySql, RecebeColabREPTocaSoOsPisDaLista)
{
    // The three rows are a listed pis at this device, the same pis at another device, and an
    // unlisted pis at this device. Just the first matches on both, so it alone may change.
    banco().executar(
        QStringLiteral("insert into tbcolabrep (pis, codigocoletor, demitido) values "
                       "('012345678901', '00004000000001234', 'A'), "
                       "('012345678901', '99', 'A'), ('099999999999', '00004000000001234', 'A')"));
    // 012345678901 is already there and goes from 'A' to 'N'; 012345678902 is inserted with
    // demitido NULL. The closing ";" adds no row of its own.
    banco().executar(
        QStringLiteral("call spRecebeColabREP('00004000000001234', '012345678901;012345678902;')"));
    EXPECT_EQ(
        LinhasDaConsulta(conexao(), QStringLiteral("select codigocoletor, pis, demitido from tbcolabrep "
                                                   "order by codigocoletor, pis")),
        (QStringList{QStringLiteral("00004000000001234|012345678901|N"),
                     QStringLiteral("00004000000001234|012345678902|NULL"),
                     QStringLiteral("00004000000001234|099999999999|A"),
                     QStringLiteral("99|012345678901|A")}));

    // A list of separators alone, or an empty one, must not leave a row with an empty pis.
    banco().executar(QStringLiteral("call spRecebeColabREP('7', ';;')"));
    banco().executar(QStringLiteral("call spRecebeColabREP('7', '')"));
    EXPECT_EQ(LinhasDaConsulta(conexao(),
                               QStringLiteral("select count(*) from tbcolabrep where codigocoletor = '7'")),
              QStringList{QStringLiteral("0")});
}

TEST_F(ProcedimentosMySql, RecebeColabAtualizaOColaboradorDaEmpresaEInsereONovo)
{
    banco().executar(QStringLiteral("insert into tbempresa (razaosocial) values ('SEGUNDA')"));
    banco().executar(
        QStringLiteral("insert into tbcolaborador (matricula, nome, pis, idempresa, codigo) values "
                       "('00000000000000000007', 'ANTIGO', '012345678901', 1, '111')"));
    // Pis and company both match, so name, codigo and proximidade change, while matricula keeps
    // its old value instead of taking '99'.
    banco().executar(
        QStringLiteral("call spRecebeColab('012345678901', 1, '222', '99', 'NOVO NOME', '5', 'PX')"));
    // The same pis in company 2 is another employee: a new row takes matricula '88', with demitido
    // 'N' and usadigital 'S'.
    banco().executar(
        QStringLiteral("call spRecebeColab('012345678901', 2, '333', '88', 'OUTRA', '5', 'PY')"));
    // A repeat for company 1 updates the same row again, codigo going from '222' to '444', and
    // adds no third one.
    banco().executar(
        QStringLiteral("call spRecebeColab('012345678901', 1, '444', '99', 'NOVO NOME', '5', 'PZ')"));

    EXPECT_EQ(LinhasDaConsulta(conexao(),
                               QStringLiteral("select idempresa, matricula, nome, pis, codigo, proximidade, "
                                              "demitido, usadigital from tbcolaborador order by idempresa")),
              (QStringList{QStringLiteral("1|00000000000000000007|NOVO NOME|012345678901|444|PZ|NULL|NULL"),
                           QStringLiteral("2|88|OUTRA|012345678901|333|PY|N|S")}));
    // Three calls for device '5' with one pis leave a single row here.
    EXPECT_EQ(
        LinhasDaConsulta(conexao(), QStringLiteral("select codigocoletor, pis, demitido from tbcolabrep")),
        QStringList{QStringLiteral("5|012345678901|NULL")});
}

// The HR product's central and company databases, with names of their own.
class SincronizaKyv : public ProcedimentosMySql
{
protected:
    void SetUp() override
    {
        ProcedimentosMySql::SetUp();
        // The process id keeps test runs on the same server from colliding over database names.
        const QString sufixo = QString::number(QCoreApplication::applicationPid());
        central_ = QStringLiteral("kyvt_central_") + sufixo;
        // A company's code, padded to three digits, follows the prefix: in process 1234, company 7
        // is read from kyvt_e1234_007.
        prefixo_ = QStringLiteral("kyvt_e") + sufixo + u'_';
        for (const QString& nome : bancos())
            banco().executar(QStringLiteral("create database `%1`").arg(nome));
        banco().executar(QStringLiteral("create table `%1`.controleempresa (codigoempresa int, documento "
                                        "varchar(20), cei varchar(12))")
                             .arg(central_));
        // The first document has 14 digits and the second 11, which decides between 'J' and 'F' in
        // tbempresa.
        banco().executar(
            QStringLiteral("insert into `%1`.controleempresa values (7, '12.345.678/0001-95', ''), "
                           "(8, '123.456.789-09', '')")
                .arg(central_));
        for (const char* codigo : {"007", "008"})
            banco().executar(
                QStringLiteral("create table `%1`.arquivo (pis varchar(20), des_docto varchar(20), "
                               "nom_user varchar(80), cpf varchar(20), ativo int, dta_cadastro date, "
                               "demissao varchar(10))")
                    .arg(prefixo_ + QString::fromLatin1(codigo)));
        // ATIVA is the plain case. The next three rows must be left out: ativo 1, a filled
        // demissao, an empty pis. '4-4' and '44' are the same pis once reduced to digits, and
        // '5.5' becomes the one inserted below.
        banco().executar(
            QStringLiteral("insert into `%1`.arquivo values "
                           "('123.4567.890-1', '00-12', 'ATIVA', '111.222.333-44', 0, '2020-01-01', null), "
                           "('2.2', '13', 'INATIVA', '', 1, '2020-01-01', null), "
                           "('3.3', '14', 'DEMITIDA', '', 0, '2020-01-01', '2021-01-01'), "
                           "('', '15', 'SEM PIS', '', 0, '2020-01-01', ''), "
                           "('4-4', '16', 'DUPLA NOVA', '', 0, '2022-01-01', ''), "
                           "('44', '17', 'DUPLA ANTIGA', '', 0, '2019-01-01', ''), "
                           "('5.5', '18', 'JA EXISTE', '', 0, '2020-01-01', null)")
                .arg(prefixo_ + QStringLiteral("007")));
        banco().executar(QStringLiteral(
            "insert into tbcolaborador (matricula, nome, pis) values ('X', 'PRESENTE', '000000000055')"));
        // The schema already has this procedure with its default database names, so it must be
        // dropped before the one for the test databases can be created.
        banco().executar(QStringLiteral("drop procedure spSincronizaKyv"));
        banco().executar(Procedimentos::TextoSincronizaKyv(central_, prefixo_));
    }
    void TearDown() override
    {
        // "if exists" matters because GoogleTest runs TearDown even after a SetUp that failed
        // halfway.
        for (const QString& nome : bancos())
            banco().executar(QStringLiteral("drop database if exists `%1`").arg(nome));
    }
    // Creation and removal share this list, so they cannot drift apart; central_ and prefixo_ must
    // be set before it is called.
    QStringList bancos() const
    {
        return {central_, prefixo_ + QStringLiteral("007"), prefixo_ + QStringLiteral("008")};
    }

    QString central_;
    QString prefixo_;
};

TEST_F(SincronizaKyv, CopiaEmpresasEColaboradoresAtivosUmaVezPorPis)
{
    banco().executar(QStringLiteral("call spSincronizaKyv('S')"));
    // The document is stripped to digits and padded to 14, so 123.456.789-09 becomes
    // 00012345678909; it also serves as razaosocial.
    EXPECT_EQ(LinhasDaConsulta(conexao(),
                               QStringLiteral("select razaosocial, cpfcnpj, tipopessoafj, localtrabalho from "
                                              "tbempresa where idempresa > 1 order by idempresa")),
              (QStringList{QStringLiteral("12345678000195|12345678000195|J|Informar o endereço"),
                           QStringLiteral("00012345678909|00012345678909|F|Informar o endereço")}));
    // With 'S' the company code goes before the digits of des_docto: 7 and 0012 give 70012, padded
    // to 20. Of the two rows with pis 44, the one with the older dta_cadastro wins. PRESENTE keeps
    // its matricula and its NULL cpf, as its pis was already there.
    EXPECT_EQ(
        LinhasDaConsulta(conexao(),
                         QStringLiteral("select c.matricula, c.nome, c.pis, c.cpf, e.cpfcnpj from "
                                        "tbcolaborador c left join tbempresa e on e.idempresa = c.idempresa "
                                        "order by c.nome")),
        (QStringList{QStringLiteral("00000000000000070012|ATIVA|012345678901|11122233344|12345678000195"),
                     QStringLiteral("00000000000000000717|DUPLA ANTIGA|000000000044||12345678000195"),
                     QStringLiteral("X|PRESENTE|000000000055|NULL|NULL")}));

    // A second run copies nothing again; a value other than "N" or "S" copies no employee.
    banco().executar(QStringLiteral("delete from tbcolaborador where nome = 'ATIVA'"));
    // Lower-case 's' is not taken as 'S', so ATIVA does not come back and two employees remain.
    banco().executar(QStringLiteral("call spSincronizaKyv('s')"));
    EXPECT_EQ(LinhasDaConsulta(conexao(), QStringLiteral("select count(*) from tbcolaborador")),
              QStringList{QStringLiteral("2")});
    // With 'N' the company code is left out: '00-12' gives just 0012, padded to 20.
    banco().executar(QStringLiteral("call spSincronizaKyv('N')"));
    EXPECT_EQ(LinhasDaConsulta(conexao(),
                               QStringLiteral("select matricula from tbcolaborador where nome = 'ATIVA'")),
              QStringList{QStringLiteral("00000000000000000012")});
    // Company 1 and the two copied ones; the later runs recognised those and added none.
    EXPECT_EQ(LinhasDaConsulta(conexao(), QStringLiteral("select count(*) from tbempresa")),
              QStringList{QStringLiteral("3")});
}
