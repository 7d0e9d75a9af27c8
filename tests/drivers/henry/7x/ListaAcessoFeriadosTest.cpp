/*
 * Drives the access list and holiday windows by mouse and keyboard against a simulated 7X clock
 * and the test database. Sending is judged by the calls and data that reached the clock, receiving
 * by the rows in the table, and both by the text shown to the operator. A simulated failure of one
 * named call stands for a clock that doesn't answer. Expected messages are queued before the click
 * that raises them.
 */
#include "core/data/Dataset.h"
#include "drivers/henry/7x/FeriadosAcesso7x.h"
#include "drivers/henry/7x/TfmFeriados.h"
#include "drivers/henry/7x/TfmListaAcesso.h"
#include "tests/drivers/henry/7x/Janela7xTeste.h"
#include "tests/support/FusoHorario.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

class ListaAcessoTest : public Janela7xTeste
{
protected:
    void SetUp() override { prepara({QStringLiteral("tbcolaborador")}); }
    void clicaAcao(TfmListaAcesso& janela, QAction* acao)
    {
        // A QAction has no area to click, so the click goes to the button that ToolBar1 made for
        // it.
        clica(janela.findChild<QToolBar*>(QStringLiteral("ToolBar1"))->widgetForAction(acao));
    }
    QStringList matriculas() const
    {
        return banco().linhas(QStringLiteral("select matricula from tbcolaborador order by matricula"));
    }
};

class FeriadosTest : public Janela7xTeste
{
protected:
    void SetUp() override { prepara({QStringLiteral("tbferiadorel")}); }
    QStringList feriados() const
    {
        // The order is that of the text dia, day before month, so 04/03 comes before 25/12.
        return banco().linhas(
            QStringLiteral("select concat(dia, ' ', descricao) from tbferiadorel order by dia"));
    }
};

} // namespace

TEST_F(ListaAcessoTest, EnviaTodosPeloNomeComDataZeroSemBloqueio)
{
    // BRUNO is inserted before ANA, so the order seen in the grid and in the sent list isn't that
    // of insertion.
    banco().executar(QStringLiteral(
        "insert into tbcolaborador (matricula, nome, tipo, acesso, periodobloqueio, bloqueioini, "
        "bloqueiofim, "
        "rele1, rele2, rele3, usadigital) values "
        "('00000000000000000002', 'BRUNO', 'V', 127, 'S', '2024-01-02', '2024-02-03', 'N', 'S', 'N', 'N'), "
        "('00000000000000000001', 'ANA', 'N', 126, 'N', null, null, 'S', 'N', 'N', 'S')"));
    TfmListaAcesso janela(&kernel);
    janela.IndiceKernel = indice;
    janela.show();
    ASSERT_EQ(janela.DBGrid1->rowCount(), 2);
    EXPECT_EQ(janela.DBGrid1->item(0, 1)->text(), QStringLiteral("ANA"));
    clicaAcao(janela, janela.actEnviar);
    // The batch is opened once, gets one item for each row, is sent, and is then closed.
    EXPECT_EQ(chamadas(),
              (QStringList{QStringLiteral("IniciaAtualizacao"), QStringLiteral("AdicionaItemAcesso"),
                           QStringLiteral("AdicionaItemAcesso"), QStringLiteral("EnviaListaAcesso"),
                           QStringLiteral("FinalizaAtualizacao")}));
    EXPECT_EQ(janela.Panel1->text(), QStringLiteral("Lista enviada"));
    ASSERT_EQ(relogio->listaAcesso.size(), 2);
    const SItemAcesso& ana = relogio->listaAcesso.at(0);
    EXPECT_EQ(ana.matricula, QStringLiteral("00000000000000000001"));
    // ANA's null dates travel as the zero date, since an item holds a date-time and not a null.
    EXPECT_EQ(ana.bloqueioIni, FeriadosAcesso7x::DataZero());
    EXPECT_EQ(ana.bloqueioFim, FeriadosAcesso7x::DataZero());
    EXPECT_TRUE(ana.usaDigital && ana.rele1);
    const SItemAcesso& bruno = relogio->listaAcesso.at(1);
    EXPECT_TRUE(bruno.visitante && bruno.periodoBloqueio && bruno.rele2);
    EXPECT_EQ(bruno.acesso, 127);
    EXPECT_EQ(bruno.bloqueioFim.date(), QDate(2024, 2, 3));
}

TEST_F(ListaAcessoTest, BloqueioNoDiaEmQueComecaOHorarioDeVeraoVaiComEssaData)
{
    // Set before the window opens, so that the dates are read and converted in the zone where
    // midnight of 2018-11-04 doesn't exist.
    const FusoHorarioTeste fuso(ZonaComHorarioDeVerao);
    banco().executar(
        QStringLiteral("insert into tbcolaborador (matricula, nome, periodobloqueio, bloqueioini, "
                       "bloqueiofim) values ('00000000000000000003', 'CAIO', 'S', '2018-11-04', "
                       "'2018-11-05')"));
    TfmListaAcesso janela(&kernel);
    janela.IndiceKernel = indice;
    janela.show();
    clicaAcao(janela, janela.actEnviar);
    ASSERT_EQ(relogio->listaAcesso.size(), 1);
    EXPECT_EQ(relogio->listaAcesso.at(0).bloqueioIni.date(), QDate(2018, 11, 4));
    EXPECT_EQ(relogio->listaAcesso.at(0).bloqueioFim.date(), QDate(2018, 11, 5));
}

TEST_F(ListaAcessoTest, SemColaboradoresAbreEnviaEFechaALote)
{
    TfmListaAcesso janela(&kernel);
    janela.IndiceKernel = indice;
    janela.show();
    // Only the send fails. The batch must still be closed, which the last call in the expected
    // list shows.
    relogio->defineFalha(Falha7x::Inacessivel, QStringLiteral("EnviaListaAcesso"));
    clicaAcao(janela, janela.actEnviar);
    EXPECT_EQ(chamadas(),
              (QStringList{QStringLiteral("IniciaAtualizacao"), QStringLiteral("EnviaListaAcesso"),
                           QStringLiteral("FinalizaAtualizacao")}));
    EXPECT_EQ(janela.Panel1->text(), QStringLiteral("Lista não foi enviada"));
}

TEST_F(ListaAcessoTest, RecebeSoQuemNaoTemAMesmaMatricula)
{
    banco().executar(QStringLiteral("insert into tbcolaborador (matricula, nome) values "
                                    "('00000000000000001250', 'CARLOS'), ('00000000000000000077', 'DORA')"));
    // Number 12 has the same leading digits as CARLOS's 1250, and 77 equals DORA's number once
    // padded to 20 digits. So 12 must be added and 77 left alone, which requires comparing whole
    // numbers.
    SItemAcesso doze;
    doze.matricula = QStringLiteral("12");
    doze.acesso = 2;
    doze.rele3 = true;
    doze.bloqueioIni = FeriadosAcesso7x::DataZero();
    doze.bloqueioFim = FeriadosAcesso7x::DataZero();
    SItemAcesso setentaESete = doze;
    setentaESete.matricula = QStringLiteral("77");
    relogio->listaAcesso = {doze, setentaESete};

    TfmListaAcesso janela(&kernel);
    janela.IndiceKernel = indice;
    janela.show();
    // The final 1 limits the failure to one call: the first click fails and leaves the two rows as
    // they were, and the second goes through.
    relogio->defineFalha(Falha7x::Inacessivel, QStringLiteral("RecebeListaAcesso"), 1);
    clicaAcao(janela, janela.actReceber);
    EXPECT_EQ(janela.Panel1->text(), QStringLiteral("Lista não foi recebida"));
    EXPECT_EQ(matriculas().size(), 2);

    clicaAcao(janela, janela.actReceber);
    EXPECT_EQ(matriculas(),
              (QStringList{QStringLiteral("00000000000000000012"), QStringLiteral("00000000000000000077"),
                           QStringLiteral("00000000000000001250")}));
    // Reads as acesso 2, rele1 N, rele3 S, usadigital N, periodobloqueio N, and a zero date stored
    // as null.
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select concat(acesso, rele1, rele3, usadigital, periodobloqueio, "
                                      "coalesce(bloqueioini, 'nulo')) from tbcolaborador where matricula = "
                                      "'00000000000000000012'")),
        QStringList{QStringLiteral("2NSNNnulo")});
    EXPECT_EQ(janela.DBGrid1->rowCount(), 3);
}

TEST_F(FeriadosTest, GerarDuasVezesAdicionaOsOitoUmaVez)
{
    TfmFeriados janela(&kernel);
    janela.show();
    MensagensRoteirizadas mensagens;
    // Answers are used in the order queued. The second Sim finds all eight days already there and
    // adds none; the Nao must generate nothing.
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja gerar os feriados?"), Resposta::Sim)
        .espera(Tipo::Pergunta, QStringLiteral("Deseja gerar os feriados?"), Resposta::Sim)
        .espera(Tipo::Pergunta, QStringLiteral("Deseja gerar os feriados?"), Resposta::Nao);
    clica(janela.btGerar);
    clica(janela.btGerar);
    clica(janela.btGerar);
    EXPECT_EQ(mensagens.pendentes(), 0);
    const QStringList lista = feriados();
    ASSERT_EQ(lista.size(), 8);
    EXPECT_EQ(lista.first(), QStringLiteral("01/01 Dia Mundial da Paz"));
    // The window's own dataset has to show the new rows too, not just the table.
    EXPECT_EQ(janela.tbFeriadoRel->registros(), 8);
}

TEST_F(FeriadosTest, RecebidoNaoDuplicaENovoViraFeriado)
{
    banco().executar(QStringLiteral("insert into tbferiadorel values ('25/12', 'Natal')"));
    // Only day and month are stored, so 25/12/2025 matches the Natal row and keeps its
    // description. 4 March is new and gets the general name Feriado.
    relogio->feriados = {QDate(2025, 12, 25), QDate(2025, 3, 4)};
    TfmFeriados janela(&kernel);
    janela.IndiceKernel = indice;
    janela.show();
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Feriados recebidos!"));
    clica(janela.btReceber);
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(feriados(), (QStringList{QStringLiteral("04/03 Feriado"), QStringLiteral("25/12 Natal")}));

    // The window stays open, so this receipt fails after an earlier one has worked.
    relogio->defineFalha(Falha7x::Inacessivel, QStringLiteral("RecebeFeriados"), 1);
    mensagens.espera(Tipo::Informacao, QStringLiteral("Não foi possível receber os feriados"));
    clica(janela.btReceber);
    EXPECT_EQ(mensagens.pendentes(), 0);
}

TEST_F(FeriadosTest, EnviarConverteAntesDeAdicionar)
{
    TfmFeriados janela(&kernel);
    janela.IndiceKernel = indice;
    // The year sent comes from this date. 2025 has no 29 February, which the second send relies
    // on.
    janela.defineHoje([] { return QDate(2025, 6, 1); });
    janela.show();
    MensagensRoteirizadas mensagens;
    // No rows: only the send.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Feriados enviados!"));
    clica(janela.btEnviar);
    EXPECT_EQ(chamadas(), QStringList{QStringLiteral("EnviaFeriados")});

    banco().executar(
        QStringLiteral("insert into tbferiadorel values ('01/01', 'Ano novo'), ('29/02', 'Bissexto')"));
    // The rows were inserted past the window's dataset, so it is opened again to read them.
    janela.tbFeriadoRel->abrir();
    mensagens.aceitaQualquer();
    clica(janela.btEnviar);
    // 01/01 converts without trouble, yet it isn't queued either: all rows are converted before
    // the first is added, so a bad day leaves no partial list in the clock. The single call is the
    // one from the empty send.
    EXPECT_EQ(chamadas(), QStringList{QStringLiteral("EnviaFeriados")}); // nothing queued
    // The first box is the "Feriados enviados!" of the empty send, so the error is at index 1.
    ASSERT_EQ(mensagens.caixas().size(), 2);
    EXPECT_EQ(mensagens.caixas().at(1).tipo, Tipo::Erro);
    EXPECT_TRUE(mensagens.caixas().at(1).texto.contains(QStringLiteral("29/02")));

    // 2028 is a leap year, so both rows now convert and are added, and the failure comes from the
    // send itself.
    janela.defineHoje([] { return QDate(2028, 6, 1); });
    relogio->defineFalha(Falha7x::Inacessivel, QStringLiteral("EnviaFeriados"), 1);
    clica(janela.btEnviar);
    EXPECT_EQ(mensagens.caixas().last().texto, QStringLiteral("Feriados não enviados!"));
    // Skips the call logged by the empty send.
    EXPECT_EQ(chamadas().mid(1),
              (QStringList{QStringLiteral("AdicionaFeriado"), QStringLiteral("AdicionaFeriado"),
                           QStringLiteral("EnviaFeriados")}));
}

TEST_F(FeriadosTest, NavegadorIncluiAlteraEExclui)
{
    TfmFeriados janela(&kernel);
    janela.show();
    // Types as a user would: unlike setText, key events make a QLineEdit emit textEdited.
    // Backspace first removes the selected old text.
    const auto digita = [](QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, texto);
    };
    clica(janela.nbIncluir);
    digita(janela.edDia, QStringLiteral("20/11"));
    digita(janela.edDescricao, QStringLiteral("Consciencia Negra"));
    clica(janela.nbGravar);
    EXPECT_EQ(feriados(), QStringList{QStringLiteral("20/11 Consciencia Negra")});

    // A changed day is written over the former one.
    clica(janela.nbEditar);
    digita(janela.edDia, QStringLiteral("21/11"));
    clica(janela.nbGravar);
    EXPECT_EQ(feriados(), QStringList{QStringLiteral("21/11 Consciencia Negra")});

    MensagensRoteirizadas mensagens;
    // The row is deleted only after this question is answered, so the answer is queued before the
    // click.
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Excluir registro?"), Resposta::Sim);
    clica(janela.nbExcluir);
    EXPECT_TRUE(feriados().isEmpty());
}
