/*
 * Drives the 7x configuration dialog against one row of tbcoletor and a simulated clock. Opening
 * it starts a connection check that stores the number of punches; receiving writes the clock's
 * settings to the row and decides which tabs show; sending takes the changed controls through the
 * row to the clock. Settings can also go to a file and come back from it. With the employer tab
 * open, the same two buttons handle the company linked to the clock instead. The tests compare
 * status text, row, clock and message boxes after each step.
 */
#include "drivers/henry/7x/TfmConfig.h"
#include "core/data/Dataset.h"
#include "drivers/henry/7x/Configuracao7x.h"
#include "tests/drivers/henry/7x/Config7xExemplo.h"
#include "tests/drivers/henry/7x/Janelas7xTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

const QString ReceberPrimeiro = QStringLiteral("Receba as configurações primeiro!");

// Opens the dialog and reads or changes the clock's row behind its back. Column values are handled
// as text, which lets them be compared with Configuracao7x::Colunas directly.
class TfmConfigTest : public Janelas7xTeste
{
protected:
    // The dialog shown on the clock; its connection check runs at once.
    void abre(TfmConfig& janela, int indiceKernel = -1)
    {
        // A negative index stands for the fixture's own clock; the serial test passes the index of
        // another one.
        janela.IndiceKernel = indiceKernel < 0 ? indice : indiceKernel;
        // With an interval of 0 the timer fires as soon as the event loop runs, which the short
        // wait below brings about. Without both, the tests would read the status and the punch
        // count before the check had run.
        janela.Timer1->setInterval(0);
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
        QTest::qWait(1);
        QCoreApplication::processEvents();
    }

    static QStringList abas(const TfmConfig& janela)
    {
        QStringList visiveis;
        for (int i = 0; i < janela.PageControl1->count(); ++i) {
            // A hidden tab stays in the widget and is still counted, so each one has to be asked
            // whether it is visible.
            if (janela.PageControl1->isTabVisible(i))
                visiveis << janela.PageControl1->tabText(i);
        }
        return visiveis;
    }

    static void abreAba(TfmConfig& janela, QWidget* aba)
    {
        QTabBar* barra = janela.PageControl1->tabBar();
        // A hidden tab has an empty rectangle, so the click misses and the check below fails. That
        // keeps a test from working on controls an operator could not reach.
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(janela.PageControl1->indexOf(aba)).center());
        ASSERT_EQ(janela.PageControl1->currentWidget(), aba);
    }

    QString coluna(const QString& nome) const
    {
        // value(0) gives empty text when no row matches, so a missing row looks like an empty
        // column.
        return linhas(QStringLiteral("select %1 from tbcoletor where idcoletor = %2").arg(nome).arg(idColetor))
            .value(0);
    }

    // Every column of the settings the record stores, as the row holds them.
    Configuracao7x::Colunas colunasDaLinha(const QStringList& nomes) const
    {
        Configuracao7x::Colunas c;
        // The names come from the expected values, so the comparison covers just those columns and
        // ignores the rest of the row.
        for (const QString& n : nomes)
            c.insert(n, coluna(n));
        return c;
    }

    void atualiza(const QString& atribuicoes)
    {
        // The assignments go into the statement as they stand: text values need their own quotes.
        banco().executar(QStringLiteral("update tbcoletor set %1 where idcoletor = %2").arg(atribuicoes).arg(idColetor));
        posiciona();
    }
};

} // namespace

TEST_F(TfmConfigTest, RelogioNuncaLidoMostraUmaAbaRecusaArquivosEAindaEnvia)
{
    MensagensRoteirizadas mensagens;
    QList<QProgressBar*> barras;
    QStringList registros;
    // Made before the dialog opens, so the connection check finds one punch and reports it as
    // "000001 registros".
    relogio->marca(QStringLiteral("101"), QDateTime::currentDateTime());
    {
        // The inner block ends the dialog before the lists its callbacks write to. Those are
        // captured by reference, so they must outlive it.
        TfmConfig janela(&kernel, [&barras](QProgressBar* b) { barras << b; },
                         [&registros](const QString& texto) { registros << texto; });
        EXPECT_EQ(janela.windowTitle(), QStringLiteral("Configurações 7x"));
        abre(janela);
        EXPECT_EQ(abas(janela), QStringList({QStringLiteral("Modo de comunicação")}));
        EXPECT_TRUE(janela.gbMensagem->isVisible());
        EXPECT_EQ(janela.lbTitulo->text(), QStringLiteral("RELOGIO 7X"));
        EXPECT_EQ(janela.lbComunicacao->text(), QStringLiteral("TCP/IP"));
        EXPECT_EQ(janela.lbTipo->text(), QStringLiteral("On line"));
        EXPECT_EQ(janela.lbPlaca->text(), QStringLiteral("Card I")); // empty board counts as 0
        // The connection check counted the punches.
        EXPECT_EQ(janela.status(), QStringLiteral("Conexão executada com sucesso."));
        EXPECT_EQ(coluna(QStringLiteral("qtderegistros")), QStringLiteral("1"));
        EXPECT_EQ(registros, QStringList{QStringLiteral("000001 registros")});

        // One expectation for each button: export and import both refuse as long as the clock's
        // settings were never received.
        mensagens.espera(Tipo::Informacao, ReceberPrimeiro).espera(Tipo::Informacao, ReceberPrimeiro);
        clica(janela.actExportar);
        clica(janela.actImportar);

        // Sending needs no reading; the row's empty numbers are refused before the clock.
        mensagens.aceitaQualquer();
        clica(janela.actEnviar);
        // No beep means the clock was not reached: the conversion of the empty columns failed
        // first.
        EXPECT_TRUE(relogio->bips.isEmpty());
        // Gives the row a value for the numbers that were empty, so the same send can now pass.
        atualiza(QStringLiteral("teclado='1', leitor1='1', leitor2='2', leitor3='0', rele1='1', rele2='0', "
                                "rele3='0', rele4='0', rele5='0', estado1='0', estado2='0', estado3='0', "
                                "estado4='0', estado5='0', temporele1='5', temporele2='5', temporele3='5', "
                                "temporele4='5', temporele5='5', digitos='6', revista='0', "
                                "porcentagemrevista='0', ctrlacesso='0', gravacaoreg='0', tempobloqueio='0', "
                                "autoonbiometrico='1', senha='4321'"));
        clica(janela.actEnviar);
        EXPECT_EQ(janela.status(), QStringLiteral("Configurações enviadas!"));
        EXPECT_EQ(relogio->bips, QList<int>{0});
        EXPECT_EQ(relogio->configuracao.valor128, 3);
        EXPECT_EQ(relogio->configuracao.teclado, 1);
        // The password travels as text, not as a number.
        EXPECT_EQ(relogio->configuracao.senha, QStringLiteral("4321"));
        EXPECT_TRUE(relogio->configuracao.flag163);
        // Two requests to receive first and one conversion error. The send that worked reported in
        // the status line and added no box.
        ASSERT_EQ(mensagens.caixas().size(), 3);
        EXPECT_EQ(mensagens.caixas()[2].tipo, Tipo::Erro);

        // A refused send beeps too.
        relogio->defineFalha(Falha7x::Recusa, QStringLiteral("EnviaConfiguracoes"), 1);
        clica(janela.actEnviar);
        EXPECT_EQ(janela.status(), QStringLiteral("Não foi possível enviar a configuração"));
        EXPECT_EQ(relogio->bips, (QList<int>{0, 0}));
        EXPECT_EQ(barras, QList<QProgressBar*>{janela.ProgressBar1});
        janela.close();
        // Closing hands out nullptr after the bar, so the owner of the callback does not keep a
        // pointer to a widget that dies with the dialog.
        EXPECT_EQ(barras, (QList<QProgressBar*>{janela.ProgressBar1, nullptr}));
    }
}

TEST_F(TfmConfigTest, ReceberGuardaCadaColunaEMostraAsAbas)
{
    MensagensRoteirizadas mensagens;
    relogio->configuracao = ConfiguracaoExemplo();
    TfmConfig janela(&kernel);
    abre(janela);
    EXPECT_FALSE(janela.windowFlags().testFlag(Qt::WindowStaysOnTopHint)); // its boxes show above it

    // The failure holds for one call, so the second click below reads the clock.
    relogio->defineFalha(Falha7x::Inacessivel, QStringLiteral("RecebeConfiguracoes"), 1);
    clica(janela.actReceber);
    EXPECT_EQ(janela.status(), QStringLiteral("Não foi possível receber a configuração"));
    EXPECT_EQ(coluna(QStringLiteral("recebeuconfig")), QStringLiteral("N"));

    clica(janela.actReceber);
    EXPECT_EQ(janela.status(), QStringLiteral("Configurações recebidas!"));
    // The expected columns come from the same conversion the program offers, so this part checks
    // that they are stored in the row and not how each value is converted.
    const Configuracao7x::Colunas esperadas = Configuracao7x::Recebidas(ConfiguracaoExemplo());
    EXPECT_EQ(colunasDaLinha(esperadas.keys()), esperadas);
    EXPECT_EQ(coluna(QStringLiteral("recebeuconfig")), QStringLiteral("S"));
    // One beep for the failed reading and one for the good one.
    EXPECT_EQ(relogio->bips, (QList<int>{0, 0}));
    // The tabs follow the settings just received. Access and biometrics now appear, and the
    // employer tab does not, since it belongs to another board.
    EXPECT_EQ(abas(janela), QStringList({QStringLiteral("Modo de comunicação"), QStringLiteral("Periféricos"),
                                         QStringLiteral("Acesso"), QStringLiteral("Avançado"),
                                         QStringLiteral("Biometria")}));
    EXPECT_FALSE(janela.gbMensagem->isVisible());
    EXPECT_EQ(janela.lbPlaca->text(), QStringLiteral("Card III"));
    EXPECT_EQ(janela.lbFirmware->text(), QStringLiteral("2.1.7"));
    // controle finds a widget by the name of its column. The cast gives null for another widget
    // type, so the test must name the right one.
    EXPECT_EQ(qobject_cast<QComboBox*>(janela.controle(QStringLiteral("rele2")))->currentText(),
              QStringLiteral("Pictograma"));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(janela.controle(QStringLiteral("padraod")))->isChecked());

    // A value that does not fit its column stops the read; the row stays.
    relogio->configuracao.teclado = 12;
    relogio->configuracao.rele1 = 4;
    mensagens.aceitaQualquer();
    clica(janela.actReceber);
    // Two fields of the clock's settings were changed together. Comparing the whole set of columns
    // shows that the reading was dropped as one, not stored up to the value that failed.
    EXPECT_EQ(colunasDaLinha(esperadas.keys()), esperadas);
    ASSERT_EQ(mensagens.caixas().size(), 1);
    EXPECT_EQ(mensagens.caixas()[0].tipo, Tipo::Erro);
}

TEST_F(TfmConfigTest, OperadorMudaControlesEEnviarLevaALinha)
{
    MensagensRoteirizadas mensagens;
    relogio->configuracao = ConfiguracaoExemplo();
    TfmConfig janela(&kernel);
    abre(janela);
    clica(janela.actReceber);
    // The tab has to be open before its list can take the focus and the key.
    abreAba(janela, janela.tsPerifericos);
    auto* teclado = qobject_cast<QComboBox*>(janela.controle(QStringLiteral("teclado")));
    teclado->setFocus();
    QTest::keyClick(teclado, Qt::Key_Up); // from "Atalho Funções" to "Leitor3 (Somente biometria)"
    EXPECT_EQ(teclado->currentText(), QStringLiteral("Leitor3 (Somente biometria)"));
    abreAba(janela, janela.tsBiometria);
    // One button sets several biometric values at once. The label is checked beside the slider
    // because its text, 55, is what the sensitivity column holds after the send.
    QTest::mouseClick(janela.Button5, Qt::LeftButton);
    EXPECT_EQ(janela.TrackBar4->value(), 52);
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("lbsensitivity"))->text(), QStringLiteral("55"));
    // The send is made from another tab on purpose: the changes on the two hidden ones must go
    // along.
    abreAba(janela, janela.tsComunicacao);
    clica(janela.actEnviar);
    EXPECT_EQ(janela.status(), QStringLiteral("Configurações enviadas!"));
    // The item chosen by key stands for code 4, and both the clock and the row get the code, not
    // the item's place or text.
    EXPECT_EQ(relogio->configuracao.teclado, 4);
    EXPECT_EQ(relogio->configuracao.estado1, 1); // "Padrão" leaves relay 1 alone
    EXPECT_EQ(coluna(QStringLiteral("teclado")), QStringLiteral("4"));
    // These five show that the values set by the button reach the row, with the tick box stored as
    // "N".
    EXPECT_EQ(colunasDaLinha({QStringLiteral("securitylevel"), QStringLiteral("fastmode"),
                              QStringLiteral("imagequality"), QStringLiteral("sensitivity"),
                              QStringLiteral("lightingcondition")}),
              (Configuracao7x::Colunas{{QStringLiteral("securitylevel"), QStringLiteral("80")},
                                       {QStringLiteral("fastmode"), QStringLiteral("54")},
                                       {QStringLiteral("imagequality"), QStringLiteral("51")},
                                       {QStringLiteral("sensitivity"), QStringLiteral("55")},
                                       {QStringLiteral("lightingcondition"), QStringLiteral("N")}}));
}

TEST_F(TfmConfigTest, PlacaTresMostraEmpregadorEListasCurtas)
{
    // The row alone makes the dialog show the tabs here; no reading from the clock takes place.
    atualiza(QStringLiteral("recebeuconfig='S', placa=3, teclado='2'"));
    MensagensRoteirizadas mensagens;
    TfmConfig janela(&kernel);
    abre(janela);
    // Board 3 brings the employer tab and leaves out access and biometrics.
    EXPECT_EQ(abas(janela), QStringList({QStringLiteral("Modo de comunicação"), QStringLiteral("Periféricos"),
                                         QStringLiteral("Avançado"), QStringLiteral("Empregador")}));
    EXPECT_EQ(janela.lbPlaca->text(), QStringLiteral("Orion 6"));
    auto* teclado = qobject_cast<QComboBox*>(janela.controle(QStringLiteral("teclado")));
    // The keyboard list has four items on this board, so the stored code must be looked up in the
    // short list: '2' shows "Leitor1".
    EXPECT_EQ(teclado->count(), 4);
    EXPECT_EQ(teclado->currentText(), QStringLiteral("Leitor1"));
    EXPECT_EQ(qobject_cast<QComboBox*>(janela.controle(QStringLiteral("leitor1")))->itemText(1),
              QStringLiteral("Ativado"));
    // Settings this board does not take are shown disabled instead of hidden.
    EXPECT_FALSE(janela.controle(QStringLiteral("leitor2"))->isEnabled());
    EXPECT_FALSE(janela.controle(QStringLiteral("habilitarvisitantes"))->isEnabled());
    EXPECT_TRUE(janela.controle(QStringLiteral("senhaajustes"))->isEnabled());

    atualiza(QStringLiteral("placa=5"));
    TfmConfig outra(&kernel);
    // A board number without a known name leaves the label alone. The text set here would be
    // replaced if the dialog wrote something for board 5.
    outra.lbPlaca->setText(QStringLiteral("antes"));
    abre(outra);
    EXPECT_EQ(outra.lbPlaca->text(), QStringLiteral("antes"));
}

TEST_F(TfmConfigTest, ContagemQueFalhaDetectaAVelocidadeEContaDeNovo)
{
    SComConfig serial;
    serial.tipoConexao = SComConfig::Serial232;
    serial.serial.porta = QStringLiteral("COM1");
    // The clock is registered at 9600 but answers at 19200, so the first count fails until the
    // speed has been detected.
    serial.serial.velocidade = 9600;
    int indiceSerial = -1;
    // The index is filled in by the registration and is needed for each step below.
    ASSERT_TRUE(kernel.RegistraEquipamento(serial, indiceSerial));
    Relogio7xSimulado* lento = kernel.relogio(indiceSerial);
    lento->velocidade = 19200;
    lento->marca(QStringLiteral("1"), QDateTime::currentDateTime());
    lento->marca(QStringLiteral("2"), QDateTime::currentDateTime());
    // The old count of 7 differs from the two punches made above, so a kept value and a new one
    // cannot be confused.
    atualiza(QStringLiteral("qtderegistros=7, velocidade=9600"));

    MensagensRoteirizadas mensagens;
    QStringList registros;
    {
        // Detection fails: the count stays.
        lento->defineFalha(Falha7x::Inacessivel, QStringLiteral("DetectaVelocidade"), 1);
        TfmConfig janela(&kernel, {}, [&registros](const QString& t) { registros << t; });
        abre(janela, indiceSerial);
        EXPECT_EQ(janela.status(), QStringLiteral("Não foi possível verificar a existência de registros"));
        EXPECT_EQ(coluna(QStringLiteral("qtderegistros")), QStringLiteral("7"));
        // Without a count the callback must stay silent, since the number 7 in the row is out of
        // date.
        EXPECT_TRUE(registros.isEmpty());
    }
    // The scripted failure is used up, so this second dialog goes the whole way: the count fails,
    // the speed is detected and stored as 19200, and the repeated count gives 2.
    TfmConfig janela(&kernel, {}, [&registros](const QString& t) { registros << t; });
    abre(janela, indiceSerial);
    EXPECT_EQ(janela.status(), QStringLiteral("Conexão executada com sucesso."));
    EXPECT_EQ(coluna(QStringLiteral("velocidade")), QStringLiteral("19200"));
    EXPECT_EQ(coluna(QStringLiteral("qtderegistros")), QStringLiteral("2"));
    EXPECT_EQ(registros, QStringList{QStringLiteral("000002 registros")});
}

TEST_F(TfmConfigTest, ExportarEImportarRestauramAsColunasDoArquivo)
{
    MensagensRoteirizadas mensagens;
    relogio->configuracao = ConfiguracaoExemplo();
    // Values kept apart from the configuration, so that the end of the test can tell where the
    // biometric columns came from.
    relogio->biometria = SConfigBiometria{70, 50, 49, 50, true};
    TfmConfig janela(&kernel);
    abre(janela);
    clica(janela.actReceber);
    const QString arquivo = pasta.filePath(QStringLiteral("relogio.CF7"));
    // Prepares the answer to the next file dialog. It must be called before the click that opens
    // it, and the inner handler copies its values because it runs after this call has returned.
    const auto escolhe = [](const QString& caminho, const char* nome) {
        aoAbrirModal<QFileDialog>([caminho, nome](QFileDialog* d) {
            EXPECT_EQ(d->objectName(), QString::fromLatin1(nome));
            EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("Arquivos de configuração (*.CF7)")});
            // Typed into the dialog's name box, as an operator does.
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(caminho);
            // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version with its checks still runs.
            static_cast<QDialog*>(d)->accept();
        });
    };
    mensagens.espera(Tipo::Informacao, QStringLiteral("Exportação concluída!"));
    escolhe(arquivo, "SaveDialog1");
    clica(janela.actExportar);
    // Compared byte by byte with a stored reference, which was made from ConfiguracaoExemplo: a
    // change to that example or to the file format needs a new reference.
    EXPECT_EQ(LeArquivo(arquivo), LeArquivo(ArquivoReferencia(__FILE__, "config.CF7")));

    // Every column of the file changes, then the import restores them.
    const Configuracao7x::Colunas doArquivo = Configuracao7x::LeArquivo(LeArquivo(arquivo));
    // The values are chosen to differ from the exported ones, so a column that the import skips
    // stays wrong and is found by the comparison below.
    atualiza(QStringLiteral("catraca='N', versao='0', placa=0, modocom='0', teclado='0', leitor1='0', leitor2='0', "
                            "leitor3='0', rele1='0', rele2='0', rele3='0', rele4='0', rele5='0', estado1='0', "
                            "estado2='0', estado3='0', estado4='0', estado5='0', temporele1='0', temporele2='0', "
                            "temporele3='0', temporele4='0', temporele5='0', ctrlacesso='0', gravacaoreg='0', "
                            "antipassback='N', modoentradasaida='S', tempobloqueio='0', revista='0', "
                            "porcentagemrevista='0', letras='S', padraod='N', digitosautomaticos='N', "
                            "padraolivre='N', digitos='0', senhaajustes='N', senha='', ativarmaster='N', "
                            "ocultardigitos='N', sinaliza='S', biometriaamboslados='N', modocatracainvertida='N', "
                            "catracaduploacionamento='S', trataperiodo='N', funcoesespecificas='S', "
                            "habilitarvisitantes='N', autoonbiometrico='0', securitylevel=0"));
    // A new dialog, since the first one still holds the controls of the row before the change.
    TfmConfig outra(&kernel);
    abre(outra);
    mensagens.espera(Tipo::Informacao, QStringLiteral("Problemas na importação. Verifique a versão do arquivo!"));
    const QString cortado = pasta.filePath(QStringLiteral("cortado.CF7"));
    QFile f(cortado);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Keeps the first 30 lines, a file that starts well and ends too early. The keyboard column
    // further down shows that none of it was stored.
    f.write(LeArquivo(arquivo).split('\n').mid(0, 30).join('\n'));
    f.close();
    escolhe(cortado, "OpenDialog1");
    clica(outra.actImportar);
    EXPECT_EQ(coluna(QStringLiteral("teclado")), QStringLiteral("0")); // nothing stored

    escolhe(arquivo, "OpenDialog1");
    clica(outra.actImportar);
    EXPECT_EQ(outra.status(), QStringLiteral("Configurações recebidas!"));
    // Compares the columns the file contains, as read from it before the row was changed.
    EXPECT_EQ(colunasDaLinha(doArquivo.keys()), doArquivo);
    // autoonbiometrico 2: the biometric parameters come from the clock.
    EXPECT_EQ(coluna(QStringLiteral("securitylevel")), QStringLiteral("70"));
    // This pair comes from SConfigBiometria above, not from the file: 70 as the security level and
    // true as "S".
    EXPECT_EQ(coluna(QStringLiteral("lightingcondition")), QStringLiteral("S"));
    EXPECT_TRUE(abas(outra).contains(QStringLiteral("Biometria")));
    EXPECT_EQ(mensagens.pendentes(), 0);
}

TEST_F(TfmConfigTest, EmpregadorRecebidoCriaOuAtualizaAEmpresaEEnviadoTrocaOVinculo)
{
    atualiza(QStringLiteral("recebeuconfig='S', placa=3"));
    // Ordered by the key, so a company added later comes after those already there.
    const QString empresas =
        QStringLiteral("select razaosocial, tipopessoafj, cpfcnpj, cei, localtrabalho from tbempresa order by idempresa");
    // Reads the links of one clock; %1 takes idColetor. Ordering by name would keep several links
    // in a fixed order.
    const QString vinculos =
        QStringLiteral("select e.razaosocial from tbempresarep r join tbempresa e on e.idempresa = r.idempresa "
                       "where r.idcoletor = %1 order by e.razaosocial");
    MensagensRoteirizadas mensagens;
    TfmConfig janela(&kernel);
    abre(janela);
    // From here on, receive and send concern the employer, because its tab is the one open.
    abreAba(janela, janela.tsEmpregador);
    EXPECT_TRUE(janela.lbRazaoSocial->text().isEmpty());

    // A 13-character document: a new company is a person.
    relogio->empregador = SEmpregador{'2', QStringLiteral("1234567890123"), QStringLiteral("999"),
                                      QStringLiteral("NOVA DO RELOGIO"), QStringLiteral("FABRICA")};
    // The document of 13 characters is filled with a zero on the left to 14, so "1234567890123" is
    // stored as "01234567890123". The reading also links the new company to the clock.
    clica(janela.actReceber);
    EXPECT_EQ(linhas(empresas), QStringList{QStringLiteral("NOVA DO RELOGIO|F|01234567890123|999|FABRICA")});
    EXPECT_EQ(linhas(vinculos.arg(idColetor)), QStringList{QStringLiteral("NOVA DO RELOGIO")});
    EXPECT_EQ(janela.lbTipoPessoa->text(), QStringLiteral("FISICA"));
    EXPECT_EQ(janela.lbCNPJ->text(), QStringLiteral("01234567890123"));
    EXPECT_EQ(janela.lbCEI->text(), QStringLiteral("999"));

    // The same document again: the existing company turns "J" and keeps its name.
    banco().executar(QStringLiteral("update tbempresa set razaosocial = 'RENOMEADA'"));
    // The clock still reports its old name, and the row was renamed just before. This separates
    // what an update takes over, here the changed cei, from what it leaves alone, the name.
    relogio->empregador->cei = QStringLiteral("888");
    clica(janela.actReceber);
    // One row, not two: the company was found by its document after the zero had been added.
    EXPECT_EQ(linhas(empresas), QStringList{QStringLiteral("RENOMEADA|J|01234567890123|888|FABRICA")});
    EXPECT_EQ(linhas(vinculos.arg(idColetor)), QStringList{QStringLiteral("RENOMEADA")});
    EXPECT_EQ(janela.lbTipoPessoa->text(), QStringLiteral("JURIDICA"));

    // A document that is not a number stops the reading.
    relogio->empregador->cpfcnpj = QStringLiteral("12.345");
    // The dots make the text fail as a number, and the error names the value as the clock gave it.
    mensagens.espera(Tipo::Erro, QStringLiteral("'12.345' is not a valid integer value"));
    clica(janela.actReceber);
    // The failed reading added no company.
    EXPECT_EQ(linhas(empresas).size(), 1);

    // Sending the company chosen in the grid replaces the clock's links by it.
    banco().executar(QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, cei, localtrabalho) "
                                    "values ('ALFA LTDA', 'J', '11222333000181', '', 'CENTRO')"));
    mensagens.aceitaQualquer(Mensagens::Resposta::Sim);
    // A valid document again, so this reading links the existing company and refills the grid,
    // which now also has the row inserted above.
    relogio->empregador->cpfcnpj = QStringLiteral("1234567890123");
    clica(janela.actReceber);
    // The grid goes by name, so ALFA LTDA is row 0 and RENOMEADA row 1; the clicks and colours
    // below rely on it.
    ASSERT_EQ(janela.DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(janela.DBGrid1->model()->data(janela.DBGrid1->model()->index(0, 0)).toString(),
              QStringLiteral("ALFA LTDA"));
    // Dark green marks the company linked to the clock, dark blue one that is not. The link is
    // still RENOMEADA's here.
    EXPECT_EQ(janela.DBGrid1->model()->data(janela.DBGrid1->model()->index(1, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(Qt::darkGreen));
    EXPECT_EQ(janela.DBGrid1->model()->data(janela.DBGrid1->model()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(Qt::darkBlue));
    // The earlier error box is in the list too, so the boxes of this send are counted from here.
    const qsizetype antes = mensagens.caixas().size();
    // The click makes ALFA LTDA the current row, which is what the send takes.
    QTest::mouseClick(janela.DBGrid1->viewport(), Qt::LeftButton, {},
                      janela.DBGrid1->visualRect(janela.DBGrid1->model()->index(0, 0)).center());
    clica(janela.actEnviar);
    // First the question, answered with "Yes", then the notice of success.
    ASSERT_EQ(mensagens.caixas().size(), antes + 2);
    EXPECT_EQ(mensagens.caixas()[antes].tipo, Tipo::Pergunta);
    EXPECT_EQ(mensagens.caixas()[antes + 1].texto, QStringLiteral("Dados Enviados Com Sucesso !!!"));
    EXPECT_EQ(mensagens.caixas()[antes + 1].titulo, QStringLiteral("AVISO"));
    EXPECT_EQ(relogio->empregador->razaosocial, QStringLiteral("ALFA LTDA"));
    // The type is a character code, so '2' is compared as a number and not as the value 2.
    EXPECT_EQ(relogio->empregador->tipo, int('2'));
    // The link of RENOMEADA is gone: the send replaces the clock's link and does not add a second
    // one.
    EXPECT_EQ(linhas(vinculos.arg(idColetor)), QStringList{QStringLiteral("ALFA LTDA")});
    EXPECT_EQ(janela.lbRazaoSocial->text(), QStringLiteral("ALFA LTDA"));
    EXPECT_TRUE(relogio->bips.isEmpty()); // the employer paths do not beep
}

TEST_F(TfmConfigTest, EnviarLevaAEmpresaSobOCursorMovidoPeloTeclado)
{
    atualiza(QStringLiteral("recebeuconfig='S', placa=3"));
    // Neither company is linked to the clock, so the one that is sent can come only from the
    // grid's cursor.
    banco().executar(
        QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, cei, localtrabalho) "
                       "values ('ALFA LTDA', 'J', '11222333000181', '', 'CENTRO'), "
                       "('BETA LTDA', 'J', '11444777000161', '', 'SUL')"));
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer(Mensagens::Resposta::Sim);
    TfmConfig janela(&kernel);
    abre(janela);
    abreAba(janela, janela.tsEmpregador);
    QAbstractItemModel* modelo = janela.DBGrid1->model();
    // The key presses below count rows, so the number and order of the rows must hold first.
    ASSERT_EQ(modelo->rowCount(), 2);
    ASSERT_EQ(modelo->data(modelo->index(1, 0)).toString(), QStringLiteral("BETA LTDA"));

    QTest::mouseClick(janela.DBGrid1->viewport(), Qt::LeftButton, {},
                      janela.DBGrid1->visualRect(modelo->index(0, 0)).center());
    // The click left the cursor on ALFA LTDA, and the key moves it to BETA LTDA without the mouse.
    // A send that remembered the last clicked row would take the wrong company.
    QTest::keyClick(janela.DBGrid1, Qt::Key_Down);
    clica(janela.actEnviar);
    // The clock has no employer until one is sent, so this must hold before its fields are read.
    ASSERT_TRUE(relogio->empregador);
    EXPECT_EQ(relogio->empregador->razaosocial, QStringLiteral("BETA LTDA"));
    // The row that links clock and company must follow the same cursor as the data sent.
    EXPECT_EQ(
        linhas(QStringLiteral("select e.razaosocial from tbempresarep r join tbempresa e on e.idempresa = "
                              "r.idempresa where r.idcoletor = %1")
                   .arg(idColetor)),
        QStringList{QStringLiteral("BETA LTDA")});

    // Moves back up after a send, which shows that the send left the cursor on BETA LTDA and that
    // the next one reads it anew.
    QTest::keyClick(janela.DBGrid1, Qt::Key_Up);
    clica(janela.actEnviar);
    EXPECT_EQ(relogio->empregador->razaosocial, QStringLiteral("ALFA LTDA"));
}
