/*
 * Drives the window that sends the employees of an old clock to a new one, with real clicks and
 * keys on its widgets. The fixture registers two clocks and one employee with a fingerprint on the
 * old one; a fake answers at the new clock's port. The window asks a function for the clock of
 * each side, and the fixture's version answers from a scripted list and records what it was asked.
 * The tests then check the window's fields and lists, the database and the fake's memory.
 */
#include "operations/colaboradores/TfTrocaRelogio.h"

#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

const QString Pergunta = QStringLiteral("Tem certeza que deseja enviar para o relógio novo, a lista de "
                                        "funcionários que está no relógio antigo? ");

class TfTrocaRelogioTest : public ColaboradoresREPTeste
{
protected:
    void SetUp() override
    {
        ColaboradoresREPTeste::SetUp();
        banco().executar(QStringLiteral("delete from tbgruporelogiocoletor"));
        // Only the new clock gets the port of the fake, because the employees to send come from
        // the database and just the new clock is contacted.
        idAntigo = insereRelogio(QStringLiteral("PRISMA"));
        idNovo = insereRelogio(QStringLiteral("PRISMA"), relogio.porta());
        insere(
            QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (:pi, :pc)"),
            {{QStringLiteral("pi"), ids.value(QStringLiteral("CARLA"))}, {QStringLiteral("pc"), idAntigo}});
        // A fingerprint of 384 equal bytes, stored as 768 hexadecimal digits in upper case, for
        // finger 2. The last test finds that finger number again in the window's list.
        digital(QStringLiteral("CARLA"), QStringLiteral("PRISMA"), QByteArray(384, '\x05').toHex().toUpper(),
                2);
        // Stands in for the list in which the user picks a clock. It notes the id that the window
        // wants left out and hands over the next scripted choice; with none left it returns
        // nothing, as when the user dismisses the list.
        janela = std::make_unique<TfTrocaRelogio>([this](int idExcluido) -> std::optional<ColetorEscolhido> {
            excluidos << idExcluido;
            if (escolhas.isEmpty())
                return std::nullopt;
            return escolhas.takeFirst();
        });
        janela->PausaMs = 1;
        janela->show();
    }

    int associacoesDoNovo() const
    {
        return banco()
            .linhas(QStringLiteral("select count(*) from tbcolabcoletor where idcoletor = %1").arg(idNovo))
            .value(0)
            .toInt();
    }

    RelogioPrismaFake relogio;
    int idAntigo = 0;
    int idNovo = 0;
    QList<int> excluidos;
    QList<ColetorEscolhido> escolhas;
    // Declared last so that it is destroyed first: the window holds a function that uses the two
    // lists above, which must outlive it.
    std::unique_ptr<TfTrocaRelogio> janela;
};

TEST_F(TfTrocaRelogioTest, BotoesEscolhemSemOOutroLadoEDuploCliqueOuDeleteLimpam)
{
    escolhas = {{idAntigo, QStringLiteral("ANTIGO")}, {idNovo, QStringLiteral("NOVO")}};
    QTest::mouseClick(janela->btColetorAntigo, Qt::LeftButton);
    QTest::mouseClick(janela->btColetorNovo, Qt::LeftButton);
    // Each side leaves out the clock chosen for the other. The first click passes 0, since no new
    // clock was chosen yet, and the second passes the old clock's id.
    EXPECT_EQ(excluidos, QList<int>({0, idAntigo}));
    EXPECT_EQ(janela->IdColetorAntigo, idAntigo);
    EXPECT_EQ(janela->edColetorAntigo->text(), QStringLiteral("ANTIGO"));
    EXPECT_EQ(janela->IdColetorNovo, idNovo);
    EXPECT_EQ(janela->edColetorNovo->text(), QStringLiteral("NOVO"));

    // Dismissing the list keeps the side as it was.
    QTest::mouseClick(janela->btColetorNovo, Qt::LeftButton);
    EXPECT_EQ(excluidos.last(), idAntigo);
    EXPECT_EQ(janela->IdColetorNovo, idNovo);

    QTest::mouseDClick(janela->edColetorNovo, Qt::LeftButton);
    EXPECT_EQ(janela->IdColetorNovo, 0);
    EXPECT_TRUE(janela->edColetorNovo->text().isEmpty());
    janela->edColetorAntigo->setFocus();
    QTest::keyClick(janela->edColetorAntigo, Qt::Key_Delete);
    EXPECT_EQ(janela->IdColetorAntigo, 0);
    EXPECT_TRUE(janela->edColetorAntigo->text().isEmpty());
}

TEST_F(TfTrocaRelogioTest, SubstituirConfereOsLadosPerguntaEMostraOsEnvios)
{
    // One script serves the whole test, and each expected box is added just before the click that
    // opens it. With both sides empty the old clock is asked for first, and the new one only once
    // the old is chosen.
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, QStringLiteral("Informe o relógio antigo!"));
    QTest::mouseClick(janela->btSubstituir, Qt::LeftButton);
    escolhas = {{idAntigo, QStringLiteral("ANTIGO")}};
    QTest::mouseClick(janela->btColetorAntigo, Qt::LeftButton);
    caixas.espera(Tipo::Informacao, QStringLiteral("Informe o relógio novo!"));
    QTest::mouseClick(janela->btSubstituir, Qt::LeftButton);
    escolhas = {{idNovo, QStringLiteral("NOVO")}};
    QTest::mouseClick(janela->btColetorNovo, Qt::LeftButton);

    caixas.espera(Tipo::Pergunta, Pergunta, Resposta::Nao);
    QTest::mouseClick(janela->btSubstituir, Qt::LeftButton);
    // Answering no must stop before anything happens, both in the database and on the wire, so the
    // fake must not have seen a single request.
    EXPECT_EQ(associacoesDoNovo(), 0);
    EXPECT_TRUE(relogio.requisicoes().isEmpty());

    caixas.espera(Tipo::Pergunta, Pergunta, Resposta::Sim)
        .espera(Tipo::Informacao, QStringLiteral("Colaboradores e Digitais enviados!"));
    QTest::mouseClick(janela->btSubstituir, Qt::LeftButton);
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(associacoesDoNovo(), 1);
    ASSERT_EQ(janela->lvColaboradoresRep->topLevelItemCount(), 1);
    const QTreeWidgetItem* colaborador = janela->lvColaboradoresRep->topLevelItem(0);
    EXPECT_EQ(colaborador->text(0), QStringLiteral("CARLA"));
    EXPECT_EQ(colaborador->text(1), matricula(QStringLiteral("CARLA")));
    EXPECT_EQ(colaborador->text(3), QStringLiteral("10000000032"));
    EXPECT_EQ(colaborador->text(4), QStringLiteral("Não"));
    EXPECT_EQ(colaborador->text(5), QStringLiteral("Inclusão"));
    EXPECT_EQ(colaborador->text(6), QStringLiteral("OK"));
    EXPECT_EQ(colaborador->checkState(0), Qt::Checked);
    ASSERT_EQ(janela->lvDigitaisBanco->topLevelItemCount(), 1);
    const QTreeWidgetItem* digital = janela->lvDigitaisBanco->topLevelItem(0);
    EXPECT_EQ(digital->text(2), QStringLiteral("2"));
    EXPECT_EQ(digital->text(3), QStringLiteral("OK"));
    // The fake keys the fingerprints by matricula. This shows that the template reached the clock,
    // while the OK in the window only shows what the window believes.
    EXPECT_EQ(relogio.memoria.digitais.value(matricula(QStringLiteral("CARLA"))).size(), 1);
}

} // namespace
