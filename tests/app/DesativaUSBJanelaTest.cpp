#include "app/Relogios.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

using DesativaUSBJanelaTest = JanelaPrincipalTeste;

} // namespace

// "Desativar USB", clicked by the mouse with a 7X clock on USB and one on the network:
// the box says how many USB links were released, and only the USB clock stops answering.
TEST_F(DesativaUSBJanelaTest, BotaoDizQuantasConexoesUSBLiberou)
{
    Coletor usb{QStringLiteral("USB"), QStringLiteral("7X")};
    usb.tipocomunicacao = QStringLiteral("U");
    ligaEmpresa(e1, insereColetor(usb));
    Coletor rede{QStringLiteral("REDE"), QStringLiteral("7X")};
    rede.ip = QStringLiteral("10.0.0.7");
    ligaEmpresa(e1, insereColetor(rede));
    abreJanela();
    int indiceUsb = -1;
    int indiceRede = -1;
    for (const TRelogios& r : janela->Relogios())
        (r.Conexao.tipoConexao == SComConfig::Usb ? indiceUsb : indiceRede) = r.IndiceKernel;
    ASSERT_GE(indiceUsb, 0);
    ASSERT_GE(indiceRede, 0);

    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Conexões USB desativadas (1 relógio(s)): os relógios USB já "
                                                      "podem ser desconectados."));
    auto* botao = janela->findChild<QToolButton*>(QStringLiteral("AAA2"));
    ASSERT_NE(botao, nullptr);
    QTest::mouseClick(botao, Qt::LeftButton, {}, botao->rect().center());
    EXPECT_EQ(mensagens.pendentes(), 0);
    int quantidade = 0;
    EXPECT_FALSE(kernel->LeQtdeRegistros(indiceUsb, quantidade));
    EXPECT_TRUE(kernel->LeQtdeRegistros(indiceRede, quantidade));
}
