/*
 * Checks the exchange of employees and fingerprints between the Superfacil window and the fake
 * clock, in both directions. A test seeds the tables, the clock's memory or both, runs a command
 * through executa and compares the resulting rows, flattened to text, or the payloads the clock
 * received. Modelo671 decides whether a person is known by CPF or by PIS. Rows inserted directly
 * belong to company 1 and rows created by a reception to company 5, which tells them apart.
 */
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "drivers/henry/prisma/DigitaisPrisma.h"
#include "tests/drivers/henry/superfacil/OperacoesSuperfacilTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <gtest/gtest.h>

using Falha = RelogioPrismaFake::Falha;

namespace {

// The 20-character form in which the table keeps the matricula that the clock gives as "42".
const QString MatriculaAnaSuperfacil = QStringLiteral("00000000000000000042");
const QString CpfAna = QStringLiteral("52998224725");
const QString CpfBeto = QStringLiteral("11144477735");

class ColaboradoresSuperfacilTest : public OperacoesSuperfacilTeste
{
protected:
    int recebe(TfmSuperFacilREP& janela, bool modelo671)
    {
        // Differs from the 1 that insereColaborador writes, so the last field of a row shows
        // whether the reception created it or found it.
        janela.IdEmpresa = 5;
        janela.Modelo671 = modelo671;
        return executa(janela, QStringLiteral("RQU"));
    }
    QStringList colaboradores() const
    {
        // In MySQL concat gives null if one of its arguments is null, so a missing pis or cpf is
        // shown as "-" instead of blanking the whole row.
        return linhas(QStringLiteral(
            "select concat(matricula, '/', nome, '/', coalesce(pis, '-'), '/', coalesce(cpf, '-'), '/', "
            "usadigital, '/', idempresa) from tbcolaborador order by matricula"));
    }
    QStringList colabRep() const
    {
        return linhas(QStringLiteral(
            "select concat(pis, '/', codigocoletor) from tbcolabrep order by pis, codigocoletor"));
    }
    QStringList referencias() const
    {
        return linhas(
            QStringLiteral("select concat(c.matricula, '/', r.codigoref) from tbreferencia r inner join "
                           "tbcolaborador c on c.idcolaborador = r.idcolaborador order by 1"));
    }
    void defineCpf(int id, const QString& cpf)
    {
        // insereColaborador does not write the cpf column, so the tests that need it add it here.
        banco().executar(
            QStringLiteral("update tbcolaborador set cpf = '%1' where idcolaborador = %2").arg(cpf).arg(id));
    }
    QString coletor() const { return QString::number(idColetor); }
};

} // namespace

TEST_F(ColaboradoresSuperfacilTest, Modelo671ConheceOsColaboradoresPeloCpf)
{
    const int beto = insereColaborador(QStringLiteral("00000000000000000007"), QStringLiteral("Beto Antigo"),
                                       QStringLiteral("020020003000"));
    defineCpf(beto, CpfBeto);
    // One employee unknown to the table, one already there under his CPF, and one unknown with a
    // name of blanks only.
    relogio.memoria.colaboradores = {
        {CpfAna, QStringLiteral("ANA"), true, QStringLiteral("42"), {QStringLiteral("4567")}},
        {CpfBeto, QStringLiteral("BETO NOVO"), false, QStringLiteral("7"), {}},
        {QStringLiteral("12345678909"), QStringLiteral("  "), true, QStringLiteral("9"), {}},
    };
    TfmSuperFacilREP janela;
    ASSERT_EQ(recebe(janela, true), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    // An opening request, then one request for each of the three records, numbered from 0.
    EXPECT_EQ(pedidos(), QList<QByteArray>({"0+RQ+0+U", "0+RU+00+1]0", "0+RU+00+1]1", "0+RU+00+1]2"}));
    // A new employee gets the CPF and the pis "9" and the CPF; one found by his CPF takes
    // the new name; a blank name for an unknown CPF adds nothing, not even a link.
    EXPECT_EQ(colaboradores(), QStringList({"00000000000000000007/BETO NOVO/020020003000/11144477735/S/1",
                                            MatriculaAnaSuperfacil + "/ANA/952998224725/52998224725/S/5"}));
    // The link carries the pis of the tbcolaborador row, not what the clock sent: Beto's stored
    // pis stays, and Ana's is the "9" followed by her 11-digit CPF.
    EXPECT_EQ(colabRep(), QStringList({"020020003000/" + coletor(), "952998224725/" + coletor()}));
    // The reference "4567" is stored zero-filled to 20 characters, like the matricula.
    EXPECT_EQ(referencias(), QStringList({MatriculaAnaSuperfacil + "/00000000000000004567"}));
}

TEST_F(ColaboradoresSuperfacilTest, SemModelo671ConheceOsColaboradoresPeloPis)
{
    insereColaborador(MatriculaAnaSuperfacil, QStringLiteral("Ana"), QStringLiteral("012345678900"));
    // The first record has 11 digits and must match the stored 012345678900, which is the same
    // number with a zero in front to make 12. The second has an unknown pis and no name, so
    // neither an employee nor a link comes of it.
    relogio.memoria.colaboradores = {
        {QStringLiteral("12345678900"), QStringLiteral("Ana"), true, QStringLiteral("42"), {}},
        {QStringLiteral("020020003000"), QString(), false, QStringLiteral("7"), {}},
    };
    TfmSuperFacilREP janela;
    ASSERT_EQ(recebe(janela, false), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    EXPECT_EQ(colaboradores(), QStringList({MatriculaAnaSuperfacil + "/Ana/012345678900/-/S/1"}));
    EXPECT_EQ(colabRep(), QStringList({"012345678900/" + coletor()}));
}

TEST_F(ColaboradoresSuperfacilTest, EnviaOCpfNoLugarDoPisNoModelo671)
{
    const int ana = insereColaborador(MatriculaAnaSuperfacil, QStringLiteral("Ana"), QStringLiteral("012345678900"));
    defineCpf(ana, CpfAna);
    TfmSuperFacilREP janela;
    janela.ListaOrigem = {{MatriculaAnaSuperfacil, QStringLiteral("Sim"), QStringLiteral("Inclusão")}};
    for (const bool modelo671 : {true, false}) {
        SCOPED_TRACE(modelo671);
        janela.Modelo671 = modelo671;
        // The window and the table stay the same in both passes; clearing the clock's memory makes
        // the second inclusion start from a clock without employees, as the first did.
        relogio.memoria.colaboradores.clear();
        ASSERT_EQ(executa(janela, QStringLiteral("EU")), QDialog::Accepted)
            << janela.TextoRetorno().toStdString();
        // Only the identifier changes between the passes: the 11-digit CPF when Modelo671 is on,
        // the 12-digit pis as stored when it is off. The matricula goes out in its full 20
        // characters.
        EXPECT_EQ(relogio.requisicoes().last().payload,
                  "0+EU+00+1+I[" + (modelo671 ? CpfAna : QStringLiteral("012345678900")).toLatin1() +
                      "[Ana[1[1[" + MatriculaAnaSuperfacil.toLatin1());
    }
}

TEST_F(ColaboradoresSuperfacilTest, ReferenciaComSeparadorRecusadaSemNadaEnviar)
{
    const int ana = insereColaborador(MatriculaAnaSuperfacil, QStringLiteral("Ana"), QStringLiteral("012345678900"));
    // "+" separates the fields of a payload, as in "0+EU+00+1", so a reference containing it would
    // be read as two fields.
    banco().executar(
        QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (%1, '4+5')").arg(ana));
    TfmSuperFacilREP janela;
    janela.ListaOrigem = {{MatriculaAnaSuperfacil, QStringLiteral("Sim"), QStringLiteral("Inclusão")}};
    EXPECT_EQ(executa(janela, QStringLiteral("EU")), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), -1);
    EXPECT_TRUE(janela.TextoRetorno().startsWith(QStringLiteral("O campo referência contém um caractere")))
        << janela.TextoRetorno().toStdString();
    // The refusal has to come before the first request: the clock sees none, and its memory stays
    // empty.
    EXPECT_TRUE(relogio.requisicoes().isEmpty());
    EXPECT_TRUE(relogio.memoria.colaboradores.isEmpty());
}

TEST_F(ColaboradoresSuperfacilTest, CodigoLetrasNoEnvioDeColaboradorOuDigitais)
{
    const int ana = insereColaborador(MatriculaAnaSuperfacil, QStringLiteral("Ana"), QStringLiteral("012345678900"));
    // 384 bytes written as upper-case hexadecimal, so 768 characters in the table.
    insereDigital(ana, 1, QStringLiteral("PRISMA"), QByteArray(384, 'a').toHex().toUpper());
    relogio.falhaSempre(Falha::CodigoLetras);
    TfmSuperFacilREP janela;
    // The fourth value is the employee's key, which the other lists for sending in these tests
    // leave out.
    janela.ListaOrigem = {{MatriculaAnaSuperfacil, QStringLiteral("Sim"), QStringLiteral("Inclusão"), ana}};
    for (const auto& [comando, erro] : {std::pair{"EU", "erro 6"}, std::pair{"ED", "erro 4"}}) {
        SCOPED_TRACE(comando);
        MensagensRoteirizadas mensagens;
        // Registered before the command runs, because executa does not return until the window has
        // closed. pendentes() at 0 afterwards shows that the message really appeared.
        mensagens.espera(Mensagens::Tipo::Erro, QString::fromUtf8(erro));
        // The window is used for both commands, so the position in its list is put back to the
        // first entry before each.
        janela.IndiceLista = 0;
        EXPECT_EQ(executa(janela, QString::fromUtf8(comando)), QDialog::Rejected);
        EXPECT_EQ(janela.CodigoRetorno(), -1);
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
}

TEST_F(ColaboradoresSuperfacilTest, ListaDeDigitaisNaoGuardaAQuantidade)
{
    insereColaborador(MatriculaAnaSuperfacil, QStringLiteral("Ana"), QStringLiteral("012345678900"));
    // A value that two fingerprints could not produce, so a quantity written by the command would
    // show up in the last check.
    banco().executar(QStringLiteral("update tbcoletor set qtddigitais = 99"));
    relogio.memoria.digitais.insert(MatriculaAnaSuperfacil, {QByteArray(384, 'a'), QByteArray(384, 'b')});
    QList<Prisma::DigitalEquipamentoPrisma> lista;
    TfmSuperFacilREP janela;
    // The window fills a list that belongs to the test; declared before the window, it is also
    // destroyed after it.
    janela.lvDigitaisEquipamento = &lista;
    ASSERT_EQ(executa(janela, QStringLiteral("RQD")), QDialog::Accepted)
        << janela.TextoRetorno().toStdString();
    ASSERT_EQ(lista.size(), 2);
    // The clock was given just a matricula and two fingerprints, so the name has to come from
    // tbcolaborador. Ordinals count from 1, so index 1 has ordinal 2.
    EXPECT_EQ(lista[1].nome, QStringLiteral("Ana"));
    EXPECT_EQ(lista[1].ordinal, 2);
    EXPECT_EQ(linhas(QStringLiteral("select qtddigitais from tbcoletor")), QStringList({"99"}));
}

TEST_F(ColaboradoresSuperfacilTest, DigitaisRecebidasSubstituemSoOsDedosRecebidosSemAMarca)
{
    const int ana = insereColaborador(MatriculaAnaSuperfacil, QStringLiteral("Ana"), QStringLiteral("012345678900"));
    // Four characters of each fingerprint are enough to tell them apart: 'z' is 7A in hexadecimal,
    // so the received one shows as "7A7A", and 'y' shows as "7979".
    const auto digitais = [&] {
        return linhas(QStringLiteral("select concat(tipoequipamento, '/', dedo, '/', left(digital, 4)) from "
                                     "tbdigitais order by tipoequipamento, dedo"));
    };
    const QByteArray nova = QByteArray(384, 'z');
    relogio.memoria.digitais.insert(MatriculaAnaSuperfacil, {nova});
    QList<Prisma::DigitalEquipamentoPrisma> lista{{QStringLiteral("Ana"), MatriculaAnaSuperfacil, 1, false}};
    TfmSuperFacilREP janela;
    janela.lvDigitaisEquipamento = &lista;

    // With "N" only the finger received is replaced, and finger 2 and the 7X family stay. With "S"
    // all the employee's fingerprints go first, those of the other family included.
    for (const char* marca : {"N", "S"}) {
        SCOPED_TRACE(marca);
        banco().executar(QStringLiteral("delete from tbdigitais"));
        banco().executar(
            QStringLiteral("update tbcolaborador set substituirdigital = '%1'").arg(QLatin1String(marca)));
        insereDigital(ana, 1, QStringLiteral("PRISMA"), "AAAA");
        insereDigital(ana, 2, QStringLiteral("PRISMA"), "BBBB");
        insereDigital(ana, 1, QStringLiteral("7X"), "7X-MODELO");
        ASSERT_EQ(executa(janela, QStringLiteral("RD")), QDialog::Accepted)
            << janela.TextoRetorno().toStdString();
        if (*marca == 'N')
            EXPECT_EQ(digitais(), QStringList({"7X/1/7X-M", "PRISMA/1/7A7A", "PRISMA/2/BBBB"}));
        else
            EXPECT_EQ(digitais(), QStringList({"PRISMA/1/7A7A"}));
        // After the "S" pass this shows that the mark works once: the reception sets it back to
        // "N".
        EXPECT_EQ(linhas(QStringLiteral("select substituirdigital from tbcolaborador")), QStringList({"N"}));
    }

    // A record's matricula is read whole and left-filled to 20 characters.
    FamiliaSuperfacil familia;
    // The table still holds finger 1 from the "S" pass, and the mark is now "N", so the new
    // fingerprint is added beside it. The pair numbered 1 is stored as dedo 2.
    familia.GravaDigitais(*dm, idColetor, {QStringLiteral("42"), {{1, QByteArray(384, 'y')}}});
    EXPECT_EQ(digitais(), QStringList({"PRISMA/1/7A7A", "PRISMA/2/7979"}));
}
