/*
 * Drives the backup window through its widgets: mouse clicks on the tool bar and the file button,
 * a file dialog answered by a handler, and message boxes checked against a script. The fixture
 * points the system folder at a temporary directory and fills one small table, so a test can pick
 * a file name, run the backup and read the script it wrote. One test covers the missing-file
 * warning and a data-only backup, the other a backup whose target folder has vanished.
 */
#include "core/backup/TfmBackupMySQL.h"
#include "core/Globais.h"
#include "core/settings/IniFile.h"
#include "tests/support/Arquivos.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using Mensagens::Tipo;

namespace {

void clica(QWidget* controle)
{
    QTest::mouseClick(controle, Qt::LeftButton, {}, controle->rect().center());
}

// The action must sit on ToolBar1, because clica dereferences the widget the tool bar holds for
// it.
void clicaAcao(QWidget* janela, QAction* acao)
{
    clica(janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->widgetForAction(acao));
}

class TfmBackupMySQLTest : public TesteComBanco
{
protected:
    void SetUp() override
    {
        Globais::PastaSistema = pasta.path() + QLatin1Char('/');
        banco().executar(
            QStringLiteral("create table if not exists tbum (id int not null, primary key (id))"));
        // With replace, rows 1 to 3 can be written again for the next test without a duplicate key
        // error.
        banco().executar(QStringLiteral("replace into tbum values (1), (2), (3)"));
    }

    // Chooses `nome` in the save dialog of "...".
    void escolhe(TfmBackupMySQL& janela, const QString& nome)
    {
        // The handler is registered before the click, since the click is what opens the dialog.
        aoAbrirModal<QFileDialog>([&](QFileDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Salvar Backup em"));
            EXPECT_EQ(d->directory().absolutePath(),
                      QDir(pasta.filePath(QStringLiteral("Backup"))).absolutePath());
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(nome);
            // QFileDialog redeclares accept() as protected, so the call goes through QDialog;
            // being virtual, it still runs the file dialog's own version.
            static_cast<QDialog*>(d)->accept();
        });
        clica(janela.btArquivo);
    }

    QTemporaryDir pasta;
    IniFile ini{pasta.filePath(QStringLiteral("sistema.ini"))};
};

} // namespace

TEST_F(TfmBackupMySQLTest, SemArquivoAvisaEComArquivoGeraOTipoEscolhido)
{
    TfmBackupMySQL janela(conexao(), ini);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_TRUE(janela.rbCompleto->isChecked());
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Aviso, QStringLiteral("Favor escolher um local para salvar o backup"));
        clicaAcao(&janela, janela.actBackup);
        EXPECT_EQ(mensagens.pendentes(), 0);
        EXPECT_EQ(mensagens.caixas().constFirst().titulo, QStringLiteral("Aviso"));
        EXPECT_TRUE(janela.edArquivo->hasFocus());
    }

    escolhe(janela, QStringLiteral("dados"));
    // The name was typed without an extension, so "dados" has to come back as "dados.txt".
    const QString arquivo = pasta.filePath(QStringLiteral("Backup/dados.txt"));
    EXPECT_EQ(janela.edArquivo->text(), arquivo);
    clica(janela.rbDados);
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Backup realizado com sucesso"));
    clicaAcao(&janela, janela.actBackup);
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(mensagens.caixas().constFirst().titulo, QStringLiteral("Aviso"));
    const QString script = QString::fromUtf8(LeArquivo(arquivo));
    // The data-only choice must write the rows but no table definition; row 3 stands for the three
    // inserted in SetUp.
    EXPECT_TRUE(script.contains(QStringLiteral("insert into `tbum` (`id`) values ('3');")));
    EXPECT_FALSE(script.contains(QStringLiteral("create table")));
    EXPECT_EQ(janela.pbTabelas->value(), janela.pbTabelas->maximum());
    EXPECT_TRUE(janela.actBackup->isEnabled());
}

TEST_F(TfmBackupMySQLTest, DepoisDeUmErroBackupVoltaHabilitadoEOCursorNormal)
{
    TfmBackupMySQL janela(conexao(), ini);
    janela.show();
    escolhe(janela, QStringLiteral("copia.txt"));
    // The folder goes before the backup runs.
    ASSERT_TRUE(QDir(pasta.filePath(QStringLiteral("Backup"))).removeRecursively());
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    clicaAcao(&janela, janela.actBackup);
    // This is an ASSERT because the lines below read the first box and need the list not to be
    // empty.
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_EQ(mensagens.caixas().constFirst().tipo, Tipo::Erro);
    EXPECT_TRUE(mensagens.caixas().constFirst().texto.contains(QStringLiteral("copia.txt")));
    EXPECT_TRUE(janela.actBackup->isEnabled());
    // A null override cursor means that each cursor set during the failed run was also restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
