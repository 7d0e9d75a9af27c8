#include "registers/colaboradores/VinculosColaborador.h"

#include "core/Globais.h"
#include "tests/support/EsquemaTeste.h"

#include <gtest/gtest.h>

namespace {

const QString Pis = QStringLiteral("012345678919");

// Employee 50 (PIS above) and employee 51; clocks: 1 PRISMA, 2 CLASS with REP number
// "1" (so its id and another clock's id could be confused), 3 REPIP with REP number
// "00000000000000077", 4 PRISMA inactive.
class VinculosColaboradorTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        for (const char* tabela : {"tbdigitais", "tbcolabrep", "tbcolabcoletor", "tbcolabcoletorbloq", "tbreferencia",
                                   "tbgruporelogiocoletor", "tbcoletor", "tbcolaborador"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        Globais::TipoBanco = TiposBanco::MySQL;
        banco().executar(QStringLiteral("insert into tbcolaborador (idcolaborador, nome, pis) values (50, 'ANA', '%1'), "
                                        "(51, 'BETO', '020000000005')")
                             .arg(Pis));
        banco().executar(QStringLiteral(
            "insert into tbcoletor (idcoletor, descricao, tipoequipamento, codigocoletor, ativo) values "
            "(1, 'PRIMME', 'PRISMA', null, 'S'), (2, 'CLASSE', 'CLASS', '1', 'S'), "
            "(3, 'REP IP', 'REPIP', '00000000000000077', 'S'), (4, 'VELHO', 'PRISMA', null, 'N')"));
    }
    QStringList linhas(const QString& sql) const { return banco().linhas(sql); }

    VinculosColaborador vinculos{conexao()};
};

} // namespace

// Re-enrolling a finger replaces its "PRISMA" template in place, leaves another family's
// template of that finger alone, and queues the templates for every clock holding the PIS.
TEST_F(VinculosColaboradorTest, ReenvioDeDigitalSubstituiOPrismaEMantemO7X)
{
    banco().executar(QStringLiteral("insert into tbdigitais (iddigital, idcolaborador, dedo, tipoequipamento, digital) "
                                    "values (900, 50, 2, 'PRISMA', 'AAAA'), (901, 50, 2, '7X', 'BBBB')"));
    banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor, acaobiometria, reenviadigital) values "
                                    "('%1', '1', null, 'N'), ('020000000005', '1', null, 'N')")
                         .arg(Pis));
    const QString modelo = QString(800, u'C');
    vinculos.GravaDigital(50, Pis, 2, modelo);
    vinculos.GravaDigital(50, Pis, 7, QStringLiteral("DD"));

    EXPECT_EQ(linhas(QStringLiteral("select concat(iddigital, ' ', dedo, ' ', tipoequipamento, ' ', length(digital)) "
                                    "from tbdigitais where dedo = 2 order by iddigital")),
              QStringList({"900 2 PRISMA 768", "901 2 7X 4"}));
    EXPECT_EQ(linhas(QStringLiteral("select concat(pis, ' ', coalesce(acaobiometria, '-'), ' ', reenviadigital) from "
                                    "tbcolabrep order by pis")),
              QStringList({Pis + " ENVIAR S", "020000000005 - N"}));
    QStringList nomes;
    for (const VinculosColaborador::Digital& d : vinculos.Digitais(50))
        nomes << VinculosColaborador::NomeDedo(d.dedo);
    EXPECT_EQ(nomes, QStringList({"Indicador Direito", "Indicador Direito", "Indicador Esquerdo"}));
    EXPECT_EQ(VinculosColaborador::NomeDedo(10), QStringLiteral("Mínimo Esquerdo"));
    EXPECT_TRUE(VinculosColaborador::NomeDedo(11).isEmpty());
}

// A group's clocks replace the employee's rows for them, inactive ones included, and a
// second run adds no duplicate; rows for other clocks stay.
TEST_F(VinculosColaboradorTest, GrupoDuasVezesDeixaUmaLinhaPorRelogio)
{
    banco().executar(QStringLiteral("insert into tbgruporelogiocoletor (idgruporelogio, idcoletor) values "
                                    "(8, 1), (8, 4), (9, 2)"));
    banco().executar(QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (50, 3)"));
    vinculos.AdicionaGrupo(50, 8);
    vinculos.AdicionaGrupo(50, 8);
    EXPECT_EQ(linhas(QStringLiteral("select idcoletor from tbcolabcoletor where idcolaborador = 50 order by idcoletor")),
              QStringList({"1", "3", "4"}));
}

// CLASS and REPIP clocks are found by their REP number, the others by id: the grid of
// clocks sent to and the suspension on every clock sent to agree, and a second run adds
// nothing; a suspension already there keeps its reason.
TEST_F(VinculosColaboradorTest, EnviadosSeguemONumeroDoREPNosModelosQueOUsam)
{
    banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values ('%1', '1'), "
                                    "('%1', '00000000000000077'), ('%1', '2'), ('%1', '4')")
                         .arg(Pis));
    // '1' is the CLASS clock's REP number and the PRISMA clock's id; '2' names no
    // clock, since clock 2 is a CLASS; clock 4 is inactive.
    EXPECT_EQ(vinculos.ColetoresEnviados(Pis), QStringList({"CLASSE", "PRIMME", "REP IP"}));

    vinculos.Suspende(50, 3, QStringLiteral("antes"));
    EXPECT_EQ(vinculos.SuspendeEnviados(50, Pis, QStringLiteral("ferias")), 3);
    EXPECT_EQ(vinculos.SuspendeEnviados(50, Pis, QStringLiteral("ferias")), 0);
    EXPECT_EQ(linhas(QStringLiteral("select concat(idcoletor, ' ', motivo) from tbcolabcoletorbloq where "
                                    "idcolaborador = 50 and databloqueio is not null order by idcoletor")),
              QStringList({"1 ferias", "2 ferias", "3 antes", "4 ferias"}));
    QStringList listadas;
    for (const VinculosColaborador::Suspensao& s : vinculos.Suspensoes(50))
        listadas << s.descricao + u' ' + s.motivo;
    EXPECT_EQ(listadas, QStringList({"CLASSE ferias", "PRIMME ferias", "REP IP antes"}));

    vinculos.Suspende(50, 3, QStringLiteral("depois"));
    vinculos.RemoveSuspensao(50, 1);
    EXPECT_EQ(linhas(QStringLiteral("select concat(idcoletor, ' ', motivo) from tbcolabcoletorbloq where "
                                    "idcolaborador = 50 order by idcoletor")),
              QStringList({"2 ferias", "3 depois", "4 ferias"}));
}

// A reference code is stored padded once; adding it again adds nothing but still marks
// the clocks holding the PIS for resending, and so does removing it.
TEST_F(VinculosColaboradorTest, ReferenciaUmaVezEReenvioSempre)
{
    banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor, reenviar) values ('%1', '1', 'N')")
                         .arg(Pis));
    const auto reenviar = [this] {
        return linhas(QStringLiteral("select reenviar from tbcolabrep")).value(0);
    };
    vinculos.AdicionaReferencia(50, Pis, QStringLiteral(" 123 "));
    EXPECT_EQ(reenviar(), QStringLiteral("S"));
    banco().executar(QStringLiteral("update tbcolabrep set reenviar = 'N'"));
    vinculos.AdicionaReferencia(50, Pis, QStringLiteral("123"));
    EXPECT_EQ(reenviar(), QStringLiteral("S"));
    EXPECT_EQ(vinculos.Referencias(50), QStringList({"00000000000000000123"}));

    banco().executar(QStringLiteral("update tbcolabrep set reenviar = 'N'"));
    vinculos.RemoveReferencia(50, Pis, QStringLiteral("00000000000000000123"));
    EXPECT_EQ(reenviar(), QStringLiteral("S"));
    EXPECT_TRUE(vinculos.Referencias(50).isEmpty());
}
