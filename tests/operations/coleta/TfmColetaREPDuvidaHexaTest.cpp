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
    RelogioHexaFake relogio;
};

} // namespace

// Skipped NSRs answered "no record" (113 or an empty batch), and during the search for the
// next record the clock holds a probe's reply comes only after the probe was sent again:
// the reply to the resend is read, the next request goes on a new connection (the late
// reply is lost with the old one), and one collection records the skipped NSRs once and
// collects the rest. (The search stopped at the resent probe, collection after collection.)
TEST_F(TfmColetaREPDuvidaHexaTest, NaoHaRegistroAtrasadoNaBuscaNaoAlcancaOutroPedido)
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
            const int conexoes = relogio.conexoes();

            const QStringList textos = coletaPelaJanela(id);
            EXPECT_EQ(textos.value(textos.size() - 1), QStringLiteral("Arquivo coletado!"))
                << textos.join(u'|').toStdString();
            EXPECT_EQ(relogio.adiamento(), Adiamento::Descartado)
                << "the late reply stayed on the old connection";
            EXPECT_GT(relogio.conexoes(), conexoes + 1);
            EXPECT_EQ(diferencas(id, doRelogio(Quantidade)), QString());
            EXPECT_EQ(recusados(id), QStringLiteral("%1-%2").arg(n).arg(c.pulados.last()));
            EXPECT_TRUE(arquivoRecusados(id).isEmpty());

            relogio.memoria.adicionaMarcacoes(4);
            EXPECT_EQ(coletaPelaJanela(id), QStringList{QStringLiteral("Arquivo coletado!")});
            EXPECT_EQ(diferencas(id, doRelogio(Quantidade + 4)), QString());
        }
    }
}

// A batch whose reply comes only after its request was sent again: the reply to the resend
// is read, the late one is lost with the connection the next request no longer uses, and
// one collection stores everything, refusing nothing. (A late batch stopped the collection,
// and the next one collected the rest.)
TEST_F(TfmColetaREPDuvidaHexaTest, LoteAtrasadoNaoAlcancaOPedidoSeguinte)
{
    struct Caso
    {
        const char* modelo;
        int adiado; // the batch whose reply comes late
    };
    const Caso casos[] = {{"HEXA", 51}, {"SFADV", 51}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        const int id = novo(c.modelo);
        relogio.adiaResposta(loteEm(c.adiado), 3);
        const int conexoes = relogio.conexoes();

        EXPECT_EQ(coletaPelaJanela(id), QStringList{QStringLiteral("Arquivo coletado!")});
        EXPECT_EQ(relogio.adiamento(), Adiamento::Descartado);
        EXPECT_GT(relogio.conexoes(), conexoes + 1);
        EXPECT_EQ(diferencas(id, doRelogio(Quantidade)), QString());
        EXPECT_EQ(recusados(id), QString());
        EXPECT_TRUE(arquivoRecusados(id).isEmpty());
        EXPECT_EQ(
            banco().linhas(QStringLiteral("select count(*) from tbafdduvida where idcoletor = %1").arg(id)),
            QStringList{QStringLiteral("0")});
    }
}

// Record 55 reads NSR 56: asking 56 alone brings the clock's own 56, so 55 is refused in
// its place (kept in the refused-record file) and the clock's own 56 and the rest are
// stored, in one collection. (It was stored as 56, 55 recorded as a gap of the clock, and
// the clock's true 56 went to the refused-record file or nowhere.)
TEST_F(TfmColetaREPDuvidaHexaTest, RegistroComONsrDoSeguinteRecusadoNoSeuLugar)
{
    for (const char* modelo : {"HEXA", "SFADV", "COMPAC"}) {
        SCOPED_TRACE(modelo);
        const int id = novo(modelo);
        const QByteArray errado = NumeraErrado(relogio.memoria.registros, {"", 55, "000000056"});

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
