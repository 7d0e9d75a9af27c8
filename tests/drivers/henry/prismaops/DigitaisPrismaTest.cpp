/*
 * Checks how fingerprint templates move between the database, where they are hexadecimal text, and
 * the clock, which exchanges them as raw bytes. The window sends an employee's PRISMA templates,
 * reads them back, deletes them or lists what the clock holds page by page, while the fake clock
 * keeps the requests and its own memory for comparison. The last test calls the lookup functions
 * directly, to see which employee a matricula shared by several people resolves to. Each test
 * starts from one employee, Ana, known to both the database and the clock.
 */
#include "tests/drivers/henry/prismaops/OperacoesPrismaTeste.h"

#include "core/util/Erros.h"
#include "drivers/henry/prisma/DigitaisPrisma.h"

#include <gtest/gtest.h>

using Falha = RelogioPrismaFake::Falha;
using Prisma::DigitalEquipamentoPrisma;

namespace {

const QString Matricula = QStringLiteral("00000000000000000042");

// 384 template bytes holding the protocol's separators and frame bytes.
QByteArray Modelo(char semente)
{
    // The explicit length 9 is needed because the literal holds a zero byte, where a plain C
    // string would end. The pattern overwrites bytes at 0, 37, 74 up to 370, so the last copy ends
    // at 378 and the size stays 384.
    QByteArray modelo(384, semente);
    const QByteArray delicados("{}\x03\x02+[]\x00\xff", 9);
    for (qsizetype i = 0; i < modelo.size(); i += 37)
        modelo.replace(i, delicados.size(), delicados);
    return modelo.left(384);
}

class DigitaisPrismaTest : public OperacoesPrismaTeste
{
protected:
    // The base set-up runs first, since the insert and the clock's memory below rely on what it
    // prepares.
    void SetUp() override
    {
        OperacoesPrismaTeste::SetUp();
        idColaborador = insereColaborador(Matricula, QStringLiteral("Ana"), QStringLiteral("012345678900"));
        relogio.memoria.colaboradores = {
            {QStringLiteral("012345678900"), QStringLiteral("Ana"), true, Matricula, {}}};
    }

    // Sorted by family and then finger, so the result can be compared with a fixed list whatever
    // order the rows were stored in.
    QStringList digitais() const
    {
        return linhas(
            QStringLiteral("select concat(tipoequipamento, '/', dedo, '/', digital) from tbdigitais "
                           "order by tipoequipamento, dedo"));
    }
    // Builds the same family/finger/template text that digitais() reads, so both sides of a
    // comparison have one format.
    static QString Linha(const char* familia, int dedo, const QByteArray& digital)
    {
        return QStringLiteral("%1/%2/%3")
            .arg(QLatin1String(familia))
            .arg(dedo)
            .arg(QString::fromLatin1(digital));
    }

    // The key given by the insert in SetUp; stored templates and the window's send call refer to
    // the employee by it.
    int idColaborador = 0;
};

} // namespace

TEST_F(DigitaisPrismaTest, DigitaisComSeparadoresVaoEVoltamComoHexadecimal)
{
    const QByteArray hexa1 = Modelo('a').toHex().toUpper();
    const QByteArray hexa2 = Modelo('b').toHex().toUpper();
    // Fingers 3 and 7 are chosen so that they differ from the positions 1 and 2 under which the
    // templates return.
    insereDigital(idColaborador, 3, QStringLiteral("PRISMA"), hexa1);
    insereDigital(idColaborador, 7, QStringLiteral("PRISMA"), hexa2);
    // Rows of other families: they must neither be sent nor be lost when the PRISMA ones are
    // replaced.
    insereDigital(idColaborador, 1, QStringLiteral("7X"), "7X-MODELO");
    insereDigital(idColaborador, 2, QStringLiteral("B1000"), "B1000-MODELO");
    // Both links start at numenvio 4, so that after the reading a change in one and not in the
    // other can be seen.
    banco().executar(
        QStringLiteral("insert into tbcolabrep (pis, codigocoletor, numenvio) values ('012345678900', "
                       "'999', 4), ('012345678900', '%1', 4)")
            .arg(idColetor));

    // Only the PRISMA family is sent, indexed from 0.
    TfmPrisma janela;
    janela.AbreComunicacaoDigitais(Local, relogio.porta(), idColaborador, Matricula, QString());
    ASSERT_EQ(janela.exec(), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    // The 2 is the number of templates, then each goes as index, brace and 384 raw bytes. The
    // bytes themselves contain braces and brackets, so a receiver must cut by length and cannot
    // split on separators.
    EXPECT_EQ(pedidos(), QList<QByteArray>({"0+ED+00+D]" + Matricula.toLatin1() + "}2}0{" + Modelo('a') +
                                            "1{" + Modelo('b')}));
    EXPECT_EQ(relogio.memoria.digitais.value(Matricula), QList<QByteArray>({Modelo('a'), Modelo('b')}));

    // Reading them back replaces the employee's PRISMA templates only.
    insereDigital(idColaborador, 9, QStringLiteral("PRISMA"), "ANTIGA");
    // The reading takes the matricula from the list row at IndiceLista. The window holds only a
    // pointer to the list, so the list must outlive the call to executa.
    QList<DigitalEquipamentoPrisma> lista{{QStringLiteral("Ana"), Matricula, 1, false}};
    janela.lvDigitaisEquipamento = &lista;
    janela.IndiceLista = 0;
    ASSERT_EQ(executa(janela, QStringLiteral("RD")), QDialog::Accepted)
        << janela.TextoRetorno().toStdString();
    // One request brings all of the employee's templates, although the row names only ordinal 1.
    EXPECT_EQ(pedidos(1), QList<QByteArray>({"0+RD+00+D]" + Matricula.toLatin1()}));
    // The clock returns an order and no finger numbers, so the templates are stored as 1 and 2;
    // the rows for fingers 3, 7 and 9 are gone.
    EXPECT_EQ(digitais(), QStringList({Linha("7X", 1, "7X-MODELO"), Linha("B1000", 2, "B1000-MODELO"),
                                       Linha("PRISMA", 1, hexa1), Linha("PRISMA", 2, hexa2)}));
    // Two hexadecimal digits for each of the 384 bytes.
    EXPECT_EQ(hexa1.size(), 768);
    EXPECT_EQ(linhas(QStringLiteral("select substituirdigital from tbcolaborador")), QStringList({"N"}));
    // The employee's other clocks are told to receive his templates again.
    EXPECT_EQ(
        linhas(QStringLiteral("select concat(codigocoletor, '/', numenvio, '/', coalesce(reenviadigital, "
                              "'-')) from tbcolabrep order by codigocoletor = '999'")),
        QStringList({QString::number(idColetor) + "/4/-", "999/0/S"}));
}

TEST_F(DigitaisPrismaTest, EnvioRecusadoSemNadaMandar)
{
    struct Caso
    {
        const char* nome;
        // Stores the templates that make the sending fail; it runs after the table was emptied.
        std::function<void()> prepara;
        int codigo;
        QString texto;
    };
    // The first case carries the code 122 with its text although the clock is never asked; the
    // other two are refusals of this side, with -1.
    const Caso casos[] = {
        {"sem digital PRISMA", [&] { insereDigital(idColaborador, 1, QStringLiteral("7X"), "7X-MODELO"); },
         122, QStringLiteral("Colaborador sem digital")},
        {"onze digitais",
         [&] {
             // Eleven valid templates, one over the limit of 10, so only their number can be the
             // reason for the refusal.
             for (int dedo = 1; dedo <= 11; ++dedo)
                 insereDigital(idColaborador, dedo, QStringLiteral("PRISMA"), Modelo('c').toHex().toUpper());
         },
         -1, QStringLiteral("No máximo 10 digitais podem ser enviadas por colaborador.")},
        {"digital fora do formato", [&] { insereDigital(idColaborador, 4, QStringLiteral("PRISMA"), "ABC"); },
         -1,
         QStringLiteral("A digital do dedo 4 do colaborador 00000000000000000042 não tem 768 dígitos "
                        "hexadecimais.")},
    };
    // One window serves all the cases, so each run must also replace the code and text left by the
    // one before.
    TfmPrisma janela;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Without this the eleven templates of the second case would still be there in the third,
        // which is about a single malformed one.
        banco().executar(QStringLiteral("delete from tbdigitais"));
        caso.prepara();
        janela.AbreComunicacaoDigitais(Local, relogio.porta(), idColaborador, Matricula, QString());
        EXPECT_EQ(janela.exec(), QDialog::Rejected);
        EXPECT_EQ(janela.CodigoRetorno(), caso.codigo);
        EXPECT_EQ(janela.TextoRetorno(), caso.texto);
        // The fake's list of requests is never emptied here, so this also holds for the cases
        // already run.
        EXPECT_TRUE(relogio.requisicoes().isEmpty());
    }
}

TEST_F(DigitaisPrismaTest, EnvioPelaListaMandaCadaColaboradorUmaVezEExclusao)
{
    insereDigital(idColaborador, 1, QStringLiteral("PRISMA"), Modelo('a').toHex().toUpper());
    insereDigital(idColaborador, 2, QStringLiteral("PRISMA"), Modelo('b').toHex().toUpper());
    TfmPrisma janela;
    // The same employee in two consecutive rows, as a list with one row per template gives,
    // followed by another matricula.
    janela.ListaOrigem = {
        {Matricula, {}, {}, idColaborador}, {Matricula, {}, {}, idColaborador}, {QStringLiteral("7"), {}, {}}};
    janela.IndiceLista = 0;
    ASSERT_EQ(executa(janela, QStringLiteral("ED")), QDialog::Accepted)
        << janela.TextoRetorno().toStdString();
    // The index skips the repeated row and rests on row 2, the next employee, so a caller that
    // goes on from there does not send Ana twice.
    EXPECT_EQ(janela.IndiceLista, 2);
    EXPECT_EQ(relogio.memoria.digitais.value(Matricula).size(), 2);

    QList<DigitalEquipamentoPrisma> lista{{QStringLiteral("Ana"), Matricula, 1, false}};
    janela.lvDigitaisEquipamento = &lista;
    janela.IndiceLista = 0;
    // Turns the same ED command into a deletion, which takes its row from lvDigitaisEquipamento
    // and sends the matricula with no template.
    janela.ModoExclusao = true;
    ASSERT_EQ(executa(janela, QStringLiteral("ED")), QDialog::Accepted)
        << janela.TextoRetorno().toStdString();
    // Starting at request 1 also proves that the sending before it took a single request for the
    // two rows.
    EXPECT_EQ(pedidos(1), QList<QByteArray>({"0+ED+00+E]" + Matricula.toLatin1()}));
    // Both templates are gone: the deletion is per employee, not per the ordinal in the row.
    EXPECT_FALSE(relogio.memoria.digitais.contains(Matricula));
}

TEST_F(DigitaisPrismaTest, ListaDoRelogioEmPaginasComOrdinais)
{
    const QString semDigital = QStringLiteral("00000000000000000050");
    const QString desconhecida = QStringLiteral("00000000000000000099");
    insereColaborador(semDigital, QStringLiteral("Caio"), QStringLiteral("020020003000"),
                      QStringLiteral("N"));
    // 3 + 50 + 1 templates make 54, just over one page of 50. The first page ends inside the
    // second employee, after 47 of his, so his ordinals must go on counting into the next page.
    relogio.memoria.digitais.insert(Matricula, QList<QByteArray>(3, Modelo('a')));
    relogio.memoria.digitais.insert(semDigital, QList<QByteArray>(50, Modelo('b')));
    relogio.memoria.digitais.insert(desconhecida, {Modelo('c')});

    QList<DigitalEquipamentoPrisma> lista;
    TfmPrisma janela;
    janela.lvDigitaisEquipamento = &lista;
    ASSERT_EQ(executa(janela, QStringLiteral("RQD")), QDialog::Accepted)
        << janela.TextoRetorno().toStdString();
    // The count comes first, then pages of 50 from offsets 0 and 50; the next offset, 100, is past
    // the 54 announced, so no third page is asked for.
    EXPECT_EQ(pedidos(), QList<QByteArray>({"0+RQ+0+D", "0+RD+00+L]50}0", "0+RD+00+L]50}50"}));
    ASSERT_EQ(lista.size(), 54);
    // The boolean prints as 0 or 1 in the last place.
    const auto linha = [](const DigitalEquipamentoPrisma& d) {
        return QStringLiteral("%1/%2/%3/%4").arg(d.nome, d.matricula).arg(d.ordinal).arg(d.semDigital);
    };
    EXPECT_EQ(linha(lista[0]), "Ana/" + Matricula + "/1/0");
    EXPECT_EQ(linha(lista[2]), "Ana/" + Matricula + "/3/0");
    EXPECT_EQ(linha(lista[3]), "Caio/" + semDigital + "/1/1");
    EXPECT_EQ(linha(lista[52]), "Caio/" + semDigital + "/50/1");
    // A matricula with no employee is still listed, under a fixed name and with the mark set, so
    // templates left in the clock stay visible.
    EXPECT_EQ(linha(lista[53]), QStringLiteral("NÃO CADASTRADO/") + desconhecida + "/1/1");
    EXPECT_EQ(linhas(QStringLiteral("select qtddigitais from tbcoletor")), QStringList({"54"}));

    // A page answered with an error code is an error, not an empty list.
    lista.clear();
    // Three requests were made above; the fourth is the new count and the fifth its first page.
    relogio.falhaNaRequisicao(5, Falha::CodigoErro, 29);
    EXPECT_EQ(executa(janela, QStringLiteral("RQD")), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), 29);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Erro na manipulação de biometrias"));
    EXPECT_TRUE(lista.isEmpty());

    // No template: nothing listed, no page asked.
    relogio.memoria.digitais.clear();
    // The request list keeps growing, so the size is noted to look only at what the next run asks.
    const qsizetype antes = relogio.requisicoes().size();
    ASSERT_EQ(executa(janela, QStringLiteral("RQD")), QDialog::Accepted);
    EXPECT_EQ(pedidos(antes), QList<QByteArray>({"0+RQ+0+D"}));
    EXPECT_EQ(linhas(QStringLiteral("select qtddigitais from tbcoletor")), QStringList({"0"}));
}

// Received templates go to the employee the clock names; a matricula of several
// companies is the one the clock holds, and with no single one nothing is stored.
TEST_F(DigitaisPrismaTest, MatriculaDeVariasEmpresasEscolheQuemEstaNoRelogio)
{
    // The same matricula as Ana with another PIS: from here on the matricula alone does not say
    // who is meant.
    const int outra = insereColaborador(Matricula, QStringLiteral("Ana de outra empresa"),
                                        QStringLiteral("012345678911"));
    // Links a PIS to this clock, which is how the clock is known to hold that employee.
    const auto noRelogio = [this](const char* pis) {
        banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values ('%1', '%2')")
                             .arg(QLatin1String(pis))
                             .arg(idColetor));
    };
    // Neither employee is tied to the clock, by company or by link, so there is no ground for a
    // choice and the lookup throws instead of picking one.
    EXPECT_THROW(Prisma::ColaboradorDaMatricula(conexao(), idColetor, Matricula), ErroSistema);
    // Of the clock's companies alone: the list of the clock's templates names that one,
    // and its templates are stored under it.
    banco().executar(QStringLiteral("insert into tbempresa (razaosocial) values ('DO RELOGIO')"));
    // Moves the second employee to the company just inserted, taken as the highest id, so that the
    // two no longer share one.
    banco().executar(QStringLiteral("update tbcolaborador set idempresa = (select max(idempresa) from tbempresa) "
                                    "where idcolaborador = %1")
                         .arg(outra));
    banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) select max(idempresa), %1 "
                                    "from tbempresa")
                         .arg(idColetor));
    EXPECT_EQ(Prisma::ColaboradorNoRelogio(conexao(), idColetor, Matricula), outra);
    EXPECT_EQ(Prisma::ColaboradorDaMatricula(conexao(), idColetor, Matricula), outra);
    // Removing the company's tie makes the matricula ambiguous again, so the next result can come
    // only from the link by PIS.
    banco().executar(QStringLiteral("delete from tbempresarep where idcoletor = %1").arg(idColetor));
    EXPECT_THROW(Prisma::ColaboradorDaMatricula(conexao(), idColetor, Matricula), ErroSistema);
    noRelogio("012345678911");
    EXPECT_EQ(Prisma::ColaboradorDaMatricula(conexao(), idColetor, Matricula), outra);
    // With both linked to the clock the link no longer singles one out, and the lookup throws
    // again.
    noRelogio("012345678900");
    EXPECT_THROW(Prisma::ColaboradorDaMatricula(conexao(), idColetor, Matricula), ErroSistema);
    // A matricula that nobody has fails the same way as an ambiguous one; no empty id is returned.
    EXPECT_THROW(Prisma::ColaboradorDaMatricula(conexao(), idColetor, QStringLiteral("00000000000000000099")),
                 ErroSistema);
    banco().executar(QStringLiteral("delete from tbcolaborador where idcolaborador = %1").arg(outra));
    // With one employee left for the matricula, the answer is Ana.
    EXPECT_EQ(Prisma::ColaboradorDaMatricula(conexao(), idColetor, Matricula), idColaborador);
}
