/*
 * Drives the general settings window with mouse and keyboard and checks what it writes to a
 * sistema.ini in a temporary folder. A fixed list of serial devices replaces the machine's own, so
 * the COM names offered are known in advance. Each test stores its starting values, opens the
 * window, picks items, clicks OK or Cancel on the toolbar and reads the keys back. The window
 * reads the settings when it is built, so starting values have to be written before that.
 */
#include "app/TfConfGeral.h"
#include "core/settings/IniFile.h"
#include "platform/serial/PortaCom.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/PortasSeriaisFixas.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

class TfConfGeralTest : public ::testing::Test
{
protected:
    QStringList itens(const QComboBox* lista) const
    {
        QStringList nomes;
        for (int i = 0; i < lista->count(); ++i)
            nomes << lista->itemText(i);
        return nomes;
    }
    void clicaAcao(QWidget* janela, QAction* acao)
    {
        // A toolbar creates its own widget for each action, and that widget is what gets the
        // click. This exercises the button itself rather than calling trigger() on the action.
        QWidget* botao = janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->widgetForAction(acao);
        QTest::mouseClick(botao, Qt::LeftButton, {}, botao->rect().center());
    }
    // Picks the item of the list by keys, as an operator does.
    void escolhe(QComboBox* lista, const QString& texto)
    {
        lista->setFocus();
        // Stops the helper when the text is not in the list. With -1 as the target and an item
        // selected, the loop below could never reach it by the Up key and would not end.
        const int alvo = lista->findText(texto);
        ASSERT_GE(alvo, 0) << texto.toStdString();
        // Moves one item per key press. A list with nothing selected starts at -1, below any valid
        // target, so the first key is Down.
        while (lista->currentIndex() != alvo)
            QTest::keyClick(lista, lista->currentIndex() < alvo ? Qt::Key_Down : Qt::Key_Up);
    }
    QString valor(const char* secao, const char* chave) const
    {
        // The odd default makes a key that was never written differ from one holding an empty
        // text.
        return ini.lerTexto(QString::fromLatin1(secao), QString::fromLatin1(chave), QStringLiteral("<nada>"));
    }

    // Has to be declared before ini, whose path is built from it: members are initialized in the
    // order of their declaration.
    QTemporaryDir pasta;
    IniFile ini{pasta.filePath(QStringLiteral("sistema.ini"))};
};

} // namespace

TEST_F(TfConfGeralTest, PortasGuardadasSelecionadasEModeloForaDaListaFicaComoEsta)
{
    ini.gravarInteiro(QStringLiteral("LEITOR"), QStringLiteral("PORTA"), 12);
    ini.gravarInteiro(QStringLiteral("LEITOR"), QStringLiteral("PORTAPROX"), 3);
    ini.gravarInteiro(QStringLiteral("CONFIG"), QStringLiteral("TIPOIBUTTON"), 2);
    // A ttyS device is shown under its number plus one, so ttyS0, ttyS2 and ttyS11 become COM1,
    // COM3 and COM12. The stored ports 12 and 3 therefore both match an item.
    const PortasSeriaisFixas portas(
        {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyS11")});
    TfConfGeral janela(ini, portas);
    janela.show();
    EXPECT_EQ(itens(janela.cbIbutton),
              (QStringList{QStringLiteral("COM1"), QStringLiteral("COM3"), QStringLiteral("COM12")}));
    EXPECT_EQ(itens(janela.cbProximidade), itens(janela.cbIbutton));
    EXPECT_EQ(janela.cbIbutton->currentText(), QStringLiteral("COM12"));
    EXPECT_EQ(janela.cbProximidade->currentText(), QStringLiteral("COM3"));
    // The stored model 2 matches no item, so nothing is selected. OK must then leave the key at 2,
    // as checked after the click.
    EXPECT_EQ(janela.cbModelo->currentIndex(), -1);

    escolhe(janela.cbProximidade, QStringLiteral("COM1"));
    clicaAcao(&janela, janela.actOK);
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_EQ(valor("LEITOR", "PORTA"), QStringLiteral("12"));
    EXPECT_EQ(valor("LEITOR", "PORTAPROX"), QStringLiteral("1"));
    EXPECT_EQ(valor("CONFIG", "TIPOIBUTTON"), QStringLiteral("2"));
    // Each of these ports has a number of its own, so no device name needs to be kept under
    // PORTAS.
    EXPECT_TRUE(ini.chaves(QStringLiteral("PORTAS")).isEmpty());
}

TEST_F(TfConfGeralTest, ModeloSerialOuUsbECancelarNaoGuarda)
{
    // guardado is the number in the settings and indice the item it must select: 1 is "Serial" at
    // 0 and 6 is "USB" at 1. Each row then picks the other item, so that a save is visible.
    const struct
    {
        int guardado;
        int indice;
        const char* escolhido;
        const char* gravado;
    } casos[] = {{1, 0, "USB", "6"}, {6, 1, "Serial", "1"}};
    const PortasSeriaisFixas portas({QStringLiteral("/dev/ttyS0")});
    for (const auto& caso : casos) {
        ini.gravarInteiro(QStringLiteral("CONFIG"), QStringLiteral("TIPOIBUTTON"), caso.guardado);
        TfConfGeral janela(ini, portas);
        janela.show();
        EXPECT_EQ(janela.cbModelo->currentIndex(), caso.indice);
        escolhe(janela.cbModelo, QString::fromLatin1(caso.escolhido));
        clicaAcao(&janela, janela.actCancelar);
        EXPECT_EQ(valor("CONFIG", "TIPOIBUTTON"), QString::number(caso.guardado));
        // A second window makes the same choice after the cancelled one. Only the button differs,
        // so the changed key can come only from OK.
        TfConfGeral denovo(ini, portas);
        denovo.show();
        escolhe(denovo.cbModelo, QString::fromLatin1(caso.escolhido));
        clicaAcao(&denovo, denovo.actOK);
        EXPECT_EQ(valor("CONFIG", "TIPOIBUTTON"), QString::fromLatin1(caso.gravado));
    }
}

TEST_F(TfConfGeralTest, SemPortasOKNaoGuardaNadaEAJanelaFica)
{
    const PortasSeriaisFixas portas({});
    TfConfGeral janela(ini, portas);
    janela.show();
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Erro, QStringLiteral("Escolha a porta serial do leitor Ibutton."));
    clicaAcao(&janela, janela.actOK);
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_TRUE(janela.isVisible());
    // Nothing was stored beforehand, so the settings file does not exist yet and its absence
    // proves that OK wrote no key at all.
    EXPECT_FALSE(QFile::exists(ini.caminho()));
}

TEST_F(TfConfGeralTest, PortaSemNumeroProprioGuardaNumeroEChave)
{
    ini.gravarInteiro(QStringLiteral("LEITOR"), QStringLiteral("PORTA"), 1);
    ini.gravarInteiro(QStringLiteral("LEITOR"), QStringLiteral("PORTAPROX"), 1);
    const PortasSeriaisFixas portas({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")});
    TfConfGeral janela(ini, portas);
    janela.show();
    // ttyS0 keeps COM1, the number its name gives, although ttyUSB0 comes first in the device
    // list. The USB device has no such number and gets COM2.
    EXPECT_EQ(itens(janela.cbIbutton), (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2")}));
    escolhe(janela.cbIbutton, QStringLiteral("COM2"));
    clicaAcao(&janela, janela.actOK);
    EXPECT_EQ(valor("LEITOR", "PORTA"), QStringLiteral("2"));
    // The number 2 alone would not tell which device was meant, so the device name is kept under
    // PORTAS as well. PortaCom::Dispositivo then leads from 2 back to /dev/ttyUSB0.
    EXPECT_EQ(valor("PORTAS", "COM2"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(PortaCom::Dispositivo(ini, 2), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(valor("LEITOR", "PORTAPROX"), QStringLiteral("1"));
}
