#include "core/Globais.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/ValorTemporario.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Hexa and SF Advance clocks (ten records per batch, and one) of 120 punch records on the
// fake clock, whose numbering skips NSRs that it answers with code 113 or with an empty
// batch, collected through the collection window.
class TfmColetaREPNsrPuladoTest : public ColetaREPTeste
{
protected:
    static constexpr int Quantidade = 120;

    ValorTemporario<SessaoHexa::Tempos> temposHexa_{SessaoHexa::TemposPadrao(), {2000, 5, 2000, 1000, 0}};

    // A clock of `modelo` on the fake clock, which holds 1 to Quantidade but `pulados`.
    int novo(const char* modelo, const QList<int>& pulados = {})
    {
        relogio.memoria.registros.clear();
        relogio.memoria.adicionaMarcacoes(Quantidade);
        for (const int nsr : pulados)
            relogio.memoria.registros.remove(nsr);
        relogio.protocolo.ultimoAnunciado.reset();
        const int id = insereRelogio(QString::fromLatin1(modelo), QStringLiteral("127.0.0.1"), relogio.porta());
        vinculaEmpresa(id, QStringLiteral("tbconfighexa"));
        return id;
    }

    // A click on "&Coletar" in the window; the texts of the boxes it showed, and the NSRs
    // the RR requests asked first, in order.
    QStringList coleta(int id, QList<int>* pedidos = nullptr)
    {
        const qsizetype antes = relogio.textos().size();
        const QStringList textos = coletaPelaJanela(id);
        if (pedidos) {
            static const QRegularExpression rr(QStringLiteral("^01\\+RR\\+00\\+N\\+\\d+\\](\\d+)$"));
            pedidos->clear();
            for (const QByteArray& texto : relogio.textos().mid(antes)) {
                const QRegularExpressionMatch m = rr.match(QString::fromLatin1(texto));
                if (m.hasMatch())
                    pedidos->append(m.captured(1).toInt());
            }
        }
        return textos;
    }

    QString valor(const QString& sql, int id) { return banco().linhas(sql.arg(id)).value(0); }
    QString armazenados(int id)
    {
        return valor(QStringLiteral("select concat_ws('/', count(*), count(distinct nsr), max(nsr)) from tbafd "
                                    "where idcoletor = %1"),
                     id);
    }
    QString recusados(int id)
    {
        return valor(QStringLiteral("select group_concat(concat_ws('-', nsrinicial, nsrfinal) order by "
                                    "nsrinicial) from tbafdrecusado where idcoletor = %1"),
                     id);
    }

    RelogioHexaFake relogio;
};

} // namespace

// An NSR the clock's numbering skipped, within the count it announced, answered "no
// record": the collection asks past it, records it once, and goes on; the next
// collection gets the punches made meanwhile and never asks for it again.
TEST_F(TfmColetaREPNsrPuladoTest, NsrPuladoPeloRelogioRegistradoUmaVezEAColetaSegue)
{
    struct Caso
    {
        const char* nome;
        QList<int> pulados;
        QStringList faixas; // as recorded
    };
    QList<int> serie;
    for (int nsr = 61; nsr <= 80; ++nsr)
        serie << nsr;
    const Caso casos[] = {
        {"um NSR no começo de um lote", {61}, {QStringLiteral("61-61")}},
        {"vinte NSRs seguidos", serie, {QStringLiteral("61-80")}},
        {"dois NSRs perto um do outro", {61, 63}, {QStringLiteral("61-61"), QStringLiteral("63-63")}},
        {"o primeiro NSR", {1}, {QStringLiteral("1-1")}},
    };
    for (const char* modelo : {"HEXA", "SFADV"}) {
        for (const bool vazio : {false, true}) {
            for (const Caso& c : casos) {
                SCOPED_TRACE(std::string(modelo) + (vazio ? ", lote vazio, " : ", código 113, ") + c.nome);
                relogio.protocolo.loteVazioSemRegistro = vazio;
                const int id = novo(modelo, c.pulados);
                QStringList avisos;
                for (const QString& faixa : c.faixas) {
                    const QStringList pontas = faixa.split(u'-');
                    avisos << QStringLiteral("O equipamento pulou %1 na sua numeração; não será pedido de novo.")
                                  .arg(pontas[0] == pontas[1]
                                           ? QStringLiteral("o NSR ") + pontas[0]
                                           : QStringLiteral("os NSRs %1 a %2").arg(pontas[0], pontas[1]));
                }

                QList<int> pedidos;
                EXPECT_EQ(coleta(id, &pedidos), (QStringList{avisos.join(u'\n'), QStringLiteral("Arquivo coletado!")}));
                const int validos = Quantidade - int(c.pulados.size());
                EXPECT_EQ(armazenados(id), QStringLiteral("%1/%1/%2").arg(validos).arg(Quantidade));
                EXPECT_EQ(recusados(id), c.faixas.join(u','));
                EXPECT_TRUE(QFile::exists(caminho(QStringLiteral("AFD%1.TXT").arg(id))));
                // Bounded: nothing past the announced last NSR, and a few requests per search.
                for (const int nsr : pedidos)
                    EXPECT_LE(nsr, Quantidade);
                const int lote = QByteArray(modelo) == "HEXA" ? 10 : 1;
                EXPECT_LE(pedidos.size(), Quantidade / lote + 2 * int(c.pulados.size()) + 2 * 8);

                relogio.memoria.adicionaMarcacoes(4);
                EXPECT_EQ(coleta(id, &pedidos), QStringList{QStringLiteral("Arquivo coletado!")});
                ASSERT_FALSE(pedidos.isEmpty());
                EXPECT_EQ(pedidos.first(), Quantidade + 1) << "no skipped NSR asked again";
                EXPECT_EQ(armazenados(id), QStringLiteral("%1/%1/%2").arg(validos + 4).arg(Quantidade + 4));
                EXPECT_EQ(recusados(id), c.faixas.join(u','));
            }
        }
    }
}

// A clock that says it lacks every NSR from one on to the last it announced: nothing is
// recorded as skipped; the collection stops after a few requests with a message naming
// the NSRs, and the next one, once the clock gives them, collects everything.
TEST_F(TfmColetaREPNsrPuladoTest, RelogioSemNenhumRegistroAteOFimParaSemPularNada)
{
    constexpr int Anunciado = 1000;
    for (const char* modelo : {"HEXA", "SFADV"}) {
        for (const bool vazio : {false, true}) {
            SCOPED_TRACE(std::string(modelo) + (vazio ? ", lote vazio" : ", código 113"));
            relogio.protocolo.loteVazioSemRegistro = vazio;
            const int id = novo(modelo);
            relogio.protocolo.ultimoAnunciado = Anunciado;

            QList<int> pedidos;
            EXPECT_EQ(coleta(id, &pedidos),
                      QStringList{QStringLiteral("Falha ao comunicar com equipamento. Mensagem: O equipamento não "
                                                 "enviou nenhum registro do NSR %1 ao NSR %2, o último que "
                                                 "anunciou. A coleta parou no NSR %1; a próxima o pede de novo.")
                                      .arg(Quantidade + 1)
                                      .arg(Anunciado)});
            EXPECT_EQ(armazenados(id), QStringLiteral("%1/%1/%1").arg(Quantidade));
            EXPECT_EQ(recusados(id), QString());
            EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("AFD%1.TXT").arg(id))));
            const QList<int> busca = pedidos.mid(pedidos.indexOf(Quantidade + 1));
            EXPECT_LE(busca.size() - 1, 2 + std::log2(Anunciado - Quantidade - 1));
            EXPECT_EQ(busca.last(), Anunciado);

            relogio.protocolo.ultimoAnunciado.reset();
            relogio.memoria.adicionaMarcacoes(4);
            EXPECT_EQ(coleta(id), QStringList{QStringLiteral("Arquivo coletado!")});
            EXPECT_EQ(armazenados(id), QStringLiteral("%1/%1/%1").arg(Quantidade + 4));
            EXPECT_EQ(recusados(id), QString());
        }
    }
}
