/*
 * Checks that stored clock records can be written out again, through the ReemissaoAFD functions
 * and through the TfReemissao window. The fixture stores thirty punches for a fresh clock, and a
 * test that needs a header first links an employer to it. Records are then picked by NSR or by
 * period and written to a temporary folder, where the bytes are compared with reference files or
 * with the punches themselves. The window tests drive the same path with clicks and keys, with
 * message and dialog answers prepared before the click that needs them.
 */
#include "registers/afd/ReemissaoAFD.h"
#include "registers/afd/TfReemissao.h"

#include "core/util/Erros.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QFile>
#include <QFileDialog>
#include "tests/support/SubstituicaoClicada.h"
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QVariant>
#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

// Fixed moment handed to Grava, so that the output does not change with the day the test runs.
const QDateTime GravadoEm(QDate(2026, 1, 5), QTime(10, 30));

// Thirty punches: NSR 1-10 on 01/01/2026, 11-20 on 02/01, 21-30 on 03/01.
QList<RegistroAFD> Pontos()
{
    // A line is the NSR in nine digits, the type '3', the date as ddmmyyyy, the time as hhmm and
    // twelve fixed digits. NSR 11 gives day (11 - 1) / 10 + 1 = 2 and time 0811, hence
    // 0000000113020120260811012345678900. The time stays valid because 800 + nsr ends at 0830.
    QList<RegistroAFD> pontos;
    for (int nsr = 1; nsr <= 30; ++nsr) {
        const QString dia = QStringLiteral("%1").arg((nsr - 1) / 10 + 1, 2, 10, QLatin1Char('0')) + QStringLiteral("012026");
        pontos.append({nsr, (QStringLiteral("%1").arg(nsr, 9, 10, QLatin1Char('0')) + u'3' + dia +
                             QStringLiteral("%1").arg(800 + nsr, 4, 10, QLatin1Char('0')) +
                             QStringLiteral("012345678900"))
                                .toLatin1()});
    }
    return pontos;
}

// A file that cannot be opened reads as an empty array, the same as an empty file, so tests about
// existence ask QFile::exists instead.
QByteArray Le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReemissaoAFDTest : public TesteComEsquema
{
protected:
    // Leaves one clock with its punches and no employer; vinculaEmpresa() adds that part, so a
    // test can also run without it. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        for (const char* tabela : {"tbafd", "tbempresarep", "tbconfigprisma", "tbcoletor", "tbempresa"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        QSqlQuery q(conexao());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ativo) values "
                                          "('Portaria', 'PRISMA', 'S')")));
        relogio_ = q.lastInsertId().toInt();
        GravaRegistrosAFD(conexao(), relogio_).grava(Pontos());
        ASSERT_TRUE(pasta_.isValid());
    }

    // Adds the company, its link to the clock and the clock's REP number. Call it before reemite()
    // when a file is expected.
    void vinculaEmpresa()
    {
        QSqlQuery q(conexao());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, cei) values "
                                          "('EMPRESA TESTE LTDA', 'J', '12345678000190', '')")));
        const int empresa = q.lastInsertId().toInt();
        banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                             .arg(empresa)
                             .arg(relogio_));
        banco().executar(
            QStringLiteral("insert into tbconfigprisma (idcoletor, nr_rep) values (%1, '00004000000001234')")
                .arg(relogio_));
    }

    // Writes the given lines under the employer read from the database and returns the bytes of
    // the file. An exception from either step passes through to the caller.
    QByteArray reemite(const QList<QByteArray>& linhas, const char* nome)
    {
        const QString arquivo = pasta_.filePath(QString::fromLatin1(nome));
        ReemissaoAFD::Grava(arquivo, ReemissaoAFD::Empregador(conexao(), relogio_), linhas, GravadoEm);
        return Le(arquivo);
    }

    int relogio_ = 0;
    // The folder is deleted with the fixture object, and gtest builds a new one per test, so no
    // file carries over to the next test.
    QTemporaryDir pasta_;
};

} // namespace

TEST_F(ReemissaoAFDTest, PorNsrEPorPeriodoComoOsArquivosDeReferencia)
{
    vinculaEmpresa();
    // NSR 5 to 20 starts and ends in the middle of a day, so the cut cannot come from dates.
    const QByteArray porNsr = reemite(ReemissaoAFD::LinhasPorNsr(conexao(), relogio_, 5, 20), "nsr.txt");
    EXPECT_EQ(porNsr, Le(ArquivoReferencia(__FILE__, "reemissao-nsr-5-20.txt")));
    const QByteArray porDias = reemite(
        ReemissaoAFD::LinhasPorPeriodo(conexao(), relogio_, QDate(2026, 1, 2), QDate(2026, 1, 3)), "dias.txt");
    EXPECT_EQ(porDias, Le(ArquivoReferencia(__FILE__, "reemissao-02-03.txt")));
    // An inverted range gives an empty list, not an error; the window turns this into a message.
    EXPECT_TRUE(ReemissaoAFD::LinhasPorNsr(conexao(), relogio_, 20, 5).isEmpty());
}

// Without a link or settings the clock's REP number is not known: a header without it
// would identify no REP, so no file is written.
TEST_F(ReemissaoAFDTest, SemVinculoOuSemConfiguracaoNaoGravaArquivo)
{
    EXPECT_THROW(reemite(ReemissaoAFD::LinhasPorNsr(conexao(), relogio_, 1, 2), "branco.txt"), ErroSistema);
    EXPECT_FALSE(QFile::exists(pasta_.filePath(QStringLiteral("branco.txt"))));
}

// LeNsr reports through its result: erro holds the text for the operator, valor the number. The
// flag chooses which box the text names, true for the initial one. Eleven digits are refused, as
// an NSR has nine in the record.
TEST(ReemissaoAFDNsrTest, CaixasDeNsr)
{
    EXPECT_EQ(ReemissaoAFD::LeNsr(QString(), true).erro, QStringLiteral("Informe o NSR inicial!"));
    EXPECT_EQ(ReemissaoAFD::LeNsr(QString(), false).erro, QStringLiteral("Informe o NSR final!"));
    EXPECT_EQ(ReemissaoAFD::LeNsr(QStringLiteral("99999999999"), true).erro, QStringLiteral("NSR inicial inválido!"));
    EXPECT_EQ(ReemissaoAFD::LeNsr(QStringLiteral("42"), false).valor, 42);
}

// "re" typed names re.txt, which exists: the question comes for it, and only "Sim" replaces it.
TEST_F(ReemissaoAFDTest, ReemitirSobreArquivoExistenteSoComSim)
{
    vinculaEmpresa();
    TfReemissao janela(conexao(), relogio_, QStringLiteral("Portaria"));
    janela.show();
    QTabBar* abas = janela.PageControl1->tabBar();
    // The NSR boxes are on the second tab, which must be in front before keys are sent to them.
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
    QTest::keyClicks(janela.edNsrInicial, QStringLiteral("1"));
    QTest::keyClicks(janela.edNsrFinal, QStringLiteral("5"));
    // The button that the toolbar made for the action is clicked, so the test takes the operator's
    // way and does not trigger the action directly.
    QWidget* exportar = janela.findChild<QToolBar*>()->widgetForAction(janela.actExportar);
    const QString arquivo = pasta_.filePath(QStringLiteral("re.txt"));
    EXPECT_EQ(SubstituiSoComSim([&] { QTest::mouseClick(exportar, Qt::LeftButton); }, pasta_.path(),
                                QStringLiteral("re"), arquivo),
              QStringLiteral("O arquivo %1 já existe. Substituir?").arg(arquivo));
    // The typed name without its suffix must not be left behind as a second file.
    EXPECT_FALSE(QFile::exists(pasta_.filePath(QStringLiteral("re"))));
}

TEST_F(ReemissaoAFDTest, JanelaPorNsrComoOOperador)
{
    vinculaEmpresa();
    TfReemissao janela(conexao(), relogio_, QStringLiteral("Portaria"));
    janela.show();
    EXPECT_EQ(janela.Label6->text(), QStringLiteral("Portaria"));
    QTabBar* abas = janela.PageControl1->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
    ASSERT_EQ(janela.PageControl1->currentIndex(), 1);
    QWidget* exportar = janela.findChild<QToolBar*>()->widgetForAction(janela.actExportar);

    janela.edNsrInicial->selectAll();
    // selectAll() makes the typed text replace whatever the box held.
    QTest::keyClicks(janela.edNsrInicial, QStringLiteral("2x0")); // the letter is not taken
    EXPECT_EQ(janela.edNsrInicial->text(), QStringLiteral("20"));
    janela.edNsrFinal->selectAll();
    // With 20 still in the initial box the range is 20 to 5, which selects nothing, so the window
    // reports that there is no information.
    QTest::keyClicks(janela.edNsrFinal, QStringLiteral("5"));
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Nenhuma informação disponível"));
        QTest::mouseClick(exportar, Qt::LeftButton);
        // Zero pending shows that the expected message did appear.
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    janela.edNsrInicial->selectAll();
    // Empties the initial box, so the next click stops at its message while the final box still
    // holds 5.
    QTest::keyClick(janela.edNsrInicial, Qt::Key_Backspace);
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Informe o NSR inicial!"));
        QTest::mouseClick(exportar, Qt::LeftButton);
    }
    QTest::keyClicks(janela.edNsrInicial, QStringLiteral("3"));
    const QString arquivo = pasta_.filePath(QStringLiteral("reemitido"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo gerado com sucesso!"));
    // Prepared before the click because the file dialog is modal: the click does not return until
    // the dialog closes. accept() is protected in QFileDialog but public in QDialog, hence the
    // cast; being virtual, the file dialog's own version still runs.
    aoAbrirModal<QFileDialog>([&](QFileDialog* dialogo) {
        dialogo->selectFile(arquivo);
        static_cast<QDialog*>(dialogo)->accept();
    });
    QTest::mouseClick(exportar, Qt::LeftButton);
    EXPECT_EQ(mensagens.pendentes(), 0);
    // The name was chosen without a suffix, and .txt is expected to have been added. Lines end in
    // CR LF, so splitting at LF leaves a CR on each line and an empty piece after the last one.
    const QList<QByteArray> linhas = Le(arquivo + QStringLiteral(".txt")).split('\n');
    ASSERT_EQ(linhas.size(), 3 + 2 + 1); // header, NSR 3 to 5, trailer, the last line end
    // Index 1 is the first record after the header, and index 2 of Pontos() is NSR 3, the start of
    // the range.
    EXPECT_EQ(linhas.at(1), Pontos().at(2).linha + '\r');
}
