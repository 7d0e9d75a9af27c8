/*
 * Exercises the base register form through a small form for one table, with a real database behind
 * it. SetUp rebuilds two related tables, points the dataset at them and captures the form's log in
 * a list; abrir then shows the form, and the tests act on it with triggered actions and simulated
 * keys. After a step they compare the dataset's state, the set of enabled actions and the rows in
 * the table. Message boxes are scripted before the action that raises them, and fechar closes the
 * form and processes its deferred deletion, so a test can tell a closed form from one that refused
 * to close.
 */
#include "core/ui/base/T_FPai.h"
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/ui/base/FonteDados.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "core/util/Rotinas.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

// A register of one table built on the base form, as the system's registers are.
class TfmTeste : public T_FPai
{
public:
    explicit TfmTeste(Dataset& dataset) : T_FPai(dataset)
    {
        Label1->setText(QStringLiteral("Testes"));
        auto* edNome = new QLineEdit(corpo());
        edNome->setObjectName(QStringLiteral("edNome"));
        (new QVBoxLayout(corpo()))->addWidget(edNome);
        // Links the box to the field: it shows the current record and is read-only while the
        // dataset is browsing.
        DtsPadrao->ligar(edNome, QStringLiteral("nome"));
        ArgumentosPesquisa pesquisa;
        pesquisa.Rotulos = {QStringLiteral("Nome")};
        pesquisa.Campos = {QStringLiteral("nome"), QStringLiteral("idteste")};
        pesquisa.Tabela = QStringLiteral("tbteste");
        pesquisa.Titulo = QStringLiteral("Pesquisa de Testes");
        pesquisa.Limite = QStringLiteral("200");
        // Campos holds nome at 0 and idteste at 1, so index 1 takes the key of the chosen row,
        // which goes into the parameter pidteste of the dataset's query.
        setLocalizacao({pesquisa, 1, QStringLiteral("pidteste")});
    }
};

class T_FPaiTest : public TesteComBanco
{
protected:
    void SetUp() override
    {
        Globais::TipoBanco = TiposBanco::MySQL;
        Globais::PastaSistema = pasta.path() + u'/';
        Globais::LoginUsuario = QStringLiteral("operador");
        // The child table goes first, because its foreign key would stop tbteste from being
        // dropped.
        banco().executar(QStringLiteral("drop table if exists tbfilho"));
        banco().executar(QStringLiteral("drop table if exists tbteste"));
        banco().executar(QStringLiteral(
            "create table tbteste (idteste int auto_increment primary key, nome varchar(10)) engine=InnoDB"));
        // The new table numbers its rows from 1, so Ana is 1 and Bia is 2; the tests open records
        // by these keys.
        banco().executar(QStringLiteral("insert into tbteste (nome) values ('Ana'), ('Bia')"));
        banco().executar(QStringLiteral("create table tbfilho (idteste int, foreign key (idteste) "
                                        "references tbteste (idteste)) engine=InnoDB"));
        // Ties a child row to Ana, which makes deleting her fail while Bia can be deleted.
        banco().executar(QStringLiteral("insert into tbfilho values (1)"));
        ds.setConexao(conexao().connectionName());
        ds.setSql(QStringLiteral("select * from tbteste with (nolock) where idteste = :pidteste"));
        ds.setTabela(QStringLiteral("tbteste"), {QStringLiteral("idteste")});
        // The callback captures the fixture and is held by the class, not by a form, so TearDown
        // has to remove it before the fixture goes away.
        T_FPai::definirGravaLogSistema([this](const QString& formulario, const QString& mensagem) {
            log << formulario + u'|' + mensagem;
        });
    }

    void TearDown() override
    {
        T_FPai::definirGravaLogSistema({});
        // Frees a form that a test left open. The QPointer is null if the form has already been
        // deleted, and deleting null does nothing.
        delete janela.data();
    }

    // Opens the register; with a key, on that record.
    TfmTeste* abrir(int id = 0)
    {
        // With 0 the parameter is not set, and the form opens without a record.
        if (id)
            ds.setParametro(QStringLiteral("pidteste"), id);
        janela = new TfmTeste(ds);
        janela->show();
        janela->activateWindow();
        // Focus and shortcuts depend on an active window, so keys sent earlier could be lost.
        EXPECT_TRUE(QTest::qWaitForWindowActive(janela));
        return janela;
    }

    QAction* acao(const char* nome) const { return janela->findChild<QAction*>(QString::fromUtf8(nome)); }
    QLineEdit* edit(const char* nome) const { return janela->findChild<QLineEdit*>(QString::fromUtf8(nome)); }

    QStringList habilitadas() const
    {
        QStringList nomes;
        // The names come out in this order, which the expected lists below have to follow.
        for (const char* nome : {"ActLocalizar", "ActIncluir", "ActExcluir", "ActGravar", "ActCancelar",
                                 "ActSair", "ActAlterar"})
            if (acao(nome)->isEnabled())
                nomes << QString::fromUtf8(nome);
        return nomes;
    }

    QStringList nomesNoBanco() const
    {
        QSqlQuery q(conexao());
        q.exec(QStringLiteral("select nome from tbteste order by idteste"));
        QStringList nomes;
        while (q.next())
            nomes << q.value(0).toString();
        return nomes;
    }

    // Closes the register and lets it be freed; true when it is gone.
    bool fechar()
    {
        // A form may refuse to close, in which case it stays alive and the function returns false.
        janela->close();
        // No event loop runs between the steps of a test, so the pending deletion is delivered by
        // hand; without this line the pointer would not yet be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return janela.isNull();
    }

    QTemporaryDir pasta;
    Dataset ds{QStringLiteral("tbTeste")};
    QPointer<TfmTeste> janela;
    QStringList log;
};

const QStringList navegandoVazio = {QStringLiteral("ActLocalizar"), QStringLiteral("ActIncluir"),
                                    QStringLiteral("ActSair")};
const QStringList navegandoComRegistro = {QStringLiteral("ActLocalizar"), QStringLiteral("ActIncluir"),
                                          QStringLiteral("ActExcluir"), QStringLiteral("ActSair"),
                                          QStringLiteral("ActAlterar")};
// ActSair stays enabled during an edit, so the user can leave and be asked about saving.
const QStringList emEdicao = {QStringLiteral("ActGravar"), QStringLiteral("ActCancelar"),
                              QStringLiteral("ActSair")};

// However narrow the window, every status panel shows its whole text.
TEST_F(T_FPaiTest, PaineisMostramOTextoInteiro)
{
    abrir();
    // Qt does not shrink a window below its minimum size, so a width of 1 gives the narrowest one
    // the form allows.
    janela->resize(1, janela->height());
    QCoreApplication::processEvents();
    const QList<QLabel*> paineis = janela->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))
                                       ->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(paineis.size(), 4);
    for (int i = 0; i < paineis.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(paineis[i]->text(), janela->textoPainel(i));
        // The inner width is compared with the width of the text in the panel's own font, so a
        // cut-off text fails here.
        EXPECT_GE(paineis[i]->contentsRect().width(),
                  paineis[i]->fontMetrics().horizontalAdvance(paineis[i]->text()));
    }
}

TEST_F(T_FPaiTest, AcoesSeguemOEstadoDoDataset)
{
    abrir();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("kyv"));
    EXPECT_EQ(janela->textoPainel(0), QString());
    EXPECT_EQ(janela->textoPainel(1), Rotinas::VersaoExeCurta());
    EXPECT_EQ(janela->textoPainel(2), QStringLiteral("operador"));
    EXPECT_EQ(janela->textoPainel(3), Rotinas::DataPorExtenso());
    QStringList barra;
    // Separators are written as a bar, which lets one string check both the order and the grouping
    // of the buttons.
    for (QAction* a : janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->actions())
        barra << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(barra.join(u' '), QStringLiteral("ActIncluir ActAlterar ActExcluir | ActGravar ActCancelar | "
                                               "ActLocalizar | ActSair"));
    EXPECT_EQ(acao("ActLocalizar")->shortcut(), QKeySequence(Qt::Key_F3));

    EXPECT_EQ(ds.estado(), Dataset::Estado::Navegando);
    EXPECT_EQ(habilitadas(), navegandoVazio);
    EXPECT_TRUE(edit("edNome")->isReadOnly());

    acao("ActIncluir")->trigger();
    EXPECT_EQ(habilitadas(), emEdicao);
    EXPECT_FALSE(edit("edNome")->isReadOnly());
    QTest::keyClicks(edit("edNome"), QStringLiteral("Caio"));
    acao("ActGravar")->trigger();
    // After saving, the form stays on the new record, so deleting and altering become available.
    EXPECT_EQ(habilitadas(), navegandoComRegistro);
    EXPECT_EQ(nomesNoBanco(), QStringList({"Ana", "Bia", "Caio"}));

    QTest::keyClicks(edit("edNome"), QStringLiteral("x")); // browsing: typing does not edit
    EXPECT_EQ(ds.estado(), Dataset::Estado::Navegando);
    acao("ActAlterar")->trigger();
    EXPECT_EQ(habilitadas(), emEdicao);
    // The box still holds Caio, and typed keys are added to what is there.
    edit("edNome")->clear();
    QTest::keyClicks(edit("edNome"), QStringLiteral("Cris"));
    acao("ActGravar")->trigger();
    EXPECT_EQ(nomesNoBanco(), QStringList({"Ana", "Bia", "Cris"}));

    EXPECT_TRUE(fechar());
    EXPECT_EQ(ds.estado(), Dataset::Estado::Fechado);
    // The list has one entry each for opening, inserting, altering and closing. The ignored
    // keystroke left none.
    EXPECT_EQ(log, QStringList({"Testes|Abertura do formulário",
                                "Testes|Gravação da inserção do registro (tbTeste)",
                                "Testes|Edição registro (tbTeste)", "Testes|Fechamento do formulário"}));
}

TEST_F(T_FPaiTest, TeclasSoAgemComAAcaoHabilitada)
{
    abrir(2);
    QTest::keyClick(edit("edNome"), Qt::Key_Escape); // browsing: nothing to cancel
    EXPECT_EQ(ds.estado(), Dataset::Estado::Navegando);
    QTest::keyClick(edit("edNome"), Qt::Key_Insert);
    ASSERT_EQ(ds.estado(), Dataset::Estado::Inserindo); // F3 below must not open the search
    QTest::keyClick(edit("edNome"), Qt::Key_Insert);    // already inserting
    // The count is the opened record plus the pending new one. A second insertion would have made
    // it 3.
    EXPECT_EQ(ds.registros(), 2);
    QTest::keyClick(edit("edNome"), Qt::Key_F3); // Localizar is off: F3 goes to the quick search
    EXPECT_EQ(QApplication::focusWidget(), edit("edPesquisa"));
    // Escape cancels the insertion even with the focus in the quick search box; the count returns
    // to 1 and the table keeps its two rows.
    QTest::keyClick(edit("edPesquisa"), Qt::Key_Escape);
    EXPECT_EQ(ds.estado(), Dataset::Estado::Navegando);
    EXPECT_EQ(ds.registros(), 1);
    EXPECT_EQ(nomesNoBanco().size(), 2);
}

TEST_F(T_FPaiTest, LocalizarReabreNoRegistroEscolhido)
{
    abrir();
    // The search is modal, so the choice is made by a handler registered before F3 opens it.
    aoAbrirModal<TfPesquisa>([](TfPesquisa* f) {
        auto* busca = f->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
        // The first row is selected at the start, so one step down reaches Bia.
        QTest::keyClick(busca, Qt::Key_Down); // ordered by name: Ana, Bia
        QTest::keyClick(busca, Qt::Key_Return);
    });
    QTest::keyClick(edit("edNome"), Qt::Key_F3);
    EXPECT_EQ(ds.registros(), 1);
    EXPECT_EQ(edit("edNome")->text(), QStringLiteral("Bia"));
    EXPECT_EQ(Globais::RetornoPesquisa[0].toString(), QStringLiteral("Bia"));
    EXPECT_EQ(habilitadas(), navegandoComRegistro);

    // The text of the quick search is passed on to the search window, where it appears in
    // capitals.
    edit("edPesquisa")->setText(QStringLiteral("an"));
    aoAbrirModal<TfPesquisa>([](TfPesquisa* f) {
        auto* busca = f->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
        EXPECT_EQ(busca->text(), QStringLiteral("AN"));
        QTest::keyClick(busca, Qt::Key_Escape);
    });
    QTest::keyClick(edit("edPesquisa"), Qt::Key_Return);
    EXPECT_EQ(edit("edNome")->text(), QStringLiteral("Bia")); // cancelled: the record stays
}

TEST_F(T_FPaiTest, ExcluirPerguntaComNaoComoPadrao)
{
    abrir(2);
    // The script answers No and then Yes, so the same action is first refused and then carried
    // out.
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, QStringLiteral("Confirma a exclusão do registro?"), Resposta::Nao)
        .espera(Tipo::Pergunta, QStringLiteral("Confirma a exclusão do registro?"), Resposta::Sim);
    acao("ActExcluir")->trigger();
    ASSERT_EQ(caixas.caixas().size(), 1);
    EXPECT_EQ(caixas.caixas()[0].titulo, QStringLiteral("Aviso"));
    // The default button is No, so a hasty Enter does not delete the record.
    EXPECT_EQ(caixas.caixas()[0].padrao, Resposta::Nao);
    EXPECT_EQ(nomesNoBanco(), QStringList({"Ana", "Bia"}));
    EXPECT_EQ(ds.registros(), 1);

    acao("ActExcluir")->trigger();
    EXPECT_EQ(nomesNoBanco(), QStringList({"Ana"}));
    EXPECT_EQ(habilitadas(), navegandoVazio);
    // The entry ends with the key of the deleted record.
    EXPECT_EQ(log.last(), QStringLiteral("Testes|Exclusão do registro (tbTeste) Registro: 2"));
}

TEST_F(T_FPaiTest, ExclusaoQueFalhaMantemORegistro)
{
    // The foreign key makes the server reject the deletion after the user has confirmed it. The
    // second box reports the error, and the form must stay on the record with the same actions as
    // before.
    abrir(1); // referenced by tbfilho
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, QStringLiteral("Confirma a exclusão do registro?"), Resposta::Sim)
        .aceitaQualquer();
    acao("ActExcluir")->trigger();
    ASSERT_EQ(caixas.caixas().size(), 2);
    EXPECT_EQ(caixas.caixas()[1].tipo, Tipo::Erro);
    EXPECT_EQ(nomesNoBanco(), QStringList({"Ana", "Bia"}));
    EXPECT_EQ(edit("edNome")->text(), QStringLiteral("Ana"));
    EXPECT_EQ(habilitadas(), navegandoComRegistro);
}

TEST_F(T_FPaiTest, FecharComAlteracoesPendentes)
{
    // Both cases type the same name. Answering No leaves Bia in the table and answering Yes stores
    // Beto; the form closes either way.
    struct
    {
        Resposta resposta;
        const char* digitado;
        QStringList noBanco;
    } const casos[] = {
        {Resposta::Nao, "Beto", {"Ana", "Bia"}},
        {Resposta::Sim, "Beto", {"Ana", "Beto"}},
    };
    for (const auto& caso : casos) {
        // Puts the second row back to its starting name, so the cases do not depend on their
        // order.
        banco().executar(QStringLiteral("update tbteste set nome = 'Bia' where idteste = 2"));
        abrir(2);
        acao("ActAlterar")->trigger();
        edit("edNome")->clear();
        QTest::keyClicks(edit("edNome"), QString::fromUtf8(caso.digitado));
        // Created anew in each pass, so the count of boxes starts again from zero.
        MensagensRoteirizadas caixas;
        caixas.espera(Tipo::Pergunta, QStringLiteral("Salvar as alterações?"), caso.resposta);
        EXPECT_TRUE(fechar());
        ASSERT_EQ(caixas.caixas().size(), 1);
        EXPECT_EQ(caixas.caixas()[0].titulo, QStringLiteral("Aviso"));
        // Here the default is Yes, unlike the deletion question: a hasty Enter keeps the user's
        // work.
        EXPECT_EQ(caixas.caixas()[0].padrao, Resposta::Sim);
        EXPECT_EQ(nomesNoBanco(), caso.noBanco);
        EXPECT_EQ(log.last(), QStringLiteral("Testes|Fechamento do formulário"));
    }
}

TEST_F(T_FPaiTest, GravacaoQueFalhaAoFecharMantemAJanela)
{
    abrir(2);
    acao("ActAlterar")->trigger();
    // Bia plus these 18 characters makes 21, more than the varchar(10) column takes, so saving
    // fails on the server.
    QTest::keyClicks(edit("edNome"), QStringLiteral("-nome-longo-demais"));
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, QStringLiteral("Salvar as alterações?"), Resposta::Sim).aceitaQualquer();
    // The failed save must stop the closing. The test ends here otherwise, because the checks
    // below use the form.
    ASSERT_FALSE(fechar());
    ASSERT_EQ(caixas.caixas().size(), 2);
    EXPECT_EQ(caixas.caixas()[1].tipo, Tipo::Erro);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(ds.estado(), Dataset::Estado::Editando);
    // The typed text survives the failure, so the user can correct it and save again.
    EXPECT_EQ(edit("edNome")->text(), QStringLiteral("Bia-nome-longo-demais"));
    EXPECT_EQ(habilitadas(), emEdicao);

    // Cancelling drops the rejected text and puts the stored name back in the box.
    acao("ActCancelar")->trigger();
    EXPECT_EQ(edit("edNome")->text(), QStringLiteral("Bia"));
    acao("ActSair")->trigger(); // nothing pending: no question
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    // Still the two boxes from the failed attempt: leaving after the cancellation raised none.
    EXPECT_EQ(caixas.caixas().size(), 2);
    EXPECT_EQ(nomesNoBanco(), QStringList({"Ana", "Bia"}));
}

} // namespace
