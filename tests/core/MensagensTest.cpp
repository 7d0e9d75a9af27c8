#include "core/ui/Mensagens.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

TEST(Mensagens, DubleRegistraEResponde)
{
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Pergunta, QStringLiteral("Deseja realmente sair?"), Resposta::Nao)
        .espera(Tipo::Aviso, QStringLiteral("Forneça a Configuração do Banco de Dados !"));
    EXPECT_FALSE(Mensagens::pergunta(QStringLiteral("Deseja realmente sair?")));
    Mensagens::aviso(QStringLiteral("Forneça a Configuração do Banco de Dados !"));
    ASSERT_EQ(caixas.caixas().size(), 2);
    EXPECT_EQ(caixas.caixas()[1].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(caixas.pendentes(), 0);
}

TEST(Mensagens, CaixaRealRespondeAoBotaoClicado)
{
    aoAbrirModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Confirma a exclusão do registro?"));
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(Mensagens::pergunta(QStringLiteral("Confirma a exclusão do registro?"), {}, false));
}

// The window manager draws the title in bold beside its icon and buttons: under
// openbox "Tarvelon Configurador REP" shows whole from about 100 pixels beyond its
// bold advance (at 14-pixel lines), and Qt alone gives 50.
TEST(Mensagens, CaixaRealMostraOTituloInteiro)
{
    const QString titulos[] = {QStringLiteral("Tarvelon Configurador REP"), QStringLiteral("Aviso"),
                               QStringLiteral("Uma janela de título bem mais comprido que o do programa")};
    for (const QString& titulo : titulos) {
        SCOPED_TRACE(titulo.toStdString());
        int largura = 0;
        aoAbrirModal<QMessageBox>([&](QMessageBox* box) {
            largura = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        Mensagens::erro(QStringLiteral("Falha"), titulo);
        QFont fonte = QApplication::font("QMdiSubWindowTitleBar");
        fonte.setBold(true);
        const QFontMetrics medidas(fonte);
        EXPECT_GE(largura, medidas.horizontalAdvance(titulo) + 15 * medidas.height() / 2);
    }
}

// A box raised by a modal window belongs to it (even when the window manager activated
// no window) and is kept on top while a window shown is (the dialog itself or a driver's
// status panel); texts from clocks and files are never markup.
TEST(Mensagens, CaixaRealPertenceAJanelaQueALevantouEMostraTextoSimples)
{
    const QString texto = QStringLiteral("Resposta: <b>ERRO</b> & 1 < 2");
    struct Caso
    {
        bool dialogoNoTopo;
        bool painelNoTopo;
    };
    for (const Caso c : {Caso{false, false}, Caso{true, false}, Caso{false, true}}) {
        const bool noTopo = c.dialogoNoTopo || c.painelNoTopo;
        SCOPED_TRACE(c.dialogoNoTopo);
        SCOPED_TRACE(c.painelNoTopo);
        QDialog dialogo;
        dialogo.setWindowFlag(Qt::WindowStaysOnTopHint, c.dialogoNoTopo);
        QWidget painel(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        painel.setVisible(c.painelNoTopo);
        QWidget* dono = nullptr;
        bool caixaNoTopo = !noTopo;
        Qt::TextFormat formato = Qt::AutoText;
        aoAbrirModal<QDialog>([&](QDialog* d) {
            QApplication::setActiveWindow(nullptr);
            aoAbrirModal<QMessageBox>([&](QMessageBox* box) {
                dono = box->parentWidget();
                caixaNoTopo = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                formato = box->textFormat();
                EXPECT_EQ(box->text(), texto);
                box->button(QMessageBox::Ok)->click();
            });
            Mensagens::informacao(texto);
            d->accept();
        });
        dialogo.exec();
        EXPECT_EQ(dono, &dialogo);
        EXPECT_EQ(caixaNoTopo, noTopo);
        EXPECT_EQ(formato, Qt::PlainText);
    }
}

TEST(Modal, AgeSobreODialogoModal)
{
    QDialog dialogo;
    dialogo.setObjectName(QStringLiteral("fmTeste"));
    aoAbrirModal<QDialog>([](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("fmTeste"));
        d->accept();
    });
    EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
}
