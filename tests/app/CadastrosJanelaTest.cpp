#include "core/Globais.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "registers/cadastros/TfmCCustos.h"
#include "registers/cadastros/TfmDeptos.h"
#include "registers/cadastros/TfmUnidades.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

class CadastrosJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        for (const char* tabela : {"tbccusto", "tbunidade", "tbescala", "tbdeptocoletor", "tbdepto"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
    }
    static void aciona(QWidget* janela, const char* acao)
    {
        janela->findChild<QAction*>(QLatin1String(acao))->trigger();
    }
    // The rows the search dialog lists, then the first one is chosen.
    static void escolhePrimeira(QStringList& listadas)
    {
        aoAbrirModal<TfPesquisa>([&listadas](TfPesquisa* f) {
            const QAbstractItemModel* m = f->findChild<QTableView*>(QStringLiteral("DBGrid1"))->model();
            listadas << f->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            for (int i = 0; i < m->rowCount(); ++i)
                listadas << m->index(i, 0).data().toString();
            QTest::keyClick(f->findChild<QLineEdit*>(QStringLiteral("EdtIncremental")), Qt::Key_Return);
        });
    }
};

} // namespace

TEST_F(CadastrosJanelaTest, CentrosDeCustoDaEmpresaAtual)
{
    Globais::IdEmpresaAtual = e1;
    banco().executar(QStringLiteral("insert into tbccusto (nomeccusto, idempresa) values ('Vendas', %1), "
                                    "('Outra empresa', %2)")
                         .arg(e1)
                         .arg(e2));
    abreJanela();
    QStringList listadas;
    QString encontrado;
    int largura = 0;
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Aviso, QStringLiteral("O campo \"Nome do Centro de Custo\" precisa ser preenchido!"));
    aoAbrirModal<TfmCCustos>([&](TfmCCustos* w) {
        largura = w->edDescricao->maxLength();
        escolhePrimeira(listadas);
        aciona(w, "ActLocalizar");
        encontrado = w->edDescricao->text();

        aciona(w, "ActIncluir");
        aciona(w, "ActGravar"); // refused: no description
        QTest::keyClicks(w->edDescricao, QStringLiteral("Producao"));
        aciona(w, "ActGravar");
        w->close();
    });
    acao(QStringLiteral("m13"))->trigger();
    EXPECT_EQ(largura, 100);
    EXPECT_EQ(listadas, QStringList({"Pesquisa de Centro de custo", "Vendas"}));
    EXPECT_EQ(encontrado, QStringLiteral("Vendas"));
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(nomeccusto, '|', idempresa) from tbccusto where "
                                            "nomeccusto = 'Producao'")),
              QStringList({QStringLiteral("Producao|%1").arg(e1)}));
}

TEST_F(CadastrosJanelaTest, UnidadeComSuaEscala)
{
    banco().executar(QStringLiteral("insert into tbescala (descricao) values ('Shopping'), ('Centro')"));
    const QString shopping = valor(QStringLiteral("select idescala from tbescala where descricao = 'Shopping'"));
    abreJanela();
    QStringList escalas;
    QStringList listadas;
    QString encontrada;
    int largura = 0;
    aoAbrirModal<TfmUnidades>([&](TfmUnidades* w) {
        largura = w->edDescricao->maxLength();
        for (int i = 0; i < w->cbEscala->count(); ++i)
            escalas << w->cbEscala->itemText(i);
        aciona(w, "ActIncluir");
        QTest::keyClicks(w->edDescricao, QStringLiteral("Loja 1"));
        QTest::keyClicks(w->cbEscala, QStringLiteral("S"));
        aciona(w, "ActGravar");

        aciona(w, "ActIncluir");
        EXPECT_EQ(w->cbEscala->currentIndex(), -1);
        aciona(w, "ActCancelar");
        escolhePrimeira(listadas);
        QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("edPesquisa")), QStringLiteral("Loja"));
        QTest::keyClick(w->findChild<QLineEdit*>(QStringLiteral("edPesquisa")), Qt::Key_Return);
        encontrada = w->cbEscala->currentText();
        w->close();
    });
    acao(QStringLiteral("m17"))->trigger();
    EXPECT_EQ(largura, 100);
    EXPECT_EQ(escalas, QStringList({"Centro", "Shopping"}));
    EXPECT_EQ(listadas, QStringList({"Pesquisa de Unidades", "Loja 1"}));
    EXPECT_EQ(encontrada, QStringLiteral("Shopping"));
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(descricao, '|', idescala) from tbunidade")),
              QStringList({QStringLiteral("Loja 1|") + shopping}));
}

TEST_F(CadastrosJanelaTest, DepartamentoESeusColetores)
{
    Globais::IdEmpresaAtual = e1;
    insereColetor({QStringLiteral("Portaria"), QStringLiteral("PRISMA")});
    insereColetor({QStringLiteral("Almoxarifado"), QStringLiteral("PRISMA")});
    insereColetor({QStringLiteral("Antigo"), QStringLiteral("PRISMA"), QStringLiteral("N")});
    abreJanela();
    const auto lista = [](const TfmDeptos* w) {
        QStringList itens;
        for (int i = 0; i < w->lbColetores->count(); ++i)
            itens << w->lbColetores->item(i)->text();
        return itens;
    };
    QStringList listadas;
    QStringList antesDeGravar;
    QStringList depoisDeAdicionar;
    QStringList depoisDeTodos;
    QStringList depoisDeRemover;
    int largura = 0;
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, QStringLiteral("Deseja realmente adicionar todos os coletores ao departamento?"),
                  Resposta::Sim)
        .espera(Tipo::Pergunta, QStringLiteral("Deseja realmente remover todos os coletores do departamento?"),
                Resposta::Nao)
        .espera(Tipo::Pergunta, QStringLiteral("Deseja realmente remover todos os coletores do departamento?"),
                Resposta::Sim);
    aoAbrirModal<TfmDeptos>([&](TfmDeptos* w) {
        largura = w->edCodigo->maxLength();
        aciona(w, "ActIncluir");
        QTest::keyClicks(w->edDescricao, QStringLiteral("Expedicao"));
        QTest::keyClicks(w->edCodigo, QStringLiteral("EXP"));
        QTest::mouseClick(w->btAdicionarTodos, Qt::LeftButton); // unsaved: nothing, no question
        antesDeGravar = lista(w);
        aciona(w, "ActGravar");

        escolhePrimeira(listadas); // by description: Almoxarifado
        QTest::mouseClick(w->btAdicionar, Qt::LeftButton);
        depoisDeAdicionar = lista(w);
        QTest::mouseClick(w->btAdicionarTodos, Qt::LeftButton);
        depoisDeTodos = lista(w);
        const QRect item = w->lbColetores->visualItemRect(w->lbColetores->item(1));
        QTest::mouseClick(w->lbColetores->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseClick(w->btRemover, Qt::LeftButton);
        depoisDeRemover = lista(w);
        QTest::mouseClick(w->btRemoverTodos, Qt::LeftButton); // answered no
        QTest::mouseClick(w->btRemoverTodos, Qt::LeftButton);
        EXPECT_TRUE(lista(w).isEmpty());
        w->close();
    });
    acao(QStringLiteral("m12"))->trigger();
    EXPECT_EQ(largura, 20);
    EXPECT_TRUE(antesDeGravar.isEmpty());
    EXPECT_EQ(listadas, QStringList({"Pesquisa de Coletores", "Almoxarifado", "Portaria"}));
    EXPECT_EQ(depoisDeAdicionar, QStringList({"Almoxarifado"}));
    EXPECT_EQ(depoisDeTodos, QStringList({"Almoxarifado", "Portaria"}));
    EXPECT_EQ(depoisDeRemover, QStringList({"Almoxarifado"}));
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(nomedepto, '|', codigoexporta, '|', idempresa) from "
                                            "tbdepto")),
              QStringList({QStringLiteral("Expedicao|EXP|%1").arg(e1)}));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbdeptocoletor")), QStringLiteral("0"));
}
