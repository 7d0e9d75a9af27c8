/*
 * Tests the main window as a whole: which menu items and buttons an operator gets, how commands
 * are dispatched, which dialogs they open, and how closing, company change, backup, footer and
 * employee export behave. The fixture supplies the database, a kernel that records its calls, a
 * folder for files and abreJanela, which opens the window. Rows, permissions and settings needed
 * during opening are put in place before that call. Modal dialogs and message boxes block the
 * command that raises them, so their callbacks and scripted answers are registered first; a script
 * with no entries stands for the claim that no box appears.
 */
#include "app/ExportaColaboradores.h"
#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"
#include "tests/support/SubstituicaoClicada.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QToolButton>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

// Items expected to be disabled when m2 is hidden. They keep their own visible state, since hiding
// the parent is enough to take them off the screen.
const QStringList SobM2 = {QStringLiteral("m21"), QStringLiteral("m22"), QStringLiteral("m24"),
                           QStringLiteral("Confirmartrocadebobina1")};
const QStringList SobM3 = {QStringLiteral("m31"),
                           QStringLiteral("m32"),
                           QStringLiteral("m33"),
                           QStringLiteral("ImportarAFD1"),
                           QStringLiteral("m34"),
                           QStringLiteral("m111"),
                           QStringLiteral("Exportarafd1"),
                           QStringLiteral("m16"),
                           QStringLiteral("m36"),
                           QStringLiteral("m35"),
                           QStringLiteral("m37"),
                           QStringLiteral("m38"),
                           QStringLiteral("m39"),
                           QStringLiteral("m310"),
                           QStringLiteral("m311"),
                           QStringLiteral("m312"),
                           QStringLiteral("RecebimentodebiometriasACESSO1"),
                           QStringLiteral("Enviodebiometrias1")};
// What goes dead when neither m2 nor m3 is granted, as happens without a usable group.
const QStringList SemMenu = SobM2 + SobM3;

// The items the group governs and the buttons that follow them.
const QStringList DoGrupo = [] {
    // These buttons are added by name; the rest comes from the doGrupo mark in the table, so an
    // item newly marked there joins the expectation without a change here.
    QStringList nomes = {QStringLiteral("bm1"), QStringLiteral("bm3"), QStringLiteral("bm7")};
    for (const PermissoesMenu::Item& item : PermissoesMenu::Itens()) {
        if (item.doGrupo)
            nomes << item.nome;
    }
    return nomes;
}();

} // namespace

using JanelaPrincipalTest = JanelaPrincipalTeste;

TEST_F(JanelaPrincipalTest, GrupoETipoDoOperadorDecidemItensVisiveisEHabilitados)
{
    // One operator and what he should get. flags holds the group columns that differ from the
    // default S; ocultos lists the names that must be invisible, which implies disabled as well.
    struct Caso
    {
        const char* nome;
        QString tipo;
        QHash<QString, QString> flags;
        Grupo grupo;
        QStringList ocultos;
        QStringList desabilitados; // besides the hidden ones
    };
    const QString N = QStringLiteral("N");
    // Hiding an item also hides the button that runs it: m14 takes bm3 with it and m21 takes bm7.
    // Hiding a parent disables its children without hiding them, as the N in m15 does with m151
    // and m152. A flag is granted by a capital S alone, so 's' hides m41.
    const Caso casos[] = {
        {"tudo S", QStringLiteral("A"), {}, Grupo::Com, {}, {}},
        // Without a group row nothing the group governs is granted.
        {"sem grupo", QStringLiteral("A"), {}, Grupo::Nenhum, DoGrupo, SemMenu},
        {"grupo excluído", QStringLiteral("A"), {}, Grupo::Excluido, DoGrupo, SemMenu},
        {"Utilitários N",
         QStringLiteral("A"),
         {{QStringLiteral("m3"), N}},
         Grupo::Com,
         {QStringLiteral("m3")},
         SobM3},
        {"Colaboradores e Novo N",
         QStringLiteral("A"),
         {{QStringLiteral("m14"), N}, {QStringLiteral("m21"), N}},
         Grupo::Com,
         {QStringLiteral("m14"), QStringLiteral("bm3"), QStringLiteral("m21"), QStringLiteral("bm7")},
         {}},
        {"só S maiúsculo vale",
         QStringLiteral("A"),
         {{QStringLiteral("m41"), QStringLiteral("s")}},
         Grupo::Com,
         {QStringLiteral("m41")},
         {}},
        {"Senhas de acesso N",
         QStringLiteral("A"),
         {{QStringLiteral("m15"), N}},
         Grupo::Com,
         {QStringLiteral("m15")},
         {QStringLiteral("m151"), QStringLiteral("m152")}},
        {"usuário U",
         QStringLiteral("U"),
         {},
         Grupo::Com,
         {QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("m11"), QStringLiteral("m12"),
          QStringLiteral("m13"), QStringLiteral("m15"), QStringLiteral("m151"), QStringLiteral("m152"),
          QStringLiteral("m17"), QStringLiteral("m18"), QStringLiteral("m19"), QStringLiteral("m16"),
          QStringLiteral("m110"), QStringLiteral("m111"), QStringLiteral("bm1"), QStringLiteral("bm7"),
          QStringLiteral("AAA2"), QStringLiteral("Alterar1"), QStringLiteral("ATIVARDESATIVAR1")},
         SobM2 + SobM3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        operador(c.tipo, c.flags, c.grupo);
        // Opened again for each case, after operador, so that the window starts with that
        // operator's permissions.
        abreJanela();
        for (const PermissoesMenu::Item& item : PermissoesMenu::Itens()) {
            const QString& n = item.nome;
            SCOPED_TRACE(n.toStdString());
            const bool visivel = !c.ocultos.contains(n);
            // For 'Utilitários N', m3 is neither visible nor enabled, while m31 stays visible and
            // is disabled.
            const bool habilitado = visivel && !c.desabilitados.contains(n);
            EXPECT_EQ(janela->Permissoes().visivel(n), visivel);
            EXPECT_EQ(janela->Permissoes().permitido(n), habilitado);
            // A name can belong to a menu action or to a widget such as a tool button. The two
            // names accepted in the last branch may have neither in this window; for them the
            // permission checks above are what counts.
            if (QAction* a = acao(n)) {
                EXPECT_EQ(a->isVisible(), visivel);
                EXPECT_EQ(a->isEnabled(), habilitado);
            } else if (auto* w = janela->findChild<QWidget*>(n)) {
                // isHidden tells the widget's own state; isVisible would also be false when a
                // parent isn't shown.
                EXPECT_EQ(w->isHidden(), !visivel);
                EXPECT_EQ(w->isEnabled(), habilitado);
            } else {
                EXPECT_TRUE(n == QLatin1String("Alterar1") || n == QLatin1String("ATIVARDESATIVAR1"));
            }
        }
        // Not governed by the group.
        for (const char* livre : {"Fechar1", "rocarempresa1", "Sobre1", "CLT1"}) {
            EXPECT_TRUE(acao(QString::fromLatin1(livre))->isVisible());
            EXPECT_TRUE(janela->Permissoes().permitido(QString::fromLatin1(livre)));
        }
    }
}

// A disabled item isn't the only guard: executaComando checks the permission again, so a command
// reached by another way is refused too.
TEST_F(JanelaPrincipalTest, OComandoConfereAPermissaoDeNovo)
{
    operador(QStringLiteral("A"),
             {{QStringLiteral("m33"), QStringLiteral("N")}, {QStringLiteral("m11"), QStringLiteral("N")}});
    abreJanela();
    int empresas = 0;
    // The counter takes the place of the real command, so a run shows as a number and opens no
    // window.
    janela->defineComando(QStringLiteral("m11"), [&] { ++empresas; });
    MensagensRoteirizadas mensagens; // no box may appear
    janela->executaComando(QStringLiteral("m33"), QStringLiteral("m33"));
    acao(QStringLiteral("m33"))->trigger();
    // The first name is the one whose permission is checked and the second is the command to run.
    // bm1 follows m11, which is denied, so the counter stays at 0.
    janela->executaComando(QStringLiteral("bm1"), QStringLiteral("m11"));
    EXPECT_EQ(empresas, 0);
    EXPECT_TRUE(mensagens.caixas().isEmpty());

    janela->executaComando(QStringLiteral("bm3"), QStringLiteral("m11")); // a button allowed
    EXPECT_EQ(empresas, 1);
}

TEST_F(JanelaPrincipalTest, BotoesRodamOsComandosDosSeusItens)
{
    abreJanela();
    int colaboradores = 0;
    janela->defineComando(QStringLiteral("m14"), [&] { ++colaboradores; });
    janela->findChild<QToolButton*>(QStringLiteral("bm3"))->click();
    EXPECT_EQ(colaboradores, 1);
    {
        MensagensRoteirizadas mensagens; // says why nothing was released
        mensagens.espera(Tipo::Informacao,
                         QStringLiteral("Nenhum relógio USB está conectado: não havia conexão USB a desativar."));
        janela->findChild<QToolButton*>(QStringLiteral("AAA2"))->click();
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    EXPECT_TRUE(kernel->chamadas().contains(QStringLiteral("DesativaUSB()")));
    EXPECT_EQ(janela->findChild<QAction*>(QStringLiteral("m12"))->text(), QStringLiteral("Departamento"));
}

TEST_F(JanelaPrincipalTest, ItensDeUsuariosEGruposAbremSeusCadastros)
{
    abreJanela();
    const std::pair<const char*, const char*> casos[] = {{"m151", "TfmGrupoUsuario"},
                                                         {"m152", "TfmUsuarios"}};
    for (const auto& [item, janelaEsperada] : casos) {
        SCOPED_TRACE(item);
        QString aberta;
        // Without a type the callback takes whatever window opens, and the class name tells which
        // one it was. Closing it lets trigger return.
        aoAbrirModal([&](QWidget* w) {
            aberta = QString::fromLatin1(w->metaObject()->className());
            w->close();
        });
        acao(QString::fromLatin1(item))->trigger();
        EXPECT_EQ(aberta, QLatin1String(janelaEsperada));
    }
}

TEST_F(JanelaPrincipalTest, ExportacoesDePontoAbremSuasJanelas)
{
    // Written before the window opens; with format 1 the quantity field of TfmExporta is expected
    // to be enabled.
    gravar(dm->ArquivoIni, Chaves::FormatoExporta, 1);
    abreJanela();
    const std::pair<const char*, const char*> casos[] = {
        {"m34", "TfmExporta"}, {"m111", "TfmExportaPontos"}, {"Exportarafd1", "TfExportaAFD"}};
    for (const auto& [item, janelaEsperada] : casos) {
        SCOPED_TRACE(item);
        QString aberta;
        bool quantidade = false;
        aoAbrirModal([&](QWidget* w) {
            aberta = QString::fromLatin1(w->metaObject()->className());
            // quantidade stays false for a window that has no edQtde or a disabled one, so the
            // last check covers the other two windows as well.
            if (auto* qtde = w->findChild<QLineEdit*>(QStringLiteral("edQtde")))
                quantidade = qtde->isEnabled(); // "Qtde:" counts in the layout by day only
            w->close();
        });
        acao(QString::fromLatin1(item))->trigger();
        EXPECT_EQ(aberta, QLatin1String(janelaEsperada));
        EXPECT_EQ(quantidade, aberta == QLatin1String("TfmExporta"));
    }
}

TEST_F(JanelaPrincipalTest, AgendarColetasAbreOAgendamento)
{
    abreJanela();
    QString aberta;
    aoAbrirModal([&](QWidget* w) {
        aberta = QString::fromLatin1(w->metaObject()->className());
        w->close();
    });
    acao(QStringLiteral("m16"))->trigger();
    EXPECT_EQ(aberta, QStringLiteral("TfmAgendamento"));
}

TEST_F(JanelaPrincipalTest, OutraVersaoDoKernelEncerraAExecucao)
{
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Versão do kernel para essa aplicação: 7.2.0.47\n"
                                                      "Versão do kernel em uso: 7.1.0.3\n"
                                                      "O sistema não pode continuar."));
    // The clock is there so that an empty list proves the start stopped before loading clocks;
    // with no row the check would pass anyway.
    insereColetor({QStringLiteral("Prisma"), QStringLiteral("PRISMA")});
    // The kernel reports a version other than the one the application expects. Opening then shows
    // the box, closes the database connection and leaves the window hidden with an empty version
    // panel.
    abreJanela(QStringLiteral("7.1.0.3"));
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_TRUE(janela->Encerrando());
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(dm->ConexaoBD.aberta());
    EXPECT_EQ(janela->lista()->quantidade(), 0);
    EXPECT_EQ(janela->painel(2)->text(), QString());
}

TEST_F(JanelaPrincipalTest, VersaoDoKernelNoRodape)
{
    abreJanela();
    EXPECT_FALSE(janela->Encerrando());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->painel(2)->text(), QStringLiteral("Versão do Kernel: 7.2.0.47"));
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Tarvelon Configurador REP"));
}

TEST_F(JanelaPrincipalTest, FecharPerguntaAntes)
{
    abreJanela();
    MensagensRoteirizadas mensagens;
    // Answers are used in order: the first attempt is refused and leaves the window and its kernel
    // in place, the second goes through.
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja realmente sair?"), Resposta::Nao)
        .espera(Tipo::Pergunta, QStringLiteral("Deseja realmente sair?"), Resposta::Sim);
    EXPECT_FALSE(janela->close());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_NE(janela->Kernel(), nullptr);

    acao(QStringLiteral("Fechar1"))->trigger();
    EXPECT_FALSE(janela->isVisible());
    // The kernel is gone at this point, so the refresh and the command below have to cope with a
    // null kernel.
    EXPECT_EQ(janela->Kernel(), nullptr);
    janela->AtualizaRelogios(); // nothing runs once the window has closed
    janela->executaComando(QStringLiteral("AAA2"), QStringLiteral("AAA2"));
    EXPECT_FALSE(janela->findChild<QTimer*>(QStringLiteral("tmAtualizaRelogios"))->isActive());
    EXPECT_EQ(mensagens.pendentes(), 0);
}

TEST_F(JanelaPrincipalTest, F9TrocaAEmpresaERetiraOsRelogiosDaAnterior)
{
    ligaEmpresa(e1, insereColetor({QStringLiteral("Relógio Um"), QStringLiteral("PRISMA")}));
    ligaEmpresa(e2, insereColetor({QStringLiteral("Relógio Dois"), QStringLiteral("PRISMA")}));
    // With these settings the list holds the clocks of the current company, e2, and leaves out
    // those of e1.
    Globais::AcessoTodasEmpresas = false;
    Globais::FiltraRelogiosEmpresa = true;
    Globais::IdEmpresaAtual = e2;
    abreJanela();
    janela->MostraEmpresa(QStringLiteral("EMPRESA DOIS"));
    EXPECT_EQ(captions(), QStringList{QStringLiteral("Relógio Dois")});
    // Selected so that the loss of the selection can be seen after the company changes.
    janela->lista()->seleciona(0);
    auto* Edit1 = janela->findChild<QLineEdit*>(QStringLiteral("Edit1"));

    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Aviso, QStringLiteral("É preciso selecionar a empresa para continuar!"));
        // Leaving the search without a choice brings the warning and keeps company e2.
        aoAbrirModal<TfPesquisa>([](TfPesquisa* d) { d->reject(); });
        QTest::keyClick(Edit1, Qt::Key_F9);
        EXPECT_EQ(mensagens.pendentes(), 0);
        EXPECT_EQ(Globais::IdEmpresaAtual, e2);
        EXPECT_EQ(janela->painel(1)->text(), QStringLiteral("EMPRESA DOIS"));
    }

    aoAbrirModal<TfPesquisa>([](TfPesquisa* d) {
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                  QStringLiteral("Pesquisa de Empresas"));
        QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental")), Qt::Key_Return);
    });
    // F9 is pressed in the edit field above and in the clock list here, so both places must lead
    // to the company search. Return takes the first row, EMPRESA UM.
    QTest::keyClick(janela->lista()->vistaAtual(), Qt::Key_F9);
    EXPECT_EQ(Globais::IdEmpresaAtual, e1);
    EXPECT_EQ(janela->painel(1)->text(), QStringLiteral("EMPRESA UM"));
    EXPECT_EQ(captions(), QStringList{QStringLiteral("Relógio Um")});
    EXPECT_EQ(janela->Relogios().size(), 1);
    EXPECT_EQ(janela->lista()->selecionado(), -1); // the selected clock went with its company
    EXPECT_TRUE(janela->findChild<QWidget*>(QStringLiteral("gbDados"))->isHidden());
}

TEST_F(JanelaPrincipalTest, BackupPorMotorDeBanco)
{
    abreJanela();
    int backupMySQL = 0;
    // Of the three engines tried, MySQL alone may reach this command; the counter is checked again
    // at the end, after Oracle and SQL Server.
    janela->defineComando(TfmMain::ComandoBackupMySQL, [&] { ++backupMySQL; });
    const QString pergunta = QStringLiteral(
        "Este processo irá gerar um arquivo de backup do banco de dados, no servidor. \nO tempo de geração "
        "do "
        "backup poderá demorar muitos minutos, dependendo do tamanho do banco de dados.\nDeseja continuar?");

    Globais::TipoBanco = TiposBanco::MySQL;
    acao(QStringLiteral("m31"))->trigger();
    EXPECT_EQ(backupMySQL, 1);

    Globais::TipoBanco = TiposBanco::Oracle;
    {
        // For Oracle the item does nothing: no question is scripted and the counter doesn't move.
        MensagensRoteirizadas nenhuma;
        acao(QStringLiteral("m31"))->trigger();
    }

    Globais::TipoBanco = TiposBanco::SqlServer;
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta, pergunta, Resposta::Nao);
        acao(QStringLiteral("m31"))->trigger();
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    {
        // The procedure runs on a connection of its own with the data module's settings;
        // here the server refuses it, and its message is shown.
        MensagensRoteirizadas mensagens;
        // The text from the server can't be known beforehand, so boxes are accepted freely here
        // and examined afterwards.
        mensagens.aceitaQualquer(Resposta::Sim);
        acao(QStringLiteral("m31"))->trigger();
        // ASSERT stops the test here, because the reads of at(0) and at(1) need both boxes.
        ASSERT_EQ(mensagens.caixas().size(), 2);
        EXPECT_EQ(mensagens.caixas().at(0).texto, pergunta);
        EXPECT_EQ(mensagens.caixas().at(1).tipo, Tipo::Informacao);
        const QString prefixo = QStringLiteral("Não foi possível gerar o backup.\nMensagem do banco: ");
        EXPECT_TRUE(mensagens.caixas().at(1).texto.startsWith(prefixo))
            << mensagens.caixas().at(1).texto.toStdString();
        // A text longer than the prefix shows that the server's message was really appended.
        EXPECT_GT(mensagens.caixas().at(1).texto.size(), prefixo.size());
        // No override cursor may remain after the failure, or the application would keep showing
        // it.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(backupMySQL, 1);
    EXPECT_TRUE(dm->ConexaoBD.aberta());
}

namespace {

// Takes the place of the browser: keeps the addresses it is asked to open.
class NavegadorFalso : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> abertos;
public slots:
    // setUrlHandler finds this by its name as a string, so it has to be a slot with this
    // signature; that is also why the class needs Q_OBJECT and the moc include at the end.
    void abre(const QUrl& url) { abertos << url; }
};

} // namespace

// Ajuda "CLT" and "Portaria 1510/2009" open their document in the browser, and say so
// when there is none.
TEST_F(JanelaPrincipalTest, AjudaSemNavegadorAvisaEComNavegadorAbreODocumento)
{
    abreJanela();
    const QPair<const char*, const char*> itens[] = {{"CLT1", "download/clt.pdf"},
                                                    {"Portaria151020091", "download/portaria1510.pdf"}};
    for (const auto& [item, documento] : itens) {
        SCOPED_TRACE(item);
        {
            MensagensRoteirizadas mensagens;
            mensagens.aceitaQualquer();
            acao(QString::fromLatin1(item))->trigger();
            ASSERT_EQ(mensagens.caixas().size(), 1);
            EXPECT_EQ(mensagens.caixas()[0].tipo, Tipo::Aviso);
            EXPECT_TRUE(mensagens.caixas()[0].texto.contains(QStringLiteral("nenhum navegador")));
            EXPECT_TRUE(mensagens.caixas()[0].texto.endsWith(QLatin1String(documento)));
        }
        NavegadorFalso navegador;
        // Takes over http addresses opened through QDesktopServices, so no real browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &navegador, "abre");
        MensagensRoteirizadas semCaixa; // no box may appear
        acao(QString::fromLatin1(item))->trigger();
        // Taken off before navegador is destroyed at the end of the turn, and before the next item
        // is tried without a browser. It also comes before the ASSERT, which may leave the test
        // early.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        ASSERT_EQ(navegador.abertos.size(), 1);
        EXPECT_TRUE(navegador.abertos[0].toString().endsWith(QLatin1String(documento)));
    }
}

TEST_F(JanelaPrincipalTest, BackupConfiguracoesGeraisESobreAbremSuasJanelas)
{
    abreJanela();
    // The engine decides what m31 does; with MySQL it opens a window.
    Globais::TipoBanco = TiposBanco::MySQL;
    const struct
    {
        const char* item;
        const char* classe;
    } casos[] = {{"m31", "TfmBackupMySQL"}, {"m311", "TfConfGeral"}, {"Sobre1", "TfSobre"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.item);
        QString aberta;
        // The parameter janela hides the fixture's member, so close goes to the dialog.
        aoAbrirModal([&aberta](QWidget* janela) {
            aberta = QString::fromLatin1(janela->metaObject()->className());
            janela->close();
        });
        acao(QString::fromLatin1(caso.item))->trigger();
        EXPECT_EQ(aberta, QString::fromLatin1(caso.classe));
    }
}

TEST_F(JanelaPrincipalTest, RodapeSomeCincoSegundosAposAPrimeiraMensagem)
{
    abreJanela();
    auto* tm = janela->findChild<QTimer*>(QStringLiteral("tmTimeoutRodape"));
    EXPECT_EQ(tm->interval(), 5000);
    EXPECT_FALSE(tm->isActive());
    // Shortened from 5000 to 1 ms so the test doesn't wait; the real interval was checked above.
    tm->setInterval(1);
    janela->MensagemRodape(QStringLiteral("Bip enviado"));
    // A restarted QTimer is registered anew under another id, so an equal id shows that the time
    // still counts from the first message.
    const int id = tm->timerId();
    janela->MensagemRodape(QStringLiteral("Data/hora enviadas"));
    EXPECT_EQ(tm->timerId(), id); // not restarted by the second message
    EXPECT_EQ(janela->painel(0)->text(), QStringLiteral("Data/hora enviadas"));
    // QTRY_COMPARE runs the event loop while it waits, which lets the timer fire.
    QTRY_COMPARE(janela->painel(0)->text(), QString());
    EXPECT_FALSE(tm->isActive());
}

class ExportaColaboradoresTest : public JanelaPrincipalTest
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTest::SetUp();
        const int e3 = insereEmpresa(QStringLiteral("EMPRESA TRES"), QStringLiteral("33333333000191"));
        // The rows cover a short and a long registration number, a PIS of 11 and of 12 digits, a
        // null PIS and accented text, with one employee in each of three companies.
        banco().executar(
            QStringLiteral("insert into tbcolaborador (matricula, nome, pis, idempresa) values "
                           "('123', 'JOSÉ DA SILVA', '12345678901', %1), "
                           "('00000000000000000007', 'MARIA APARECIDA DOS SANTOS', '123456789012', %2), "
                           "('9', 'ANA', null, %3)")
                .arg(e1)
                .arg(e2)
                .arg(e3));
    }
};

TEST_F(ExportaColaboradoresTest, ArquivoDosColaboradoresDasEmpresasDoOperador)
{
    struct Caso
    {
        bool todas;
        const char* golden;
    };
    for (const Caso& c : {Caso{true, "colaboradores-todos.txt"}, Caso{false, "colaboradores-empresas.txt"}}) {
        SCOPED_TRACE(c.golden);
        Globais::AcessoTodasEmpresas = c.todas;
        // The current company is e2 in both turns, so a difference in the output comes from
        // AcessoTodasEmpresas.
        Globais::IdEmpresaAtual = e2;
        // Named after the golden file, so the two turns don't write to the same place.
        const QString arquivo = pasta.filePath(QString::fromLatin1(c.golden));
        ExportaColaboradores::Gera(*dm->qySQL, arquivo);
        EXPECT_EQ(LeArquivo(arquivo), LeArquivo(ArquivoReferencia(__FILE__, c.golden)));
    }
}

TEST_F(ExportaColaboradoresTest, ExportarColaboradoresDoMenuSubstituiOArquivo)
{
    const QString arquivo = pasta.filePath(QStringLiteral("exportados.txt"));
    {
        QFile antigo(arquivo);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        // The old content is longer than the export: if the file weren't truncated, its tail would
        // remain and the comparison would fail. The inner block closes it before the export
        // writes.
        antigo.write("conteúdo antigo, mais longo que o novo arquivo de exportação ......................."
                     "............................................................................"
                     "............................................................................"
                     "............................................................................");
    }
    abreJanela();
    MensagensRoteirizadas mensagens;
    // The order is part of the check: question, replacement of the existing file, then success.
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja exportar os colaboradores?"), Resposta::Sim)
        .espera(Tipo::Pergunta, QStringLiteral("O arquivo %1 já existe. Substituir?").arg(arquivo), Resposta::Sim)
        .espera(Tipo::Informacao, QStringLiteral("Arquivo gerado com sucesso!"));
    aoAbrirModal<QFileDialog>([&](QFileDialog* d) {
        d->setDirectory(pasta.path());
        // The name as typed; the extension ".txt" is added.
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("exportados"));
        // accept is protected in QFileDialog but public in QDialog; the cast makes the call
        // possible, and being virtual it still runs the file dialog's version.
        static_cast<QDialog*>(d)->accept();
    });
    acao(QStringLiteral("m33"))->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(LeArquivo(arquivo), LeArquivo(ArquivoReferencia(__FILE__, "colaboradores-todos.txt")));

    // Declining the question or the dialog writes nothing.
    QFile::remove(arquivo);
    // The No ends the first trigger before a file dialog opens, so none is registered for it; the
    // Yes is for the second trigger, whose dialog is rejected.
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Deseja exportar os colaboradores?"), Resposta::Nao)
        .espera(Tipo::Pergunta, QStringLiteral("Deseja exportar os colaboradores?"), Resposta::Sim);
    acao(QStringLiteral("m33"))->trigger();
    aoAbrirModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    acao(QStringLiteral("m33"))->trigger();
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(mensagens.pendentes(), 0);
}

TEST_F(ExportaColaboradoresTest, ExportarColaboradoresSobreArquivoExistenteSoComSim)
{
    abreJanela();
    const QString arquivo = pasta.filePath(QStringLiteral("exportados.txt"));
    // The helper is given the action, the folder, the name as typed, without extension, and the
    // resulting path. It returns the question that was shown.
    EXPECT_EQ(SubstituiSoComSim([&] { acao(QStringLiteral("m33"))->trigger(); }, pasta.path(),
                                QStringLiteral("exportados"), arquivo, {QMessageBox::Yes}),
              QStringLiteral("O arquivo %1 já existe. Substituir?").arg(arquivo));
    EXPECT_EQ(LeArquivo(arquivo), LeArquivo(ArquivoReferencia(__FILE__, "colaboradores-todos.txt")));
}

TEST(ExportaColaboradores, LinhaCortaEPreenche)
{
    // 60 characters, so the cut to 50 ends in the middle of COSTA.
    const QString nomeLongo = QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA PEREIRA DA COSTA E SILVA");
    const QString linha = ExportaColaboradores::Linha(QStringLiteral("123456789012345678901234"), nomeLongo,
                                                      QStringLiteral("123"));
    // The registration number is cut from 24 to 20 characters, the name to 50, and the PIS is
    // filled with 17 spaces to reach 20.
    EXPECT_EQ(linha, QStringLiteral("12345678901234567890;") + nomeLongo.left(50) + QStringLiteral(";123") +
                         QString(17, u' ') + QStringLiteral("\r\n"));
    // Two separators and the line end are included: 20 + 1 + 50 + 1 + 20 + 2 = 94.
    EXPECT_EQ(linha.size(), 94);
}

TEST_F(JanelaPrincipalTest, ComandosDeMensagensFeriadosEListaAcessoAbremSuasJanelas7X)
{
    insereColetor({QStringLiteral("RELOGIO 7X"), QStringLiteral("7X")});
    abreJanela();
    // Row 0 is selected next, so the test stops here if the clock wasn't loaded.
    ASSERT_EQ(janela->Relogios().size(), 1);
    janela->lista()->seleciona(0);
    const struct
    {
        const char* item;
        const char* classe;
    } casos[] = {{"ConfigMSGpadro1", "TfmMensagensPadrao"},
                 {"ConfMensagensespecficas1", "TfmMsgEspecificas"},
                 {"Feriados1", "TfmFeriados"},
                 {"Listadeacesso1", "TfmListaAcesso"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.item);
        QString aberta;
        aoAbrirModal([&](QWidget* w) {
            aberta = QString::fromLatin1(w->metaObject()->className());
            w->close();
        });
        acao(QString::fromLatin1(caso.item))->trigger();
        EXPECT_EQ(aberta, QString::fromLatin1(caso.classe));
    }
}

#include "JanelaPrincipalTest.moc"
