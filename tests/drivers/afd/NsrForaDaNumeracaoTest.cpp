#include "drivers/afd/RegistrosRecusados.h"

#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

QByteArray Marcacao(int nsr)
{
    return QByteArray::number(nsr).rightJustified(9, '0') + "3010220240800012345678901";
}

// The punch of NSR `nsr` whose NSR field reads `campo`.
QByteArray Numerada(int nsr, const QByteArray& campo)
{
    return Marcacao(nsr).replace(0, 9, campo);
}

QList<QByteArray> Marcacoes(int de, int ate)
{
    QList<QByteArray> linhas;
    for (int nsr = de; nsr <= ate; ++nsr)
        linhas << Marcacao(nsr);
    return linhas;
}

} // namespace

// A record whose NSR does not fit the clock's numbering (past the last NSR it announced,
// or out of order in its answer) is refused in the place it took; the records in order
// are kept; no gap is taken beyond the announced last NSR.
TEST(LeLoteRecebido, NsrQueNaoCabeNaNumeracaoERecusadoNoLugarQueOcupa)
{
    struct Recusa
    {
        FaixaNsr faixa;
        bool comBytes;
        bool operator==(const Recusa&) const = default;
    };
    struct Caso
    {
        const char* nome;
        QList<QByteArray> linhas;
        int pedido;
        QList<int> registros;
        QList<Recusa> recusados;
        int proximo;
    };
    const QList<QByteArray> meio = {Marcacao(51), Marcacao(52), Numerada(53, "000099999"), Marcacao(54)};
    const Caso casos[] = {
        {"além do anunciado no meio", meio, 51, {51, 52, 54}, {{{53, 53}, true}}, 55},
        {"fora de ordem no meio, dentro do anunciado",
         {Marcacao(51), Numerada(52, "000000150"), Marcacao(53)},
         51,
         {51, 53},
         {{{52, 52}, true}},
         54},
        {"menor que o anterior",
         {Marcacao(51), Numerada(52, "000000007"), Marcacao(53)},
         51,
         {51, 53},
         {{{52, 52}, true}},
         54},
        {"além do anunciado no fim do lote",
         Marcacoes(51, 99) << Numerada(100, "000099999"),
         51,
         [] {
             QList<int> n;
             for (int i = 51; i <= 99; ++i)
                 n << i;
             return n;
         }(),
         {{{100, 100}, true}},
         101},
        {"999999999 sozinho", {Numerada(100, "999999999")}, 100, {}, {{{100, 100}, true}}, 101},
        {"o primeiro fora de ordem, depois uma lacuna do relógio",
         {Numerada(51, "000000150"), Marcacao(53), Marcacao(54)},
         51,
         {53, 54},
         {{{51, 51}, true}, {{52, 52}, false}},
         55},
        {"lacuna do relógio ainda aceita",
         {Marcacao(51), Marcacao(60), Marcacao(61)},
         51,
         {51, 60, 61},
         {{{52, 59}, false}},
         62},
        // A line past every place up to the last NSR is a punch made since the clock
        // announced it: the next collection's, neither refused nor a gap.
        {"linha além do último NSR",
         {Marcacao(199), Marcacao(200), Marcacao(201)},
         199,
         {199, 200},
         {},
         201},
        {"linhas além do último NSR, a primeira errada",
         {Marcacao(200), Numerada(201, "000099999"), Marcacao(202)},
         200,
         {200},
         {},
         201},
        {"linha repetida",
         {Marcacao(51), Marcacao(52), Marcacao(52), Marcacao(53)},
         51,
         {51, 52, 53},
         {{{0, 0}, true}},
         54},
        {"linha repetida no fim do lote",
         {Marcacao(51), Marcacao(52), Marcacao(52)},
         51,
         {51, 52},
         {{{0, 0}, true}},
         53},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const LoteRecebido lote = LeLoteRecebido(c.linhas, c.pedido, 200);
        QList<int> registros;
        for (const RegistroAFD& r : lote.registros) {
            registros << r.nsr;
            EXPECT_EQ(r.linha, Marcacao(r.nsr)) << "stored under its own NSR";
        }
        EXPECT_EQ(registros, c.registros);
        QList<Recusa> recusados;
        for (const NsrRecusado& r : lote.recusados) {
            recusados << Recusa{r.faixa, !r.linha.isEmpty()};
            EXPECT_LE(r.faixa.fim, 200) << "nothing past the announced last NSR";
        }
        EXPECT_EQ(recusados, c.recusados);
        EXPECT_EQ(lote.proximo, c.proximo);
    }
}

namespace {

// What a collection in batches of 50 from NSR 1 gets from a clock whose records are
// `registros` (in the clock's order), its last NSR `ultimo`.
LoteRecebido ColetaEmLotes(const QMap<int, QByteArray>& registros, int ultimo)
{
    LoteRecebido total;
    for (int nsr = 1; nsr <= ultimo;) {
        QList<QByteArray> linhas;
        for (auto it = registros.lowerBound(nsr); it != registros.cend() && linhas.size() < 50; ++it)
            linhas << it.value();
        const LoteRecebido lote = LeLoteRecebido(linhas, nsr, ultimo, UltimaLinha::ConfirmadaNoProximo);
        EXPECT_GT(lote.proximo, nsr) << "no batch without progress";
        if (lote.proximo <= nsr)
            break;
        total.registros << lote.registros;
        total.recusados << lote.recusados;
        nsr = lote.proximo;
    }
    return total;
}

} // namespace

// A last line of a batch that passes NSRs over is left for the next batch, which it
// starts: the lines after it there tell a wrong NSR within the count (refused in its
// place) from the clock's own gap (recorded once).
TEST(LeLoteRecebido, UltimaLinhaQuePulaConfirmadaNoLoteSeguinte)
{
    struct Caso
    {
        const char* nome;
        std::function<void(QMap<int, QByteArray>&)> defeito;
        QList<FaixaNsr> faltam; // the NSRs not stored
        QList<NsrRecusado> recusados;
    };
    const Caso casos[] = {
        {"NSR errado dentro da contagem no fim do lote",
         [](QMap<int, QByteArray>& r) { r[100] = Numerada(100, "000000150"); },
         {{100, 100}},
         {{{100, 100},
           Numerada(100, "000000150"),
           QStringLiteral("O equipamento o numerou 150, fora da ordem do lote a partir do NSR 100.")}}},
        {"lacuna do relógio no fim do lote",
         [](QMap<int, QByteArray>& r) {
             for (int nsr = 100; nsr <= 104; ++nsr)
                 r.remove(nsr);
         },
         {{100, 104}},
         {{{100, 104}, {}, QStringLiteral("não existe no equipamento")}}},
        {"lacuna do relógio antes do último registro",
         [](QMap<int, QByteArray>& r) { r.remove(199); },
         {{199, 199}},
         {{{199, 199}, {}, QStringLiteral("não existe no equipamento")}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QMap<int, QByteArray> registros;
        for (int nsr = 1; nsr <= 200; ++nsr)
            registros.insert(nsr, Marcacao(nsr));
        c.defeito(registros);
        const LoteRecebido coletado = ColetaEmLotes(registros, 200);
        QList<FaixaNsr> faltam;
        int esperado = 1;
        for (const RegistroAFD& r : coletado.registros) {
            EXPECT_EQ(r.linha, Marcacao(r.nsr));
            if (r.nsr > esperado)
                faltam.append({esperado, r.nsr - 1});
            esperado = r.nsr + 1;
        }
        EXPECT_EQ(faltam, c.faltam);
        EXPECT_EQ(coletado.recusados, c.recusados);
    }
}

// A record whose clock failed to step its counter reads the NSR of the record before it:
// the first keeps its NSR and the second is refused in the place it took, so both stay
// findable and no gap is taken, in the middle of a batch, as its last line (the next
// batch confirming it) and as the first line of the next batch.
TEST(LeLoteRecebido, NsrRepetidoNaoTomaOLugarDoRegistroVerdadeiro)
{
    // The punch of `nsr` at another minute, its NSR field reading `campo`.
    const auto outra = [](int nsr, int campo) {
        return Numerada(nsr, QByteArray::number(campo).rightJustified(9, '0')).replace(20, 2, "59");
    };
    struct Caso
    {
        const char* nome;
        int nsr; // the record that reads the NSR before it
    };
    for (const Caso& c : {Caso{"no meio do lote", 75}, Caso{"último do lote", 100}, Caso{"primeiro do lote", 101}}) {
        SCOPED_TRACE(c.nome);
        QMap<int, QByteArray> registros;
        for (int nsr = 1; nsr <= 200; ++nsr)
            registros.insert(nsr, Marcacao(nsr));
        registros[c.nsr] = outra(c.nsr, c.nsr - 1);
        const LoteRecebido coletado = ColetaEmLotes(registros, 200);
        QList<int> nsrs;
        for (const RegistroAFD& r : coletado.registros) {
            nsrs << r.nsr;
            EXPECT_EQ(r.linha, Marcacao(r.nsr)) << "stored under its own NSR";
        }
        EXPECT_EQ(nsrs.size(), 199);
        EXPECT_FALSE(nsrs.contains(c.nsr));
        ASSERT_EQ(coletado.recusados.size(), 1);
        EXPECT_EQ(coletado.recusados[0].faixa, (FaixaNsr{c.nsr, c.nsr}));
        EXPECT_EQ(coletado.recusados[0].linha, registros[c.nsr]);
        EXPECT_TRUE(coletado.recusados[0].motivo.startsWith(
            QStringLiteral("O equipamento o numerou %1, ").arg(c.nsr - 1)));
    }
}

TEST(LeLoteRecebido, MotivoDizOQueONumeroTemDeErrado)
{
    const LoteRecebido lote = LeLoteRecebido(
        {Marcacao(51), Numerada(52, "999999999"), Numerada(53, "000000001"), Marcacao(54)}, 51, 200);
    ASSERT_EQ(lote.recusados.size(), 2);
    EXPECT_EQ(lote.recusados[0].motivo,
              QStringLiteral("O equipamento o numerou 999999999, além do último NSR que anunciou (200)."));
    EXPECT_EQ(lote.recusados[0].linha, Numerada(52, "999999999"));
    EXPECT_EQ(lote.recusados[1].motivo,
              QStringLiteral("O equipamento o numerou 1, fora da ordem do lote a partir do NSR 51."));
}

namespace {

class ArquivoRecusadosTest : public TesteComEsquema
{
protected:
    static constexpr int Relogio = 11;

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        banco().executar(QStringLiteral("delete from tbafdrecusado"));
    }

    static mode_t Modo(const QString& caminho)
    {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(caminho).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    QTemporaryDir pasta;
};

} // namespace

// The refused-record file holds a PIS or CPF: it is made with mode 0600 under the usual
// umask 022, and an older one left wider is brought to it.
TEST_F(ArquivoRecusadosTest, ArquivoNasceSoDoDono)
{
    const QString novo = pasta.filePath(QStringLiteral("prisma11.err"));
    const QString antigo = pasta.filePath(QStringLiteral("recusados11.err"));
    {
        QFile arquivo(antigo);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(antigo).constData(), 0644), 0);
    const mode_t mascaraAntes = ::umask(022);
    const QStringList avisosNovo =
        RegistrosRecusados(conexao(), Relogio, novo).anota({{{5, 5}, Marcacao(5), QStringLiteral("curto")}});
    const QStringList avisosAntigo = RegistrosRecusados(conexao(), Relogio, antigo)
                                         .anota({{{6, 6}, Marcacao(6), QStringLiteral("curto")}});
    ::umask(mascaraAntes);
    EXPECT_EQ(avisosNovo.size(), 1);
    EXPECT_EQ(avisosAntigo.size(), 1);
    EXPECT_EQ(Modo(novo), 0600u);
    EXPECT_EQ(Modo(antigo), 0600u);
    EXPECT_TRUE(LeArquivo(novo).contains(Marcacao(5)));
}

// An extra line has no NSR to record: its bytes go to the file and it is told, no row.
TEST_F(ArquivoRecusadosTest, LinhaSemLugarVaiSoAoArquivo)
{
    const QString arquivo = pasta.filePath(QStringLiteral("x.err"));
    const QStringList avisos =
        RegistrosRecusados(conexao(), Relogio, arquivo).anota({{{}, Marcacao(201), QStringLiteral("extra")}});
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(arquivo)) << avisos[0].toStdString();
    EXPECT_TRUE(LeArquivo(arquivo).contains(Marcacao(201)));
    EXPECT_TRUE(FaixasRecusadas(conexao(), Relogio).isEmpty());
}

// A test program gives the program folder a temporary folder of its own: a record that a
// collection under test refuses is kept there, never in the working folder the test runs
// in (nor, run by hand, at the repository's root).
TEST_F(ArquivoRecusadosTest, NaPastaDoProgramaDeTesteNuncaNaDeTrabalho)
{
    const QFileInfo arquivo(ArquivoRecusados(Relogio));
    EXPECT_TRUE(arquivo.isAbsolute()) << arquivo.filePath().toStdString();
    EXPECT_NE(arquivo.absoluteDir(), QDir::current());
    EXPECT_TRUE(arquivo.absoluteDir().exists());
}
