#include "service/AvisosRecusa.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LimiteAvisos, UmAvisoPorChaveEJanelaComOsRetidosContados)
{
    LimiteAvisos limite(1000, 3);
    const struct
    {
        const char* chave;
        qint64 agoraMs;
        std::optional<int> esperado;
    } passos[] = {
        {"a", 0, 0},
        {"a", 10, std::nullopt},
        {"a", 999, std::nullopt},
        {"b", 999, 0}, // another key passes at once
        {"a", 1000, 2},
        {"a", 1500, std::nullopt},
        {"c", 1500, 0},
        // Three keys kept: of the new keys beyond them, one passes per window.
        {"d", 1500, 0},
        {"e", 1600, std::nullopt},
        // Keys past their window leave room.
        {"f", 2100, 0},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(std::string(p.chave) + " " + std::to_string(p.agoraMs));
        EXPECT_EQ(limite.permite(QString::fromLatin1(p.chave), p.agoraMs), p.esperado);
    }
}

// With the keys full, a refusal naming a registered clock still passes once per clock and
// window, and what the others held back is told once their window has passed.
TEST(LimiteAvisos, ChavesCheiasNaoEscondemRelogiosNemAContagem)
{
    LimiteAvisos limite(1000, 2);
    const struct
    {
        const char* chave;
        qint64 agoraMs;
        int relogio;
        std::optional<int> esperado;
    } passos[] = {
        {"a", 0, 0, 0},
        {"b", 0, 0, 0},
        {"c", 10, 0, 0}, // the first beyond the keys kept
        {"d", 20, 0, std::nullopt},
        {"endereco|7|x", 30, 7, 0}, // clock 7 had no line in the window
        {"endereco|7|y", 40, 7, std::nullopt},
        {"sessao|8|x", 50, 8, 0},
        {"a", 500, 0, std::nullopt}, // a key kept, in its window: its own count
        {"endereco|7|z", 900, 7, std::nullopt},
        {"e", 950, 0, std::nullopt},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(std::string(p.chave) + " " + std::to_string(p.agoraMs));
        EXPECT_EQ(limite.permite(QString::fromLatin1(p.chave), p.agoraMs, p.relogio), p.esperado);
    }
    EXPECT_FALSE(limite.excedentes(1009)) << "the window of the first held back has not passed";
    const std::optional<LimiteAvisos::Excedentes> devidos = limite.excedentes(1010);
    ASSERT_TRUE(devidos);
    EXPECT_EQ(devidos->retidos, 4);
    EXPECT_EQ(devidos->desdeMs, 10);
    EXPECT_FALSE(limite.excedentes(1010)) << "counted afresh";

    // The keys past their window leave room; full again, a new window beyond them, and
    // clock 7 passes in its own next window.
    const struct
    {
        const char* chave;
        qint64 agoraMs;
        int relogio;
        std::optional<int> esperado;
    } depois[] = {
        {"f", 1020, 0, 0},
        {"g", 1020, 0, 0},
        {"h", 1030, 0, 0},
        {"endereco|7|w", 1040, 7, 0},
        {"endereco|7|v", 1050, 7, std::nullopt},
        {"i", 1060, 0, std::nullopt},
    };
    for (const auto& p : depois) {
        SCOPED_TRACE(std::string(p.chave) + " " + std::to_string(p.agoraMs));
        EXPECT_EQ(limite.permite(QString::fromLatin1(p.chave), p.agoraMs, p.relogio), p.esperado);
    }
    EXPECT_FALSE(limite.excedentes(2029));
    const std::optional<LimiteAvisos::Excedentes> segundos = limite.excedentes(2030);
    ASSERT_TRUE(segundos);
    EXPECT_EQ(segundos->retidos, 2);
    EXPECT_EQ(segundos->desdeMs, 1030);
}

// A shorter window keeps fewer keys in proportion (at least one); a longer one no more.
TEST(AvisosRecusa, ChavesProporcionaisAJanela)
{
    const struct
    {
        qint64 janelaMs;
        int chaves;
    } casos[] = {
        {AvisosRecusa::JanelaMs, AvisosRecusa::Chaves},
        {AvisosRecusa::JanelaMs * 144, AvisosRecusa::Chaves},
        {AvisosRecusa::JanelaMs / 200, AvisosRecusa::Chaves / 200},
        {1, 1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AvisosRecusa::ChavesDaJanela(c.janelaMs), c.chaves) << c.janelaMs;
}

} // namespace
