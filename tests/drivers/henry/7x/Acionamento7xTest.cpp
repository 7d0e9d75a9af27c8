/*
 * Checks the conversion between an SAcionamento (time, duration and day flags) and a row of text
 * columns. Linha builds the row, Registro reads it back through a column lookup function, and
 * Descricao sums up the marked days as text. Both directions throw ErroSistema on a value they
 * cannot carry.
 */
#include "core/util/Erros.h"
#include "drivers/henry/7x/Acionamento7x.h"

#include <gtest/gtest.h>

using namespace Acionamento7x;

// The flags start at Sunday and end with the holiday, so indexes 0, 6 and 7 give "Dom Sab Fer ".
// Each name brings its own trailing space, which the expected text must keep.
TEST(Acionamento7xTest, DescricaoJuntaOsDiasMarcados)
{
    EXPECT_EQ(Descricao({false, true, true, true, true, true, false, false}), QStringLiteral("Seg Ter Qua Qui Sex "));
    EXPECT_EQ(Descricao({}), QString());
    EXPECT_EQ(Descricao({true, false, false, false, false, false, true, true}), QStringLiteral("Dom Sab Fer "));
}

TEST(Acionamento7xTest, LinhaERegistroIdaEVolta)
{
    SAcionamento a;
    a.hora = QTime(6, 30);
    a.duracao = 10;
    a.segunda = a.terca = a.quarta = a.quinta = a.sexta = true;
    const QHash<QString, QString> linha = Linha(a);
    EXPECT_EQ(linha.value(QStringLiteral("hora")), QStringLiteral("06:30"));
    EXPECT_EQ(linha.value(QStringLiteral("duracao")), QStringLiteral("10"));
    EXPECT_EQ(linha.value(QStringLiteral("descricao")), QStringLiteral("Seg Ter Qua Qui Sex "));
    EXPECT_EQ(linha.value(QStringLiteral("dom")), QStringLiteral("N"));
    EXPECT_EQ(linha.value(QStringLiteral("sex")), QStringLiteral("S"));
    // hora, duracao and descricao plus the eight day flags.
    EXPECT_EQ(linha.size(), 11);

    const SAcionamento volta = Registro([&linha](const QString& c) { return linha.value(c); });
    EXPECT_EQ(volta.hora, QTime(6, 30));
    EXPECT_EQ(volta.duracao, 10);
    EXPECT_EQ(DiasDe(volta), DiasDe(a));
}

TEST(Acionamento7xTest, HoraOuDuracaoInvalidaRecusaOEnvio)
{
    const QList<std::pair<const char*, const char*>> casos = {
        {"25:00", "5"}, {"", "5"}, {"ab:cd", "5"}, {"06:30", ""}, {"06:30", "-1"}, {"06:30", "x"}};
    for (const auto& [hora, duracao] : casos) {
        const QHash<QString, QString> linha = {{QStringLiteral("hora"), QString::fromLatin1(hora)},
                                               {QStringLiteral("duracao"), QString::fromLatin1(duracao)}};
        EXPECT_THROW(Registro([&linha](const QString& c) { return linha.value(c); }), ErroSistema)
            << hora << " " << duracao;
    }
    // A one-digit hour and a leading space are accepted, and so is a row without day columns, for
    // which the lookup returns an empty string.
    const QHash<QString, QString> cedo = {{QStringLiteral("hora"), QStringLiteral("6:05")},
                                          {QStringLiteral("duracao"), QStringLiteral(" 5")}};
    EXPECT_EQ(Registro([&cedo](const QString& c) { return cedo.value(c); }).hora, QTime(6, 5));
    SAcionamento longo;
    longo.hora = QTime(7, 0);
    longo.duracao = 120; // three characters do not fit the column
    EXPECT_THROW(Linha(longo), ErroSistema);
}
