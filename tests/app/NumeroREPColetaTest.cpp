/*
 * Registers a clock through the main window's wizard, collects from it into files, and checks the
 * REP number at each place it passes: the request to the clock, the settings row and the header of
 * the written file. Each test starts a Hexa or Prisma fake and loads its memory first, because the
 * wizard needs the fake's port. It then scripts the message boxes it expects and runs the
 * collection. The fake's count of "RC" commands shows whether the number was asked for again,
 * since it keeps adding up over all collections of one test.
 */
#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "operations/coleta/TfmColetaREP.h"
#include "tests/app/AssistenteNovoRelTeste.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/Arquivos.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using Mensagens::Tipo;

namespace {

const QByteArray NumeroDoRelogio = "00004004330040000";

// The REP number of the AFD header of a clock registered through "&Novo": read from the
// clock at its first collection, kept, and not asked again once known.
class NumeroREPColetaTest : public JanelaPrincipalTeste
{
protected:
    // The base fixture comes first because the database is used right after it. The window is
    // opened last, when the folder and the current company are already set.
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        // The tests compare whole-table counts and expect the number to be unknown at the first
        // collection, so rows left in the record or settings tables would break both.
        for (const char* tabela : {"tbafd", "tbafdrecusado", "tbconfigprisma", "tbconfighexa"})
            banco().executar(QStringLiteral("delete from ") + QLatin1String(tabela));
        // PastaSistema is global and outlives the fixture, so its old value is kept for TearDown
        // to put back. Otherwise later tests would still point at this test's folder.
        pastaAnterior_ = Globais::PastaSistema;
        Globais::PastaSistema = pasta.path() + QLatin1Char('/');
        Globais::IdEmpresaAtual = e1;
        abreJanela();
    }
    void TearDown() override
    {
        JanelaPrincipalTeste::TearDown();
        Globais::PastaSistema = pastaAnterior_;
    }

    // "&Novo" through the wizard: the model, the clock's address, its login, the name.
    void novoRelogio(const QString& modelo, quint16 porta, const QString& nome)
    {
        using namespace AssistenteNovoRelTeste;
        // The handler is armed before the menu action is triggered below, since the modal wizard
        // takes over from there and the code after the trigger relies on the finished
        // registration.
        aoAbrirModal<TfmNovoRel>([&](TfmNovoRel* j) {
            escolheModelo(*j, modelo);
            digita(j->JvIPAddress1, QStringLiteral("127.0.0.1"));
            digita(j->Edit1, QString::number(porta));
            // The login is filled in only for models that show it. isHidden() reports just an
            // explicit hide of the field itself, so the answer does not depend on its parents
            // being on screen.
            if (!j->edLogin->isHidden()) {
                digita(j->edLogin, QStringLiteral("rep"));
                digita(j->edSenha, QStringLiteral("1234"));
            }
            // The same button is used twice, once to move on to the name and once to confirm it.
            clica(j->btAvancar);
            digita(j->Edit2, nome);
            clica(j->btAvancar);
        });
        acao(QStringLiteral("m21"))->trigger();
        // indexOf gives -1 when the wizard registered nothing under this name. The ASSERT then
        // leaves the helper before seleciona gets that index, and it compiles only because the
        // helper returns void.
        const int i = int(captions().indexOf(nome));
        ASSERT_GE(i, 0);
        // coleta() names no clock and works on the selected one, so this selection ties the two
        // helpers together.
        janela->lista()->seleciona(i);
    }

    // "Coletar registros", then in the collection window for each file: its name typed in
    // "Arquivo de coleta" and a click on "&Coletar"; then "&Fechar".
    void coleta(const QStringList& arquivos)
    {
        aoAbrirModal<TfmColetaREP>([&](TfmColetaREP* j) {
            auto* barra = j->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
            for (const QString& arquivo : arquivos) {
                // The click gives the field focus and Ctrl+A selects what it holds, so typing
                // replaces it. Without this, the second file of a list would be typed into the
                // path of the first.
                QTest::mouseClick(j->Edit1, Qt::LeftButton, {}, j->Edit1->rect().center());
                QTest::keyClick(j->Edit1, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(j->Edit1, pasta.filePath(arquivo));
                // The toolbar creates the button for the action itself, so it is looked up through
                // the action. Clicking it takes the user's path instead of calling the action
                // directly.
                auto* coletar = qobject_cast<QToolButton*>(barra->widgetForAction(j->actColetar));
                QTest::mouseClick(coletar, Qt::LeftButton, {}, coletar->rect().center());
            }
            // Closing the window lets the trigger below return, and only then can the caller check
            // the results.
            j->ActSair->trigger();
        });
        acao(QStringLiteral("Coletarregistros1"))->trigger();
    }
    QByteArray numeroNoArquivo(const QString& arquivo) const
    {
        // The offset counts from zero, so this takes characters 188 to 204 of the header. It does
        // not fit the 671 layout, where the test below finds the number at offset 189.
        return LeArquivo(pasta.filePath(arquivo)).mid(187, 17);
    }

private:
    // As members, these two are built before SetUp and destroyed after TearDown, so they cover the
    // whole life of the window and of the fake clock.
    TemposCurtos tempos_;
    TemposCurtosHexa temposHexa_;
    QString pastaAnterior_;
};

} // namespace

TEST_F(NumeroREPColetaTest, HexaNovoGravaOPrimeiroAFDComONumeroLidoDoRelogio)
{
    RelogioHexaFake relogio;
    relogio.memoria.adicionaMarcacoes(5);
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QString::fromLatin1(NumeroDoRelogio));
    novoRelogio(QStringLiteral("Hexa"), relogio.porta(), QStringLiteral("HEXA NOVO"));

    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    coleta({QStringLiteral("AFD_HEXA.txt")});
    EXPECT_EQ(mensagens.pendentes(), 0);
    // A count of pending messages alone would not show the kind of each box that appeared, so
    // every one is checked to be plain information.
    for (const auto& caixa : mensagens.caixas())
        EXPECT_EQ(caixa.tipo, Tipo::Informacao) << caixa.texto.toStdString();
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd")), "5");
    EXPECT_EQ(numeroNoArquivo(QStringLiteral("AFD_HEXA.txt")), NumeroDoRelogio);
    EXPECT_EQ(valor(QStringLiteral("select nr_rep from tbconfighexa")), QString::fromLatin1(NumeroDoRelogio));
    EXPECT_EQ(relogio.comandos().count("RC"), 1);

    // Known now: the next collection asks the clock only for its records.
    relogio.memoria.adicionaMarcacoes(2);
    MensagensRoteirizadas outra;
    outra.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    coleta({QStringLiteral("AFD_HEXA2.txt")});
    EXPECT_EQ(outra.pendentes(), 0);
    // Five records from the first collection plus two new ones: the first five were not stored a
    // second time.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd")), "7");
    EXPECT_EQ(numeroNoArquivo(QStringLiteral("AFD_HEXA2.txt")), NumeroDoRelogio);
    // The count still includes the first collection's request, so 1 here means that the second
    // sent none.
    EXPECT_EQ(relogio.comandos().count("RC"), 1);
}

// A new clock of the 671 layout: the first collection reads the product version with the
// REP number and writes its first file in that layout.
TEST_F(NumeroREPColetaTest, HexaNovo671GravaOPrimeiroAFDNoLayoutDoRelogio)
{
    RelogioHexaFake relogio;
    relogio.memoria.adicionaMarcacoes671(5);
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QString::fromLatin1(NumeroDoRelogio));
    relogio.memoria.defineConfiguracao(QStringLiteral("VERSAO_PRODUTO"), QStringLiteral("3.0.12"));
    novoRelogio(QStringLiteral("Hexa"), relogio.porta(), QStringLiteral("HEXA 671"));

    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    coleta({QStringLiteral("AFD_671.txt")});
    EXPECT_EQ(mensagens.pendentes(), 0);
    // The whole request text is compared: both settings travel in one command, joined by "]",
    // rather than in two commands.
    EXPECT_EQ(relogio.textos().count("01+RC+00+NR_REP]VERSAO_PRODUTO"), 1);
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', nr_rep, versao_produto) from tbconfighexa")),
              QString::fromLatin1(NumeroDoRelogio) + QStringLiteral("/3.0.12"));
    const QList<QByteArray> linhas = LeArquivo(pasta.filePath(QStringLiteral("AFD_671.txt"))).split('\n');
    // The header, five punches and at least one more piece after them make seven, so indexes 0 to
    // 5 used below exist. Splitting at the line feed leaves the CR at the end of each line, hence
    // 302 + 1 and 50 + 1.
    ASSERT_GE(linhas.size(), 7);
    EXPECT_EQ(linhas[0].size(), 303) << "the 671 header, 302 characters and CR";
    EXPECT_EQ(linhas[0].mid(189, 17), NumeroDoRelogio);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(linhas[i].size(), 51) << "a 671 punch, 50 characters and CR";

    // The next collection reads the layout from the settings row, asking nothing.
    relogio.memoria.adicionaMarcacoes671(2);
    MensagensRoteirizadas outra;
    outra.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    coleta({QStringLiteral("AFD_671_2.txt")});
    EXPECT_EQ(outra.pendentes(), 0);
    EXPECT_EQ(relogio.comandos().count("RC"), 1);
    // The first CR LF at offset 302 means a header of 302 characters, so this file too has the 671
    // layout.
    EXPECT_EQ(LeArquivo(pasta.filePath(QStringLiteral("AFD_671_2.txt"))).indexOf("\r\n"), 302);
}

// The fake gets no NR_REP here, so the collection can store the records but has no number for the
// header. The expected text sends the user to the window where the number can be received.
TEST_F(NumeroREPColetaTest, HexaQueNaoInformaONumeroNomeiaAJanelaQueORecebe)
{
    RelogioHexaFake relogio;
    relogio.memoria.adicionaMarcacoes(3);
    novoRelogio(QStringLiteral("Hexa"), relogio.porta(), QStringLiteral("HEXA SEM NUMERO"));

    MensagensRoteirizadas mensagens;
    mensagens.espera(
        Tipo::Informacao,
        QStringLiteral("Falha ao comunicar com equipamento. Mensagem: O equipamento não informou o "
                       "número do REP: receba-o em \"Configurações Hexa\" e colete de novo. O "
                       "arquivo AFD não foi gerado."));
    coleta({QStringLiteral("AFD_SEM.txt")});
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafd")), "3"); // the records are kept
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("AFD_SEM.txt"))));
}

TEST_F(NumeroREPColetaTest, PrismaPedeONumeroSoEnquantoNaoOConhece)
{
    RelogioPrismaFake relogio;
    relogio.memoria.adicionaMarcacoes(5);
    relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), QString::fromLatin1(NumeroDoRelogio));
    novoRelogio(QStringLiteral("Primme"), relogio.porta(), QStringLiteral("PRIMME NOVO"));

    // Two collections in one window: the second knows the number the first read.
    MensagensRoteirizadas mensagens;
    // One message is expected for each file, as each click on "&Coletar" is a collection of its
    // own.
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    coleta({QStringLiteral("AFD_1.txt"), QStringLiteral("AFD_2.txt")});
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(numeroNoArquivo(QStringLiteral("AFD_2.txt")), NumeroDoRelogio);
    EXPECT_EQ(relogio.comandos().count("RC"), 1);

    // And a later window.
    MensagensRoteirizadas outra;
    outra.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    coleta({QStringLiteral("AFD_3.txt")});
    EXPECT_EQ(outra.pendentes(), 0);
    EXPECT_EQ(numeroNoArquivo(QStringLiteral("AFD_3.txt")), NumeroDoRelogio);
    EXPECT_EQ(relogio.comandos().count("RC"), 1);
}
