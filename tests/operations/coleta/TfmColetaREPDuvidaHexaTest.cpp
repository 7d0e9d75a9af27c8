#include "core/Globais.h"
#include "core/settings/ChavesIni.h"
#include "drivers/afd/RegistrosRecusados.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/NsrErradoTeste.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Adiamento = RelogioHexaFake::Adiamento;

// Hexa and Morvenza (ten records a batch) and SF Advance (one) clocks of 120 punch records
// on the fake Hexa clock, collected through the collection window, run after run.
class TfmColetaREPDuvidaHexaTest : public ColetaREPTeste
{
protected:
    static constexpr int Quantidade = 120;
    static constexpr int EsperaMs = 300; // reply time-out of one send: a held request goes again after it

    void SetUp() override
    {
        ColetaREPTeste::SetUp();
        gravar(dm->ArquivoIni, Chaves::TimeoutRecepcao, EsperaMs);
    }

    // A clock of `modelo` on the fake clock, which holds 1 to Quantidade but `pulados`,
    // answering an NSR it lacks with code 113 or, `vazio`, with an empty batch.
    int novo(const char* modelo, const QList<int>& pulados = {}, bool vazio = false)
    {
        relogio.memoria.registros.clear();
        relogio.memoria.adicionaMarcacoes(Quantidade);
        for (const int nsr : pulados)
            relogio.memoria.registros.remove(nsr);
        relogio.protocolo.loteVazioSemRegistro = vazio;
        relogio.protocolo.ultimoAnunciado.reset();
        const int id =
            insereRelogio(QString::fromLatin1(modelo), QStringLiteral("127.0.0.1"), relogio.porta());
        vinculaEmpresa(id, QStringLiteral("tbconfighexa"));
        return id;
    }

    // The first RR request for one record at an NSR above `nsr`.
    static std::function<bool(const QByteArray&)> sondaApos(int nsr)
    {
        return [nsr](const QByteArray& texto) {
            static const QRegularExpression rr(QStringLiteral("^01\\+RR\\+00\\+N\\+1\\](\\d+)$"));
            const QRegularExpressionMatch m = rr.match(QString::fromLatin1(texto));
            return m.hasMatch() && m.captured(1).toInt() > nsr;
        };
    }
    // The first RR request from NSR `nsr`.
    static std::function<bool(const QByteArray&)> loteEm(int nsr)
    {
        return [nsr](const QByteArray& texto) {
            return texto.startsWith("01+RR+00+N+") && texto.endsWith(']' + QByteArray::number(nsr));
        };
    }

    // The lines stored for the clock, by NSR.
    QMap<int, QByteArray> armazenados(int id)
    {
        QMap<int, QByteArray> linhas;
        for (const QString& linha : banco().linhas(
                 QStringLiteral("select concat(nsr, '|', conteudo) from tbafd where idcoletor = %1")
                     .arg(id))) {
            const qsizetype barra = linha.indexOf(u'|');
            linhas.insert(linha.left(barra).toInt(), linha.mid(barra + 1).toLatin1());
        }
        return linhas;
    }
    // The clock's records from 1 to `ate` but the NSRs in `fora`.
    QMap<int, QByteArray> doRelogio(int ate, const QList<int>& fora = {}) const
    {
        QMap<int, QByteArray> linhas;
        for (auto it = relogio.memoria.registros.cbegin(); it != relogio.memoria.registros.cend(); ++it) {
            if (it.key() <= ate && !fora.contains(it.key()))
                linhas.insert(it.key(), it.value());
        }
        return linhas;
    }
    // The NSRs where the stored lines differ from `esperados`: missing, extra or other bytes;
    // empty when they are the same.
    QString diferencas(int id, const QMap<int, QByteArray>& esperados)
    {
        const QMap<int, QByteArray> linhas = armazenados(id);
        QStringList faltam, sobram, outras;
        for (auto it = esperados.cbegin(); it != esperados.cend(); ++it) {
            if (!linhas.contains(it.key()))
                faltam << QString::number(it.key());
            else if (linhas.value(it.key()) != it.value())
                outras << QString::number(it.key());
        }
        for (auto it = linhas.cbegin(); it != linhas.cend(); ++it) {
            if (!esperados.contains(it.key()))
                sobram << QString::number(it.key());
        }
        QStringList partes;
        if (!faltam.isEmpty())
            partes << QStringLiteral("%1 missing (%2)").arg(faltam.size()).arg(faltam.join(u' '));
        if (!sobram.isEmpty())
            partes << QStringLiteral("%1 extra (%2)").arg(sobram.size()).arg(sobram.join(u' '));
        if (!outras.isEmpty())
            partes << QStringLiteral("%1 not the clock's (%2)").arg(outras.size()).arg(outras.join(u' '));
        return partes.join(QStringLiteral("; "));
    }
    QString recusados(int id)
    {
        return banco()
            .linhas(QStringLiteral(
                        "select group_concat(concat_ws('-', nsrinicial, nsrfinal) order by nsrinicial) "
                        "from tbafdrecusado where idcoletor = %1")
                        .arg(id))
            .value(0);
    }
    QByteArray arquivoRecusados(int id)
    {
        return LeArquivo(caminho(QStringLiteral("recusados%1.err").arg(id)));
    }

    // The box of a run that stopped at a doubt: what it stored, where it stopped.
    static void parou(const QStringList& textos, int gravados, int nsr)
    {
        const QString gravou =
            QStringLiteral("%1 registros gravados; a coleta parou no NSR %2: ").arg(gravados).arg(nsr);
        const QString fim = QStringLiteral("; a próxima coleta pergunta de novo.");
        EXPECT_TRUE(std::any_of(textos.cbegin(), textos.cend(),
                                [&](const QString& t) { return t.contains(gravou) && t.endsWith(fim); }))
            << "expected \"" << gravou.toStdString() << "…" << fim.toStdString()
            << "\" in: " << textos.join(u'|').toStdString();
        EXPECT_FALSE(textos.contains(QStringLiteral("Arquivo coletado!")));
    }

    RelogioHexaFake relogio;
};

} // namespace

// Skipped NSRs answered "no record" (113 or an empty batch), and during the search for the
// next record the clock holds a probe's reply comes only after the probe was sent again:
// the first run stops at the skipped NSR, the second meets it again but decides nothing from
// an answer after a resend, the third records the skipped NSRs once and collects the rest.
// (Read as the answer to the next probe, the late "no record" had every later record
// refused or recorded as skipped for good.)
TEST_F(TfmColetaREPDuvidaHexaTest, NaoHaRegistroAtrasadoNaBuscaNaoDecideNada)
{
    struct Caso
    {
        const char* modelo;
        QList<int> pulados;
    };
    QList<int> quinze;
    for (int nsr = 91; nsr <= 105; ++nsr)
        quinze << nsr;
    const Caso casos[] = {{"HEXA", quinze}, {"SFADV", {100, 101, 102}}};
    for (const Caso& c : casos) {
        for (const bool vazio : {false, true}) {
            SCOPED_TRACE(std::string(c.modelo) + (vazio ? ", lote vazio" : ", código 113"));
            const int id = novo(c.modelo, c.pulados, vazio);
            const int n = c.pulados.first();
            relogio.adiaResposta(sondaApos(n), 2);

            parou(coletaPelaJanela(id), n - 1, n);
            EXPECT_EQ(diferencas(id, doRelogio(n - 1)), QString());
            EXPECT_EQ(recusados(id), QString());

            parou(coletaPelaJanela(id), 0, n);
            EXPECT_NE(relogio.adiamento(), Adiamento::Armado) << "a probe was answered late";
            EXPECT_EQ(diferencas(id, doRelogio(n - 1)), QString());
            EXPECT_EQ(recusados(id), QString()) << "nothing decided from an answer after a resend";

            const QStringList textos = coletaPelaJanela(id);
            EXPECT_EQ(textos.value(textos.size() - 1), QStringLiteral("Arquivo coletado!"))
                << textos.join(u'|').toStdString();
            EXPECT_EQ(diferencas(id, doRelogio(Quantidade)), QString());
            EXPECT_EQ(recusados(id), QStringLiteral("%1-%2").arg(n).arg(c.pulados.last()));
            EXPECT_TRUE(arquivoRecusados(id).isEmpty());

            relogio.memoria.adicionaMarcacoes(4);
            EXPECT_EQ(coletaPelaJanela(id), QStringList{QStringLiteral("Arquivo coletado!")});
            EXPECT_EQ(diferencas(id, doRelogio(Quantidade + 4)), QString());
        }
    }
}

// A batch older than the one taken last arrives while the next request waits (the clock
// answered a request that was sent again, and the next ones, in parallel): the run stores
// what came before it and stops there; the next run, on a new connection, collects the
// rest; nothing is refused. (Read as data, the old batch had every later record refused.)
TEST_F(TfmColetaREPDuvidaHexaTest, LoteForaDeOrdemParaAColetaSemRecusarNada)
{
    struct Caso
    {
        const char* modelo;
        int adiado; // the batch whose reply comes late
        int parada; // the NSR asked when it comes
    };
    const Caso casos[] = {{"HEXA", 51, 71}, {"SFADV", 51, 53}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        const int id = novo(c.modelo);
        // After the resend of its own request, the request after it, and then the late one.
        relogio.adiaResposta(loteEm(c.adiado), 3);

        parou(coletaPelaJanela(id), c.parada - 1, c.parada);
        EXPECT_EQ(relogio.adiamento(), Adiamento::Enviado);
        EXPECT_EQ(diferencas(id, doRelogio(c.parada - 1)), QString());
        EXPECT_EQ(recusados(id), QString());
        const int conexoes = relogio.conexoes();

        EXPECT_EQ(coletaPelaJanela(id), QStringList{QStringLiteral("Arquivo coletado!")});
        EXPECT_GT(relogio.conexoes(), conexoes);
        EXPECT_EQ(diferencas(id, doRelogio(Quantidade)), QString());
        EXPECT_EQ(recusados(id), QString());
        EXPECT_TRUE(arquivoRecusados(id).isEmpty());
        EXPECT_EQ(
            banco().linhas(QStringLiteral("select count(*) from tbafdduvida where idcoletor = %1").arg(id)),
            QStringList{QStringLiteral("0")});
    }
}

// Record 55 reads NSR 56: the first run stores 1 to 54 and stops at 55; the second meets
// the same bytes there, refuses them in place 55 (kept in the refused-record file) and
// stores the clock's own 56 and the rest. (It was stored as 56, 55 recorded as a gap of the
// clock, and the clock's true 56 went to the refused-record file or nowhere.)
TEST_F(TfmColetaREPDuvidaHexaTest, RegistroComONsrDoSeguinteRecusadoNoSeuLugarNaSegundaColeta)
{
    for (const char* modelo : {"HEXA", "SFADV", "COMPAC"}) {
        SCOPED_TRACE(modelo);
        const int id = novo(modelo);
        const QByteArray errado = NumeraErrado(relogio.memoria.registros, {"", 55, "000000056"});

        parou(coletaPelaJanela(id), 54, 55);
        EXPECT_EQ(diferencas(id, doRelogio(54)), QString());
        EXPECT_EQ(recusados(id), QString());
        EXPECT_TRUE(arquivoRecusados(id).isEmpty());

        const QStringList textos = coletaPelaJanela(id);
        EXPECT_EQ(textos.value(textos.size() - 1), QStringLiteral("Arquivo coletado!"))
            << textos.join(u'|').toStdString();
        EXPECT_TRUE(std::any_of(textos.cbegin(), textos.cend(), [](const QString& t) {
            return t.startsWith(QStringLiteral("Registro de NSR 55 recusado: "));
        })) << textos.join(u'|').toStdString();
        EXPECT_EQ(diferencas(id, doRelogio(Quantidade, {55})), QString());
        EXPECT_EQ(recusados(id), QStringLiteral("55-55"));
        EXPECT_EQ(arquivoRecusados(id).count(errado), 1);

        relogio.memoria.adicionaMarcacoes(4);
        EXPECT_EQ(coletaPelaJanela(id), QStringList{QStringLiteral("Arquivo coletado!")});
        EXPECT_EQ(diferencas(id, doRelogio(Quantidade + 4, {55})), QString());
        EXPECT_EQ(arquivoRecusados(id).count(errado), 1);
    }
}

// Neighbour of the doubts: a punch made during the collection (past the last NSR the clock
// announced, in the last batch) is no doubt; the run ends "Arquivo coletado!" without it and
// the next one collects it.
TEST_F(TfmColetaREPDuvidaHexaTest, MarcacaoFeitaDuranteAColetaFicaParaAProxima)
{
    for (const char* modelo : {"HEXA", "SFADV"}) {
        SCOPED_TRACE(modelo);
        const int id = novo(modelo);
        relogio.memoria.adicionaMarcacoes(1); // made after the count was given
        relogio.protocolo.ultimoAnunciado = Quantidade;

        EXPECT_EQ(coletaPelaJanela(id), QStringList{QStringLiteral("Arquivo coletado!")});
        EXPECT_EQ(diferencas(id, doRelogio(Quantidade)), QString());

        relogio.protocolo.ultimoAnunciado.reset();
        EXPECT_EQ(coletaPelaJanela(id), QStringList{QStringLiteral("Arquivo coletado!")});
        EXPECT_EQ(diferencas(id, doRelogio(Quantidade + 1)), QString());
        EXPECT_EQ(recusados(id), QString());
        EXPECT_TRUE(arquivoRecusados(id).isEmpty());
    }
}
