#include "core/settings/ChavesIni.h"
#include "drivers/henry/prisma/TrocaPrisma.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/operations/coleta/ColetaREPTeste.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

constexpr int EsperaMs = 300;   // reply time-out of one send
constexpr int RespostaMs = 330; // the clock's reply to each send: after the request went again

// Clocks of the Prisma family (Prisma, Superfacil) and of the Hexa family whose every
// reply comes just after the collection sent the request again: the reply to the first
// send answers it, and the reply to the resend comes while the next request waits.
class TfmColetaREPRespostaTardiaTest : public ColetaREPTeste
{
protected:
    static constexpr int Quantidade = 60;

    void SetUp() override
    {
        ColetaREPTeste::SetUp();
        prismaSalvos = std::exchange(TrocaPrisma::TemposPadrao(), {EsperaMs, 5, 5000, 4 * EsperaMs});
        hexaSalvos = std::exchange(SessaoHexa::TemposPadrao(), {EsperaMs, 5, 2000, 5000, 0, 4 * EsperaMs});
        // Batches of 10 records, so that each collection asks many times; the Hexa reply
        // time-out is the setting's.
        gravar(dm->ArquivoIni, Chaves::NumRegistroHexa, 10);
        gravar(dm->ArquivoIni, Chaves::TimeoutRecepcao, EsperaMs);
    }
    void TearDown() override
    {
        TrocaPrisma::TemposPadrao() = prismaSalvos;
        SessaoHexa::TemposPadrao() = hexaSalvos;
        ColetaREPTeste::TearDown();
    }

    QString valor(const QString& sql, int id) { return banco().linhas(sql.arg(id)).value(0); }

    // How many stored lines of the clock are the clock's record of their NSR.
    int comoNoRelogio(int id, const QMap<int, QByteArray>& registros)
    {
        int iguais = 0;
        for (const QString& linha : banco().linhas(
                 QStringLiteral("select concat(nsr, '|', conteudo) from tbafd where idcoletor = %1")
                     .arg(id))) {
            const qsizetype barra = linha.indexOf(u'|');
            iguais += registros.value(linha.left(barra).toInt()) == linha.mid(barra + 1).toLatin1();
        }
        return iguais;
    }

    RelogioPrismaFake prisma;
    RelogioPrismaFake superfacil;
    RelogioHexaFake hexa;
    TrocaPrisma::Tempos prismaSalvos;
    SessaoHexa::Tempos hexaSalvos;
};

} // namespace

// Two collections through the window: each ends "Arquivo coletado!" and says nothing
// else, every record is stored once under its own NSR as the clock has it, nothing is
// refused, and the second collection asks for no record again. (A reply read as the
// answer to the request after its own made every later batch look out of order: almost
// every record was refused for good.)
TEST_F(TfmColetaREPRespostaTardiaTest, RespostaAposOReenvioNaoETomadaPorOutroPedido)
{
    superfacil.protocolo.digitosCodigo = 3;
    struct Relogio
    {
        const char* modelo;
        const char* tabela;
        MemoriaPrisma& memoria;
        int& atrasoMs;
        quint16 porta;
        std::function<QList<QByteArray>()> comandos;
    };
    const Relogio relogios[] = {
        {"PRISMA", "tbconfigprisma", prisma.memoria, prisma.atrasoMs, prisma.porta(),
         [this] { return prisma.comandos(); }},
        {"REPSUP", "tbconfigrepsup", superfacil.memoria, superfacil.atrasoMs, superfacil.porta(),
         [this] { return superfacil.comandos(); }},
        {"HEXA", "tbconfighexa", hexa.memoria, hexa.atrasoMs, hexa.porta(),
         [this] { return hexa.comandos(); }},
    };
    const QString armazenados =
        QStringLiteral("select concat_ws('/', count(*), count(distinct nsr), min(nsr), max(nsr)) from tbafd "
                       "where idcoletor = %1");
    const QString recusados = QStringLiteral("select count(*) from tbafdrecusado where idcoletor = %1");
    for (const Relogio& r : relogios) {
        SCOPED_TRACE(r.modelo);
        r.memoria.registros.clear();
        r.memoria.adicionaMarcacoes(Quantidade);
        r.atrasoMs = RespostaMs;
        const int id = insereRelogio(QString::fromLatin1(r.modelo), QStringLiteral("127.0.0.1"), r.porta);
        vinculaEmpresa(id, QString::fromLatin1(r.tabela));

        qsizetype lotes = 0;
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            lotes = r.comandos().count("RR");
            EXPECT_EQ(coletaPelaJanela(id), QStringList{QStringLiteral("Arquivo coletado!")});
            EXPECT_EQ(valor(armazenados, id), QStringLiteral("%1/%1/1/%1").arg(Quantidade));
            EXPECT_EQ(comoNoRelogio(id, r.memoria.registros), Quantidade);
            EXPECT_EQ(valor(recusados, id), QStringLiteral("0"));
            EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("recusados%1.err").arg(id))));
        }
        EXPECT_EQ(r.comandos().count("RR"), lotes); // the second collection asked for no record
    }
}

// A slow Prisma clock that answers each request once, just after it was sent again, one
// request at a time: the reply after the resend doubles the time the collection gives the
// clock, and the next request goes on a new connection, so that it is read at its first
// send. One collection stores every record once, as the clock has it, refuses nothing and
// ends "Arquivo coletado!" with the file of every record. (Each collection fell further
// behind stale replies and ended "TIMEOUT - Sem resposta" after a few batches.)
TEST_F(TfmColetaREPRespostaTardiaTest, RelogioLentoELidoNumaSoColeta)
{
    constexpr int Registros = 90;
    gravar(dm->ArquivoIni, Chaves::NumRegistro, 10);
    prisma.memoria.registros.clear();
    prisma.memoria.adicionaMarcacoes(Registros);
    prisma.atrasoMs = RespostaMs;
    prisma.serial = true;
    const int id = insereRelogio(QStringLiteral("PRISMA"), QStringLiteral("127.0.0.1"), prisma.porta());
    vinculaEmpresa(id, QStringLiteral("tbconfigprisma"));

    EXPECT_EQ(coletaPelaJanela(id), QStringList{QStringLiteral("Arquivo coletado!")});
    EXPECT_EQ(prisma.conexoes(), 2) << "renewed once, after the one resend";
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', count(*), count(distinct nsr), min(nsr), max(nsr)) from "
                                   "tbafd where idcoletor = %1"),
                    id),
              QStringLiteral("%1/%1/1/%1").arg(Registros));
    EXPECT_EQ(comoNoRelogio(id, prisma.memoria.registros), Registros);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbafdrecusado where idcoletor = %1"), id),
              QStringLiteral("0"));
    EXPECT_EQ(LeArquivo(caminho(QStringLiteral("AFD%1.TXT").arg(id))).count("\r\n"), Registros + 2);
}
