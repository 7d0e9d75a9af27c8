#include "core/settings/ChavesIni.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/fakes/superfacil/RelogioSuperfacilFake.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/NsrErradoTeste.h"
#include "tests/support/ValorTemporario.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Clocks of the Prisma family (Prisma, Superfacil) and of the Hexa family (Hexa, Morvenza,
// SF Advance) on the fake clocks, whose numbering or records go wrong in ways a clock's do,
// collected through the collection window as an operator clicks it.
class TfmColetaREPUmaColetaTest : public ColetaREPTeste
{
protected:
    static constexpr int Quantidade = 120;
    static constexpr int EsperaMs = 300; // reply time-out of one send

    struct Relogio
    {
        int id;
        MemoriaPrisma& memoria;
        std::function<void(int)> anuncia; // the last NSR the clock announces
        std::function<int()> conexoes;
        std::function<void(int)> atraso; // of every reply
    };

    void SetUp() override
    {
        ColetaREPTeste::SetUp();
        gravar(dm->ArquivoIni, Chaves::NumRegistro, 10);
        gravar(dm->ArquivoIni, Chaves::TimeoutRecepcao, EsperaMs);
    }

    // A clock of `modelo` holding Quantidade punches, linked to the company with a REP
    // number (`numeroRep`) or none.
    Relogio novo(const QString& modelo, bool numeroRep = true)
    {
        const bool ehHexa = modelo == u"HEXA" || modelo == u"SFADV" || modelo == u"COMPAC";
        RelogioPrismaFake& familia = modelo == u"REPSUP" ? superfacil : prisma;
        MemoriaPrisma& memoria = ehHexa ? static_cast<MemoriaPrisma&>(hexa.memoria) : familia.memoria;
        ProtocoloPrismaFake& protocolo = ehHexa ? hexa.protocolo : familia.protocolo;
        memoria.registros.clear();
        memoria.adicionaMarcacoes(Quantidade);
        memoria.defineConfiguracao(QStringLiteral("NR_REP"), QStringLiteral("00004004330054321"));
        protocolo.ultimoAnunciado.reset();
        const int id =
            insereRelogio(modelo, QStringLiteral("127.0.0.1"), ehHexa ? hexa.porta() : familia.porta());
        const QString tabela = ehHexa                ? QStringLiteral("tbconfighexa")
                               : modelo == u"REPSUP" ? QStringLiteral("tbconfigrepsup")
                                                     : QStringLiteral("tbconfigprisma");
        vinculaEmpresa(id, numeroRep ? tabela : QString());
        return {id, memoria, [&protocolo](int ultimo) { protocolo.ultimoAnunciado = ultimo; },
                [this, ehHexa, &familia] { return ehHexa ? hexa.conexoes() : familia.conexoes(); },
                [this, ehHexa, &familia](int ms) { (ehHexa ? hexa.atrasoMs : familia.atrasoMs) = ms; }};
    }

    // The clock's records but the NSRs in `fora`.
    static QMap<int, QByteArray> semOs(const QMap<int, QByteArray>& registros, const QList<int>& fora)
    {
        QMap<int, QByteArray> linhas = registros;
        for (const int nsr : fora)
            linhas.remove(nsr);
        return linhas;
    }

    // The files left in the test's folder whose name starts with "AFD".
    QStringList arquivosAFD() const
    {
        return QDir(pasta.path()).entryList({QStringLiteral("AFD*")}, QDir::Files);
    }

    RelogioPrismaFake prisma;
    RelogioSuperfacilFake superfacil;
    RelogioHexaFake hexa;
    ValorTemporario<TrocaPrisma::Tempos> temposPrisma_{TrocaPrisma::TemposPadrao(),
                                                       {EsperaMs, 5, 5000, 4 * EsperaMs}};
    ValorTemporario<SessaoHexa::Tempos> temposHexa_{SessaoHexa::TemposPadrao(),
                                                    {EsperaMs, 5, 2000, 5000, 0, 4 * EsperaMs}};
};

const QStringList Modelos = {QStringLiteral("PRISMA"), QStringLiteral("REPSUP"), QStringLiteral("HEXA"),
                             QStringLiteral("SFADV"), QStringLiteral("COMPAC")};

// What the clock does wrong; the NSRs it holds no well-formed record of in its own place;
// the tbafdrecusado runs; the NSRs whose line goes to the refused-record file.
struct Defeito
{
    const char* nome;
    std::function<void(QMap<int, QByteArray>&)> aplica;
    QList<int> fora;
    QString recusados;
    QList<int> comBytes;
};

} // namespace

// Each fault read in the collection that meets it, on every model: one collection ends
// "Arquivo coletado!" (after one box of notices), every well-formed record the clock holds
// is stored once in its own place, as the clock has it; each line refused is in the
// refused-record file once with its bytes; each NSR the numbering skipped is recorded once;
// the next collection gets the punches made since and nothing else. (Old code: item by item,
// up to 21 collections for 20 skipped NSRs, some never complete: an NSR skipped whose next
// record is misnumbered stalled the clock for good; two records in a row numbered as the
// next one were stored altered; a record skipped just before the last ended "TIMEOUT - Sem
// resposta" on the Prisma family.)
TEST_F(TfmColetaREPUmaColetaTest, CadaDefeitoDecididoNaColetaQueOEncontra)
{
    QList<int> vinte;
    QStringList vinteFaixas;
    for (int nsr = 5; nsr <= 100; nsr += 5) {
        vinte << nsr;
        vinteFaixas << QStringLiteral("%1-%1").arg(nsr);
    }
    const auto numera = [](QMap<int, QByteArray>& r, int nsr, int diz) {
        NumeraErrado(r, {"", nsr, QByteArray::number(diz).rightJustified(9, '0')});
    };
    const Defeito defeitos[] = {
        {"NSR 100 pulado e o 101 dizendo 102",
         [&](QMap<int, QByteArray>& r) {
             r.remove(100);
             numera(r, 101, 102);
         },
         {100, 101},
         QStringLiteral("100-100,101-101"),
         {101}},
        {"55 dizendo 56 e 56 dizendo 57",
         [&](QMap<int, QByteArray>& r) {
             numera(r, 55, 56);
             numera(r, 56, 57);
         },
         {55, 56},
         QStringLiteral("55-55,56-56"),
         {55, 56}},
        {"vinte NSRs pulados separados",
         [&](QMap<int, QByteArray>& r) {
             for (const int nsr : vinte)
                 r.remove(nsr);
         },
         vinte,
         vinteFaixas.join(u','),
         {}},
        {"NSR pulado logo antes do último",
         [](QMap<int, QByteArray>& r) { r.remove(Quantidade - 1); },
         {Quantidade - 1},
         QStringLiteral("%1-%1").arg(Quantidade - 1),
         {}},
    };
    for (const QString& modelo : Modelos) {
        for (const Defeito& d : defeitos) {
            SCOPED_TRACE((modelo + QStringLiteral(", ") + QString::fromUtf8(d.nome)).toStdString());
            const Relogio r = novo(modelo);
            d.aplica(r.memoria.registros);
            const QMap<int, QByteArray> doRelogio = r.memoria.registros;

            const QStringList textos = coletaPelaJanela(r.id);
            ASSERT_EQ(textos.size(), 2) << textos.join(u'|').toStdString();
            EXPECT_EQ(textos[1], QStringLiteral("Arquivo coletado!"));
            EXPECT_EQ(diferencas(r.id, semOs(doRelogio, d.fora)), QString());
            EXPECT_EQ(recusados(r.id), d.recusados);
            for (const int nsr : d.comBytes)
                EXPECT_EQ(arquivoRecusados(r.id).count(" - " + doRelogio.value(nsr) + "\n"), 1) << nsr;
            if (d.comBytes.isEmpty()) {
                EXPECT_TRUE(arquivoRecusados(r.id).isEmpty());
            }
            EXPECT_EQ(LeArquivo(caminho(QStringLiteral("AFD%1.TXT").arg(r.id))).count("\r\n"),
                      Quantidade - d.fora.size() + 2);

            r.memoria.adicionaMarcacoes(4);
            EXPECT_EQ(coletaPelaJanela(r.id), QStringList{QStringLiteral("Arquivo coletado!")});
            EXPECT_EQ(diferencas(r.id, semOs(r.memoria.registros, d.fora)), QString());
            EXPECT_EQ(recusados(r.id), d.recusados);
        }
    }
}

// A clock slower than its reply time-out (each reply 30 ms after the resend), whose NSR 30
// is skipped: the reply after the resend is read, the time-out doubles and the next request
// goes on a new connection; one collection stores all 59 records and records 30 as skipped.
// (Old code: the search met a resent request and stopped, every run: the clock stalled.)
TEST_F(TfmColetaREPUmaColetaTest, RelogioLentoComNsrPuladoNumaColeta)
{
    for (const QString& modelo :
         {QStringLiteral("HEXA"), QStringLiteral("PRISMA"), QStringLiteral("REPSUP")}) {
        SCOPED_TRACE(modelo.toStdString());
        const Relogio r = novo(modelo);
        r.memoria.registros.clear();
        r.memoria.adicionaMarcacoes(60);
        r.memoria.registros.remove(30);
        r.atraso(EsperaMs + 30);
        const int conexoes = r.conexoes();

        const QStringList textos = coletaPelaJanela(r.id);
        r.atraso(0);
        EXPECT_EQ(textos,
                  (QStringList{QStringLiteral("O equipamento pulou o NSR 30 na sua numeração; não será "
                                              "pedido de novo."),
                               QStringLiteral("Arquivo coletado!")}));
        EXPECT_EQ(diferencas(r.id, r.memoria.registros), QString());
        EXPECT_EQ(recusados(r.id), QStringLiteral("30-30"));
        EXPECT_GT(r.conexoes(), conexoes + 1) << "renewed after the resend";
    }
}

// A clock that announces one NSR more than it holds: the collection asks it alone twice,
// the clock's numbering says it holds none, and the collection completes, the NSR recorded
// as skipped. (Old code: no collection ever completed, no file.)
TEST_F(TfmColetaREPUmaColetaTest, RelogioQueAnunciaUmNsrAMaisCompleta)
{
    for (const QString& modelo : Modelos) {
        SCOPED_TRACE(modelo.toStdString());
        const Relogio r = novo(modelo);
        r.anuncia(Quantidade + 1);
        const QStringList textos = coletaPelaJanela(r.id);
        EXPECT_EQ(textos.value(textos.size() - 1), QStringLiteral("Arquivo coletado!"))
            << textos.join(u'|').toStdString();
        EXPECT_EQ(diferencas(r.id, r.memoria.registros), QString());
        EXPECT_EQ(recusados(r.id), QStringLiteral("%1-%1").arg(Quantidade + 1));
        EXPECT_TRUE(QFile::exists(caminho(QStringLiteral("AFD%1.TXT").arg(r.id))));
    }
}

// The REP number unknown and the clock silent when asked for it after the last batch: the
// box says how many records were stored and from which NSR the next collection goes on, and
// that no file could be written without a REP number; no empty file is left in the folder.
// The next collection, the clock answering, writes the file. (Old code: "TIMEOUT - Sem
// resposta" alone, and an empty file left in the operator's folder.)
TEST_F(TfmColetaREPUmaColetaTest, NumeroREPQueNaoVemDepoisDoUltimoLoteNaoDeixaArquivoVazio)
{
    for (const QString& modelo : {QStringLiteral("PRISMA"), QStringLiteral("HEXA")}) {
        SCOPED_TRACE(modelo.toStdString());
        const Relogio r = novo(modelo, false);
        const bool ehHexa = modelo == u"HEXA";
        const auto silencia = [&](bool mudo) {
            if (mudo)
                prisma.falhaSempre(RelogioPrismaFake::Falha::Silencio);
            else
                prisma.limpaFalhas();
        };
        // The clock falls silent once it is asked for its settings.
        const QMetaObject::Connection prismaPede =
            QObject::connect(&prisma, &RelogioPrismaFake::pedido, [&](const QByteArray& p) {
                if (p.contains("+RC+"))
                    silencia(true);
            });
        // The Hexa fake, which tells no request, is silent from the request after the last batch:
        // RA, EA, RQ, twelve batches, then RC and its resends.
        const int primeiraRC = static_cast<int>(hexa.requisicoes().size()) + 3 + Quantidade / 10 + 1;
        for (int n = 0; ehHexa && n < 5; ++n)
            hexa.falhaNaRequisicao(primeiraRC + n, RelogioHexaFake::Falha::Silencio);

        const QStringList textos = coletaPelaJanela(r.id);
        QObject::disconnect(prismaPede);
        silencia(false);
        ASSERT_EQ(textos.size(), 1) << textos.join(u'|').toStdString();
        EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ")))
            << textos[0].toStdString();
        EXPECT_TRUE(
            textos[0].contains(QStringLiteral(". %1 registros gravados; a próxima coleta continua do NSR %2.")
                                   .arg(Quantidade)
                                   .arg(Quantidade + 1)))
            << textos[0].toStdString();
        EXPECT_EQ(diferencas(r.id, r.memoria.registros), QString());
        EXPECT_TRUE(arquivosAFD().filter(QStringLiteral("AFD%1").arg(r.id)).isEmpty())
            << arquivosAFD().join(u' ').toStdString();

        EXPECT_EQ(coletaPelaJanela(r.id), QStringList{QStringLiteral("Arquivo coletado!")});
        EXPECT_EQ(LeArquivo(caminho(QStringLiteral("AFD%1.TXT").arg(r.id))).count("\r\n"), Quantidade + 2);
    }
}

// The highest stored record is not the clock's (its memory was replaced, or another device
// answers at its address): the collection stores nothing, writes no file and says so.
TEST_F(TfmColetaREPUmaColetaTest, OutroRelogioNoEnderecoNaoColetaNada)
{
    for (const QString& modelo : Modelos) {
        SCOPED_TRACE(modelo.toStdString());
        const Relogio r = novo(modelo);
        EXPECT_EQ(coletaPelaJanela(r.id), QStringList{QStringLiteral("Arquivo coletado!")});
        QFile::remove(caminho(QStringLiteral("AFD%1.TXT").arg(r.id)));
        r.memoria.registros.clear();
        r.memoria.adicionaMarcacoes(Quantidade + 10, QStringLiteral("099999999999"));

        EXPECT_EQ(
            coletaPelaJanela(r.id),
            QStringList{QStringLiteral("Falha ao comunicar com equipamento. Mensagem: o relógio não tem o "
                                       "registro NSR %1 gravado: coleta não realizada")
                            .arg(Quantidade)});
        EXPECT_EQ(banco().linhas(QStringLiteral("select count(*) from tbafd where idcoletor = %1").arg(r.id)),
                  QStringList{QString::number(Quantidade)});
        EXPECT_TRUE(arquivosAFD().filter(QStringLiteral("AFD%1").arg(r.id)).isEmpty());
    }
}
