#include "core/Globais.h"
#include "drivers/henry/hexa/SessaoHexa.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/operations/coleta/ColetaREPTeste.h"
#include "tests/support/ValorTemporario.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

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

    RelogioHexaFake relogio;
};

} // namespace

// An NSR the clock's numbering skipped, within the count it announced, answered "no
// record": the collection asks it again on a new connection, meets the same "no record",
// asks past it for the next record the clock holds, records the NSRs between once and goes
// on, in one collection however many runs of skipped NSRs there are; the collection after
// gets the punches made meanwhile and never asks for them again. (The first collection
// stopped at each run of skipped NSRs, the next decided it.)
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
                const QStringList textos = coleta(id, &pedidos);
                EXPECT_EQ(textos, (QStringList{avisos.join(u'\n'), QStringLiteral("Arquivo coletado!")}))
                    << "each run of skipped NSRs told once";
                const int validos = Quantidade - int(c.pulados.size());
                EXPECT_EQ(armazenados(id), QStringLiteral("%1/%1/%2").arg(validos).arg(Quantidade));
                EXPECT_EQ(recusados(id), c.faixas.join(u','));
                EXPECT_TRUE(QFile::exists(caminho(QStringLiteral("AFD%1.TXT").arg(id))));
                for (const int nsr : pedidos)
                    EXPECT_LE(nsr, Quantidade) << "nothing past the announced last NSR";

                relogio.memoria.adicionaMarcacoes(4);
                EXPECT_EQ(coleta(id, &pedidos), QStringList{QStringLiteral("Arquivo coletado!")});
                ASSERT_FALSE(pedidos.isEmpty());
                EXPECT_EQ(pedidos.mid(0, 2), (QList<int>{Quantidade, Quantidade + 1}))
                    << "no skipped NSR asked again";
                EXPECT_EQ(armazenados(id), QStringLiteral("%1/%1/%2").arg(validos + 4).arg(Quantidade + 4));
                EXPECT_EQ(recusados(id), c.faixas.join(u','));
            }
        }
    }
}

// A clock that announces more NSRs than it holds, and says it lacks every NSR from one past
// its last record to the last it announced: the collection asks the first of them again on
// a new connection, searches up to the announced last NSR, finds nothing, records them as
// skipped (the clock's own numbering says so, twice) and ends "Arquivo
// coletado!" with the file. (No collection of such a clock ever completed: no file, ever.)
TEST_F(TfmColetaREPNsrPuladoTest, RelogioQueAnunciaMaisDoQueTemCompletaNumaColeta)
{
    for (const int anunciado : {Quantidade + 1, Quantidade + 10}) {
        for (const char* modelo : {"HEXA", "SFADV"}) {
            for (const bool vazio : {false, true}) {
                SCOPED_TRACE(std::string(modelo) + (vazio ? ", lote vazio, " : ", código 113, ") +
                             std::to_string(anunciado));
                relogio.protocolo.loteVazioSemRegistro = vazio;
                const int id = novo(modelo);
                relogio.protocolo.ultimoAnunciado = anunciado;

                QList<int> pedidos;
                const QStringList textos = coleta(id, &pedidos);
                EXPECT_EQ(textos.value(textos.size() - 1), QStringLiteral("Arquivo coletado!"))
                    << textos.join(u'|').toStdString();
                EXPECT_EQ(armazenados(id), QStringLiteral("%1/%1/%1").arg(Quantidade));
                EXPECT_EQ(recusados(id), QStringLiteral("%1-%2").arg(Quantidade + 1).arg(anunciado));
                EXPECT_TRUE(QFile::exists(caminho(QStringLiteral("AFD%1.TXT").arg(id))));
                for (const int nsr : pedidos)
                    EXPECT_LE(nsr, anunciado) << "nothing past the announced last NSR";
            }
        }
    }
}
