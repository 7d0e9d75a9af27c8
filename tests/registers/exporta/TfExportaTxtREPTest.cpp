/*
 * Operates the window that exports employees to USB files as a user would, and checks the boxes
 * shown and the files left in the destination folder. The fixture registers one PRISMA clock that
 * holds Ana's PIS, opens the clock's record and shows the window with Ana in row 0 and Bruno in
 * row 1, both marked. The tests mark rows, change them through the pop-up, choose a model and a
 * folder, and export. One of them gives up root's file privileges for a while, so that a read-only
 * folder refuses the write.
 */
#include "registers/exporta/TfExportaTxtREP.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "tests/registers/exporta/ColaboradoresUSBTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

// While alive, this thread does without the capabilities that let root write into any
// folder, so a read-only folder is one for root too.
class SemSuperarPermissoes
{
public:
    SemSuperarPermissoes()
    {
        // This version of the call works on two 32-bit blocks, hence the arrays of two.
        cabecalho_.version = _LINUX_CAPABILITY_VERSION_3;
        // If the current state cannot be read, nothing is changed and `ativo_` stays false, so the
        // destructor has nothing to restore.
        if (syscall(SYS_capget, &cabecalho_, antes_) != 0)
            return;
        __user_cap_data_struct depois[2] = {antes_[0], antes_[1]};
        // Just the effective bits are cleared. The permitted ones stay, and they are what lets the
        // destructor raise the same capabilities again.
        depois[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        ativo_ = syscall(SYS_capset, &cabecalho_, depois) == 0;
    }
    ~SemSuperarPermissoes()
    {
        // Puts back the saved state, and only when the constructor did change it.
        if (ativo_)
            syscall(SYS_capset, &cabecalho_, antes_);
    }
    // A copy would restore the capabilities a second time, perhaps while the first object still
    // needs them lowered.
    SemSuperarPermissoes(const SemSuperarPermissoes&) = delete;
    SemSuperarPermissoes& operator=(const SemSuperarPermissoes&) = delete;

private:
    __user_cap_header_struct cabecalho_{};
    __user_cap_data_struct antes_[2]{};
    bool ativo_ = false;
};

// Keeps the window and the data module alive for one test, with helpers that act on the list by
// row number.
class TfExportaTxtREPTest : public ColaboradoresUSBTeste
{
protected:
    void SetUp() override
    {
        ColaboradoresUSBTeste::SetUp();
        banco().executar(QStringLiteral("delete from tbcoletor"));
        const int relogio = insere(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ativo) values "
                                                  "('Portaria', 'PRISMA', 'S')"));
        // The clock holds Ana's PIS.
        banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values ('012345678901', '%1')")
                             .arg(relogio));
        Globais::TipoBanco = 0;
        Globais::SufixoNoLock.clear();
        dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_usb"));
        dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
        dm->ConexaoBD.configura(banco().parametros());
        ASSERT_TRUE(dm->ConexaoBD.abre());
        // The clock's id must be set before the dataset opens, since it selects the record that
        // the window works on.
        dm->tbColetor->setParametro(QStringLiteral("pidcoletor"), relogio);
        dm->tbColetor->abrir();
        dmDados = dm.get();
        janela = std::make_unique<TfExportaTxtREP>(*dm);
        janela->show();
        // Clicks are aimed at positions on the screen, so the window has to be shown and laid out
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        ASSERT_EQ(lista().topLevelItemCount(), 2);
        // A folder of its own, apart from the settings file, so that the tests can require it to
        // be empty.
        destino = pasta.path() + QStringLiteral("/destino");
        ASSERT_TRUE(QDir().mkpath(destino));
    }
    void TearDown() override
    {
        // The window was built on the data module, so it goes first; then the global pointer, and
        // the module last.
        janela.reset();
        dmDados = nullptr;
        dm.reset();
    }

    QTreeWidget& lista() const { return *janela->lvColaboradoresRep; }
    // The rectangle is in viewport coordinates, which is why the mouse events are sent to the
    // viewport and not to the list.
    QPoint centro(int linha) const
    {
        return lista().visualRect(lista().model()->index(linha, 0)).center();
    }
    void clica(int linha, Qt::KeyboardModifiers teclas = {}) const
    {
        QTest::mouseClick(lista().viewport(), Qt::LeftButton, teclas, centro(linha));
    }
    // Selects the row and toggles its box with the space bar.
    void marca(int linha) const
    {
        clica(linha);
        QTest::keyClick(&lista(), Qt::Key_Space);
    }
    bool marcada(int linha) const { return lista().topLevelItem(linha)->checkState(0) == Qt::Checked; }
    // Column 5 shows whether the fingerprint is verified and column 6 the operation.
    QString coluna(int linha, int c) const { return lista().topLevelItem(linha)->text(c); }
    // Opens the list's pop-up over a row and runs its item `texto` (of `submenu` when given).
    void popup(int linha, const QString& texto, const QString& submenu = {}) const
    {
        const QPoint local = centro(linha);
        // The event is sent straight to the viewport, with the position in both local and global
        // coordinates, because a simulated right click would not produce it on its own.
        QContextMenuEvent evento(QContextMenuEvent::Mouse, local, lista().viewport()->mapToGlobal(local));
        QApplication::sendEvent(lista().viewport(), &evento);
        QMenu* menu = janela->pmColaboradores;
        ASSERT_TRUE(menu->isVisible());
        QMenu* alvo = menu;
        if (!submenu.isEmpty()) {
            // Reset so that a submenu that is not found fails the check below instead of searching
            // the main menu.
            alvo = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == submenu)
                    alvo = a->menu();
        }
        ASSERT_NE(alvo, nullptr);
        for (QAction* a : alvo->actions())
            if (a->text() == texto) {
                // Closed before the action runs, as when a user picks an item, so the open menu
                // does not hold the input.
                menu->hide();
                a->trigger();
                return;
            }
        FAIL() << "sem item " << texto.toStdString();
    }
    void escolheModelo(const QString& item) const
    {
        QTest::mouseClick(janela->cbModelo, Qt::LeftButton);
        QTest::keyClick(janela->cbModelo, Qt::Key_Home);
        // Starts from the first item and goes down at most seven times; if the model is not found,
        // the check at the end fails.
        for (int i = 0; i < 7 && janela->cbModelo->currentText() != item; ++i)
            QTest::keyClick(janela->cbModelo, Qt::Key_Down);
        QTest::keyClick(janela->cbModelo, Qt::Key_Return);
        ASSERT_EQ(janela->cbModelo->currentText(), item);
    }
    void pastaDestino(const QString& texto) const
    {
        // Selected first, so that the typing replaces the old path instead of adding to it.
        janela->edSalvarEm->selectAll();
        QTest::keyClicks(janela->edSalvarEm, texto);
    }
    void exporta() const { QTest::mouseClick(janela->btExportar, Qt::LeftButton); }

    QTemporaryDir pasta;
    QString destino;
    std::unique_ptr<TdmDados> dm;
    std::unique_ptr<TfExportaTxtREP> janela;
};

} // namespace

// No folder, or one that does not exist: the warning, nothing written.
TEST_F(TfExportaTxtREPTest, PastaVaziaOuInexistente)
{
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Aviso, QStringLiteral("Favor informar o local a salvar!"))
        .espera(Tipo::Aviso, QStringLiteral("Caminho informado é inválido!"));
    // Spaces alone count as no folder at all.
    pastaDestino(QStringLiteral("   "));
    exporta();
    // The missing folder is refused, not created.
    pastaDestino(destino + QStringLiteral("/nao-existe"));
    exporta();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_TRUE(QDir(destino).isEmpty());
}

// The operator marks and sets rows as the pop-up and Shift say; the marked rows reach the
// Henry files, the name without its "["; No to the question keeps the old file.
TEST_F(TfExportaTxtREPTest, ExportaAsMarcadasComoOOperadorDefiniu)
{
    // Without Shift, "Exclusão" only where the clock holds the PIS (Ana, row 0).
    clica(1);
    // Bruno's PIS is not in tbcolabrep, so his row keeps "Inclusão".
    popup(1, QStringLiteral("Exclusão"), QStringLiteral("Operação"));
    EXPECT_EQ(coluna(1, 6), QStringLiteral("Inclusão"));
    clica(0);
    popup(0, QStringLiteral("Exclusão"), QStringLiteral("Operação"));
    EXPECT_EQ(coluna(0, 6), QStringLiteral("Exclusão"));
    // With Shift, every marked row.
    QTest::keyPress(lista().viewport(), Qt::Key_Shift, Qt::ShiftModifier);
    // Shift stays pressed through both pop-ups. Both rows are still marked, so each choice reaches
    // Ana and Bruno although the menu was opened over Ana.
    popup(0, QStringLiteral("Edição"), QStringLiteral("Operação"));
    popup(0, QStringLiteral("Não"), QStringLiteral("Verifica digital"));
    QTest::keyRelease(lista().viewport(), Qt::Key_Shift);
    EXPECT_EQ(coluna(0, 6) + coluna(1, 6), QStringLiteral("EdiçãoEdição"));
    EXPECT_EQ(coluna(0, 5) + coluna(1, 5), QStringLiteral("NãoNão"));
    marca(1); // Bruno off

    pastaDestino(destino);
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivos gerados com sucesso!"));
        exporta();
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    // A single record, Ana's, because Bruno was unmarked just before.
    EXPECT_EQ(LeArquivo(destino + QStringLiteral("/rep_colaborador.txt")),
              QByteArray("1+1+A[012345678901[Ana Souza[0[2[00000000000000012345}104660"));
    EXPECT_EQ(LeArquivo(destino + QStringLiteral("/rep_biometria.txt")),
              LeArquivo(ArquivoReferencia(__FILE__, "henry_biometria.txt")));

    // A refill marks every row again; No to the first question writes nothing.
    QTest::keyClicks(janela->edPesquisa, QStringLiteral("x"));
    QTest::keyClick(janela->edPesquisa, Qt::Key_Backspace);
    // The refill comes some time after the typing. Bruno's row was unmarked, so its mark coming
    // back tells that the new list is in place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return marcada(1); }, 3000));
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Arquivo de colaboradores já existe. Deseja sobrescrever?"),
                         Resposta::Nao);
        exporta();
        EXPECT_EQ(mensagens.pendentes(), 0);
    }
    // Bruno is marked again, so a file written now would hold him too; the same bytes show that
    // "Não" stopped the export.
    EXPECT_EQ(LeArquivo(destino + QStringLiteral("/rep_colaborador.txt")),
              QByteArray("1+1+A[012345678901[Ana Souza[0[2[00000000000000012345}104660"));
}

// A Shift-click toggles the boxes from the row clicked before to this one.
TEST_F(TfExportaTxtREPTest, ShiftCliqueInverteAFaixa)
{
    // Marks the start of the range; this plain click selects the row without changing its box.
    clica(0);
    QTest::keyPress(lista().viewport(), Qt::Key_Shift, Qt::ShiftModifier);
    clica(1, Qt::ShiftModifier);
    QTest::keyRelease(lista().viewport(), Qt::Key_Shift);
    // Both boxes began marked, so toggling the range clears them, and inverting below brings both
    // back.
    EXPECT_FALSE(marcada(0));
    EXPECT_FALSE(marcada(1));
    popup(0, QStringLiteral("Inverter seleção"));
    EXPECT_TRUE(marcada(0) && marcada(1));
}

// A folder that cannot be written: the message, the old files as they were, no success.
TEST_F(TfExportaTxtREPTest, PastaSemPermissaoMantemOsArquivosAntigos)
{
    escolheModelo(QStringLiteral("ControlID"));
    const QString usuarios = destino + QStringLiteral("/usuarios");
    {
        QFile antigo(usuarios);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo\r\n");
    }
    // Read and enter only: files in the folder can be opened, but none can be created or renamed
    // there.
    ASSERT_TRUE(QFile::setPermissions(destino, QFile::ReadOwner | QFile::ExeOwner));
    pastaDestino(destino);
    {
        // Lasts until the end of this block, so the folder is refused to root as well during the
        // export and becomes normal again afterwards.
        SemSuperarPermissoes semRoot;
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Arquivo já existe. Deseja sobrescrever?"), Resposta::Sim);
        // The error ends with a text from the system, which can vary. Any box is therefore
        // accepted here, and its type and opening words are checked below.
        mensagens.aceitaQualquer();
        exporta();
        // The question and the error: no message of success comes after them.
        ASSERT_EQ(mensagens.caixas().size(), 2);
        EXPECT_EQ(mensagens.caixas().at(1).tipo, Tipo::Erro);
        EXPECT_TRUE(mensagens.caixas().at(1).texto.startsWith(
            QStringLiteral("Não foi possível gravar o arquivo de exportação. Mensagem: ")))
            << mensagens.caixas().at(1).texto.toStdString();
    }
    // Given back for the second export, and so that the temporary folder can be removed at the
    // end.
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(LeArquivo(usuarios), QByteArray("antigo\r\n"));
    // The failed write must leave no partial or temporary file beside the old one.
    EXPECT_EQ(QDir(destino).entryList(QDir::Files), QStringList({"usuarios"}));

    // Writable again: the file of the reference, password 8062 and rfid 6816404 included.
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Pergunta, QStringLiteral("Arquivo já existe. Deseja sobrescrever?"), Resposta::Sim)
            .espera(Tipo::Informacao, QStringLiteral("Arquivo gerado com sucesso!"));
        exporta();
    }
    EXPECT_EQ(LeArquivo(usuarios), LeArquivo(ArquivoReferencia(__FILE__, "usuarios-pis")));
}

// A code holding a separator refuses the export with a message; nothing is written.
TEST_F(TfExportaTxtREPTest, CodigoComSeparadorRecusaComMensagem)
{
    // The "+" separates fields in the Henry files, as in "1+1+A[", so a matricula holding it would
    // break the record.
    banco().executar(QStringLiteral("update tbcolaborador set matricula = '0000000000000001234+' "
                                    "where nome = 'Bruno Lima'"));
    // The list was filled before the change, so it is read again for the new matricula to reach
    // the export.
    janela->AtualizaLista();
    pastaDestino(destino);
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Erro, QStringLiteral("O campo Matrícula do colaborador Bruno Lima contém um caractere não "
                                                "permitido (+ [ ] { } ; ou de controle)."));
    exporta();
    EXPECT_EQ(mensagens.pendentes(), 0);
    // Ana's data is valid, but a single refused employee keeps the whole export from writing.
    EXPECT_TRUE(QDir(destino).isEmpty());
}
