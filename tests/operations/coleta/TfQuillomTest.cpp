/*
 * Checks the period and file choices of a collection dialog by working it with mouse and keyboard.
 * Each test gets a new window over its own temporary folder, with a file name already filled in.
 * Scripted answers stand in for the operator when the dialog raises a box, and the outcome is read
 * from its fields, its result and whether it is still on screen.
 */
#include "operations/coleta/TfQuillom.h"

#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

class TfQuillomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        janela.Edit1->setText(pasta.filePath(QStringLiteral("AFD00004004330054321_261216.txt")));
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    }
    static void clica(QWidget* controle) { QTest::mouseClick(controle, Qt::LeftButton, {}, controle->rect().center()); }
    // A check box takes a click on its box, at its left end.
    static void marca(QCheckBox* caixa) { QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(8, caixa->height() / 2)); }
    // Moves the year of a date edit with the arrow keys, as an operator does.
    static void mudaAno(QDateEdit* edit, Qt::Key seta)
    {
        // End moves to the last section of the date, the year, and the arrow then steps that
        // section by one.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, seta);
    }
    // A refused click leaves the window on screen, so acceptance needs both the result and the
    // closing.
    bool aceito() const { return janela.result() == QDialog::Accepted && janela.isHidden(); }

    // Declared before the window, whose initialiser needs the path; members are built in this
    // order and destroyed in reverse.
    QTemporaryDir pasta;
    TfQuillom janela{pasta.path()};
};

} // namespace

TEST_F(TfQuillomTest, PeriodoDesligadoAteMarcarEDatasDeHoje)
{
    EXPECT_EQ(janela.edInicio->date(), QDate::currentDate());
    EXPECT_EQ(janela.edFim->date(), QDate::currentDate());
    EXPECT_FALSE(janela.edInicio->isEnabled());
    marca(janela.CheckBox1);
    EXPECT_TRUE(janela.CheckBox1->isChecked());
    EXPECT_TRUE(janela.edInicio->isEnabled());
    EXPECT_TRUE(janela.edFim->isEnabled());
    marca(janela.CheckBox1);
    EXPECT_FALSE(janela.edFim->isEnabled());
}

TEST_F(TfQuillomTest, ColetarConfereDatasNomeEArquivoExistente)
{
    MensagensRoteirizadas mensagens;
    // With the filter off the dates are not compared.
    mudaAno(janela.edFim, Qt::Key_Down);
    EXPECT_EQ(janela.edFim->date(), QDate::currentDate()); // disabled: unchanged
    marca(janela.CheckBox1);
    // The start stays today and the end goes back a year, as in 5 March 2024 against 5 March 2023,
    // so the period is reversed.
    mudaAno(janela.edFim, Qt::Key_Down);
    ASSERT_EQ(janela.edFim->date(), QDate::currentDate().addYears(-1));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Data inicial é maior que a data final. Favor redefinir"));
    clica(janela.Button1);
    EXPECT_FALSE(janela.isHidden());

    mudaAno(janela.edFim, Qt::Key_Up); // equal days are accepted
    // The dates are in order again, so the click gets past their check and reaches the empty name.
    janela.Edit1->clear();
    mensagens.espera(Tipo::Informacao, QStringLiteral("Defina o nome do arquivo"));
    clica(janela.Button1);
    EXPECT_FALSE(janela.isHidden());

    const QString existente = pasta.filePath(QStringLiteral("AFD.txt"));
    // An empty file is enough, since only its existence matters; the temporary QFile closes it at
    // once.
    QFile(existente).open(QIODevice::WriteOnly);
    QTest::keyClicks(janela.Edit1, existente);
    // The question names the file without folder or extension: "AFD.txt" is asked about as "AFD".
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Arquivo AFD já existe. Deseja substituir?"), Resposta::Nao);
    clica(janela.Button1);
    EXPECT_FALSE(janela.isHidden());
    mensagens.espera(Tipo::Pergunta, QStringLiteral("Arquivo AFD já existe. Deseja substituir?"), Resposta::Sim);
    clica(janela.Button1);
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_TRUE(aceito());
}

TEST_F(TfQuillomTest, EscolhaDoArquivoGanhaTxtSemExtensao)
{
    QString pastaDoDialogo;
    // Registered before the click, because the click does not return until the file dialog closes.
    aoAbrirModal<QFileDialog>([&](QFileDialog* dialogo) {
        EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Salvar AFD como..."));
        pastaDoDialogo = dialogo->directory().absolutePath();
        dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("coleta"));
        // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
        // still runs the file dialog's own version.
        static_cast<QDialog*>(dialogo)->accept();
    });
    clica(janela.SpeedButton1);
    EXPECT_EQ(pastaDoDialogo, QDir(pasta.path()).absolutePath());
    EXPECT_EQ(janela.Edit1->text(), pasta.filePath(QStringLiteral("coleta.txt")));

    clica(janela.Button2);
    EXPECT_EQ(janela.result(), QDialog::Rejected);
}
