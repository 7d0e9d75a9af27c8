/*
 * Checks how an employer record read from a clock becomes a company row linked to that clock, and
 * how company fields become a record to send. Most cases store through GravaRecebido for clock 9
 * and then read the tables back with SQL, so the stored rows are what is judged. They share one
 * database, and SetUp empties the link and company tables so that rows left by one case don't
 * count in the next.
 */
#include "core/relogios/VinculoEmpresa.h"
#include "core/util/Erros.h"
#include "drivers/henry/7x/Empregador7x.h"
#include "tests/support/EsquemaTeste.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

class Empregador7xTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        // Links go before companies, so no link row is left naming a deleted idempresa.
        for (const char* tabela : {"tbempresarep", "tbempresa"})
            banco().executar(QStringLiteral("delete from ") + QString::fromUtf8(tabela));
    }

    QStringList empresas() const
    {
        QStringList l;
        QSqlQuery q(conexao());
        // The fourth column counts the company's links to clock 9 alone: a second link row for the
        // same pair would show as 2 instead of 1.
        q.exec(QStringLiteral("select razaosocial, tipopessoafj, cpfcnpj, (select count(*) from tbempresarep r "
                              "where r.idempresa = e.idempresa and r.idcoletor = 9) from tbempresa e order by "
                              "idempresa"));
        while (q.next())
            l << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                   q.value(2).toString(), q.value(3).toString());
        return l;
    }
};

SEmpregador Recebido(const QString& documento, const QString& cei = QStringLiteral("123"))
{
    // The type is '2' whatever the document, so a company stored as F got its type from the
    // document's length, not from this field.
    return {'2', documento, cei, QStringLiteral("DO RELOGIO"), QStringLiteral("LOCAL")};
}

} // namespace

TEST_F(Empregador7xTest, TipoDaEmpresaPeloTamanhoDoDocumentoRecebido)
{
    struct Caso
    {
        // `nova` is the type expected when the row is inserted, `existente` the type after the
        // same document is received again for a row already there.
        const char* documento;
        const char* nova;
        const char* existente;
    };
    // 14 digits give J and 11 give F both times; 13 digits give F on insert but J on update.
    for (const Caso& caso : {Caso{"12345678000199", "J", "J"}, Caso{"1234567890123", "F", "J"},
                             Caso{"12345678901", "F", "F"}}) {
        SetUp();
        const QString documento = QString::fromLatin1(caso.documento);
        const int id = Empregador7x::GravaRecebido(conexao(), 9, Recebido(documento));
        // Documents are stored padded to 14 digits: 12345678901 becomes 00012345678901.
        const QString formatado = documento.rightJustified(14, QLatin1Char('0'));
        EXPECT_EQ(empresas(), QStringList{QStringLiteral("DO RELOGIO|%1|%2|1").arg(QLatin1String(caso.nova), formatado)})
            << caso.documento;
        // The type is set to the opposite of the expected one, so the second receipt passes only
        // if it writes the type again while keeping the name MINHA.
        banco().executar(QStringLiteral("update tbempresa set razaosocial = 'MINHA', tipopessoafj = '%1'")
                             .arg(QLatin1String(caso.existente) == QLatin1String("J") ? 'F' : 'J'));
        EXPECT_EQ(Empregador7x::GravaRecebido(conexao(), 9, Recebido(documento)), id);
        EXPECT_EQ(empresas(),
                  QStringList{QStringLiteral("MINHA|%1|%2|1").arg(QLatin1String(caso.existente), formatado)})
            << caso.documento;
    }
}

TEST_F(Empregador7xTest, DocumentoOuValorQueNaoCabeNaoGravaNada)
{
    // Refused in turn: a character that is not a digit, a document of 15 digits, and a 13-digit
    // second value beside a valid document.
    EXPECT_THROW(Empregador7x::GravaRecebido(conexao(), 9, Recebido(QStringLiteral("12.345"))), ErroSistema);
    EXPECT_THROW(Empregador7x::GravaRecebido(conexao(), 9, Recebido(QStringLiteral("123456789012345"))), ErroSistema);
    EXPECT_THROW(Empregador7x::GravaRecebido(conexao(), 9, Recebido(QStringLiteral("1"), QStringLiteral("1234567890123"))),
                 ErroSistema);
    EXPECT_TRUE(empresas().isEmpty());
}

TEST_F(Empregador7xTest, EnviadaPassaASerAUnicaEmpresaDoRelogio)
{
    const int a = Empregador7x::GravaRecebido(conexao(), 9, Recebido(QStringLiteral("11")));
    const int b = Empregador7x::GravaRecebido(conexao(), 9, Recebido(QStringLiteral("22")));
    // Company a is also linked to clock 8, which shows that the replacement below removes a/9 and
    // leaves the links of other clocks alone.
    banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, 8)").arg(a));
    VinculoEmpresa::Substitui(conexao(), 9, b);
    QSqlQuery q(conexao());
    q.exec(QStringLiteral("select idempresa, idcoletor from tbempresarep order by idcoletor, idempresa"));
    QStringList vinculos;
    while (q.next())
        vinculos << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
    EXPECT_EQ(vinculos, QStringList({QStringLiteral("%1/8").arg(a), QStringLiteral("%1/9").arg(b)}));
    const SEmpregador registro =
        Empregador7x::Registro({QStringLiteral("F"), QStringLiteral(" 123 "), QString(), QStringLiteral("X"), QString()});
    EXPECT_EQ(registro.tipo, int('1'));
    EXPECT_EQ(registro.cpfcnpj, QStringLiteral("123"));
    EXPECT_EQ(Empregador7x::Registro({QStringLiteral("J"), {}, {}, {}, {}}).tipo, int('2'));
}

TEST_F(Empregador7xTest, EmpresaCriadaPelaLeituraGanhaSeuMonitoramento)
{
    banco().executar(QStringLiteral("delete from tbagendamonitora"));
    const QString monitoramento =
        QStringLiteral("select concat(dtimekyvrelogio, '|', dtimetarvelonkyv, '|', dtimeconectividade) from "
                       "tbagendamonitora where idempresa = %1");
    const int nova = Empregador7x::GravaRecebido(conexao(), 9, Recebido(QStringLiteral("11")));
    EXPECT_EQ(banco().linhas(monitoramento.arg(nova)), QStringList{QStringLiteral("20|20|20")});

    // A company already known keeps the intervals it has.
    banco().executar(QStringLiteral("update tbagendamonitora set dtimekyvrelogio = 5"));
    EXPECT_EQ(Empregador7x::GravaRecebido(conexao(), 9, Recebido(QStringLiteral("11"))), nova);
    EXPECT_EQ(banco().linhas(monitoramento.arg(nova)), QStringList{QStringLiteral("5|20|20")});
}
