/*
 * Checks how a clock's settings reply becomes values for table columns. LeLinha splits one
 * KEY[value] line, Colunas runs a whole list of such lines through a key-to-column map, and the
 * constructor refuses a map that its table cannot hold. The reading tests share one map on
 * tbconfigprisma, while the last test builds faulty maps of its own.
 */
#include "drivers/henry/configuracao/ColunasConfiguracao.h"
#include "core/util/Erros.h"

#include <gtest/gtest.h>

namespace {

// The map is built on the first call and not at program start, so an exception from its
// constructor surfaces inside a running test.
const ColunasConfiguracao& mapa()
{
    static const ColunasConfiguracao m(QStringLiteral("tbconfigprisma"),
                                       {{"NR_REP", "nr_rep"},
                                        {"VOLUME", "volume"},
                                        {"MSG_DISPLAY", "msg_display"},
                                        {"1:N", "dig1_n"},
                                        {"DSP_SEGURANCA", "dsp_seguranca"}});
    return m;
}

} // namespace

TEST(ColunasConfiguracao, LinhaDaRespostaEmChaveEValor)
{
    struct Caso
    {
        const char* linha;
        std::optional<QPair<QString, QString>> esperado;
    };
    // A leading plus is dropped. The value starts at the first bracket, so MSG[a[b] gives a[b, and
    // empty brackets give an empty value, not a missing pair.
    const Caso casos[] = {
        {"NR_REP[00004004330040000]", QPair<QString, QString>{"NR_REP", "00004004330040000"}},
        {"+NR_REP[123]", QPair<QString, QString>{"NR_REP", "123"}},
        {"IP[10.0.0.1]", QPair<QString, QString>{"IP", "10.0.0.1"}},
        {"MSG[a[b]", QPair<QString, QString>{"MSG", "a[b"}},
        {"VAZIO[]", QPair<QString, QString>{"VAZIO", ""}},
        {"", std::nullopt},
        {"SEM_COLCHETE", std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ColunasConfiguracao::LeLinha(QString::fromLatin1(c.linha)), c.esperado) << c.linha;
}

TEST(ColunasConfiguracao, SoChavesDoMapaVaoParaSuasColunas)
{
    // Nine lines go in and five values come out: NR_EQUIP and idcoletor are not in the map, nr_rep
    // differs from NR_REP by case, and the empty line has no key. The values keep the order of the
    // reply, not that of the map.
    const QList<ColunasConfiguracao::Valor> valores =
        mapa().Colunas({QStringLiteral("+NR_REP[00004004330040000]"), QStringLiteral("NR_EQUIP[1]"),
                        QStringLiteral("idcoletor[9]"), QStringLiteral("nr_rep[77]"),
                        QStringLiteral("VOLUME[5]"), QStringLiteral("1:N[H]"),
                        QStringLiteral("DSP_SEGURANCA[52]"), QStringLiteral("MSG_DISPLAY[]"), QString()});
    ASSERT_EQ(valores.size(), 5);
    EXPECT_EQ(valores[0].coluna, QStringLiteral("nr_rep"));
    EXPECT_EQ(valores[0].valor, QVariant(QStringLiteral("00004004330040000")));
    EXPECT_EQ(valores[1].coluna, QStringLiteral("volume"));
    EXPECT_EQ(valores[1].valor, QVariant(5));
    EXPECT_EQ(valores[2].coluna, QStringLiteral("dig1_n"));
    EXPECT_EQ(valores[3].valor, QVariant(52));
    EXPECT_EQ(valores[4].valor, QVariant(QString()));
    // Empty brackets give null for a numeric column, while the text column above gets an empty
    // string.
    EXPECT_TRUE(mapa().Colunas({QStringLiteral("VOLUME[]")}).value(0).valor.isNull());
}

TEST(ColunasConfiguracao, ValorQueNaoCabeNaColunaParaALeituraNomeandoAChave)
{
    struct Caso
    {
        const char* linha;
        const char* chave;
    };
    // Seventeen characters fit nr_rep in the test above, but the eighteen here do not; for
    // msg_display seventeen are already too many.
    const Caso casos[] = {
        {"VOLUME[alto]", "VOLUME"},
        {"VOLUME[5.5]", "VOLUME"},
        {"MSG_DISPLAY[12345678901234567]", "MSG_DISPLAY"},
        {"NR_REP[000040043300400001]", "NR_REP"},
    };
    for (const Caso& c : casos) {
        try {
            // A good line goes first, so one bad value has to stop the reading even after another
            // was accepted.
            mapa().Colunas({QStringLiteral("NR_REP[1]"), QString::fromLatin1(c.linha)});
            ADD_FAILURE() << c.linha;
        } catch (const ErroSistema& e) {
            EXPECT_TRUE(e.mensagem().contains(QLatin1String(c.chave))) << e.mensagem().toStdString();
        }
    }
}

TEST(ColunasConfiguracao, ColunaDeOutroTipoOuInexistenteRecusadaAoMontarOMapa)
{
    // Both maps must fail while being built, before a reply is ever read through them.
    EXPECT_THROW(ColunasConfiguracao(QStringLiteral("tbconfigprisma"), {{"X", "nao_existe"}}), ErroSistema);
    EXPECT_THROW(ColunasConfiguracao(QStringLiteral("tbcolaborador"), {{"D", "bloqueioini"}}), ErroSistema);
}
