#include "core/ui/Mensagens.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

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
