/*
 * Checks which window each clock command of the main window opens and with which fields, and what
 * the commands that open none do to the database, the list, the 7X kernel and the footer. The
 * fixture replaces the windows with recorders that append to one list, so a test runs a command
 * and then reads the latest entry. Clock rows and settings are written before the main window
 * opens, or the list is refreshed afterwards. The company chooser, the clock search and the
 * questions still run, so their answers must be prepared before the command that brings them up.
 */
#include "core/Globais.h"
#include "app/ListaEquipamentos.h"
#include "core/data/Dataset.h"
#include "core/relogios/CadastroRelogios.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "registers/listas/TfmListaEmpresas.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using ComandosRelogio::CamposJanela;
using ComandosRelogio::Comando;
using ComandosRelogio::Destino;
using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

// Every window the commands open is recorded instead of shown.
class ComandosJanelaTest : public JanelaPrincipalTeste
{
protected:
    struct Aberta
    {
        // Fields are kept by value, so they can still be read after the command has ended.
        Destino destino;
        CamposJanela campos;
    };

    TfmMain& abre()
    {
        abreJanela();
        // Casting from int walks the enumeration from Nenhum to ColetaDimep, which requires
        // consecutive values with these two as the ends. A destination added after ColetaDimep
        // gets no recorder until the bound is moved.
        for (int d = int(Destino::Nenhum); d <= int(Destino::ColetaDimep); ++d) {
            const auto destino = Destino(d);
            // `destino` is captured by value because it changes on each turn. Nenhum gets a
            // recorder as well, so a command for a model without a window still leaves an entry.
            janela->defineJanela(destino, [this, destino](const CamposJanela& c) {
                abertas.append({destino, c});
            });
        }
        // The record is not emptied here: a test that opens the main window twice clears `abertas`
        // itself.
        return *janela;
    }
    // Gives -1 for a caption that is not in the list.
    int posicao(const QString& caption) const { return int(captions().indexOf(caption)); }
    void seleciona(const QString& caption) const
    {
        const int i = posicao(caption);
        ASSERT_GE(i, 0) << caption.toStdString();
        janela->lista()->seleciona(i);
    }
    void executa(const QString& caption, Comando comando)
    {
        // The command carries no clock of its own and acts on the selected one, so the selection
        // has to come first.
        seleciona(caption);
        janela->ComandoRelogio(comando);
    }
    const Aberta& ultima() const
    {
        // With nothing recorded this stands in for an entry, so a failed check does not read from
        // an empty list. Its destination is the same Nenhum that a command without a window
        // records; only the size of `abertas` tells the two apart.
        static const Aberta nenhuma{Destino::Nenhum, {}};
        return abertas.isEmpty() ? nenhuma : abertas.constLast();
    }
    // Reads the action's own visible flag, which preparing the popup sets, so the menu need not be
    // on the screen.
    bool visivel(const char* nome) const { return acao(QString::fromLatin1(nome))->isVisible(); }
    // The view the list shows and the centre of the clock's item in its viewport.
    QAbstractItemView* vista() const { return janela->lista()->vistaAtual(); }
    QPoint centro(const QString& caption) const
    {
        // visualRect() answers in viewport coordinates, so clicks at this point must go to the
        // viewport and not to the view. An empty rectangle would mean that the item is not laid
        // out and a click would miss it.
        const QRect r = vista()->visualRect(vista()->model()->index(posicao(caption), 0));
        EXPECT_FALSE(r.isEmpty()) << caption.toStdString();
        return r.center();
    }

    QList<Aberta> abertas;
};

// Presses a key on the company chooser while it runs.
void naEscolhaDeEmpresa(Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier,
                        int* empresasListadas = nullptr)
{
    // Only arms the answer; the chooser appears when the caller runs the command next. The row
    // count is taken before the key press, which ends the chooser, and the pointer must stay valid
    // until then.
    aoAbrirModal<TfmListaEmpresas>([=](TfmListaEmpresas* lista) {
        if (empresasListadas)
            *empresasListadas = lista->qyPesquisa()->registros();
        QTest::keyClick(lista, tecla, modificadores);
    });
}

} // namespace

TEST_F(ComandosJanelaTest, PopupMostraOsItensDoRelogioSelecionado)
{
    Coletor relogio7x{QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")};
    relogio7x.placa = 3;
    insereColetor(relogio7x);
    Coletor prisma{QStringLiteral("PRIMME"), QStringLiteral("PRISMA")};
    // An inactive clock is in the list only because ExibirInativos is written as true before the
    // window opens. It is needed to see the item read "Ativar", where the active 7X reads
    // "Desativar".
    prisma.ativo = QStringLiteral("N");
    insereColetor(prisma);
    gravar(dm->ArquivoIni, Chaves::ExibirInativos, true);
    abre();

    seleciona(QStringLiteral("PRIMME"));
    // Prepares the items for the selected clock without opening the menu on the screen.
    janela->pmOpcoesPopup();
    for (const char* nome : {"Configurao1", "ReemitirAFD1", "Coletarregistros1", "Digitais1", "Alterar1"})
        EXPECT_TRUE(visivel(nome)) << nome;
    for (const char* nome :
         {"Formatao1", "Status1", "ColetarRegistrosREP1", "Recuperarregistros1", "EnviarReceberEmpresa1"})
        EXPECT_FALSE(visivel(nome)) << nome;
    EXPECT_EQ(acao(QStringLiteral("ATIVARDESATIVAR1"))->text(), QStringLiteral("Ativar"));

    // Selecting shows the details and already prepares the board-3 items.
    seleciona(QStringLiteral("RELOGIO 7X"));
    // Checked before pmOpcoesPopup() is called again, so these three changes come from the
    // selection alone.
    EXPECT_FALSE(visivel("Coletarregistros1"));
    EXPECT_TRUE(visivel("ColetarRegistrosREP1"));
    EXPECT_FALSE(visivel("ReemitirAFD1"));
    janela->pmOpcoesPopup();
    EXPECT_TRUE(visivel("Formatao1"));
    EXPECT_EQ(acao(QStringLiteral("ATIVARDESATIVAR1"))->text(), QStringLiteral("Desativar"));
}

TEST_F(ComandosJanelaTest, OMouseSelecionaAbreOPopupERodaOsComandosNasDuasVistas)
{
    const int idPrisma = insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    // Both clocks get a company, without which "Coletar registros" would show a refusal instead of
    // opening the window.
    ligaEmpresa(e1, idPrisma);
    Coletor hexa{QStringLiteral("HEXA"), QStringLiteral("HEXA")};
    hexa.ip = QStringLiteral("10.0.0.2");
    ligaEmpresa(e1, insereColetor(hexa));
    // The view is chosen when the main window opens, so each pass writes the setting and opens the
    // window again. All mouse steps then have to work the same in both views.
    for (const char* exibir : {"ICONE", "LISTA"}) {
        SCOPED_TRACE(exibir);
        gravar(dm->ArquivoIni, Chaves::Exibir, QString::fromLatin1(exibir));
        abre();
        // Wrapping the name in QByteArray compares the text; two plain character pointers would
        // compare addresses.
        ASSERT_EQ(janela->lista()->icones(), QByteArray(exibir) == "ICONE");
        auto* gbDados = janela->findChild<QGroupBox*>(QStringLiteral("gbDados"));
        auto* Label1 = janela->findChild<QLabel*>(QStringLiteral("Label1"));
        auto* Label2 = janela->findChild<QLabel*>(QStringLiteral("Label2"));
        auto* pmOpcoes = janela->findChild<QMenu*>(QStringLiteral("pmOpcoes"));
        // The details stay hidden until a clock is selected, so finding them shown later is the
        // effect of the click.
        ASSERT_TRUE(gbDados->isHidden());

        // A click shows the clock's details.
        QTest::mouseClick(vista()->viewport(), Qt::LeftButton, {}, centro(QStringLiteral("HEXA")));
        EXPECT_EQ(janela->lista()->selecionado(), posicao(QStringLiteral("HEXA")));
        EXPECT_FALSE(gbDados->isHidden());
        EXPECT_EQ(Label1->text(), QStringLiteral("HEXA"));
        EXPECT_EQ(Label2->text(), QStringLiteral("IP: 10.0.0.2:3000"));

        // A right click on another clock selects it and opens its popup, whose
        // "Coletar registros" opens the collection of that clock.
        cliqueDireito(QStringLiteral("PRIMME"));
        EXPECT_EQ(Label1->text(), QStringLiteral("PRIMME"));
        // An ASSERT, because clicking the place of an item in a menu that is not open would prove
        // nothing.
        ASSERT_TRUE(pmOpcoes->isVisible());
        QAction* coletar = acao(QStringLiteral("Coletarregistros1"));
        ASSERT_TRUE(coletar->isVisible());
        // Emptied just before the click, so the single entry found afterwards belongs to it.
        abertas.clear();
        QTest::mouseClick(pmOpcoes, Qt::LeftButton, {}, pmOpcoes->actionGeometry(coletar).center());
        EXPECT_FALSE(pmOpcoes->isVisible());
        ASSERT_EQ(abertas.size(), 1);
        EXPECT_EQ(ultima().destino, Destino::TfmColetaREP);
        EXPECT_EQ(ultima().campos.IdColetor, idPrisma);

        // A double click runs "Configuração" on the clock.
        abertas.clear();
        const QPoint ponto = centro(QStringLiteral("PRIMME"));
        // A double click is made of a click, the double-click event and a final release, all on
        // one spot. Exactly one entry afterwards shows that the first click only selects and does
        // not run the command too.
        QTest::mouseClick(vista()->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(vista()->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseRelease(vista()->viewport(), Qt::LeftButton, {}, ponto);
        ASSERT_EQ(abertas.size(), 1);
        EXPECT_EQ(ultima().destino, Destino::TfmConfigPrisma);
        EXPECT_EQ(ultima().campos.IdColetor, idPrisma);
    }
}

TEST_F(ComandosJanelaTest, CadaComandoAbreAJanelaDoModeloComSeusCampos)
{
    Coletor relogio7x{QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")};
    const int id7x = insereColetor(relogio7x);
    // These two columns must reach the formatting window as the number 6 and as expanded memory.
    // They are written before the main window opens and loads the clocks.
    banco().executar(
        QStringLiteral("update tbcoletor set digitos = '6', expansao = 'S' where idcoletor = %1").arg(id7x));
    const int idPrisma = insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    // Only PRIMME runs the collection that demands a company, so only it gets a link.
    ligaEmpresa(e1, idPrisma);
    const int idTopd = insereColetor({QStringLiteral("TOP DATA"), QStringLiteral("TOPD")});
    // The code is text with leading zeros; the window must receive "00012" and not 12.
    banco().executar(
        QStringLiteral("update tbcoletor set codigocoletor = '00012' where idcoletor = %1").arg(idTopd));
    insereColetor({QStringLiteral("MORVENZA"), QStringLiteral("COMPAC")});
    abre();
    const int indice7x = janela->Relogios().at(posicao(QStringLiteral("RELOGIO 7X"))).IndiceKernel;
    // A negative index would mean that the 7X clock has no place in the kernel, and the
    // comparisons with it in the table would lose their meaning.
    ASSERT_GE(indice7x, 0);

    struct Caso
    {
        const char* relogio;
        Comando comando;
        Destino destino;
        // May be empty, for rows where the destination alone is the check. Calling an empty
        // std::function throws, hence the test before the call.
        std::function<void(const CamposJanela&)> confere;
    };
    // Each row names a clock, a command, the expected window and a check of its fields. The same
    // command on different models shows how the model decides: Configuracao leads to three
    // different windows.
    const Caso casos[] = {
        {"RELOGIO 7X", Comando::Configuracao, Destino::TfmConfig,
         [&](const CamposJanela& c) { EXPECT_EQ(c.IndiceKernel, indice7x); }},
        {"PRIMME", Comando::Configuracao, Destino::TfmConfigPrisma, {}},
        {"MORVENZA", Comando::Configuracao, Destino::TfmConfigMorvenza,
         [](const CamposJanela& c) { EXPECT_EQ(c.Caption, QStringLiteral("Configurações Morvenza")); }},
        {"RELOGIO 7X", Comando::Formatacao, Destino::TfmFormatacao,
         [&](const CamposJanela& c) {
             EXPECT_EQ(c.IndiceKernel, indice7x);
             EXPECT_EQ(c.Digitos, 6);
             EXPECT_TRUE(c.MemoriaExpandida);
         }},
        {"RELOGIO 7X", Comando::Alterar, Destino::TfmAltera,
         [](const CamposJanela& c) {
             EXPECT_TRUE(c.Habilita7X);
             EXPECT_EQ(c.Ip, QStringLiteral("10.0.0.1"));
         }},
        {"PRIMME", Comando::Alterar, Destino::TfmAltera,
         [](const CamposJanela& c) { EXPECT_FALSE(c.Habilita7X); }},
        {"RELOGIO 7X", Comando::MensagensPadrao, Destino::TfmMensagensPadrao,
         [&](const CamposJanela& c) { EXPECT_EQ(c.IndiceKernel, indice7x); }},
        {"PRIMME", Comando::DataHoraConfiguravel, Destino::TfmDataHora, {}},
        {"PRIMME", Comando::ReemitirAFD, Destino::TfReemissao,
         [](const CamposJanela& c) { EXPECT_EQ(c.Label6, QStringLiteral("PRIMME")); }},
        {"TOP DATA", Comando::EnviarReceberEmpresa, Destino::TfEnviaRecebeEmpresa,
         [](const CamposJanela& c) { EXPECT_EQ(c.CodigoColetor, QStringLiteral("00012")); }},
        {"PRIMME", Comando::ColetarRegistros, Destino::TfmColetaREP,
         [&](const CamposJanela& c) { EXPECT_EQ(c.IdColetor, idPrisma); }},
        // The board-3 item has no company check.
        {"RELOGIO 7X", Comando::ColetarRegistrosREP, Destino::TfmColetaREP,
         [&](const CamposJanela& c) {
             EXPECT_EQ(c.IdColetor, id7x);
             EXPECT_EQ(c.IndiceKernel, indice7x);
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.relogio) + " " + ComandosRelogio::ItemDe(caso.comando).nome);
        // Cleared for each row, so a size of 1 proves that this command opened one window and no
        // more.
        abertas.clear();
        executa(QString::fromLatin1(caso.relogio), caso.comando);
        ASSERT_EQ(abertas.size(), 1);
        EXPECT_EQ(ultima().destino, caso.destino);
        if (caso.confere)
            caso.confere(ultima().campos);
        // The clock stays positioned for the window.
        EXPECT_EQ(dm->tbColetor->texto(QStringLiteral("descricao")).trimmed(),
                  QString::fromLatin1(caso.relogio));
    }
}

TEST_F(ComandosJanelaTest, ColetaSemEmpresaRecusadaEDuploCliqueRodaConfiguracao)
{
    insereColetor({QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")});
    insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    insereColetor({QStringLiteral("SERIAL"), QStringLiteral("REPIP")});
    abre();
    // Three models, none of them linked to a company: each must give the same refusal, and no
    // window may be recorded for any of them.
    for (const char* relogio : {"RELOGIO 7X", "PRIMME", "SERIAL"}) {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Receba a empresa antes de coletar!"));
        executa(QString::fromLatin1(relogio), Comando::ColetarRegistros);
        EXPECT_EQ(mensagens.pendentes(), 0) << relogio;
    }
    EXPECT_TRUE(abertas.isEmpty());

    seleciona(QStringLiteral("PRIMME"));
    // Emits the list's signal directly, which tests the wiring to the command; the mouse test
    // covers the real double click.
    emit janela->lista()->duploClique();
    ASSERT_EQ(abertas.size(), 1);
    EXPECT_EQ(ultima().destino, Destino::TfmConfigPrisma);
    abertas.clear();
    seleciona(QStringLiteral("SERIAL"));
    emit janela->lista()->duploClique();
    ASSERT_EQ(abertas.size(), 1); // the model has no settings window: nothing is shown
    EXPECT_EQ(ultima().destino, Destino::Nenhum);
}

TEST_F(ComandosJanelaTest, ExcluirPerguntaERemoveORelogioDeixandoSeusAgendamentos)
{
    const int id = insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    insereColetor({QStringLiteral("OUTRO"), QStringLiteral("PRISMA")});
    // One open and one executed schedule for the same clock; arg() replaces both places of %1 with
    // the id.
    banco().executar(QStringLiteral("insert into tbagendamento (idcoletor, datahoraexec, status) values "
                                    "(%1, now(), 'ABERTO'), (%1, now(), 'EXECUTADO')")
                         .arg(id));
    abre();
    {
        MensagensRoteirizadas mensagens;
        // The question's text ends with a space, and the expected text keeps it.
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja realmente excluir? "), Resposta::Nao);
        executa(QStringLiteral("PRIMME"), Comando::Excluir);
    }
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcoletor where idcoletor = %1").arg(id)), "1");
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja realmente excluir? "), Resposta::Sim);
        executa(QStringLiteral("PRIMME"), Comando::Excluir);
    }
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcoletor where idcoletor = %1").arg(id)), "0");
    // The clock's row is gone, but its open schedule must survive the deletion.
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from tbagendamento where idcoletor = %1 and status = 'ABERTO'")
                  .arg(id)),
        "1");
    // The test does not refresh the list, so the command itself must have taken the clock out of
    // it.
    EXPECT_EQ(captions(), QStringList{QStringLiteral("OUTRO")});
}

TEST_F(ComandosJanelaTest, AtivarEDesativarMudamALinhaEALista)
{
    const int id = insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    // With inactive clocks hidden, deactivating PRIMME must change the row to "N" and also empty
    // the list.
    gravar(dm->ArquivoIni, Chaves::ExibirInativos, false);
    abre();
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja DESATIVAR o relógio?"), Resposta::Sim);
        executa(QStringLiteral("PRIMME"), Comando::AtivarDesativar);
    }
    EXPECT_EQ(valor(QStringLiteral("select ativo from tbcoletor where idcoletor = %1").arg(id)), "N");
    EXPECT_TRUE(captions().isEmpty()); // inactive clocks are hidden

    // The hidden clock has to be back in the list before it can be selected and activated again.
    acao(QStringLiteral("m310"))->trigger(); // show them
    ASSERT_EQ(captions(), QStringList{QStringLiteral("PRIMME")});
    {
        MensagensRoteirizadas mensagens;
        // The question follows the current state: an inactive clock is asked about with ATIVAR, an
        // active one with DESATIVAR.
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja ATIVAR o relógio?"), Resposta::Sim);
        executa(QStringLiteral("PRIMME"), Comando::AtivarDesativar);
    }
    EXPECT_EQ(valor(QStringLiteral("select ativo from tbcoletor where idcoletor = %1").arg(id)), "S");
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja DESATIVAR o relógio?"), Resposta::Sim);
        executa(QStringLiteral("PRIMME"), Comando::AtivarDesativar);
    }
    EXPECT_EQ(captions(), QStringList{QStringLiteral("PRIMME")}); // shown while inactive ones are
}

TEST_F(ComandosJanelaTest, ComandosRapidos7XUsamOIndiceRegistradoEAvisamNoRodape)
{
    insereColetor({QStringLiteral("A 7X"), QStringLiteral("7X")});
    insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    abre();
    Coletor tardio{QStringLiteral("C 7X"), QStringLiteral("7X")};
    tardio.ip = QStringLiteral("10.0.0.3");
    insereColetor(tardio);
    // Adds the late clock to the list without reopening the window. The list is then A 7X, PRIMME,
    // C 7X, so C 7X stands at position 2, but as the second 7X clock it has kernel index 1. Using
    // the position as the index would call "EnviaBip(2)" and fail below.
    janela->AtualizaRelogios(); // appended after the Prisma clock
    const int pos = posicao(QStringLiteral("C 7X"));
    ASSERT_EQ(pos, 2);
    const int indice = janela->Relogios().at(pos).IndiceKernel;
    ASSERT_EQ(indice, 1);

    struct Caso
    {
        Comando comando;
        const char* chamada;
        const char* rodape;
    };
    const Caso casos[] = {
        {Comando::BipNegado, "EnviaBip", "Bip enviado"},
        {Comando::BipLiberado, "EnviaBip", "Bip enviado"},
        {Comando::RecuperarRegistros, "RecuperaRegistros", "Registros recuperados"},
        {Comando::DataHoraAtual, "EnviaDataHora", "Data/hora enviadas"},
    };
    // The last kernel call must name the registered index, for example "EnviaBip(1)", and the
    // footer must report success.
    for (const Caso& c : casos) {
        executa(QStringLiteral("C 7X"), c.comando);
        EXPECT_EQ(kernel->chamadas().constLast(),
                  QStringLiteral("%1(%2)").arg(QLatin1String(c.chamada)).arg(indice));
        EXPECT_EQ(janela->painel(0)->text(), QString::fromUtf8(c.rodape));
    }

    // A clock that does not answer.
    kernel->relogio(indice)->defineFalha(Falha7x::Inacessivel);
    // Only the footer is compared for these, so the call names are not used. The texts hold
    // accented letters, which is why they are read as UTF-8.
    const Caso falhas[] = {
        {Comando::BipNegado, "EnviaBip", "Bip não enviado"},
        {Comando::RecuperarRegistros, "RecuperaRegistros", "Os registros não foram recuperados"},
        {Comando::DataHoraAtual, "EnviaDataHora", "Data/hora não enviadas"},
    };
    for (const Caso& c : falhas) {
        executa(QStringLiteral("C 7X"), c.comando);
        EXPECT_EQ(janela->painel(0)->text(), QString::fromUtf8(c.rodape));
    }
    EXPECT_TRUE(abertas.isEmpty());
}

TEST_F(ComandosJanelaTest, EscolhaDaEmpresaDecideSeAListaDeColaboradoresAbre)
{
    const int idPrisma = insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    const int idSerial = insereColetor({QStringLiteral("SERIAL"), QStringLiteral("REPIP")});
    const int idUnico = insereColetor({QStringLiteral("UNICO"), QStringLiteral("HEXA")});
    // PRIMME and SERIAL get two companies, which brings up the chooser; UNICO gets only e2, so
    // there is nothing to choose.
    for (int id : {idPrisma, idSerial}) {
        ligaEmpresa(e1, id);
        ligaEmpresa(e2, id);
    }
    ligaEmpresa(e2, idUnico);
    abre();

    // One company: taken without showing the chooser.
    executa(QStringLiteral("UNICO"), Comando::ListaColaborador);
    // No answer for the chooser was armed, so the command has to get here by itself with e2 as the
    // company.
    ASSERT_EQ(abertas.size(), 1);
    EXPECT_EQ(ultima().destino, Destino::TfmColaboradoresREP);
    EXPECT_EQ(ultima().campos.IdEmpresa, e2);
    EXPECT_EQ(ultima().campos.IdColetor, idUnico);
    EXPECT_EQ(ultima().campos.Caption, QStringLiteral("Lista de colaboradores no REP - UNICO"));
    EXPECT_EQ(ultima().campos.Label8, QStringLiteral("UNICO"));

    // Two: Shift+Enter means every company; Esc ends the command.
    int listadas = 0;
    // The chooser must list exactly the clock's two companies. Every company is passed to the
    // window as IdEmpresa 0.
    naEscolhaDeEmpresa(Qt::Key_Return, Qt::ShiftModifier, &listadas);
    executa(QStringLiteral("PRIMME"), Comando::ListaColaborador);
    EXPECT_EQ(listadas, 2);
    ASSERT_EQ(abertas.size(), 2);
    EXPECT_EQ(ultima().campos.IdEmpresa, 0);
    naEscolhaDeEmpresa(Qt::Key_Escape);
    executa(QStringLiteral("PRIMME"), Comando::ListaColaborador);
    // Still 2: after Esc the command ends without opening anything.
    EXPECT_EQ(abertas.size(), 2);

    // The serial REP's list needs a company: Shift+Enter is not enough, Enter is.
    naEscolhaDeEmpresa(Qt::Key_Return, Qt::ShiftModifier);
    executa(QStringLiteral("SERIAL"), Comando::ListaColaborador);
    EXPECT_EQ(abertas.size(), 2);
    naEscolhaDeEmpresa(Qt::Key_Return);
    executa(QStringLiteral("SERIAL"), Comando::ListaColaborador);
    ASSERT_EQ(abertas.size(), 3);
    EXPECT_EQ(ultima().destino, Destino::TfEnviaRecebeColaborador);
    // Only a real company is demanded, not which one, since Enter takes whichever row is current.
    EXPECT_GT(ultima().campos.IdEmpresa, 0);

    // Every clock: the chooser on every company.
    naEscolhaDeEmpresa(Qt::Key_Return, Qt::ShiftModifier);
    // This item is for all the clocks, so it ignores the selection and passes IdColetor 0.
    acao(QStringLiteral("m22"))->trigger();
    ASSERT_EQ(abertas.size(), 4);
    EXPECT_EQ(ultima().destino, Destino::TfmColaboradoresREP);
    EXPECT_EQ(ultima().campos.Caption,
              QStringLiteral("Lista de colaboradores no REP - TODOS OS EQUIPAMENTOS"));
    EXPECT_EQ(ultima().campos.IdColetor, 0);
    EXPECT_EQ(ultima().campos.IdEmpresa, 0);
}

TEST_F(ComandosJanelaTest, DigitaisSemEmpresaSegueComEmpresaZeroEComDuasPedeAEscolha)
{
    const int id7x = insereColetor({QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")});
    const int idPrisma = insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    ligaEmpresa(e1, idPrisma);
    ligaEmpresa(e2, idPrisma);
    abre();

    // With no company the command goes on with IdEmpresa 0 and asks nothing, unlike the
    // collection, which refuses such a clock.
    executa(QStringLiteral("RELOGIO 7X"), Comando::Digitais);
    ASSERT_EQ(abertas.size(), 1);
    EXPECT_EQ(ultima().destino, Destino::TfmDigital);
    EXPECT_EQ(ultima().campos.IdEmpresa, 0);
    EXPECT_EQ(ultima().campos.IdColetor, id7x);
    EXPECT_EQ(ultima().campos.PosicaoRelogio, posicao(QStringLiteral("RELOGIO 7X")));
    EXPECT_EQ(ultima().campos.PosicaoMarcada, ultima().campos.PosicaoRelogio);
    EXPECT_EQ(ultima().campos.Caption, QStringLiteral("Digitais - RELOGIO 7X"));

    // With two companies one has to be chosen: "every company" is refused and the count stays at
    // 1, while plain Enter opens the Prisma window.
    naEscolhaDeEmpresa(Qt::Key_Return, Qt::ShiftModifier);
    executa(QStringLiteral("PRIMME"), Comando::Digitais);
    EXPECT_EQ(abertas.size(), 1);
    naEscolhaDeEmpresa(Qt::Key_Return);
    executa(QStringLiteral("PRIMME"), Comando::Digitais);
    ASSERT_EQ(abertas.size(), 2);
    EXPECT_EQ(ultima().destino, Destino::TfmDigitalPrisma);
    EXPECT_EQ(ultima().campos.Caption, QStringLiteral("Digitais - PRIMME"));
}

TEST_F(ComandosJanelaTest, NovoRelogioGravaLinhaVinculoEAgendasDeExportacao)
{
    // Leaves exactly two export schedules, so the new clock must get two rows in
    // tbagendaexportarep.
    banco().executar(QStringLiteral("delete from tbagendaexporta"));
    banco().executar(QStringLiteral("insert into tbagendaexporta (descricao) values ('A'), ('B')"));
    // The new clock is linked to the current company; tbempresarep must show e1 for it.
    Globais::IdEmpresaAtual = e1;
    abre();
    int chamadas = 0;
    std::optional<CadastroRelogios::DadosNovoRelogio> resposta;
    // Takes the place of the wizard. An empty optional stands for a cancelled one, and since
    // `resposta` is captured by reference, filling it later changes what the next call returns.
    janela->defineAssistenteNovoRelogio([&] {
        ++chamadas;
        return resposta;
    });

    acao(QStringLiteral("m21"))->trigger(); // cancelled
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcoletor")), "0");

    CadastroRelogios::DadosNovoRelogio dados;
    dados.descricao = QStringLiteral("NOVO PRIMME");
    dados.modelos = {CadastroRelogios::BotaoModelo::Prisma};
    dados.ip = QStringLiteral("10.1.1.1");
    dados.portaIP = QStringLiteral("3000");
    resposta = dados;
    // The toolbar button must reach the same wizard as the menu item: the call count goes from 1
    // to 2.
    janela->findChild<QToolButton*>(QStringLiteral("bm7"))->click();
    EXPECT_EQ(chamadas, 2);
    const QString id =
        valor(QStringLiteral("select idcoletor from tbcoletor where descricao = 'NOVO PRIMME'"));
    EXPECT_EQ(valor(QStringLiteral("select tipoequipamento from tbcoletor where idcoletor = ") + id),
              "PRISMA");
    EXPECT_EQ(valor(QStringLiteral("select idempresa from tbempresarep where idcoletor = ") + id),
              QString::number(e1));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbagendaexportarep where idcoletor = ") + id), "2");
    // The list shows the new clock with no refresh by the test.
    EXPECT_EQ(captions(), QStringList{QStringLiteral("NOVO PRIMME")});
}

TEST_F(ComandosJanelaTest, ListasDeBiometriaComecamPelaPesquisaDoColetor)
{
    const int id = insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    abre();
    // Leaving the search without a choice must end the command before any window is opened.
    aoAbrirModal<TfPesquisa>([](TfPesquisa* d) { d->reject(); });
    acao(QStringLiteral("Enviodebiometrias1"))->trigger();
    EXPECT_TRUE(abertas.isEmpty());

    const struct
    {
        const char* item;
        Destino destino;
        const char* modo;
    } casos[] = {
        {"Enviodebiometrias1", Destino::TfColaboradorBiometria, "ENVIAR"},
        {"RecebimentodebiometriasACESSO1", Destino::TfColabColetorBiometria, ""},
    };
    // The list of records is not cleared between the two items, but their destinations differ, so
    // an entry left by the first cannot pass for the second.
    for (const auto& c : casos) {
        aoAbrirModal<TfPesquisa>([](TfPesquisa* d) {
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                      QStringLiteral("Pesquisa de Coletores"));
            // Nothing is typed, so Enter takes the current row, and PRIMME is the only clock there
            // is.
            QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental")), Qt::Key_Return);
        });
        acao(QString::fromLatin1(c.item))->trigger();
        ASSERT_FALSE(abertas.isEmpty()) << c.item;
        EXPECT_EQ(ultima().destino, c.destino);
        EXPECT_EQ(ultima().campos.IdColetor, id);
        EXPECT_EQ(ultima().campos.Label8, QStringLiteral("Coletor: PRIMME"));
        EXPECT_EQ(ultima().campos.ModoBiometria, QString::fromLatin1(c.modo));
    }
}
