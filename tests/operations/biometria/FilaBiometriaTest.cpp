#include "operations/biometria/FilaBiometria.h"
#include "operations/biometria/JanelaFilaBiometria.h"

#include "core/Globais.h"
#include "core/db/MotorBanco.h"
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using Mensagens::Resposta;
using Mensagens::Tipo;

// Employees in the clock: BRUNO, DANIEL, FABIO, JOAO, ZERO (tbcolabrep); authorised one by
// one: BRUNO, CARLA (tbcolabcoletor).
class FilaBiometriaTest : public ColaboradoresREPTeste
{
protected:
    const MotorBanco& motor() const { return *MotorBanco::para(TiposBanco::MySQL); }

    void acao(const QString& pis, const QVariant& valor)
    {
        insere(QStringLiteral("update tbcolabrep set acaobiometria = :pv where pis = :pp"),
               {{QStringLiteral("pv"), valor}, {QStringLiteral("pp"), pis}});
    }
    QString acaoDe(const QString& pis) const
    {
        return banco().linhas(QStringLiteral("select coalesce(acaobiometria, 'NULO') from tbcolabrep where pis = '%1'")
                                  .arg(pis))
            .value(0);
    }
    static QStringList nomes(const QList<ColaboradorFila>& linhas)
    {
        QStringList r;
        for (const ColaboradorFila& c : linhas)
            r << c.nome;
        return r;
    }
};

// In mode "ENVIAR" the rows marked "RECOLHER" or "RECEBIDA" are on the left and
// "Adicionar" queues them; "Remover todos" empties only the rows of the mode, so the
// "RECOLHER" of the other queue and the service's results stay.
TEST_F(FilaBiometriaTest, EnviarListaOutrasMarcasERemoverTodosSoDoModo)
{
    acao(QStringLiteral("10000000024"), QStringLiteral("RECOLHER")); // BRUNO
    acao(QStringLiteral("10000000040"), QStringLiteral("RECEBIDA")); // DANIEL
    acao(QStringLiteral("10000000067"), QStringLiteral("ENVIAR"));   // FABIO
    FilaREP fila(conexao(), motor(), idRelogio, QStringLiteral("ENVIAR"));
    EXPECT_EQ(nomes(fila.Fila({})), QStringList{QStringLiteral("FABIO")});
    EXPECT_EQ(nomes(fila.Fora({})), (QStringList{QStringLiteral("BRUNO"), QStringLiteral("DANIEL"),
                                                 QStringLiteral("JOAO"), QStringLiteral("ZERO")}));
    fila.Adiciona(fila.Fora({}).at(1));
    EXPECT_EQ(acaoDe(QStringLiteral("10000000040")), QStringLiteral("ENVIAR"));
    EXPECT_EQ(nomes(fila.Fila({})), (QStringList{QStringLiteral("DANIEL"), QStringLiteral("FABIO")}));

    fila.RemoveTodos();
    EXPECT_EQ(acaoDe(QStringLiteral("10000000024")), QStringLiteral("RECOLHER"));
    EXPECT_EQ(acaoDe(QStringLiteral("10000000040")), QString());
    EXPECT_EQ(acaoDe(QStringLiteral("10000000067")), QString());
    EXPECT_TRUE(fila.Fila({}).isEmpty());
}

// A search matches name, matricula or PIS literally: "50%" is not a pattern; a few digits
// of a PIS list every employee holding them, by name.
TEST_F(FilaBiometriaTest, PesquisaLiteral)
{
    for (const QString& pis : {QStringLiteral("10000000113"), QStringLiteral("10000000121")}) {
        noRelogio(pis, idRelogio);
        acao(pis, QStringLiteral("RECOLHER"));
    }
    FilaREP fila(conexao(), motor(), idRelogio, QStringLiteral("RECOLHER"));
    EXPECT_EQ(nomes(fila.Fila(QStringLiteral("50%"))), QStringList{QStringLiteral("MARIA 50% SILVA")});
    EXPECT_EQ(nomes(fila.Fila(QStringLiteral("0001"))),
              (QStringList{QStringLiteral("MARIA 50% SILVA"), QStringLiteral("MARIA 500")}));
    EXPECT_EQ(nomes(fila.Fora(QStringLiteral("00000024"))), QStringList{QStringLiteral("BRUNO")});
}

// A null tbcolabcoletor flag is in neither list until "Adicionar todos" or "Remover todos".
TEST_F(FilaBiometriaTest, AcessoFlagNuloSoAposTodos)
{
    FilaAcesso fila(conexao(), motor(), idRelogio);
    EXPECT_TRUE(fila.Fila({}).isEmpty());
    EXPECT_TRUE(fila.Fora({}).isEmpty());
    fila.AdicionaTodos();
    EXPECT_EQ(nomes(fila.Fila({})), (QStringList{QStringLiteral("BRUNO"), QStringLiteral("CARLA")}));
    fila.Remove(fila.Fila({}).at(0));
    EXPECT_EQ(nomes(fila.Fora({})), QStringList{QStringLiteral("BRUNO")});
    EXPECT_EQ(nomes(fila.Fila({})), QStringList{QStringLiteral("CARLA")});
}

// The window: a double click on a left row queues it and makes it the current right row;
// "Remover todos" asks first, and "Não" changes nothing.
TEST_F(FilaBiometriaTest, JanelaDuploCliqueERemoverTodos)
{
    acao(QStringLiteral("10000000024"), QStringLiteral("RECOLHER"));
    TfColaboradorBiometria janela(idRelogio, QStringLiteral("RECOLHER"));
    janela.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return janela.gdFora->topLevelItemCount() == 4; }, 2000));
    EXPECT_EQ(janela.gdFila->topLevelItemCount(), 1);
    QTreeWidgetItem* joao = janela.gdFora->topLevelItem(2);
    ASSERT_EQ(joao->text(2), QStringLiteral("JOAO"));
    const QRect r = janela.gdFora->visualItemRect(joao);
    QTest::mouseClick(janela.gdFora->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(janela.gdFora->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(acaoDe(QStringLiteral("10000000083")), QStringLiteral("RECOLHER"));
    ASSERT_EQ(janela.gdFila->topLevelItemCount(), 2);
    EXPECT_EQ(janela.gdFila->currentItem()->text(2), QStringLiteral("JOAO"));
    EXPECT_EQ(janela.gdFora->topLevelItemCount(), 3);

    const QString pergunta = QStringLiteral(
        "Deseja realmente cancelar o recebimento das digitais de todos os colaboradores desse relógio?");
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, pergunta, Resposta::Nao).espera(Tipo::Pergunta, pergunta, Resposta::Sim);
    QTest::mouseClick(janela.btRemoverTodos, Qt::LeftButton);
    EXPECT_EQ(janela.gdFila->topLevelItemCount(), 2);
    QTest::mouseClick(janela.btRemoverTodos, Qt::LeftButton);
    EXPECT_EQ(janela.gdFila->topLevelItemCount(), 0);
    EXPECT_EQ(janela.gdFora->topLevelItemCount(), 5);
    EXPECT_EQ(caixas.pendentes(), 0);
}

} // namespace
