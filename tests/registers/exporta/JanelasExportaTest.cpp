/*
 * Drives the export windows with mouse and keyboard over the test database, then checks the
 * message boxes and the bytes of the files. The clicks that open a dialog do not return until it
 * closes, so a test first scripts the expected boxes and the answer to the dialog, and clicks
 * last. A count of zero pending messages then shows that the scripted boxes did appear. TfmExporta
 * is opened with a format number, TfmExportaPontos writes the service layout, and TfExportaAFD
 * exports the lines of a chosen clock.
 */
#include "registers/exporta/CampoEscolha.h"
#include "registers/exporta/TfExportaAFD.h"
#include "registers/exporta/TfmExporta.h"
#include "registers/exporta/TfmExportaPontos.h"
#include "registers/listas/TfmListaColaboradores.h"
#include "registers/listas/TfmListaColetores.h"
#include "tests/registers/exporta/PontosTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"
#include "tests/support/SubstituicaoClicada.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

// Today Ana punches at 08:00 and Bruno at 08:05 and 12:00; Bruno again at midnight after.
class JanelasExportaTest : public PontosTeste
{
protected:
    void SetUp() override
    {
        PontosTeste::SetUp();
        ponto(ana, hoje(8, 0), relogio7x);
        ponto(bruno, hoje(8, 5), relogio7x);
        ponto(bruno, hoje(12, 0), relogio7x);
        // Lies exactly on the end of today's period, which must leave it out.
        ponto(bruno, QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)), relogio7x);
    }

    // Dates follow the current day because the windows are exported with the dates they open with.
    static QDateTime hoje(int hora, int minuto) { return QDateTime(QDate::currentDate(), QTime(hora, minuto)); }
    static QString dia() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

    static void clica(QWidget* controle) { QTest::mouseClick(controle, Qt::LeftButton, {}, controle->rect().center()); }
    // Clicks the toolbar button instead of triggering the action, so a disabled button would not
    // respond. The action has to be on the window's toolbar, or there is no widget to click.
    static void clica(QDialog& janela, QAction* acao) { clica(janela.findChild<QToolBar*>()->widgetForAction(acao)); }

    // Picks the row `abaixo` rows under the first of the lookup list the field opens.
    template <class Lista> static void escolhe(CampoEscolha* campo, int abaixo)
    {
        // Registered before the click below, which opens the list and waits on it. The keys go to
        // whichever control of the list has the focus, and Return confirms the row; 0 for `abaixo`
        // takes the first one.
        aoAbrirModal<Lista>([abaixo](Lista* lista) {
            for (int i = 0; i < abaixo; ++i)
                QTest::keyClick(lista->focusWidget(), Qt::Key_Down);
            QTest::keyClick(lista->focusWidget(), Qt::Key_Return);
        });
        clica(campo->btEscolhe);
    }

    // Answers the save dialog with `arquivo`.
    static void salvaComo(const QString& arquivo)
    {
        // The path is captured by value, since the handler runs after this function has returned.
        aoAbrirModal<QFileDialog>([arquivo](QFileDialog* dialogo) {
            dialogo->selectFile(arquivo);
            // accept() is protected in QFileDialog but public in QDialog. Being virtual, the call
            // through the base still runs the file dialog's own version.
            static_cast<QDialog*>(dialogo)->accept();
        });
    }
};

} // namespace

TEST_F(JanelasExportaTest, ColaboradorEscolhidoNaListaEArquivoExistenteSoComSim)
{
    int passos = 0;
    // Format 0 writes one line per punch. The callback keeps the last position reported, which
    // ends equal to the number of lines.
    TfmExporta janela(conexao(), 0, [&](int posicao, int) { passos = posicao; });
    janela.show();
    EXPECT_EQ(janela.lbDepto->text(), Globais::RotuloDepto);
    EXPECT_EQ(janela.dtInicio->date(), QDate::currentDate());
    // The quantity of times per line matters to format 1 alone, so it is locked here.
    EXPECT_FALSE(janela.edQtde->isEnabled());
    escolhe<TfmListaColaboradores>(janela.edColaborador, 2); // Carla, Ana, Bruno by matricula
    EXPECT_EQ(janela.edColaborador->edNome->text(), QStringLiteral("BRUNO"));

    // Given without an extension; the file is expected with ".txt" added.
    const QString arquivo = pasta.filePath(QStringLiteral("pontos"));
    const QByteArray soBruno = (dia() + QStringLiteral(" 08:05 00000012345678\r\n") + dia() +
                                QStringLiteral(" 12:00 00000012345678\r\n"))
                                   .toLatin1();
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo gerado!"));
        salvaComo(arquivo);
        clica(janela, janela.actExportar);
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    EXPECT_EQ(LeArquivo(arquivo + QStringLiteral(".txt")), soBruno);
    // Two lines for Bruno, at 08:05 and 12:00, so the last position is 2.
    EXPECT_EQ(passos, 2);

    // With the employee cleared, an export would write everybody's punches. The file still holding
    // Bruno's two lines after "Não" therefore shows that it was not rewritten.
    clica(janela.edColaborador->btLimpa);
    EXPECT_EQ(janela.edColaborador->edNome->text(), QString());
    {
        MensagensRoteirizadas mensagens;
        // The question is the whole script: after "Não" no success message may follow.
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Arquivo já existe. Substituir?"), Resposta::Nao);
        salvaComo(arquivo + QStringLiteral(".txt"));
        clica(janela, janela.actExportar);
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    EXPECT_EQ(LeArquivo(arquivo + QStringLiteral(".txt")), soBruno);
    {
        MensagensRoteirizadas mensagens;
        // The boxes are expected in this order, the question first and the success message after
        // the file is written.
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Arquivo já existe. Substituir?"), Resposta::Sim)
            .espera(Tipo::Informacao, QStringLiteral("Arquivo gerado!"));
        salvaComo(arquivo + QStringLiteral(".txt"));
        clica(janela, janela.actExportar);
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    EXPECT_EQ(LeArquivo(arquivo + QStringLiteral(".txt")).count('\n'), 3); // everybody's, midnight not
}

TEST_F(JanelasExportaTest, PorDiaComQuantidadeVaziaUmHorarioPorLinha)
{
    // Format 1 groups the punches by employee and day, with a limit of times per line that starts
    // at 15.
    TfmExporta janela(conexao(), 1);
    janela.show();
    ASSERT_TRUE(janela.edQtde->isEnabled());
    janela.edQtde->setFocus();
    // Puts the cursor after the last digit, so that the letter is tried there and the two
    // Backspaces below remove the 5 and then the 1.
    QTest::keyClick(janela.edQtde, Qt::Key_End);
    // The field takes no letters: the text stays at 15.
    QTest::keyClicks(janela.edQtde, QStringLiteral("x"));
    EXPECT_EQ(janela.edQtde->text(), QStringLiteral("15"));
    QTest::keyClick(janela.edQtde, Qt::Key_Backspace);
    QTest::keyClick(janela.edQtde, Qt::Key_Backspace);
    const QString arquivo = pasta.filePath(QStringLiteral("dia.txt"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo gerado!"));
    salvaComo(arquivo);
    clica(janela, janela.actExportar);
    EXPECT_EQ(mensagens.pendentes(), 0);
    // The empty quantity was exported as 1, and the window shows the value it used.
    EXPECT_EQ(janela.edQtde->text(), QStringLiteral("1"));
    const QList<QByteArray> linhas = LeArquivo(arquivo).split('\n');
    // One line for Ana and two for Bruno, at one time each. The extra element is the empty piece
    // that split leaves after the final line break.
    ASSERT_EQ(linhas.size(), 3 + 1);
    EXPECT_TRUE(linhas.at(1).endsWith((MatriculaBruno + u' ' + dia() + QStringLiteral(" 08:05:00\r")).toLatin1()))
        << linhas.at(1).constData();
}

TEST_F(JanelasExportaTest, FormatoSemLayoutNaoGravaNada)
{
    TfmExporta janela(conexao(), 2);
    janela.show();
    MensagensRoteirizadas mensagens;
    // The error comes before any file is asked for, so no answer to a save dialog is prepared.
    mensagens.espera(Tipo::Erro, QStringLiteral("Formato de exportação não previsto: 2"));
    clica(janela, janela.actExportar);
    EXPECT_EQ(mensagens.pendentes(), 0);
}

// The name typed without its extension names the file that exists: replaced only after "Sim".
TEST_F(JanelasExportaTest, PontosDoServicoSoSubstituemComSim)
{
    TfmExportaPontos janela(conexao());
    janela.show();
    const QString arquivo = pasta.filePath(QStringLiteral("primme.txt"));
    // Runs the export with the name typed as "primme" and gives back the text of the question,
    // which must name the full path with its extension.
    EXPECT_EQ(SubstituiSoComSim([&] { clica(janela, janela.actExportar); }, pasta.path(), QStringLiteral("primme"),
                                arquivo),
              QStringLiteral("O arquivo %1 já existe. Substituir?").arg(arquivo));
    const QString data = QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
    // Each line is 00001, the badge, six spaces, the time and ddMMyyyy. Ana's matricula ending in
    // 12345 gives the badge 0001234-5.
    EXPECT_EQ(LeArquivo(arquivo), (QStringLiteral("000010001234-5      08:00") + data + QStringLiteral("\r\n") +
                                   QStringLiteral("000010234567-8      08:05") + data + QStringLiteral("\r\n") +
                                   QStringLiteral("000010234567-8      12:00") + data + QStringLiteral("\r\n"))
                                      .toLatin1());
}

// The starting folder "/tarvelon/output" does not exist here: the dialog starts elsewhere
// and proposes no file called "output".
TEST_F(JanelasExportaTest, PontosSemAPastaInicialNaoPropoemONomeOutput)
{
    // The test has a meaning just where this folder is absent, so it stops here otherwise.
    ASSERT_FALSE(QFileInfo::exists(QDir::rootPath() + QStringLiteral("tarvelon/output")));
    TfmExportaPontos janela(conexao());
    janela.show();
    // Starts with a text the dialog would not propose: if the handler did not run or did not find
    // the field, the comparison with an empty name fails.
    QString nome = QStringLiteral("?");
    aoAbrirModal<QFileDialog>([&nome](QFileDialog* dialogo) {
        // This is the object name of the line edit in Qt's own file dialog; a native one would
        // have no such child.
        if (auto* campo = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nome = campo->text();
        static_cast<QDialog*>(dialogo)->reject();
    });
    MensagensRoteirizadas mensagens; // cancelled: no box
    clica(janela, janela.actExportar);
    EXPECT_EQ(nome, QString());
    EXPECT_TRUE(mensagens.caixas().isEmpty());
}

TEST_F(JanelasExportaTest, AFDPedeOColetorEGravaOsPontosDoPeriodo)
{
    const QString data = QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
    linhaAfd(1, QStringLiteral("0000000013") + data + QStringLiteral("0805") + PisBruno);
    // Tomorrow at 00:00, just past the period, so it must be missing from the file.
    linhaAfd(2, QStringLiteral("0000000023") + QDate::currentDate().addDays(1).toString(QStringLiteral("ddMMyyyy")) +
                    QStringLiteral("0000") + PisBruno);
    TfExportaAFD janela(conexao());
    janela.show();
    {
        MensagensRoteirizadas mensagens;
        // Without a clock the export stops at this warning, before the save dialog.
        mensagens.espera(Tipo::Aviso, QStringLiteral("Favor escolher o coletor!"));
        clica(janela, janela.actExportar);
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    escolhe<TfmListaColetores>(janela.edColetor, 1); // "PORTARIA 7X", "PRISMA FABRICA"
    EXPECT_EQ(janela.edColetor->edNome->text(), QStringLiteral("PRISMA FABRICA"));
    const QString arquivo = pasta.filePath(QStringLiteral("afd"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo gerado com sucesso!"));
    salvaComo(arquivo);
    clica(janela, janela.actExportar);
    EXPECT_EQ(mensagens.pendentes(), 0);
    // Each line is the matricula in 15 digits, ddMMyy and HHmm, with no separators.
    EXPECT_EQ(LeArquivo(arquivo + QStringLiteral(".txt")),
              (QStringLiteral("000000012345678") + QDate::currentDate().toString(QStringLiteral("ddMMyy")) +
               QStringLiteral("0805\r\n"))
                  .toLatin1());
    // The button must be usable again once the export has ended.
    EXPECT_TRUE(janela.actExportar->isEnabled());
}

TEST_F(JanelasExportaTest, AFDSoSubstituiComSim)
{
    TfExportaAFD janela(conexao());
    janela.show();
    // The clock has to be chosen first, or the export would stop at the warning and not reach the
    // question about the file.
    escolhe<TfmListaColetores>(janela.edColetor, 1);
    const QString arquivo = pasta.filePath(QStringLiteral("afd.txt"));
    EXPECT_EQ(SubstituiSoComSim([&] { clica(janela, janela.actExportar); }, pasta.path(), QStringLiteral("afd"),
                                arquivo),
              QStringLiteral("O arquivo %1 já existe. Substituir?").arg(arquivo));
}

// Ana works for a second company too (one PIS, matricula 999), and Carla of the first
// shares her PIS. Today's punch of that PIS on the clock of the second company is hers
// there: one line, of matricula 999. With the clock linked to no company it names
// nobody: no line, and the operator is told.
TEST_F(JanelasExportaTest, AFDUmaLinhaPorPontoDoColaboradorDaEmpresaDoRelogio)
{
    const int outra = insere(QStringLiteral("insert into tbempresa (razaosocial, cpfcnpj) values (?, ?)"),
                             {QStringLiteral("EMPRESA DOIS"), QStringLiteral("22222222000191")});
    insere(QStringLiteral("insert into tbcolaborador (matricula, nome, pis, idempresa) values (?, ?, ?, ?)"),
           {QStringLiteral("00000000000000000999"), QStringLiteral("ANA"), PisAna, outra});
    // This link is what decides between the employees who share the PIS: it points the clock to
    // the second company, where that PIS is Ana's under matricula 999.
    insere(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (?, ?)"), {outra, relogioAfd});
    const QString data = QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
    linhaAfd(1, QStringLiteral("0000000013") + data + QStringLiteral("0805") + PisAna);
    linhaAfd(2, QStringLiteral("0000000023") + data + QStringLiteral("0900") + PisBruno);
    const QString dia = QDate::currentDate().toString(QStringLiteral("ddMMyy"));
    // Bruno's PIS has a single owner, so his line is the same in both cases, with or without the
    // link.
    const QByteArray doBruno = (QStringLiteral("000000012345678") + dia + QStringLiteral("0900\r\n")).toLatin1();

    TfExportaAFD janela(conexao());
    janela.show();
    escolhe<TfmListaColetores>(janela.edColetor, 1); // "PORTARIA 7X", "PRISMA FABRICA"
    // The order of the cases matters: the first needs the link made above, and the second runs
    // after it has been deleted.
    const struct
    {
        const char* caso;
        QString mensagem;
        QByteArray arquivo;
    } casos[] = {
        {"ligado à segunda empresa", QStringLiteral("Arquivo gerado com sucesso!"),
         (QStringLiteral("000000000000999") + dia + QStringLiteral("0805\r\n")).toLatin1() + doBruno},
        {"sem empresa",
         QStringLiteral("Arquivo gerado com sucesso!\n1 marcação(ões) não exportada(s): o PIS pertence a mais de "
                        "um colaborador e o relógio não está ligado à empresa de um só deles."),
         doBruno},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A file for each case, so no question about replacing comes between the export and its
        // message.
        const QString arquivo = pasta.filePath(QString::fromLatin1(c.caso) + QStringLiteral(".txt"));
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, c.mensagem);
        salvaComo(arquivo);
        clica(janela, janela.actExportar);
        EXPECT_EQ(mensagens.pendentes(), 0);
        EXPECT_EQ(LeArquivo(arquivo), c.arquivo);
        // Leaves the clock without a company for the next case. The window stays open with the
        // clock chosen, so the export must look the link up again each time.
        banco().executar(QStringLiteral("delete from tbempresarep"));
    }
}
