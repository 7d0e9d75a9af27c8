#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "core/settings/ChavesIni.h"
#include "drivers/vendor/TfREPDimep.h"
#include "platform/watchcomm/WatchCommSimulado.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "operations/coleta/ColetaDimep.h"
#include "tests/support/Arquivos.h"
#include "tests/support/BancoTarvelonTeste.h"
#include "tests/support/ColetaConferida.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSqlQuery>

using Mensagens::Tipo;

namespace {

const QString Pis = QStringLiteral("012345678901");

// "Coletar registros" on a Dimep clock, run by the main window itself.
class ColetaDimepTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        banco().executar(QStringLiteral("delete from tbafd"));
        pastaAnterior_ = Globais::PastaSistema;
        Globais::PastaSistema = pasta.path() + QLatin1Char('/');
        WatchCommSimulado::limpa();
        for (int nsr = 1; nsr <= 12; ++nsr)
            relogio().marcacoes << MarcacaoWatch{QString::number(nsr),
                                                 QDateTime(QDate(2024, 3, 2), QTime(8, nsr)), Pis};
        Coletor dimep{QStringLiteral("DIMEP"), QStringLiteral("MDREP")};
        dimep.ip = QStringLiteral("10.9.9.9");
        id = insereColetor(dimep);
        abreJanela();
        janela->lista()->seleciona(int(captions().indexOf(QStringLiteral("DIMEP"))));
        // No hand-over to the HR product unless a test gives one.
        gravar(dm->ArquivoIni, Chaves::IntegraNivel, 2);
    }
    void TearDown() override
    {
        JanelaPrincipalTeste::TearDown();
        WatchCommSimulado::limpa();
        Globais::PastaSistema = pastaAnterior_;
    }

    static RelogioWatch& relogio() { return WatchCommSimulado::relogio(QStringLiteral("10.9.9.9"), 3000); }
    // Runs the command; the files of COLETAMDREP written by it.
    QStringList coleta()
    {
        QDir(pasta.filePath(QStringLiteral("COLETAMDREP"))).removeRecursively();
        acao(QStringLiteral("Coletarregistros1"))->trigger();
        const QDir pastaColeta(pasta.filePath(QStringLiteral("COLETAMDREP")));
        QStringList arquivos;
        for (const QString& nome : pastaColeta.entryList(QDir::Files))
            arquivos << pastaColeta.filePath(nome);
        return arquivos;
    }
    QStringList armazenadas() const
    {
        QStringList linhas;
        QSqlQuery q(conexao());
        q.exec(QStringLiteral("select conteudo from tbafd where idcoletor = %1 order by nsr").arg(id));
        while (q.next())
            linhas << q.value(0).toString();
        return linhas;
    }

    int id = 0;

private:
    QString pastaAnterior_;
};

} // namespace

TEST_F(ColetaDimepTest, StoresEveryNewPunchAsAnAfdLineAndWritesTheFile)
{
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Coleta finalizada! (simulado)"));
    QStringList arquivos = coleta();
    EXPECT_EQ(mensagens.pendentes(), 0);
    const QStringList linhas = armazenadas();
    ASSERT_EQ(linhas.size(), 12);
    for (const QString& linha : linhas)
        EXPECT_EQ(linha.size(), 34) << linha.toStdString();
    EXPECT_EQ(linhas.at(6), QStringLiteral("0000000073020320240807") + Pis);
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(
        QFileInfo(arquivos.at(0)).fileName().contains(QRegularExpression(QStringLiteral("^\\d{14}\\.txt$"))));
    QFile arquivo(arquivos.at(0));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), (linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    EXPECT_FALSE(janela->findChild<QFrame*>(QStringLiteral("Panel10"))->isVisible());
    EXPECT_EQ(janela->findChild<QProgressBar*>(QStringLiteral("ProgressBar2"))->value(), 100);
    EXPECT_EQ(janela->ModuloDimep->TimeOut, 30000);

    // Nothing new past the clock's current NSR: an empty file, and no punch asked for.
    relogio().chamadas.clear();
    mensagens.espera(Tipo::Informacao, QStringLiteral("Coleta finalizada! (simulado)"));
    arquivos = coleta();
    EXPECT_EQ(mensagens.pendentes(), 0);
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_EQ(QFileInfo(arquivos.at(0)).size(), 0);
    EXPECT_FALSE(relogio().chamadas.join(u' ').contains(QStringLiteral("MarcacoesDesdeNsr")));
    EXPECT_EQ(armazenadas().size(), 12);

    // A new punch is asked for from the highest stored NSR, read again first (the check
    // that the same clock answers).
    relogio().marcacoes << MarcacaoWatch{QStringLiteral("13"), QDateTime(QDate(2024, 3, 3), QTime(9, 0)), Pis};
    mensagens.espera(Tipo::Informacao, QStringLiteral("Coleta finalizada! (simulado)"));
    arquivos = coleta();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_TRUE(relogio().chamadas.contains(QStringLiteral("MarcacoesDesdeNsr(12)")));
    EXPECT_EQ(armazenadas().size(), 13);
}

// A read cut short keeps the punches before the failure but the last one read (whose
// successor, the check of its number, never came) and shows the driver's message with what
// was stored and where the next collection goes on; one that fails before any punch leaves
// no file. A punch whose NSR is no number stops no collection.
TEST_F(ColetaDimepTest, AReadFailingAtAPunchKeepsTheOnesBeforeAndSaysWhatItStored)
{
    relogio().nsrComFalha = QStringLiteral("1");
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Erro, QStringLiteral("Erro inquiryMRP ( Falha ao ler a marcação 1 ). 0 registros "
                                                "gravados; a próxima coleta continua do NSR 1."));
    EXPECT_TRUE(coleta().isEmpty());
    EXPECT_TRUE(armazenadas().isEmpty());

    relogio().nsrComFalha = QStringLiteral("8");
    mensagens.espera(Tipo::Erro, QStringLiteral("Erro inquiryMRP ( Falha ao ler a marcação 8 ). 6 registros "
                                                "gravados; a próxima coleta continua do NSR 7."));
    EXPECT_EQ(coleta().size(), 1);
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(armazenadas().size(), 6);

    // A punch whose NSR is no number stops nothing: the punches after it are stored. (Asked
    // again from its place, this clock leaves it out: the line read once is refused with its
    // bytes, in the place after the last NSR given.)
    relogio().nsrComFalha.clear();
    relogio().marcacoes[9].nsr = QStringLiteral("1O");
    mensagens.aceitaQualquer();
    coleta();
    ASSERT_EQ(mensagens.caixas().size(), 4) << mensagens.textos().join(u'|').toStdString();
    EXPECT_TRUE(mensagens.caixas().at(2).texto.startsWith(QStringLiteral("Registro de NSR 10 recusado:")));
    EXPECT_EQ(mensagens.caixas().at(3).texto, QStringLiteral("Coleta finalizada! (simulado)"));
    EXPECT_EQ(armazenadas().size(), 11);

    relogio().semComunicacao = true;
    EXPECT_TRUE(coleta().isEmpty());
    ASSERT_EQ(mensagens.caixas().size(), 5);
    EXPECT_EQ(mensagens.caixas().at(4).tipo, Tipo::Erro);
    EXPECT_EQ(mensagens.caixas().at(4).texto,
              QStringLiteral("Erro ao ler dados do empregador ( Sem comunicação com o relógio ) "));
    EXPECT_EQ(armazenadas().size(), 11);
    EXPECT_FALSE(janela->findChild<QFrame*>(QStringLiteral("Panel10"))->isVisible());
}

// With the HR database present, the stored lines go to importaafd under one stamp,
// spInsereLista takes them with the 17-character serial, and the batch is removed;
// [INTEGRA] NIVEL 2 keeps them back.
TEST_F(ColetaDimepTest, HandsTheStoredPunchesToTheHrDatabaseAndRemovesTheBatch)
{
    BancoTarvelonTeste rh;
    rh.criaImportacaoNaCentral();
    gravar(dm->ArquivoIni, Chaves::IntegraNivel, Chaves::IntegraNivelAfdPadrao);
    gravar(dm->ArquivoIni, Chaves::NomeBancoTarvelon, rh.nomeCentral());
    relogio().configuracao.numeroSerieCompleto = QStringLiteral("9000120000017");
    const auto pontos = [&] {
        return rh.linhasDaEmpresa(rh.nomeCentral(),
                                  QStringLiteral("select procedimento, rep, sessao, linha from pontosteste order by id"));
    };
    const auto pendentes = [&] {
        return rh.linhasDaEmpresa(rh.nomeCentral(), QStringLiteral("select count(*) from importaafd"));
    };

    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Coleta finalizada! (simulado)"));
    coleta();
    EXPECT_EQ(mensagens.pendentes(), 0);
    QStringList entregues = pontos();
    ASSERT_EQ(entregues.size(), 12);
    const QString sessao = entregues.at(0).section(u'|', 2, 2);
    for (int i = 0; i < entregues.size(); ++i)
        EXPECT_EQ(entregues.at(i), QStringLiteral("spInsereLista|00009000120000017|") + sessao + u'|' +
                                       armazenadas().at(i));
    EXPECT_EQ(pendentes(), QStringList{QStringLiteral("0")});

    // The procedure refuses: the collection still ends, nothing stays in importaafd.
    relogio().marcacoes << MarcacaoWatch{QStringLiteral("13"), QDateTime(QDate(2024, 3, 3), QTime(9, 0)), Pis};
    rh.executaNaEmpresa(rh.nomeCentral(), QStringLiteral("drop procedure spInsereLista"));
    mensagens.aceitaQualquer();
    coleta();
    ASSERT_EQ(mensagens.caixas().size(), 3);
    EXPECT_TRUE(mensagens.caixas().at(1).texto.startsWith(
        QStringLiteral("Falha ao importar os pontos no Tarvelon. Mensagem: ")))
        << mensagens.caixas().at(1).texto.toStdString();
    EXPECT_EQ(mensagens.caixas().at(1).tipo, Tipo::Informacao);
    EXPECT_EQ(mensagens.caixas().at(2).texto, QStringLiteral("Coleta finalizada! (simulado)"));
    EXPECT_EQ(armazenadas().size(), 13);
    EXPECT_EQ(pendentes(), QStringList{QStringLiteral("0")});

    // Level 2: tbafd and the file only; the procedure is never reached.
    gravar(dm->ArquivoIni, Chaves::IntegraNivel, 2);
    relogio().marcacoes << MarcacaoWatch{QStringLiteral("14"), QDateTime(QDate(2024, 3, 3), QTime(9, 5)), Pis};
    coleta();
    EXPECT_EQ(mensagens.caixas().size(), 4);
    EXPECT_EQ(mensagens.caixas().at(3).texto, QStringLiteral("Coleta finalizada! (simulado)"));
    EXPECT_EQ(armazenadas().size(), 14);
    EXPECT_EQ(pontos().size(), 12);
}

TEST_F(ColetaDimepTest, ABatchThatCannotBeRemovedFromTheHrDatabaseIsNamedWithItsSchema)
{
    BancoTarvelonTeste rh;
    rh.criaImportacaoNaCentral();
    rh.executaNaEmpresa(rh.nomeCentral(), QStringLiteral("create trigger tr_mantem before delete on importaafd "
                                                         "for each row signal sqlstate '45000'"));
    gravar(dm->ArquivoIni, Chaves::IntegraNivel, Chaves::IntegraNivelAfdPadrao);
    gravar(dm->ArquivoIni, Chaves::NomeBancoTarvelon, rh.nomeCentral());
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Erro,
                     QStringLiteral("Erro ao deletar ") + banco().servidor().usuario + QStringLiteral(".importaafd"));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Coleta finalizada! (simulado)"));
    coleta();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(armazenadas().size(), 12);
}

// An HR database that is not there (a mistyped name) is the hand-over's failure, shown
// to the operator; the collection itself ends as ever.
TEST_F(ColetaDimepTest, AMissingHrDatabaseIsShownAsTheHandOverFailure)
{
    gravar(dm->ArquivoIni, Chaves::IntegraNivel, Chaves::IntegraNivelAfdPadrao);
    gravar(dm->ArquivoIni, Chaves::NomeBancoTarvelon, QStringLiteral("tarvelon_digitado_errado"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Falha ao importar os pontos no Tarvelon. Mensagem: o banco "
                                                      "tarvelon_digitado_errado do Tarvelon RH não foi encontrado."));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Coleta finalizada! (simulado)"));
    coleta();
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_EQ(armazenadas().size(), 12);
}

// A punch that is no AFD line, or whose NSR breaks the rise of the numbering (1500 in place
// of 13), is read again in the same run and refused in its place, its bytes kept and told
// once; every other punch is stored, the ones after it included, and the run ends
// "Coleta finalizada!". The next collection gets the punches made since and decides
// nothing again.
TEST_F(ColetaDimepTest, APunchThatIsNoAfdLineOrBreaksTheRiseIsRefusedInItsPlaceAndTheRunGoesOn)
{
    struct Caso
    {
        const char* nome;
        std::function<void(MarcacaoWatch&)> defeito;
    };
    const Caso casos[] = {
        {"PIS com um dígito a mais", [](MarcacaoWatch& m) { m.pis = QStringLiteral("1234567890123"); }},
        // The collection before stored it as 1500 at once and never asked for 14-19 or any
        // later punch.
        {"NSR 1500 no lugar do 13", [](MarcacaoWatch& m) { m.nsr = QStringLiteral("1500"); }},
    };
    const QString erros = pasta.filePath(QStringLiteral("recusados%1.err").arg(id));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco().executar(QStringLiteral("delete from tbafd"));
        banco().executar(QStringLiteral("delete from tbafdrecusado"));
        QFile::remove(erros);
        relogio().marcacoes.clear();
        for (int nsr = 1; nsr <= 19; ++nsr)
            relogio().marcacoes << MarcacaoWatch{QString::number(nsr), QDateTime(QDate(2024, 3, 2), QTime(8, nsr)),
                                                 Pis};
        c.defeito(relogio().marcacoes[12]);
        // The clock's lines by place, as its punches come in AFD form.
        QMap<int, QByteArray> noRelogio;
        for (int nsr = 1; nsr <= 19; ++nsr) {
            const MarcacaoWatch& m = relogio().marcacoes.at(nsr - 1);
            noRelogio.insert(nsr, LinhasDimep(QStringLiteral("%1;3;%2;%3;%4|\r")
                                                  .arg(m.nsr.toLongLong(), 9, 10, QLatin1Char('0'))
                                                  .arg(m.dataHora.toString(QStringLiteral("ddMMyyyy")),
                                                       m.dataHora.toString(QStringLiteral("HHmm")), m.pis))
                                      .value(0));
        }
        MensagensRoteirizadas mensagens;
        mensagens.aceitaQualquer();
        const QStringList arquivos = coleta();
        ASSERT_EQ(mensagens.caixas().size(), 2);
        EXPECT_EQ(mensagens.caixas().at(0).tipo, Tipo::Aviso);
        EXPECT_TRUE(mensagens.caixas().at(0).texto.startsWith(QStringLiteral("Registro de NSR 13 recusado")))
            << mensagens.caixas().at(0).texto.toStdString();
        EXPECT_EQ(mensagens.caixas().at(1).texto, QStringLiteral("Coleta finalizada! (simulado)"));
        EXPECT_EQ(armazenadas().size(), 18);
        EXPECT_TRUE(ColetaConferida(conexao(), id, noRelogio, erros));
        // The hand-over file holds the punches stored.
        ASSERT_EQ(arquivos.size(), 1);
        QFile arquivo(arquivos.at(0));
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        EXPECT_EQ(arquivo.readAll(), (armazenadas().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());

        relogio().marcacoes << MarcacaoWatch{QStringLiteral("20"), QDateTime(QDate(2024, 3, 3), QTime(9, 0)), Pis};
        const QByteArray recusadosAntes = LeArquivo(erros);
        coleta();
        EXPECT_EQ(mensagens.textos().mid(2), QStringList{QStringLiteral("Coleta finalizada! (simulado)")});
        EXPECT_EQ(armazenadas().size(), 19);
        noRelogio.insert(20, "0000000203030320240900" + Pis.toLatin1());
        EXPECT_TRUE(ColetaConferida(conexao(), id, noRelogio, erros));
        EXPECT_EQ(LeArquivo(erros), recusadosAntes) << "told once";
    }
}
