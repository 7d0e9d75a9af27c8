/*
 * Tests the dialog windows TfHexa, TfSFAdvance and TfMorvenza, each with its own driver, against
 * the same fake clock. A test prepares the settings, builds a window, passes a request through
 * executa() and reads the dialog result, the window's texts and what the clock received. The
 * settings come from the ini file, the static TfMorvenza::TemposPadrao() and the Globais
 * variables, so they must be in place before the window is built or run. The two derived windows
 * are checked mainly where they depart from the plain Hexa driver: batch size, file layout,
 * connection after a failure and log.
 */
#include "drivers/henry/hexa/ComandosHexa.h"
#include "drivers/henry/hexa/TfMorvenza.h"
#include "drivers/henry/hexa/TfSFAdvance.h"
#include "tests/drivers/henry/hexa/JanelaHexaTeste.h"
#include "tests/support/Arquivos.h"

#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <sys/stat.h>

using FalhaHexa = RelogioHexaFake::Falha;

namespace {

// Time and employer repeat the values of DriverHexaTest.cpp because both compare their output with
// the same reference file; a change in one place needs the others to follow.
const QDateTime AgoraHexa(QDate(2024, 4, 2), QTime(15, 47, 33));
const EmpregadorAFD EmpregadorHexa{QStringLiteral("J"), QStringLiteral("12345678000199"), QStringLiteral("98765"),
                               QStringLiteral("EMPRESA TESTE LTDA"), QStringLiteral("123")};

// The AFD file of the clock's 25 punch lines of the 1510 layout.
QByteArray Golden1510()
{
    return LeArquivo(ArquivoReferencia(__FILE__, "afd1510-hexa.txt"));
}

class FamiliaHexaTeste : public JanelaHexaTeste
{
protected:
    void SetUp() override
    {
        JanelaHexaTeste::SetUp();
        // Shortens the waits for every TfMorvenza built afterwards. The 300 is the response time
        // that a test below finds in the session.
        TfMorvenza::TemposPadrao() = {10, 300, 10};
    }
    void TearDown() override
    {
        // The defaults are static and would outlast the test, so the built-in values are put back.
        TfMorvenza::TemposPadrao() = {};
        JanelaHexaTeste::TearDown();
    }

    // A collection of the clock's records into the test's file, at a fixed time.
    int coleta(TfHexa& janela)
    {
        // File, employer and time must be set before executa(), which runs the whole collection
        // and returns the dialog result.
        janela.DefineColeta({arquivo(), false, {}, EmpregadorHexa});
        janela.driver().defineRelogio([] { return AgoraHexa; });
        return executa(janela, Hexa::RequisicaoStatus(u'R'), QStringLiteral("R"));
    }
    QString arquivo() const { return pasta.filePath(QStringLiteral("afd.txt")); }
    QList<QByteArray> pedidosRR() const
    {
        QList<QByteArray> lotes;
        for (const auto& r : relogio.requisicoes()) {
            if (r.comando == "RR")
                lotes << r.texto;
        }
        return lotes;
    }
};

class TfSFAdvanceTest : public FamiliaHexaTeste
{
};

class TfMorvenzaTest : public FamiliaHexaTeste
{
};

} // namespace

TEST_F(TfSFAdvanceTest, UmRegistroPorPedidoSemAChaveDoSistemaIni)
{
    // The ini file gives a response time of 250 and no batch size. Without that key this window
    // asks for one record at a time, so 25 punches take 25 requests.
    defineIni(QStringLiteral("250"), QString());
    relogio.memoria.adicionaMarcacoes(25);
    TfSFAdvance janela;
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Comunicação com REP SF Advance"));
    EXPECT_EQ(janela.size(), QSize(302, 148));
    EXPECT_FALSE(janela.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
    EXPECT_EQ(janela.driver().sessao().tempos().respostaMs, 250);
    EXPECT_EQ(janela.driver().RegistrosPorLote(), 1);

    ASSERT_EQ(coleta(janela), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    QList<QByteArray> esperados;
    for (int nsr = 1; nsr <= 25; ++nsr)
        esperados << "01+RR+00+N+1]" + QByteArray::number(nsr);
    EXPECT_EQ(pedidosRR(), esperados);
    EXPECT_EQ(LeArquivo(arquivo()), Golden1510());

    // A new window is built after the change, and it takes the batch size of 4 from the ini file.
    defineIni(QStringLiteral("250"), QStringLiteral("4"));
    EXPECT_EQ(TfSFAdvance().driver().RegistrosPorLote(), 4);
}

TEST_F(TfSFAdvanceTest, ListaDeDigitaisVaziaSemLinhasNosTresDrivers)
{
    // All three windows run through the base class against one clock that holds no templates, so
    // the count is 0 and the list must stay empty instead of gaining a blank line.
    std::unique_ptr<TfHexa> janelas[] = {std::make_unique<TfHexa>(), std::make_unique<TfSFAdvance>(),
                                         std::make_unique<TfMorvenza>()};
    for (auto& janela : janelas) {
        SCOPED_TRACE(janela->objectName().toStdString());
        ASSERT_EQ(executa(*janela, Hexa::RequisicaoStatus(u'D'), QStringLiteral("D")), QDialog::Accepted)
            << janela->TextoRetorno().toStdString();
        EXPECT_EQ(janela->CodigoRetorno(), 0);
        EXPECT_TRUE(janela->mmRetorno().isEmpty());
    }
}

TEST_F(TfMorvenzaTest, IntervaloFixoEArquivo1510QualquerQueSejaAVersao)
{
    // Looks at a fresh Tempos because the fixture has already replaced the shared defaults with
    // short ones.
    EXPECT_EQ(TfMorvenza::Tempos{}.respostaMs, 15000);
    EXPECT_EQ(TfMorvenza::Tempos{}.inicioMs, 1000);
    // Sets a response time that this window must ignore: the session below keeps 300, not 250.
    defineIni(QStringLiteral("250"), QString());
    TfMorvenza janela;
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Comunicação com REP Hexa"));
    EXPECT_EQ(janela.size(), QSize(482, 133));
    const auto* status = janela.findChild<QLabel*>(QStringLiteral("lbStatus"));
    EXPECT_EQ(status->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(status->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(janela.driver().sessao().tempos().respostaMs, 300) << "timeoutrecepcao is not read";
    EXPECT_EQ(janela.driver().RegistrosPorLote(), 10);

    // This version makes the plain Hexa driver write the 671 layout. Here the file must still
    // match the 1510 reference.
    banco().executar(
        QStringLiteral("insert into tbconfighexa (idcoletor, versao_produto) values (%1, '3.0.12')")
            .arg(idColetor));
    relogio.memoria.adicionaMarcacoes(25);
    ASSERT_EQ(coleta(janela), QDialog::Accepted) << janela.TextoRetorno().toStdString();
    EXPECT_EQ(pedidosRR(), (QList<QByteArray>{"01+RR+00+N+10]1", "01+RR+00+N+10]11", "01+RR+00+N+5]21"}));
    EXPECT_EQ(LeArquivo(arquivo()), Golden1510());
    EXPECT_FALSE(janela.findChild<QTimer*>(QStringLiteral("tmIniciaComunicao"))->isActive());
}

TEST_F(TfMorvenzaTest, PassoComFalhaFechaAConexaoEOProximoEntraDeNovo)
{
    // The error code makes this window drop its connection, while the plain Hexa driver keeps it
    // open after the same code.
    relogio.falhaNaRequisicao(3, FalhaHexa::CodigoErro, 22); // RA, EA, then the request
    TfMorvenza janela;
    EXPECT_EQ(executa(janela, Hexa::RequisicaoLeDataHora()), QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), 22);
    EXPECT_EQ(janela.TextoRetorno(), QStringLiteral("Usuário não cadastrado"));
    EXPECT_FALSE(janela.driver().sessao().conectada());

    ASSERT_EQ(executa(janela, Hexa::RequisicaoLeDataHora()), QDialog::Accepted)
        << janela.TextoRetorno().toStdString();
    // The next step needs a second connection with a session key of its own, and its first request
    // is RA again.
    EXPECT_EQ(relogio.conexoes(), 2);
    EXPECT_EQ(relogio.chavesSessao().size(), 2);
    const auto segunda = std::find_if(relogio.requisicoes().cbegin(), relogio.requisicoes().cend(),
                                      [](const auto& r) { return r.conexao == 2; });
    // Stops the test before the iterator is read if the second connection sent nothing.
    ASSERT_NE(segunda, relogio.requisicoes().cend());
    EXPECT_EQ(segunda->texto, QByteArray("01+RA+00"));

    // A step that ends well keeps the connection, as the Hexa driver does.
    ASSERT_EQ(executa(janela, Hexa::RequisicaoLeDataHora()), QDialog::Accepted);
    EXPECT_EQ(relogio.conexoes(), 2);
}

TEST_F(TfMorvenzaTest, SemDigitaisPorDedoELogSemBytes)
{
    // Under this mask a new file would normally be readable by everyone. Finding it limited to its
    // owner then proves that the program set the permissions, not the environment.
    const mode_t mascaraAntes = ::umask(022);
    QTemporaryDir programa;
    const QString pastaAntes = Globais::PastaSistema;
    // The log is written to this folder, so the global has to change before any step runs. The
    // folder object lives to the end of the test because the log is read after the globals are
    // restored.
    Globais::PastaSistema = programa.path() + u'/';
    Globais::ModoDebug = true;
    Globais::ModoDebugCom = true;

    relogio.memoria.colaboradores.append(
        {QStringLiteral("012345678901"), QStringLiteral("ANA"), true, QStringLiteral("7"), {}});
    // The clock does hold a template for finger 2, so an empty result can only come from the
    // window's driver.
    relogio.memoria.digitaisPorDedo[QStringLiteral("7")][2] = QStringLiteral("B1000CCC");
    TfMorvenza janela;
    // The driver does not read a per-finger template, even when the clock sends one.
    ASSERT_EQ(executa(janela, Hexa::RequisicaoDigitalPorDedo(QStringLiteral("7"), 2), QStringLiteral("T")),
              QDialog::Accepted);
    EXPECT_TRUE(janela.mmRetorno().isEmpty());
    // A Morvenza clock has no such templates.
    relogio.protocolo.digitaisPorDedo = false;
    // With the feature switched off in the clock, the request is answered with code 10 and the
    // dialog is rejected.
    EXPECT_EQ(executa(janela, Hexa::RequisicaoQuantidadeDedos(QStringLiteral("7")), QStringLiteral("Q")),
              QDialog::Rejected);
    EXPECT_EQ(janela.CodigoRetorno(), 10);

    Globais::ModoDebug = false;
    Globais::ModoDebugCom = false;
    Globais::PastaSistema = pastaAntes;
    ::umask(mascaraAntes);
    const QString arquivo = programa.filePath(QStringLiteral("logmorvenza.txt"));
    const QString log = QString::fromUtf8(LeArquivo(arquivo));
    EXPECT_FALSE(log.isEmpty());
    // Qt also reports the current user's rights, which repeat the owner's here. They are masked
    // out so that only owner, group and others are compared.
    EXPECT_EQ(QFile::permissions(arquivo) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // No log line may consist of the arrow and a single hexadecimal byte.
    EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral("<<< [0-9A-F]{2}\\n"))));
    // The log goes only to this window's own file, not to the one named after the Hexa driver.
    EXPECT_FALSE(QFile::exists(programa.filePath(QStringLiteral("loghexa.txt"))));
}
