/*
 * Drives the TfmColetaREP collection window against fake Prisma and Hexa clocks and checks what
 * reaches the operator, the tbafd table and the AFD file. A typical test registers a clock row
 * pointing at a fake's port, links it to the company, scripts the expected message boxes, opens
 * the window and triggers actColetar. That call returns only when the collection has ended, so
 * boxes and modal handlers have to be set up before it. Afterwards the tests compare stored
 * records, file contents and the requests logged by the fake, and check that the window's controls
 * are enabled again. The second fixture repeats the path with many generated punches, to check
 * which NSRs are requested and how gaps and malformed records are handled.
 */
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/settings/ChavesIni.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "operations/coleta/EmpregadorColeta.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <functional>

using Mensagens::Tipo;
using Falha = RelogioPrismaFake::Falha;

namespace {

// Prefix of the box shown when a collection fails. The tests append the cause to it, such as the
// timeout text, or check only that the message starts with it.
const QString FalhaComunicacaoREP = QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ");

// The records of the fake clock: the employer (type 2), punches (3), a time change (4)
// and an employee change (5), from February to March 2024.
const QList<QByteArray> RegistrosREP = {
    QByteArray("0000000012010220240759112345678000199000000000000EMPRESA COLETA LTDA")
        .leftJustified(299, ' '),
    "0000000023010220240800012345678900",
    "0000000033150220241730012345678900",
    "0000000044290220242359290220240000",
    "0000000053010320240800012345678900",
    QByteArray("0000000065010320240801I012345678900FULANO DE TAL").leftJustified(87, ' '),
    "0000000073020320240805098765432100",
};

// Hexa sessions with short timings while it lives.
struct TemposHexaCurtos
{
    // std::exchange installs the new timings in the shared default and hands the old ones to
    // salvos in one step. Sessions that read the default while this object lives get the short
    // values, so it has to exist before the collection starts.
    explicit TemposHexaCurtos(int respostaMs = 300)
        : salvos(std::exchange(SessaoHexa::TemposPadrao(), {respostaMs, 5, 2000, 1000, 0}))
    {
    }
    // Puts the shared default back, so that later tests in the same process don't inherit these
    // timings. Overlapping instances have to be destroyed in reverse order of creation, as scopes
    // do, or an older value would overwrite the right one.
    ~TemposHexaCurtos() { SessaoHexa::TemposPadrao() = salvos; }
    SessaoHexa::Tempos salvos;
};

// The NSRs the RR requests of a clock asked for, in order ("...]count]first").
QList<int> NsrsPedidos(const QList<QByteArray>& textos)
{
    // The \D before the first group makes it take the whole count: without it the greedy .* would
    // swallow leading digits and "]10]1" would be read as a count of 0. A text ending in "]3]4"
    // gives count 3 and first NSR 4.
    static const QRegularExpression rr(QStringLiteral("RR\\+.*\\D(\\d+)\\](\\d+)$"));
    QList<int> nsrs;
    for (const QByteArray& texto : textos) {
        const QRegularExpressionMatch m = rr.match(QString::fromLatin1(texto));
        // Texts that are not record requests, such as login or other commands, are skipped, so
        // callers can pass the whole log of a fake.
        if (!m.hasMatch())
            continue;
        const int primeiro = m.captured(2).toInt();
        // Expands a request into the single NSRs it covers: count 3 from NSR 4 gives 4, 5 and 6.
        // Repeats are kept on purpose, since the tests look for NSRs asked for twice.
        for (int nsr = primeiro; nsr < primeiro + m.captured(1).toInt(); ++nsr)
            nsrs << nsr;
    }
    return nsrs;
}

// Base fixture for the window tests. It adds to ColetaREPTeste a Prisma fake loaded with
// RegistrosREP and helpers to register a clock and to check the window's state. GoogleTest builds
// a new fixture for each test, so records and logged requests don't carry over between tests,
// though they do accumulate between the cases looped inside one test.
class TfmColetaREPTest : public ColetaREPTeste
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the clock's memory is filled afterwards.
        ColetaREPTeste::SetUp();
        // The first nine characters of a record are its NSR, which becomes the key: "000000004..."
        // is stored under 4.
        for (const QByteArray& linha : RegistrosREP)
            relogio.memoria.registros.insert(linha.left(9).toInt(), linha);
    }

    // A clock of the model on the fake clock, linked to the company.
    int relogioDaFamiliaPrisma(const QString& modelo, const QString& tabelaConfig)
    {
        // The row points at the port the fake is listening on, so the window reaches the fake
        // through its ordinary connection settings.
        const int id = insereRelogio(modelo, QStringLiteral("127.0.0.1"), relogio.porta());
        // tabelaConfig names the settings table that gets this clock's row. It has to match the
        // model, because the employer query joins a different table for each family.
        vinculaEmpresa(id, tabelaConfig);
        return id;
    }

    // True only when the inputs and both actions are enabled together. The tests call it after
    // success, refusal, timeout and cancellation alike, so a path that leaves one control disabled
    // is caught.
    static bool usavel(const TfmColetaREP& janela)
    {
        return janela.Button1->isEnabled() && janela.Edit1->isEnabled() && janela.CheckBox1->isEnabled() &&
               janela.edData->isEnabled() && janela.actColetar->isEnabled() && janela.ActSair->isEnabled();
    }

    // Its request log grows for the whole test. Tests that count requests after several
    // collections have to subtract what was logged before.
    RelogioPrismaFake relogio;
};

} // namespace

TEST_F(TfmColetaREPTest, AbreComArquivoEDataPropostosEEntregaABarraDeProgresso)
{
    const int id = relogioDaFamiliaPrisma(QStringLiteral("PRISMA"), QStringLiteral("tbconfigprisma"));
    QList<QProgressBar*> barras;
    {
        // The proposed file name carries the minute and the proposed date the month, so the time
        // is read before and after construction and either one is accepted. This keeps the test
        // from failing when the minute turns in between.
        const QDateTime antes = QDateTime::currentDateTime();
        TfmColetaREP janela(nullptr, [&barras](QProgressBar* barra) { barras << barra; });
        const QDateTime depois = QDateTime::currentDateTime();
        EXPECT_EQ(fmColetaREP, &janela);
        // The callback receives the bar already during construction, before the window is opened.
        EXPECT_EQ(barras, QList<QProgressBar*>{janela.ProgressBar1});

        EXPECT_EQ(janela.windowTitle(), QStringLiteral("Coletar dados do AFD"));
        EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                  QStringLiteral("Coleta do AFD"));
        const auto proposto = [](const QDateTime& quando) {
            return Globais::PastaSistema + QStringLiteral("AFD") +
                   quando.toString(QStringLiteral("yyMMddHHmm")) + QStringLiteral(".TXT");
        };
        EXPECT_TRUE(janela.Edit1->text() == proposto(antes) || janela.Edit1->text() == proposto(depois))
            << janela.Edit1->text().toStdString();
        // The proposed filter date is the first day of the current month at midnight; at any time
        // in March 2024 it would be "01/03/2024 00:00".
        EXPECT_TRUE(janela.edData->text() == antes.toString(QStringLiteral("01/MM/yyyy 00:00")) ||
                    janela.edData->text() == depois.toString(QStringLiteral("01/MM/yyyy 00:00")))
            << janela.edData->text().toStdString();
        EXPECT_FALSE(janela.CheckBox1->isChecked());
        EXPECT_EQ(janela.CheckBox1->text(), QStringLiteral("Filtrar por data:"));
        EXPECT_EQ(janela.actColetar->text(), QStringLiteral("&Coletar"));
        EXPECT_EQ(janela.actColetar->shortcut(), QKeySequence(Qt::Key_F3));
        EXPECT_EQ(janela.ActSair->text(), QStringLiteral("&Fechar"));
        EXPECT_EQ(janela.Timer1->interval(), 5000);
        EXPECT_FALSE(janela.Timer1->isActive());

        ASSERT_TRUE(abre(janela, id));
        EXPECT_TRUE(usavel(janela));
        janela.ActSair->trigger();
        EXPECT_FALSE(janela.isVisible());
        // Closing calls the callback again with a null pointer, which tells its owner to let go of
        // the bar before the window and its widgets are destroyed.
        EXPECT_EQ(barras, (QList<QProgressBar*>{janela.ProgressBar1, nullptr}));
    }
    // The block above ended the window's life, and its destruction has to clear the global
    // pointer, which would otherwise dangle.
    EXPECT_EQ(fmColetaREP, nullptr);
    // Still two calls: destroying a window that was already closed doesn't release the bar a
    // second time.
    EXPECT_EQ(barras.size(), 2);
}

TEST_F(TfmColetaREPTest, EmpregadorDaPrimeiraEmpresaComONumeroDoREPDoModelo)
{
    QSqlQuery q(conexao());
    // The second company differs from the first in person type, document and name, so a mix-up
    // between the two shows in each of the checks below.
    ASSERT_TRUE(
        q.exec(QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, cei) values "
                              "('SEGUNDA EMPRESA', 'F', '00011122233', '123456789012')")));
    const int segunda = q.lastInsertId().toInt();

    struct Caso
    {
        QString modelo;
        QString tabelaConfig; // empty: none
        QString codigoColetor;
        QString numeroRep;
    };
    // Models with a settings table take the REP number from it, while CLASS takes it from the
    // clock's own row. 7X has a code in its row but its query doesn't select it, so the number
    // stays empty. The last PRISMA case shows that the row's code isn't used as a substitute when
    // the settings are missing.
    const Caso casos[] = {
        {QStringLiteral("PRISMA"), QStringLiteral("tbconfigprisma"), {}, QStringLiteral("00004004330054321")},
        {QStringLiteral("REPSUP671"),
         QStringLiteral("tbconfigrepsup"),
         {},
         QStringLiteral("00004004330054321")},
        {QStringLiteral("COMPAC"), QStringLiteral("tbconfighexa"), {}, QStringLiteral("00004004330054321")},
        {QStringLiteral("CLASS"),
         {},
         QStringLiteral("00009999000011111"),
         QStringLiteral("00009999000011111")},
        {QStringLiteral("7X"), {}, QStringLiteral("00009999000011111"), {}},
        // A clock whose settings were never received has no number yet; its company is found.
        {QStringLiteral("PRISMA"), {}, QStringLiteral("00009999000011111"), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo.toStdString() + " " + c.tabelaConfig.toStdString());
        const int id = insereRelogio(c.modelo, QStringLiteral("127.0.0.1"), 3000, c.codigoColetor);
        vinculaEmpresa(id, c.tabelaConfig);
        // Linked after the first company, so that the clock has two employers and the window has
        // to settle on one.
        banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                             .arg(segunda)
                             .arg(id));
        TfmColetaREP janela(nullptr);
        ASSERT_TRUE(abre(janela, id));
        // Both companies have to come back from the query; otherwise the checks below would pass
        // without showing that the first one is chosen.
        EXPECT_EQ(janela.qyLocalizaEmpresa->registros(), 2);
        const EmpregadorAFD empregador = janela.Coleta().empregador;
        EXPECT_EQ(empregador.tipoPessoa, QStringLiteral("J"));
        EXPECT_EQ(empregador.cpfCnpj, QStringLiteral("12345678000199"));
        EXPECT_EQ(empregador.razaoSocial, QStringLiteral("EMPRESA COLETA LTDA"));
        EXPECT_EQ(empregador.codigoColetor, c.numeroRep);
        EXPECT_EQ(janela.qyLocalizaEmpresa->texto(QStringLiteral("descricao")),
                  c.modelo + QStringLiteral(" TESTE"));
        janela.close();
    }
}

TEST_F(TfmColetaREPTest, ConsultaDoEmpregadorPorModeloComADicaDeBloqueio)
{
    struct Caso
    {
        const char* modelo;
        const char* origem; // nullptr: no query
    };
    // The left join matters: a clock without a settings row still returns its company, only
    // without a REP number. With an inner join such a clock would look as if it had no employer at
    // all.
    const Caso casos[] = {
        {"PRISMA", "left join tbconfigprisma cfg with (nolock) on cfg.idcoletor = c.idcoletor"},
        {"REPSUP", "left join tbconfigrepsup cfg with (nolock)"},
        {"REPSUP671", "left join tbconfigrepsup cfg with (nolock)"},
        {"HEXA", "left join tbconfighexa cfg with (nolock)"},
        {"SFADV", "left join tbconfighexa cfg with (nolock)"},
        {"COMPAC", "left join tbconfighexa cfg with (nolock)"},
        {"CLASS", "c.codigocoletor from"},
        {"CI671", "c.codigocoletor from"},
        {"TOPD", "c.codigocoletor from"},
        {"7X", "c.descricao from"},
        {"MDREP", nullptr},
        {"REPIP", nullptr},
        {"", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        const std::optional<QString> sql = SqlLocalizaEmpresa(QString::fromLatin1(c.modelo));
        // An assertion rather than an expectation, because the lines below dereference the query
        // and build a string from origem, which is null for models without a query.
        ASSERT_EQ(sql.has_value(), c.origem != nullptr);
        if (!sql)
            continue;
        EXPECT_TRUE(sql->startsWith(QStringLiteral("select e.*, c.idcoletor, c.descricao")));
        EXPECT_TRUE(sql->contains(QLatin1String(c.origem))) << sql->toStdString();
        EXPECT_TRUE(
            sql->contains(QStringLiteral("from tbempresa e with (nolock) inner join tbempresarep er with "
                                         "(nolock) on er.idempresa = e.idempresa inner join tbcoletor c "
                                         "with (nolock) on c.idcoletor = er.idcoletor")));
        EXPECT_TRUE(sql->contains(QStringLiteral("where c.idcoletor = :pidcoletor")));
        // 7X is the one queried model whose SQL doesn't mention codigocoletor, which is why its
        // REP number comes out empty in the employer test.
        EXPECT_EQ(sql->contains(QStringLiteral("codigocoletor")), QByteArray(c.modelo) != "7X");
    }
}

TEST_F(TfmColetaREPTest, ColetaPrismaGravaOsRegistrosEOArquivoDeReferencia)
{
    struct Caso
    {
        bool filtrar;
        const char* referencia;
    };
    // The filter keeps the records after 01/03/2024 08:00, not the one of that minute.
    const Caso casos[] = {{false, "afd-coleta-prisma.txt"}, {true, "afd-coleta-prisma-filtro.txt"}};
    // One clock serves both cases, so the second starts from whatever the first left in the
    // database unless it is removed.
    const int id = relogioDaFamiliaPrisma(QStringLiteral("PRISMA"), QStringLiteral("tbconfigprisma"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.referencia);
        // Without this the filtered run would find the records already stored and would no longer
        // show that they come from the clock.
        banco().executar(QStringLiteral("delete from tbafd"));
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
        TfmColetaREP janela(nullptr);
        ASSERT_TRUE(abre(janela, id));
        janela.Edit1->setText(caminho(QString::fromLatin1(c.referencia)));
        janela.CheckBox1->setChecked(c.filtrar);
        // Set in both cases; with the box unchecked the date has to have no effect. When checked,
        // NSR 5 at 08:00 falls out, while NSR 6 at 08:01 and NSR 7 of the next day stay.
        janela.edData->setText(QStringLiteral("01/03/2024 08:00"));

        // The file contains the time at which it was written. The moments around the collection
        // let SemHoraDeGravacao neutralise it, so that the rest can be compared byte by byte with
        // a fixed reference.
        const QDateTime antes = QDateTime::currentDateTime();
        janela.actColetar->trigger();
        const QDateTime depois = QDateTime::currentDateTime();

        // All seven records are stored in both cases: the filter narrows the file, not what is
        // kept in the database.
        EXPECT_EQ(LinhasArmazenadas(conexao(), id), RegistrosREP);
        const QByteArray esperado = LeArquivo(ArquivoReferencia(__FILE__, c.referencia));
        // Stops here if the reference can't be read, since two empty contents would compare as
        // equal.
        ASSERT_FALSE(esperado.isEmpty());
        EXPECT_EQ(SemHoraDeGravacao(LeArquivo(janela.Edit1->text()), antes, depois), esperado);
        EXPECT_TRUE(usavel(janela));
    }
}

TEST_F(TfmColetaREPTest, DataDoFiltroInvalidaRecusadaAntesDeQualquerTroca)
{
    const int id = relogioDaFamiliaPrisma(QStringLiteral("PRISMA"), QStringLiteral("tbconfigprisma"));
    // Each value breaks one rule: a day February doesn't have, month 13, hour 24, minute 60,
    // missing leading zeros and an empty text.
    for (const char* data : {"31/02/2024 08:00", "01/13/2024 08:00", "01/03/2024 24:00", "01/03/2024 08:60",
                             "1/3/2024 08:00", ""}) {
        SCOPED_TRACE(data);
        TfmColetaREP janela(nullptr);
        ASSERT_TRUE(abre(janela, id));
        janela.Edit1->setText(caminho(QStringLiteral("AFD.TXT")));
        janela.CheckBox1->setChecked(true);
        janela.edData->setText(QString::fromLatin1(data));
        MensagensRoteirizadas mensagens;
        // The expected text quotes what the field holds after setText, not the literal above, so
        // it stays right if the field reshapes its input.
        mensagens.espera(
            Tipo::Aviso,
            QStringLiteral("A data do filtro \"%1\" não é válida. Informe a data e a hora no formato "
                           "dd/mm/aaaa hh:mm.")
                .arg(janela.edData->text()));
        janela.actColetar->trigger();
        // The log isn't cleared between the cases, so this also confirms that none of the earlier
        // dates led to a request.
        EXPECT_TRUE(relogio.requisicoes().isEmpty());
        EXPECT_FALSE(QFile::exists(janela.Edit1->text()));
        EXPECT_TRUE(banco().linhas(QStringLiteral("select nsr from tbafd")).isEmpty());
        EXPECT_TRUE(usavel(janela));
    }
}

TEST_F(TfmColetaREPTest, RelogioMudoMostraOTempoEsgotadoENaoGravaArquivo)
{
    relogio.falhaSempre(Falha::Silencio);
    const int id = relogioDaFamiliaPrisma(QStringLiteral("PRISMA"), QStringLiteral("tbconfigprisma"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, FalhaComunicacaoREP + QStringLiteral("TIMEOUT - Sem resposta"));
    TfmColetaREP janela(nullptr);
    ASSERT_TRUE(abre(janela, id));
    janela.Edit1->setText(caminho(QStringLiteral("AFD.TXT")));
    janela.actColetar->trigger();
    // The unanswered request goes out five times in total before the collection gives up. The
    // cancellation test below relies on the contrast with this number.
    EXPECT_EQ(relogio.requisicoes().size(), 5);
    EXPECT_FALSE(QFile::exists(janela.Edit1->text()));
    EXPECT_TRUE(usavel(janela));
    janela.ActSair->trigger();
    EXPECT_FALSE(janela.isVisible());
}

// The operator stops the wait on a silent clock with the driver window's "Cancelar":
// one request was sent, nothing is stored or written, and the window is usable again.
TEST_F(TfmColetaREPTest, RelogioMudoCanceladoPeloOperadorEncerraAEspera)
{
    // The timings are process-wide, so the old ones are kept for restoring. The values set here
    // leave time for the click to land while the first request is still waiting, before a repeat
    // is sent.
    const TrocaPrisma::Tempos salvos = std::exchange(TrocaPrisma::TemposPadrao(), {3000, 5, 5000});
    // The guard restores the timings on every way out of the test, including the early return of a
    // failed ASSERT.
    const auto restaura = qScopeGuard([salvos] { TrocaPrisma::TemposPadrao() = salvos; });
    relogio.falhaSempre(Falha::Silencio);
    const int id = relogioDaFamiliaPrisma(QStringLiteral("PRISMA"), QStringLiteral("tbconfigprisma"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, FalhaComunicacaoREP + TrocaPrisma::Cancelada);
    TfmColetaREP janela(nullptr);
    ASSERT_TRUE(abre(janela, id));
    janela.Edit1->setText(caminho(QStringLiteral("AFD.TXT")));
    bool clicou = false;
    // Registered before the trigger, which blocks until the driver window closes. Capturing clicou
    // by reference works for the same reason: the handler runs while this function is still on the
    // stack.
    aoAbrirModal([this, &clicou](QWidget* driver) {
        auto* cancelar = driver->findChild<QPushButton*>(QStringLiteral("btCancelar"));
        // A failed ASSERT here leaves only the lambda, not the test. The check on clicou after the
        // collection shows whether the click happened.
        ASSERT_NE(cancelar, nullptr);
        EXPECT_EQ(cancelar->text(), QStringLiteral("Cancelar"));
        // Once the clock got the request and the driver waits for its reply.
        auto* espera = new QTimer(driver);
        espera->setInterval(10);
        // Polls every 10 ms instead of clicking at once: a click before the request is logged
        // would cancel a different stage, and the count of one request would not hold. The timer
        // belongs to the driver window and goes away with it.
        QObject::connect(espera, &QTimer::timeout, driver, [this, cancelar, espera, &clicou] {
            if (relogio.requisicoes().isEmpty())
                return;
            // Stopped before the click so that the handler can't fire again while the cancellation
            // is being processed.
            espera->stop();
            clicou = true;
            QTest::mouseClick(cancelar, Qt::LeftButton);
        });
        espera->start();
    });
    janela.actColetar->trigger();
    EXPECT_TRUE(clicou);
    EXPECT_EQ(mensagens.pendentes(), 0);
    // One request instead of the five of the timeout test: the cancellation ends the wait and also
    // prevents the repeats.
    EXPECT_EQ(relogio.requisicoes().size(), 1);
    EXPECT_FALSE(QFile::exists(janela.Edit1->text()));
    EXPECT_TRUE(banco().linhas(QStringLiteral("select nsr from tbafd")).isEmpty());
    EXPECT_TRUE(usavel(janela));
}

// A new clock whose REP number was never received: the collection reads it from the
// clock before writing the file, keeps it, and never writes a header without it.
TEST_F(TfmColetaREPTest, PrimeiraColetaLeONumeroDoREPDoRelogioAntesDoArquivo)
{
    const QString numero = QStringLiteral("00004004330040000");
    struct Caso
    {
        const char* nome;
        QString doRelogio; // nothing: the clock reports no NR_REP
        bool arquivo;
    };
    // A number made only of zeros is treated like a missing one: in both cases the file is
    // refused.
    const Caso casos[] = {{"informado", numero, true},
                          {"zeros", QStringLiteral("00000000000000000"), false},
                          {"ausente", QString(), false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The three cases share the database and the fake, so stored records, settings rows and
        // the fake's configuration are cleared. A number left by "informado" would let the other
        // two cases write a file.
        banco().executar(QStringLiteral("delete from tbafd"));
        banco().executar(QStringLiteral("delete from tbconfigprisma"));
        relogio.memoria.configuracoes.clear();
        if (!c.doRelogio.isEmpty())
            relogio.memoria.defineConfiguracao(QStringLiteral("NR_REP"), c.doRelogio);
        const int id = insereRelogio(QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"), relogio.porta());
        vinculaEmpresa(id); // no settings row: the operator never pressed "Receber"
        MensagensRoteirizadas mensagens;
        mensagens.aceitaQualquer();
        TfmColetaREP janela(nullptr);
        ASSERT_TRUE(abre(janela, id));
        janela.Edit1->setText(caminho(QString::fromLatin1(c.nome) + QStringLiteral(".TXT")));
        janela.actColetar->trigger();
        // Any box is accepted above, so the count is checked here before the first entry is read.
        ASSERT_EQ(mensagens.caixas().size(), 1);
        EXPECT_EQ(LinhasArmazenadas(conexao(), id), RegistrosREP); // what came is kept either way
        // coalesce turns a null nr_rep into "-", which separates a row without a number from no
        // row at all. The refused cases expect an empty list, meaning that no settings row was
        // created.
        const QStringList guardado = banco().linhas(
            QStringLiteral("select coalesce(nr_rep, '-') from tbconfigprisma where idcoletor = %1").arg(id));
        if (c.arquivo) {
            EXPECT_EQ(mensagens.caixas()[0].texto, QStringLiteral("Arquivo coletado!"));
            // Takes the header up to its first carriage return and reads 17 characters from index
            // 187, where the REP number starts in this layout.
            EXPECT_EQ(LeArquivo(janela.Edit1->text()).left(LeArquivo(janela.Edit1->text()).indexOf('\r')).mid(187, 17),
                      numero.toLatin1());
            EXPECT_EQ(guardado, QStringList{numero});
        } else {
            EXPECT_TRUE(mensagens.caixas()[0].texto.startsWith(FalhaComunicacaoREP));
            EXPECT_TRUE(mensagens.caixas()[0].texto.contains(QStringLiteral("número do REP")))
                << mensagens.caixas()[0].texto.toStdString();
            EXPECT_FALSE(QFile::exists(janela.Edit1->text()));
            EXPECT_TRUE(guardado.isEmpty());
        }
        EXPECT_TRUE(usavel(janela));
    }
}

TEST_F(TfmColetaREPTest, RelogioSemEmpresaFechaAJanela)
{
    // The clock is registered but deliberately not linked to a company, so the window has no
    // employer for the file header and rejects itself on opening.
    const int id = insereRelogio(QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"), relogio.porta());
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Receba a empresa antes de coletar!"));
    TfmColetaREP janela(nullptr);
    EXPECT_FALSE(abre(janela, id));
    EXPECT_EQ(janela.result(), QDialog::Rejected);
    EXPECT_TRUE(relogio.requisicoes().isEmpty());
}

TEST_F(TfmColetaREPTest, ArquivoEmBrancoNaoColeta)
{
    const int id = relogioDaFamiliaPrisma(QStringLiteral("PRISMA"), QStringLiteral("tbconfigprisma"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao,
                     QStringLiteral("Favor informar um arquivo para ser gerado o Arquivo Fonte de Dados!"));
    TfmColetaREP janela(nullptr);
    ASSERT_TRUE(abre(janela, id));
    // Three spaces rather than an empty text: a name made only of blanks has to be refused as
    // well, before anything is sent to the clock.
    janela.Edit1->setText(QStringLiteral("   "));
    janela.actColetar->trigger();
    EXPECT_TRUE(relogio.requisicoes().isEmpty());
    EXPECT_TRUE(usavel(janela));
}

TEST_F(TfmColetaREPTest, SuperfacilColetaNoLayoutDoModelo)
{
    relogio.protocolo.digitosCodigo = 3;
    struct Caso
    {
        const char* modelo;
        int cabecalho;    // header length
        int numeroRep;    // position of the REP number
        QByteArray campo; // from position 26: the CEI (1510), the blank CNO/CAEPF (Superfacil 671)
    };
    // Both layouts share the first 25 characters. The next field has 12 characters in one and 14
    // in the other, and those two extra characters move the REP number from 187 to 189.
    const Caso casos[] = {
        {"REPSUP", 232, 187, QByteArray(12, '0')},
        {"REPSUP671", 298, 189, QByteArray(14, ' ')},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        // Each case gets its own clock id, so the records stored by the previous model aren't
        // counted as already collected for this one.
        const int id =
            relogioDaFamiliaPrisma(QString::fromLatin1(c.modelo), QStringLiteral("tbconfigrepsup"));
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
        TfmColetaREP janela(nullptr);
        ASSERT_TRUE(abre(janela, id));
        janela.Edit1->setText(caminho(QString::fromLatin1(c.modelo) + QStringLiteral(".TXT")));
        janela.actColetar->trigger();
        EXPECT_EQ(LinhasArmazenadas(conexao(), id), RegistrosREP);
        const QByteArray arquivo = LeArquivo(janela.Edit1->text());
        // The header is the text before the first CRLF, so its size excludes the line ending.
        const QByteArray cabecalho = arquivo.left(arquivo.indexOf("\r\n"));
        EXPECT_EQ(cabecalho.size(), c.cabecalho);
        EXPECT_EQ(cabecalho.mid(c.numeroRep, 17), "00004004330054321");
        EXPECT_EQ(cabecalho.mid(25, c.campo.size()), c.campo);
        EXPECT_TRUE(usavel(janela));
    }
}

TEST_F(TfmColetaREPTest, HexaColetaComOPedidoDeRegistrosEOLoginDoRelogio)
{
    // Declared before the fake and the window, so the short timings are in force when the session
    // starts and are restored after both are gone.
    TemposHexaCurtos tempos;
    RelogioHexaFake hexa; // login "rep", password "1234", as the clock's row
    for (const QByteArray& linha : RegistrosREP)
        hexa.memoria.registros.insert(linha.left(9).toInt(), linha);
    const int id = insereRelogio(QStringLiteral("HEXA"), QStringLiteral("127.0.0.1"), hexa.porta());
    vinculaEmpresa(id, QStringLiteral("tbconfighexa"));
    // A collection has to build its own request. If it reused this leftover text, the RQ request
    // expected below would be missing from the fake's log.
    Globais::DadosComando = QStringLiteral("01+RH+00"); // left by an earlier command

    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
    TfmColetaREP janela(nullptr);
    ASSERT_TRUE(abre(janela, id));
    janela.Edit1->setText(caminho(QStringLiteral("HEXA.TXT")));
    janela.actColetar->trigger();

    EXPECT_TRUE(hexa.textos().contains("01+RQ+00+R"));
    EXPECT_EQ(LinhasArmazenadas(conexao(), id), RegistrosREP);
    const QByteArray arquivo = LeArquivo(janela.Edit1->text());
    // The first line break at index 232 means a header of 232 characters, the same length as the
    // REPSUP one, with the REP number again at 187.
    EXPECT_EQ(arquivo.indexOf("\r\n"), 232);
    EXPECT_EQ(arquivo.mid(187, 17), "00004004330054321");
    EXPECT_TRUE(usavel(janela));
}

TEST_F(TfmColetaREPTest, BarraDeProgressoAcompanhaOsRegistrosAteOTotal)
{
    // Replies slower than the bar's pace: the bar shows the batches between the ends.
    constexpr int IntervaloBarra = 40;
    // Comes to 100 ms, longer than the 40 ms pace of the bar, so the bar gets a chance to repaint
    // between one reply and the next.
    constexpr int Atraso = IntervaloBarra + 60;
    // The reply limit grows with the delay: 5 times 100 gives 500 ms. With the usual 300 ms there
    // would be much less room before a slow reply counted as silence.
    TemposHexaCurtos tempos(5 * Atraso);
    const TrocaPrisma::Tempos prismaSalvos =
        std::exchange(TrocaPrisma::TemposPadrao(), TrocaPrisma::Tempos{5 * Atraso, 5, 5000});
    const auto restaura = qScopeGuard([prismaSalvos] { TrocaPrisma::TemposPadrao() = prismaSalvos; });
    relogio.atrasoMs = Atraso;
    RelogioHexaFake hexa;
    hexa.atrasoMs = Atraso;
    for (const QByteArray& linha : RegistrosREP)
        hexa.memoria.registros.insert(linha.left(9).toInt(), linha);
    // Batches of 3 records: the bar moves between them.
    gravar(dm->ArquivoIni, Chaves::NumRegistro, 3);
    // Prisma and Hexa read separate batch keys, so both are set. Seven records then come in
    // batches ending at 3, 6 and 7, which gives the bar values to show between the ends.
    gravar(dm->ArquivoIni, Chaves::NumRegistroHexa, 3);
    const int prisma = relogioDaFamiliaPrisma(QStringLiteral("PRISMA"), QStringLiteral("tbconfigprisma"));
    const int idHexa = insereRelogio(QStringLiteral("HEXA"), QStringLiteral("127.0.0.1"), hexa.porta());
    vinculaEmpresa(idHexa, QStringLiteral("tbconfighexa"));

    for (const int id : {prisma, idHexa}) {
        SCOPED_TRACE(id == prisma ? "PRISMA" : "HEXA");
        TfmColetaREP janela(nullptr);
        // Set before the window opens, so that the collection runs with the pace the reply delay
        // was chosen for.
        janela.defineIntervaloBarra(IntervaloBarra);
        ASSERT_TRUE(abre(janela, id));
        for (const char* coleta : {"AFD1.TXT", "AFD2.TXT"}) { // the second finds nothing new
            SCOPED_TRACE(coleta);
            // Created anew for each collection and before the trigger, so it holds only the
            // changes of this run.
            QSignalSpy valores(janela.ProgressBar1, &QProgressBar::valueChanged);
            MensagensRoteirizadas mensagens;
            mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
            // The clock id and the run both go into the name, so no collection meets an existing
            // file and no question about replacing it disturbs the scripted message.
            janela.Edit1->setText(caminho(QStringLiteral("%1-").arg(id) + QString::fromLatin1(coleta)));
            janela.actColetar->trigger();
            ASSERT_EQ(mensagens.pendentes(), 0);
            // Holds for the second run too: with nothing new to fetch, the bar still has to end at
            // 7 of 7 and not at 0.
            EXPECT_EQ(janela.ProgressBar1->maximum(), int(RegistrosREP.size()));
            EXPECT_EQ(janela.ProgressBar1->value(), int(RegistrosREP.size()));
            EXPECT_EQ(janela.ProgressBar1->text(), QStringLiteral("100%"));
            // Only the first run transfers the full set of records, so only there can a value
            // strictly between 0 and 7 be demanded.
            if (QByteArray(coleta) == "AFD1.TXT") {
                QList<int> passos;
                for (const QList<QVariant>& v : valores)
                    passos << v.at(0).toInt();
                EXPECT_TRUE(std::any_of(passos.cbegin(), passos.cend(),
                                        [](int v) { return v > 0 && v < int(RegistrosREP.size()); }))
                    << testing::PrintToString(passos);
            }
        }
        // After two collections the clock still has exactly its seven records, so the second one
        // added no duplicates.
        EXPECT_EQ(LinhasArmazenadas(conexao(), id), RegistrosREP);
    }
}

// A Prisma and a Hexa clock on the fake clocks, with `quantidade` punch records each.
class TfmColetaREPMilharesTest : public TfmColetaREPTest
{
protected:
    // Lets a test loop over both clock families without knowing which fake is behind each entry.
    struct Relogio
    {
        const char* modelo;
        int id;
        // A function rather than a list because the log keeps growing: each call returns the texts
        // received up to that moment. It captures the fixture, so it is valid only while the test
        // runs.
        std::function<QList<QByteArray>()> pedidos; // texts of the requests received
    };

    QList<Relogio> relogios(int quantidade)
    {
        // Drops the seven records loaded by SetUp, so that the generated punches are numbered from
        // 1 and match those of the Hexa fake, which starts empty.
        relogio.memoria.registros.clear();
        relogio.memoria.adicionaMarcacoes(quantidade);
        hexa.memoria.adicionaMarcacoes(quantidade);
        const int idHexa = insereRelogio(QStringLiteral("HEXA"), QStringLiteral("127.0.0.1"), hexa.porta());
        vinculaEmpresa(idHexa, QStringLiteral("tbconfighexa"));
        return {{"PRISMA", relogioDaFamiliaPrisma(QStringLiteral("PRISMA"), QStringLiteral("tbconfigprisma")),
                 [this] {
                     // The Prisma fake logs structured requests, so their payloads are extracted
                     // to give the same kind of list as hexa.textos().
                     QList<QByteArray> textos;
                     for (const RelogioPrismaFake::Requisicao& r : relogio.requisicoes())
                         textos << r.payload;
                     return textos;
                 }},
                {"HEXA", idHexa, [this] { return hexa.textos(); }}};
    }

    QList<QByteArray> doRelogio(const Relogio& r) const
    {
        // Read at the time of the call, so it reflects later changes to the fake's memory. Callers
        // rely on NSR order: index nsr - 1 holds the record with that NSR.
        return QByteArray(r.modelo) == "HEXA" ? hexa.memoria.registros.values()
                                              : relogio.memoria.registros.values();
    }

    int armazenados(int id, const QString& condicao = QStringLiteral("1 = 1"))
    {
        QSqlQuery q(conexao());
        q.exec(QStringLiteral("select count(*) from tbafd where idcoletor = %1 and %2").arg(id).arg(condicao));
        // Returns -1 when the query yields no row, so a failed query can't be taken for an empty
        // table.
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Runs "&Coletar" on the clock through the window; the window's bar afterwards.
    void coleta(int id, const QString& arquivo)
    {
        MensagensRoteirizadas mensagens;
        mensagens.espera(Tipo::Informacao, QStringLiteral("Arquivo coletado!"));
        TfmColetaREP janela(nullptr);
        // A failure here ends only this helper: the test goes on, and barra keeps the values from
        // before.
        ASSERT_TRUE(abre(janela, id));
        janela.Edit1->setText(caminho(arquivo));
        janela.actColetar->trigger();
        EXPECT_EQ(mensagens.pendentes(), 0);
        EXPECT_TRUE(usavel(janela));
        // Copied because the window and its bar are destroyed when this function returns, while
        // the test checks the values afterwards.
        barra = {janela.ProgressBar1->value(), janela.ProgressBar1->maximum()};
    }

    // A longer limit than the default 300, for collections with thousands of records. Being
    // declared before hexa, it is also destroyed after it.
    TemposHexaCurtos tempos{2000};
    RelogioHexaFake hexa;
    // The bar's final value and its maximum, in that order, as left by the last call to coleta.
    QPair<int, int> barra;
};

TEST_F(TfmColetaREPMilharesTest, MilharesDeRegistrosGravadosUmaVezComABarraNoFim)
{
    constexpr int Quantidade = 3000; // 300 batches at the default size
    for (const Relogio& r : relogios(Quantidade)) {
        SCOPED_TRACE(r.modelo);
        coleta(r.id, QStringLiteral("%1.TXT").arg(QString::fromLatin1(r.modelo)));
        EXPECT_EQ(LinhasArmazenadas(conexao(), r.id), doRelogio(r));
        EXPECT_EQ(armazenados(r.id), Quantidade);
        EXPECT_EQ(barra, qMakePair(Quantidade, Quantidade));
        // The total and the number of distinct NSRs are checked together: 3000 of each means that
        // none was requested twice. The total alone could hide one repeated and one skipped.
        const QList<int> pedidos = NsrsPedidos(r.pedidos());
        EXPECT_EQ(pedidos.size(), Quantidade);
        EXPECT_EQ(QSet<int>(pedidos.cbegin(), pedidos.cend()).size(), Quantidade);
    }
}

TEST_F(TfmColetaREPMilharesTest, ColetaDepoisDeLacunasPedeSoOsNsrsQueFaltam)
{
    constexpr int Quantidade = 300;
    // Stored before: 1-100, 131-200 and 251-260; missing: 101-130, 201-250, 261-300.
    const QList<QPair<int, int>> armazenadas = {{1, 100}, {131, 200}, {251, 260}};
    for (const Relogio& r : relogios(Quantidade)) {
        SCOPED_TRACE(r.modelo);
        QList<RegistroAFD> antes;
        QSet<int> guardados;
        for (const auto& [de, ate] : armazenadas) {
            for (int nsr = de; nsr <= ate; ++nsr) {
                // The list starts at index 0 and the NSRs at 1, so NSR 101 would be found at index
                // 100. Storing the clock's own bytes makes these rows look like the result of an
                // earlier collection.
                antes.append({nsr, doRelogio(r).at(nsr - 1)});
                guardados.insert(nsr);
            }
        }
        // Written straight through the storage class, not the window, since an ordinary collection
        // wouldn't leave gaps like these.
        GravaRegistrosAFD(conexao(), r.id).grava(antes);
        // The length of the log before the collection marks where the new requests start; whatever
        // came earlier is cut off below.
        const QList<QByteArray> textosAntes = r.pedidos();

        coleta(r.id, QStringLiteral("%1.TXT").arg(QString::fromLatin1(r.modelo)));

        const QList<QByteArray> textos = r.pedidos().mid(textosAntes.size());
        QList<int> pedidos = NsrsPedidos(textos);
        // First the highest stored record again: the same clock answers.
        ASSERT_FALSE(pedidos.isEmpty());
        // takeFirst also removes this check of NSR 260, which is already stored, so that the
        // remaining list should contain only missing NSRs.
        EXPECT_EQ(pedidos.takeFirst(), 260);
        for (const int nsr : pedidos)
            EXPECT_FALSE(guardados.contains(nsr)) << "NSR " << nsr << " stored and asked for again";
        // Every missing NSR asked for once; the last batch may ask past the clock's count.
        pedidos.erase(std::remove_if(pedidos.begin(), pedidos.end(), [](int nsr) { return nsr > Quantidade; }),
                      pedidos.end());
        QList<int> faltantes;
        for (int nsr = 1; nsr <= Quantidade; ++nsr) {
            if (!guardados.contains(nsr))
                faltantes << nsr;
        }
        // Comparing lists and not sets also fixes the order: the gaps are requested from the
        // lowest NSR to the highest, 101 to 130 first.
        EXPECT_EQ(pedidos, faltantes);
        EXPECT_EQ(LinhasArmazenadas(conexao(), r.id), doRelogio(r));
        // Rules out a bar that never started, for which 0 of 0 would satisfy the equality below.
        EXPECT_GT(barra.second, 0); // the bar at its end (the Hexa one counts from the first gap)
        EXPECT_EQ(barra.first, barra.second);
    }
}

// A record the clock sends short and an NSR missing from its numbering: the collection
// that meets them reads each again and tells the operator once, with the file that keeps
// the bytes; the next collection gets the new punches without asking for them. (Each
// stopped a collection, and the next one decided it.)
TEST_F(TfmColetaREPMilharesTest, RecusadoELacunaDoRelogioAvisadosUmaVezEAColetaSegue)
{
    constexpr int Quantidade = 120;
    // Has to run before the records are damaged, because relogios() clears and refills the memory
    // of the Prisma fake.
    const QList<Relogio> lista = relogios(Quantidade);
    // Cuts a punch of 34 characters down to 20, the length quoted in the expected message. The
    // copy is also what the error file has to contain.
    const QByteArray curto = relogio.memoria.registros[60].left(20);
    relogio.memoria.registros[60] = curto;
    relogio.memoria.registros.remove(80);
    hexa.memoria.registros[60] = curto;
    // The Hexa fake marks the NSR as omitted instead of removing the record, but the gap in the
    // numbering is the same as for Prisma.
    hexa.memoria.registrosOmitidos = {80};
    for (const Relogio& r : lista) {
        SCOPED_TRACE(r.modelo);
        const QString arquivo = QStringLiteral("%1.TXT").arg(QString::fromLatin1(r.modelo));
        // The file name carries the clock id, so the records refused from one clock don't mix with
        // those of the other.
        const QString erros = Globais::PastaSistema + QStringLiteral("recusados%1.err").arg(r.id);
        // Runs one collection and returns the boxes it showed, minus the question about replacing
        // the file, so both runs can be compared with the same kind of list.
        const auto coletaVendo = [&](QStringList& textos) {
            MensagensRoteirizadas mensagens;
            mensagens.aceitaQualquer();
            TfmColetaREP janela(nullptr);
            ASSERT_TRUE(abre(janela, r.id));
            // Read before the trigger, because the collection itself creates the file and
            // afterwards the answer would always be yes on success.
            const bool existia = QFile::exists(caminho(arquivo));
            janela.Edit1->setText(caminho(arquivo));
            janela.actColetar->trigger();
            EXPECT_TRUE(usavel(janela));
            textos = mensagens.textos();
            // The earlier collection's file is replaced once the operator says "Sim".
            if (existia && !textos.isEmpty() && textos.first() == PerguntaSubstituir(caminho(arquivo)))
                textos.removeFirst();
            else
                EXPECT_FALSE(existia) << "no question before replacing " << arquivo.toStdString();
        };
        const QString recusado = QStringLiteral("Registro de NSR 60 recusado: O equipamento enviou o registro de NSR "
                                                "60 com 20 caracteres; um registro do tipo 3 tem 34 (Portaria 1510) "
                                                "ou 50 (Portaria 671). Guardado como veio em %1; não será pedido de "
                                                "novo.")
                                     .arg(erros);
        const QString pulado = QStringLiteral("O equipamento pulou o NSR 80 na sua numeração; não será pedido de novo.");
        QStringList textos;
        coletaVendo(textos);
        // The refused record and the skipped NSR share a single box, one per line, and the
        // collection still finishes with its usual message.
        EXPECT_EQ(textos, (QStringList{recusado + u'\n' + pulado, QStringLiteral("Arquivo coletado!")}));
        EXPECT_EQ(LeArquivo(erros).count(" - " + curto + "\n"), 1);
        // 118 of the 120 NSRs are stored: 60 was refused and 80 doesn't exist on the clock.
        EXPECT_EQ(armazenados(r.id), Quantidade - 2);

        const QList<QByteArray> textosAntes = r.pedidos();
        // Adds NSRs 121 to 124, so that the second collection has something to fetch besides the
        // two known problems.
        if (QByteArray(r.modelo) == "HEXA")
            hexa.memoria.adicionaMarcacoes(4);
        else
            relogio.memoria.adicionaMarcacoes(4);
        coletaVendo(textos);
        EXPECT_EQ(textos, QStringList{QStringLiteral("Arquivo coletado!")});
        // The second run first repeats NSR 120, the highest stored, and continues at 121. Had 60
        // or 80 still counted as missing, they would have come before 121.
        EXPECT_EQ(NsrsPedidos(r.pedidos().mid(textosAntes.size())).mid(0, 2),
                  (QList<int>{Quantidade, Quantidade + 1}));
        // 118 stored before plus the 4 new punches gives 122, which is Quantidade + 2.
        EXPECT_EQ(armazenados(r.id), Quantidade + 2);
        // Still a single entry: the short record was not fetched and refused again.
        EXPECT_EQ(LeArquivo(erros).count(" - " + curto + "\n"), 1);
    }
}

TEST_F(TfmColetaREPTest, ModelosSemColetaNestaJanelaDeixamNaUsavel)
{
    // Neither model is collected by this window. MDREP has no employer query either, yet the
    // window opens, unlike the PRISMA clock without a company, which is rejected.
    for (const char* modelo : {"MDREP", "XYZ"}) {
        SCOPED_TRACE(modelo);
        const int id = insereRelogio(QString::fromLatin1(modelo));
        vinculaEmpresa(id);
        MensagensRoteirizadas mensagens; // no box
        TfmColetaREP janela(nullptr);
        ASSERT_TRUE(abre(janela, id));
        janela.Edit1->setText(caminho(QStringLiteral("AFD.TXT")));
        // Has to do nothing: no box, no file and no control left disabled.
        janela.actColetar->trigger();
        EXPECT_FALSE(QFile::exists(janela.Edit1->text()));
        EXPECT_TRUE(usavel(janela));
        janela.close();
        EXPECT_FALSE(janela.isVisible());
    }
}

TEST_F(TfmColetaREPTest, LocalizarPartindoDaPastaConfiguradaAcrescentaTxt)
{
    const int id = relogioDaFamiliaPrisma(QStringLiteral("PRISMA"), QStringLiteral("tbconfigprisma"));
    // The folder has to exist, otherwise the dialog couldn't start in it and the check of its
    // directory would fail.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("afd")));
    const QString inicial = caminho(QStringLiteral("afd"));
    gravar(dm->ArquivoIni, Chaves::QuillomInitialDir, inicial);

    struct Caso
    {
        QString escolhido; // empty: the dialog is cancelled
        QString digitado;  // Edit1 before "Localizar"
        QString resultado;
    };
    // ".txt" is added only when the name has no extension, so "saida.afd" and "manual.TXT" stay as
    // they are. The last two cases show that the rule also applies to a typed name when the dialog
    // is cancelled.
    const Caso casos[] = {
        {caminho(QStringLiteral("afd/saida")), {}, caminho(QStringLiteral("afd/saida.txt"))},
        {caminho(QStringLiteral("afd/saida.afd")), {}, caminho(QStringLiteral("afd/saida.afd"))},
        {{}, caminho(QStringLiteral("manual")), caminho(QStringLiteral("manual.txt"))},
        {{}, caminho(QStringLiteral("manual.TXT")), caminho(QStringLiteral("manual.TXT"))},
    };
    // One window serves all the cases, so a name chosen in an earlier case could reappear in the
    // next dialog; the check on nomeInicial looks for that.
    TfmColetaREP janela(nullptr);
    ASSERT_TRUE(abre(janela, id));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resultado.toStdString());
        if (!c.digitado.isEmpty())
            janela.Edit1->setText(c.digitado);
        QString pastaDoDialogo;
        QString nomeInicial;
        // Registered before the click, which blocks until the dialog closes. The handler only
        // copies the directory and the name out, and they are compared once the dialog is gone.
        aoAbrirModal<QFileDialog>([&c, &pastaDoDialogo, &nomeInicial](QFileDialog* dialogo) {
            EXPECT_EQ(dialogo->objectName(), QStringLiteral("SaveDialog1"));
            EXPECT_EQ(dialogo->nameFilters(), QStringList{QStringLiteral("Arquivos texto (*.txt)")});
            pastaDoDialogo = dialogo->directory().absolutePath();
            // "fileNameEdit" is the object name of the name box in Qt's own dialog, so this lookup
            // depends on the native system dialog not being used.
            nomeInicial = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            if (c.escolhido.isEmpty()) {
                dialogo->reject();
                return;
            }
            // Typed into the dialog's name box, as an operator does.
            dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(c.escolhido);
            // accept() is protected in QFileDialog but public in QDialog, so the call goes through
            // the base class. It is virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialogo)->accept();
        });
        janela.Button1->click();
        EXPECT_EQ(pastaDoDialogo, inicial);
        EXPECT_EQ(nomeInicial, QString()); // not the name chosen before
        EXPECT_EQ(janela.Edit1->text(), c.resultado);
    }
}
