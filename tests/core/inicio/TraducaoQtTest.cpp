#include "core/inicio/TraducaoQt.h"
#include "core/ui/Mensagens.h"
#include "tests/support/Modal.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

QString semAtalho(QString texto)
{
    return texto.remove(u'&');
}

} // namespace

TEST(TraducaoQt, CarregaUmaVez)
{
    ASSERT_TRUE(CarregaTraducaoQt());
    ASSERT_TRUE(CarregaTraducaoQt());
    EXPECT_EQ(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST(TraducaoQt, PerguntaTemSimENao)
{
    ASSERT_TRUE(CarregaTraducaoQt());
    QString sim;
    QString nao;
    aoAbrirModal<QMessageBox>([&](QMessageBox* box) {
        sim = semAtalho(box->button(QMessageBox::Yes)->text());
        nao = semAtalho(box->button(QMessageBox::No)->text());
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(Mensagens::pergunta(QStringLiteral("Deseja realmente sair?")));
    EXPECT_EQ(sim, QStringLiteral("Sim"));
    EXPECT_EQ(nao, QStringLiteral("Não"));
}

TEST(TraducaoQt, DialogoDeArquivoFalaPortugues)
{
    ASSERT_TRUE(CarregaTraducaoQt());
    QFileDialog dialogo;
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    const auto* botoes = dialogo.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(botoes, nullptr);
    const struct
    {
        QString visto;
        QString esperado;
    } casos[] = {
        {dialogo.windowTitle(), QStringLiteral("Salvar como")},
        {dialogo.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("Procurar em:")},
        {semAtalho(botoes->button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Cancelar")},
        {semAtalho(botoes->button(QDialogButtonBox::Save)->text()), QStringLiteral("Salvar")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.visto, c.esperado);
    // The dates of its columns too.
    EXPECT_EQ(QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat), QStringLiteral("05/03/2024"));
    EXPECT_EQ(QLocale().monthName(3), QStringLiteral("março"));
}
