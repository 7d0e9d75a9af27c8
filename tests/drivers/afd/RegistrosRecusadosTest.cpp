#include "drivers/afd/RegistrosRecusados.h"

#include "core/Globais.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace {

QByteArray LinhaMarcacao(int nsr)
{
    return QByteArray::number(nsr).rightJustified(9, '0') + "3010220240800012345678901";
}

QList<int> Nsrs(const QList<RegistroAFD>& registros)
{
    QList<int> nsrs;
    for (const RegistroAFD& r : registros)
        nsrs << r.nsr;
    return nsrs;
}

} // namespace

TEST(LeLoteRecebido, RecusaOQueNaoERegistroEAnotaOsNsrsQueOEquipamentoPula)
{
    const QByteArray curto = "0000000123";
    const QByteArray semNsr = "00000A0123010220240800";
    struct Caso
    {
        const char* nome;
        QList<QByteArray> linhas;
        int pedido;
        QList<int> registros;
        QList<NsrRecusado> recusados;
        int proximo;
    };
    const QString naoExiste = QStringLiteral("não existe no equipamento");
    const Caso casos[] = {
        {"tudo em ordem", {LinhaMarcacao(10), LinhaMarcacao(11), {}}, 10, {10, 11}, {}, 12},
        {"resposta vazia", {}, 10, {}, {}, 10},
        {"começa depois do pedido", {LinhaMarcacao(12), LinhaMarcacao(13)}, 10, {12, 13}, {{{10, 11}, {}, naoExiste}}, 14},
        {"pula no meio", {LinhaMarcacao(10), LinhaMarcacao(14)}, 10, {10, 14}, {{{11, 13}, {}, naoExiste}}, 15},
        {"registro curto",
         {LinhaMarcacao(10), curto, LinhaMarcacao(13)},
         10,
         {10, 13},
         {{{11, 11}, {}, naoExiste},
          {{12, 12},
           curto,
           QStringLiteral("O equipamento enviou o registro de NSR 12 com 10 caracteres; um registro do tipo 3 tem "
                          "34 (Portaria 1510) ou 50 (Portaria 671).")}},
         14},
        // A line without NSR takes the place after the line before it.
        {"linha sem NSR",
         {LinhaMarcacao(10), semNsr, LinhaMarcacao(12)},
         10,
         {10, 12},
         {{{11, 11},
           semNsr,
           QStringLiteral("O equipamento enviou um registro sem NSR válido no lote a partir do NSR 10.")}},
         13},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const LoteRecebido lote = LeLoteRecebido(c.linhas, c.pedido, 100);
        EXPECT_EQ(Nsrs(lote.registros), c.registros);
        EXPECT_EQ(lote.recusados, c.recusados);
        EXPECT_EQ(lote.proximo, c.proximo);
    }
}

// Lines that go backwards, repeat or come before the NSR asked no longer refuse the
// whole answer: the lines in order are kept and the others refused in their place, or
// as extra lines when the numbering has none left.
TEST(LeLoteRecebido, RespostaQueVoltaRepeteOuComecaAntesGuardaOQueEstaEmOrdem)
{
    struct Caso
    {
        QList<QByteArray> linhas;
        QList<int> registros;
        QList<FaixaNsr> recusados;
        int proximo;
    };
    const Caso casos[] = {
        {{LinhaMarcacao(11), LinhaMarcacao(10)}, {10}, {{0, 0}}, 11},
        {{LinhaMarcacao(10), LinhaMarcacao(10)}, {10}, {{0, 0}}, 11},
        {{LinhaMarcacao(9), LinhaMarcacao(10)}, {10}, {{0, 0}}, 11},
        {{LinhaMarcacao(10), "00000000934"}, {10}, {{11, 11}}, 12},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linhas.join(' ').toStdString());
        const LoteRecebido lote = LeLoteRecebido(c.linhas, 10, 100);
        EXPECT_EQ(Nsrs(lote.registros), c.registros);
        QList<FaixaNsr> recusados;
        for (const NsrRecusado& r : lote.recusados)
            recusados << r.faixa;
        EXPECT_EQ(recusados, c.recusados);
        EXPECT_EQ(lote.proximo, c.proximo);
    }
}

// A whole AFD a clock sends from the last NSR it gave: its header, trailer and signature and
// the line it gives again are passed over; a far NSR anywhere, the last line included, is
// refused in the place it took; a gap of the clock's numbering that the next line confirms
// is one.
TEST(LeAFDRecebido, SegueASequenciaDaPropriaResposta)
{
    const QByteArray cabecalho = "0000000001" + QByteArray(40, '0');
    const QByteArray trailer = "999999999" + QByteArray(36, '0') + "9";
    const auto longe = [](int nsr) { return LinhaMarcacao(nsr).replace(0, 9, "099999999"); };
    struct Caso
    {
        const char* nome;
        QList<QByteArray> linhas;
        QList<int> registros;
        QList<FaixaNsr> recusados;
    };
    const Caso casos[] = {
        {"em ordem", {cabecalho, LinhaMarcacao(10), LinhaMarcacao(11), LinhaMarcacao(12), trailer, "ASSINATURA"},
         {11, 12}, {}},
        {"longe no meio", {LinhaMarcacao(11), longe(12), LinhaMarcacao(13), trailer}, {11, 13}, {{12, 12}}},
        {"longe no fim", {LinhaMarcacao(11), LinhaMarcacao(12), longe(13), trailer}, {11, 12}, {{13, 13}}},
        {"longe sozinho", {LinhaMarcacao(10), longe(11), trailer}, {}, {{11, 11}}},
        {"999999999 no meio", {LinhaMarcacao(11), LinhaMarcacao(12).replace(0, 9, "999999999"), LinhaMarcacao(13), trailer},
         {11, 13}, {{12, 12}}},
        {"lacuna do relógio confirmada", {LinhaMarcacao(11), LinhaMarcacao(15), LinhaMarcacao(16), trailer},
         {11, 15, 16}, {{12, 14}}},
        {"sem trailer", {LinhaMarcacao(11), LinhaMarcacao(12)}, {11, 12}, {}},
        // A clock that sends its whole file again: what it gave before, a far NSR and a
        // repeated line among it, is neither stored nor told again.
        {"o arquivo inteiro de novo",
         {cabecalho, LinhaMarcacao(1), LinhaMarcacao(2), longe(3), LinhaMarcacao(4), LinhaMarcacao(4),
          LinhaMarcacao(5), LinhaMarcacao(6), LinhaMarcacao(7), LinhaMarcacao(8), LinhaMarcacao(9), LinhaMarcacao(10),
          LinhaMarcacao(11), LinhaMarcacao(12), trailer},
         {11, 12},
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const LoteRecebido lote = LeAFDRecebido(c.linhas, 10);
        EXPECT_EQ(Nsrs(lote.registros), c.registros);
        QList<FaixaNsr> recusados;
        for (const NsrRecusado& r : lote.recusados)
            recusados << r.faixa;
        EXPECT_EQ(recusados, c.recusados);
    }
}

class RegistrosRecusadosTest : public TesteComEsquema
{
protected:
    static constexpr int Relogio = 9;

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        banco().executar(QStringLiteral("delete from tbafd"));
        banco().executar(QStringLiteral("delete from tbafdrecusado"));
    }

    QTemporaryDir pasta;
};

TEST_F(RegistrosRecusadosTest, AnotaUmaVezGuardaOsBytesENaoPedeDeNovo)
{
    GravaRegistrosAFD(conexao(), Relogio).grava({{1, LinhaMarcacao(1)}, {2, LinhaMarcacao(2)}, {6, LinhaMarcacao(6)}});
    const QString arquivo = pasta.filePath(QStringLiteral("recusados9.err"));
    RegistrosRecusados recusados(conexao(), Relogio, arquivo);
    const QByteArray bytes("000000003\x01\xff curto", 18);
    const QList<NsrRecusado> lista = {{{3, 3}, bytes, QStringLiteral("curto")},
                                      {{4, 4}, {}, QStringLiteral("não existe no equipamento")}};

    const QStringList avisos = recusados.anota(lista);
    ASSERT_EQ(avisos.size(), 2);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("NSR 3")) && avisos[0].contains(arquivo))
        << avisos[0].toStdString();
    EXPECT_TRUE(avisos[1].contains(QStringLiteral("NSR 4"))) << avisos[1].toStdString();
    EXPECT_TRUE(recusados.anota(lista).isEmpty()) << "told once";

    const QList<QByteArray> gravadas = LeArquivo(arquivo).split('\n');
    ASSERT_EQ(gravadas.size(), 3);
    EXPECT_TRUE(gravadas[0].startsWith('0') && gravadas[0].endsWith(" - curto"));
    EXPECT_TRUE(gravadas[1].startsWith('1') && gravadas[1].endsWith(" - " + bytes)) << "the bytes as they came";

    EXPECT_EQ(FaixasRecusadas(conexao(), Relogio), (QList<FaixaNsr>{{3, 3}, {4, 4}}));
    EXPECT_EQ(PrimeiroNsrFaltante(conexao(), Relogio), 5);
    EXPECT_EQ(NsrsFaltantes(conexao(), Relogio, 10), (QList<FaixaNsr>{{5, 5}, {7, 10}}));
    EXPECT_TRUE(FaixasRecusadas(conexao(), Relogio + 1).isEmpty());
}

TEST_F(RegistrosRecusadosTest, FaixasRecusadasSaemDosNsrsFaltantes)
{
    struct Caso
    {
        const char* nome;
        QList<int> armazenados;
        QList<FaixaNsr> recusadas;
        QList<FaixaNsr> faltantes; // up to 20
        int primeiro;
    };
    const Caso casos[] = {
        {"nada armazenado", {}, {{1, 3}}, {{4, 20}}, 4},
        {"recusada fecha a lacuna", {1, 2, 5}, {{3, 4}}, {{6, 20}}, 6},
        {"recusada no meio da lacuna", {1, 10}, {{4, 5}}, {{2, 3}, {6, 9}, {11, 20}}, 2},
        {"recusada depois do maior", {1, 2}, {{3, 3}, {7, 8}}, {{4, 6}, {9, 20}}, 4},
        {"recusada além do fim", {1}, {{15, 40}}, {{2, 14}}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        QList<RegistroAFD> registros;
        for (const int nsr : c.armazenados)
            registros.append({nsr, LinhaMarcacao(nsr)});
        GravaRegistrosAFD(conexao(), Relogio).grava(registros);
        QList<NsrRecusado> recusadas;
        for (const FaixaNsr& f : c.recusadas)
            recusadas.append({f, {}, QStringLiteral("lacuna")});
        RegistrosRecusados(conexao(), Relogio, pasta.filePath(QStringLiteral("x.err"))).anota(recusadas);
        EXPECT_EQ(NsrsFaltantes(conexao(), Relogio, 20), c.faltantes);
        EXPECT_EQ(PrimeiroNsrFaltante(conexao(), Relogio), c.primeiro);
    }
}
