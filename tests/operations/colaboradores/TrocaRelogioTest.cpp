/*
 * Checks the replacement of one time clock by another, against a test database and fake clocks.
 * The tests hang associations on the old clock, then either call CopiaAssociacoes directly or run
 * Substitui towards a row whose port is that of a fake. Afterwards they compare three places: the
 * result lists of the operation, the rows in the database and what the fake has in memory. A fake
 * must exist before its clock row is inserted, because the row stores the fake's port.
 * MontaTabelao, which decides the operation for an employee, is tested on its own.
 */
#include "operations/colaboradores/TrocaRelogio.h"

#include "core/data/Dataset.h"
#include "core/db/ErroBanco.h"
#include "operations/colaboradores/Tabelao.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/fakes/superfacil/RelogioSuperfacilFake.h"
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

// Adds an old clock to the base fixture's data. The base supplies idRelogio, which serves as the
// new clock where no fake is needed, and ids, which maps employee names to their keys.
class TrocaRelogioTest : public ColaboradoresREPTeste
{
protected:
    void SetUp() override
    {
        ColaboradoresREPTeste::SetUp();
        // Group links are cleared so that the lists compared later hold just the groups a test
        // adds itself.
        banco().executar(QStringLiteral("delete from tbgruporelogiocoletor"));
        idAntigo = insereRelogio(QStringLiteral("PRISMA"));
    }

    // Every association of the clock, one text per row, sorted.
    QStringList associacoes(int idColetor) const
    {
        QStringList linhas;
        // A word in front of the id tells the tables apart, so employee 7 and group 7 give
        // different texts. QString::arg replaces markers with digits such as %1 and leaves %Y, %m
        // and %d for date_format. The suspension keeps its day and reason but loses the time of
        // day.
        for (const char* sql :
             {"select concat('colab ', idcolaborador) from tbcolabcoletor where idcoletor = %1",
              "select concat('grupo ', idgruporelogio) from tbgruporelogiocoletor where idcoletor = %1",
              "select concat('bloq ', idcolaborador, ' ', date_format(databloqueio, '%Y-%m-%d'), ' ', "
              "motivo) "
              "from tbcolabcoletorbloq where idcoletor = %1",
              "select concat('depto ', iddepto) from tbdeptocoletor where idcoletor = %1"})
            linhas += banco().linhas(QString::fromUtf8(sql).arg(idColetor));
        // The order of the rows from the database does not matter after this, so two clocks can be
        // compared with a plain equality.
        linhas.sort();
        return linhas;
    }

    // Adds one link row to an association table. Table and column are put into the text because
    // SQL cannot bind identifiers; the two values are bound.
    void associa(const char* tabela, const char* coluna, int valor, int idColetor)
    {
        insere(QStringLiteral("insert into %1 (%2, idcoletor) values (:pv, :pc)")
                   .arg(QString::fromUtf8(tabela), QString::fromUtf8(coluna)),
               {{QStringLiteral("pv"), valor}, {QStringLiteral("pc"), idColetor}});
    }

    // Suspends an employee on one clock. The date is fixed, so a copied suspension yields the same
    // text in associacoes as its source.
    void suspende(const QString& nome, int idColetor, const QString& motivo)
    {
        insere(
            QStringLiteral("insert into tbcolabcoletorbloq (idcolaborador, idcoletor, databloqueio, motivo) "
                           "values (:pi, :pc, '2026-01-15 08:00:00', :pm)"),
            {{QStringLiteral("pi"), ids.value(nome)},
             {QStringLiteral("pc"), idColetor},
             {QStringLiteral("pm"), motivo}});
    }

    // Builds the operation on the fixture's data module with the pause cut to 1 ms, to keep the
    // runs short.
    TrocaRelogio troca()
    {
        TrocaRelogio t(*dm);
        t.PausaMs = 1;
        return t;
    }

    // Reads the status from the database again instead of from an open dataset. With no such row,
    // value(0) gives an empty text and the comparison fails without an index error.
    QString status(const QString& nome) const
    {
        return banco()
            .linhas(QStringLiteral("select status from tbcolaborador where idcolaborador = %1")
                        .arg(ids.value(nome)))
            .value(0);
    }

    // Keeps the order of the lines, so a comparison with it checks the sequence as well as the
    // names.
    static QStringList nomes(const QList<LinhaTroca>& linhas)
    {
        QStringList n;
        for (const LinhaTroca& l : linhas)
            n << l.nome;
        return n;
    }

    // The clock being replaced: the source of the associations, which the copy must leave
    // unchanged.
    int idAntigo = 0;
};

// Makes a fingerprint template of 384 equal bytes as 768 upper-case hex digits. Digital(1) is "01"
// repeated 384 times, so different arguments give templates that can be told apart.
QByteArray Digital(char c)
{
    return QByteArray(384, c).toHex().toUpper();
}

// Goes through four states of the same clock row: as the fixture leaves it, with an unknown
// department, with a real department, and inactive. The steps build on one another, so their order
// matters.
TEST_F(TrocaRelogioTest, TabelaoDaOperacaoPorConjuntoSuspensaoEDepartamento)
{
    const QList<LinhaTabelao> linhas = MontaTabelao(dm->banco(), idRelogio);
    QStringList obtidas;
    for (const LinhaTabelao& l : linhas) {
        EXPECT_EQ(l.idcoletor, idRelogio);
        EXPECT_EQ(l.descricao, QStringLiteral("RELOGIO PRISMA"));
        // One text per line, as in "FABIO Edição S": name, operation and the dismissed flag. The
        // comparison below therefore also fixes the order by name.
        obtidas << l.nome + u' ' + l.operacao + u' ' + l.demitido;
    }
    // Company of the clock, the clock's own PIS of another company, authorised one by one;
    // suspended only where the clock holds him; the department link is no set of its own.
    EXPECT_EQ(obtidas,
              QStringList({QStringLiteral("ANA Inclusão N"), QStringLiteral("BRUNO Edição N"),
                           QStringLiteral("CARLA Inclusão N"), QStringLiteral("DANIEL Exclusão N"),
                           QStringLiteral("FABIO Edição S"), QStringLiteral("JOAO Edição N"),
                           QStringLiteral("KATIA Inclusão N"), QStringLiteral("LUIS Inclusão N"),
                           QStringLiteral("MARIA 50% SILVA Inclusão N"),
                           QStringLiteral("MARIA 500 Inclusão N"), QStringLiteral("ZERO Edição N")}));

    // A department the clock names but that does not exist filters nothing; one that
    // exists keeps its employees only.
    banco().executar(
        QStringLiteral("update tbcoletor set iddepto = 999999 where idcoletor = %1").arg(idRelogio));
    EXPECT_EQ(MontaTabelao(dm->banco(), idRelogio).size(), linhas.size());
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbdepto (nomedepto) values ('SO ANA')")));
    // The new department's key is read from the query that inserted it, before another statement
    // runs on it.
    const int depto = q.lastInsertId().toInt();
    banco().executar(QStringLiteral("update tbcolaborador set iddepto = %1 where idcolaborador = %2")
                         .arg(depto)
                         .arg(ids.value(QStringLiteral("ANA"))));
    banco().executar(
        QStringLiteral("update tbcoletor set iddepto = %1 where idcoletor = %2").arg(depto).arg(idRelogio));
    const QList<LinhaTabelao> doDepto = MontaTabelao(dm->banco(), idRelogio);
    // Stops the test here if the size is wrong, since the next line reads element 0.
    ASSERT_EQ(doDepto.size(), 1);
    EXPECT_EQ(doDepto[0].nome, QStringLiteral("ANA"));

    // The department still matches ANA, so the list going from one line to none is due to the
    // inactive clock alone.
    banco().executar(QStringLiteral("update tbcoletor set ativo = 'N' where idcoletor = %1").arg(idRelogio));
    EXPECT_TRUE(MontaTabelao(dm->banco(), idRelogio).isEmpty());
}

// Copying replaces and does not merge: group 8 and the links the fixture gave the new clock must
// be gone, while the old clock keeps its own.
TEST_F(TrocaRelogioTest, AssociacoesDoNovoSaoTrocadasPelasDoAntigoQueFicam)
{
    associa("tbcolabcoletor", "idcolaborador", ids.value(QStringLiteral("ANA")), idAntigo);
    associa("tbcolabcoletor", "idcolaborador", ids.value(QStringLiteral("CARLA")), idAntigo);
    associa("tbgruporelogiocoletor", "idgruporelogio", 7, idAntigo);
    suspende(QStringLiteral("EDU"), idAntigo, QStringLiteral("FERIAS"));
    associa("tbdeptocoletor", "iddepto", 41, idAntigo);
    // The new clock (the fixture's) already has associations of its own.
    associa("tbgruporelogiocoletor", "idgruporelogio", 8, idRelogio);
    // Taken before the copy, so that it can also show that the source did not change.
    const QStringList doAntigo = associacoes(idAntigo);
    // Two employees, one group, one suspension and one department make 5. Without this check two
    // empty lists would pass as equal.
    ASSERT_EQ(doAntigo.size(), 5);

    CopiaAssociacoes(dm->banco(), idAntigo, idRelogio);
    EXPECT_EQ(associacoes(idRelogio), doAntigo);
    EXPECT_EQ(associacoes(idAntigo), doAntigo);
}

// A copy that fails half way must leave the new clock as it was, including the rows deleted or
// inserted before the failure.
TEST_F(TrocaRelogioTest, InsercaoRecusadaMantemAsAssociacoesAnteriores)
{
    associa("tbcolabcoletor", "idcolaborador", ids.value(QStringLiteral("ANA")), idAntigo);
    associa("tbgruporelogiocoletor", "idgruporelogio", 7, idAntigo);
    suspende(QStringLiteral("EDU"), idAntigo, QStringLiteral("FERIAS"));
    associa("tbdeptocoletor", "iddepto", 41, idAntigo);
    associa("tbgruporelogiocoletor", "idgruporelogio", 8, idRelogio);
    const QStringList anteriores = associacoes(idRelogio);
    ASSERT_EQ(anteriores.size(), 6); // BRUNO, CARLA, DANIEL, EDU, the department, group 8

    // The last copy (departments) is refused for the new clock.
    const QString gatilho = QStringLiteral("recusa_depto_%1").arg(idRelogio);
    QSqlQuery q(conexao());
    // The trigger raises an error for this one clock id only, so department rows of other clocks
    // can still be inserted. Its text is what the test later looks for in ErroBanco.
    ASSERT_TRUE(q.exec(QStringLiteral("create trigger %1 before insert on tbdeptocoletor for each row if "
                                      "new.idcoletor = %2 then signal sqlstate '45000' set message_text = "
                                      "'departamento recusado'; end if")
                           .arg(gatilho)
                           .arg(idRelogio)))
        << q.lastError().text().toStdString();
    // Drops the trigger when the scope ends, also when an ASSERT or FAIL returns early. A trigger
    // belongs to the table and would otherwise outlast the test. The reference is valid because
    // gatilho is declared earlier and so destroyed later.
    struct Remove
    {
        const QString& nome;
        ~Remove()
        {
            QSqlQuery(TesteComBanco::conexao()).exec(QStringLiteral("drop trigger if exists ") + nome);
        }
    } remove{gatilho};

    try {
        CopiaAssociacoes(dm->banco(), idAntigo, idRelogio);
        FAIL() << "the copy was not refused";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("departamento recusado")));
    }
    EXPECT_EQ(associacoes(idRelogio), anteriores);
}

// Runs the whole replacement with accepted inclusions, then a second run that fails, and checks
// after both that the Tag of tbcolaborador is back to 0.
TEST_F(TrocaRelogioTest, DemitidoNaoVaiEInclusoesFicamGravadasComRegrasRestauradas)
{
    RelogioPrismaFake relogio;
    const int idNovo = insereRelogio(QStringLiteral("PRISMA"), relogio.porta());
    for (const char* nome : {"BRUNO", "CARLA", "FABIO"})
        associa("tbcolabcoletor", "idcolaborador", ids.value(QString::fromUtf8(nome)), idAntigo);
    // DANIEL is suspended and the new clock does not hold him, so there is nothing to exclude and
    // he must not appear in the list.
    suspende(QStringLiteral("DANIEL"), idAntigo, QStringLiteral("AFASTADO"));

    TrocaRelogio t = troca();
    int listagens = 0;
    // Must be assigned before Substitui, which calls it during the run. The count shows that the
    // list is announced once and not per employee.
    t.aoListarColaboradores = [&] { ++listagens; };
    t.Substitui(idAntigo, idNovo);

    EXPECT_EQ(listagens, 1);
    EXPECT_EQ(nomes(t.Colaboradores), QStringList({QStringLiteral("BRUNO"), QStringLiteral("CARLA")}));
    // An accepted employee has image 2. For the fingerprints in the next test, 1 goes with
    // acceptance and 2 with refusal, so the two lists do not share one meaning.
    for (const LinhaTroca& l : std::as_const(t.Colaboradores)) {
        EXPECT_EQ(l.operacao, QStringLiteral("Inclusão"));
        EXPECT_EQ(l.resultado, QStringLiteral("OK"));
        EXPECT_EQ(l.imagem, 2);
        EXPECT_EQ(status(l.nome), QStringLiteral("BROWSE"));
    }
    ASSERT_EQ(relogio.memoria.colaboradores.size(), 2);
    EXPECT_EQ(relogio.memoria.colaboradores[0].nome, QStringLiteral("BRUNO"));
    EXPECT_EQ(relogio.memoria.colaboradores[1].nome, QStringLiteral("CARLA"));
    // Looks through the raw requests for FABIO's number, since a refused or ignored send would
    // leave no trace in the fake's memory.
    for (const RelogioPrismaFake::Requisicao& r : relogio.requisicoes())
        EXPECT_FALSE(r.payload.contains("10000000067")) << "FABIO was sent";
    // The two inclusions must be recorded for the new clock with a date, under the numbers of
    // BRUNO and CARLA.
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select pis from tbcolabrep where codigocoletor = '%1' and datahora is "
                                      "not null order by pis")
                           .arg(idNovo)),
        QStringList({QStringLiteral("10000000024"), QStringLiteral("10000000032")}));
    EXPECT_EQ(dm->tbcolaborador->Tag, 0);

    // A clock whose port cannot be read ends the run; the rules come back all the same.
    banco().executar(QStringLiteral("update tbcoletor set portaip = 'x' where idcoletor = %1").arg(idNovo));
    // The port text 'x' is no number, so the run ends with an exception. The Tag check after it
    // covers the way out by exception.
    EXPECT_THROW(troca().Substitui(idAntigo, idNovo), ErroSistema);
    EXPECT_EQ(dm->tbcolaborador->Tag, 0);
}

// Each case starts a new fake and a new clock row, so that commands and memory are counted from
// zero. The templates are stored once and serve the three cases.
TEST_F(TrocaRelogioTest, TresDigitaisVaoNumEDEOResultadoValeParaAsTres)
{
    struct Caso
    {
        const char* nome;
        std::optional<int> codigo; // the clock's answer to every request
        int eds;
        int imagem;
        bool ok;
    };
    // Acceptance and code 22 both take one ED, while code 12 is tried three times in all. The
    // three fingers travel together, so the counts are 1, 1 and 3 and not 3, 3 and 9.
    const Caso casos[] = {
        {"aceitas", std::nullopt, 1, 1, true},
        {"recusadas com 22: sem nova tentativa", 22, 1, 2, false},
        {"recusadas com 12: três tentativas", 12, 3, 2, false},
    };
    for (int dedo = 1; dedo <= 3; ++dedo)
        digital(QStringLiteral("CARLA"), QStringLiteral("PRISMA"), Digital(static_cast<char>(dedo)), dedo);
    digital(QStringLiteral("ANA"), QStringLiteral("PRISMA"), Digital('\x09')); // not in the clock
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RelogioPrismaFake relogio;
        // CARLA is entered under her matricula, the same key that reads her fingerprints from the
        // fake at the end.
        relogio.memoria.colaboradores.append({QStringLiteral("10000000032"),
                                              QStringLiteral("CARLA"),
                                              true,
                                              matricula(QStringLiteral("CARLA")),
                                              {}});
        // Set before Substitui, so that the first request already gets the error code.
        if (c.codigo)
            relogio.falhaSempre(RelogioPrismaFake::Falha::CodigoErro, *c.codigo);
        const int idNovo = insereRelogio(QStringLiteral("PRISMA"), relogio.porta());
        noRelogio(QStringLiteral("10000000032"), idNovo); // the clock holds her: no employee send

        TrocaRelogio t = troca();
        t.Substitui(idAntigo, idNovo);
        EXPECT_TRUE(t.Colaboradores.isEmpty());
        ASSERT_EQ(t.Digitais.size(), 3);
        EXPECT_EQ(static_cast<int>(relogio.comandos().count("ED")), c.eds);
        // The total equals the number of EDs, so no other command was sent.
        EXPECT_EQ(static_cast<int>(relogio.comandos().size()), c.eds);
        // The fingers are sorted before the comparison because their order within the list is not
        // part of what is tested.
        QList<int> dedos;
        for (int i = 0; i < 3; ++i) {
            dedos << t.Digitais[i].dedo;
            EXPECT_EQ(t.Digitais[i].imagem, c.imagem);
            EXPECT_EQ(t.Digitais[i].resultado, t.Digitais[0].resultado);
        }
        std::sort(dedos.begin(), dedos.end());
        EXPECT_EQ(dedos, QList<int>({1, 2, 3}));
        EXPECT_EQ(t.Digitais[0].resultado == u"OK", c.ok);
        // With no entry for her, value() gives an empty list, so a refusal reads as 0 stored
        // fingerprints.
        EXPECT_EQ(relogio.memoria.digitais.value(matricula(QStringLiteral("CARLA"))).size(), c.ok ? 3 : 0);
    }
}

// For this model the fake's pis field must hold 30000000388, whereas the Prisma tests know the
// same CARLA as 10000000032.
TEST_F(TrocaRelogioTest, Superfacil671RecebeOCpf)
{
    RelogioSuperfacilFake relogio;
    const int idNovo = insereRelogio(QStringLiteral("REPSUP671"), relogio.porta());
    associa("tbcolabcoletor", "idcolaborador", ids.value(QStringLiteral("CARLA")), idAntigo);
    TrocaRelogio t = troca();
    t.Substitui(idAntigo, idNovo);
    ASSERT_EQ(t.Colaboradores.size(), 1);
    EXPECT_EQ(t.Colaboradores[0].resultado, QStringLiteral("OK"));
    ASSERT_EQ(relogio.memoria.colaboradores.size(), 1);
    EXPECT_EQ(relogio.memoria.colaboradores[0].pis, QStringLiteral("30000000388"));
}

} // namespace
