/*
 * Checks the mapping between COM names, their numbers and the Linux devices behind them. An INI
 * file in a temporary folder supplies the one configured device, and the other names show what
 * applies without a key.
 */
#include "platform/serial/PortaCom.h"

#include "core/settings/IniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PortaCom, NumeroEhONumeroInteiroDepoisDeCom)
{
    // The prefix matches in either case, and the rest must be digits that give at least 1. COM0, a
    // bare COM and COM1a therefore yield nullopt.
    const struct
    {
        const char* nome;
        std::optional<int> numero;
    } casos[] = {
        {"COM1", 1},   {"com7", 7},  {"COM12", 12},  {"COM100", 100}, {"COM0", std::nullopt},
        {"COM", std::nullopt},       {"COM1a", std::nullopt},        {"COM-1", std::nullopt},
        {"/dev/ttyS0", std::nullopt}, {"LPT1", std::nullopt},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(PortaCom::Numero(QString::fromLatin1(caso.nome)), caso.numero) << caso.nome;
}

TEST(PortaCom, DispositivoDaSecaoPortasOuTtyS)
{
    QTemporaryDir pasta;
    IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
    // A key wins over the fallback, where COMn is ttyS(n-1): COM12 becomes ttyS11.
    ini.gravarTexto(QStringLiteral("PORTAS"), QStringLiteral("COM7"), QStringLiteral("/dev/pts/9"));

    EXPECT_EQ(PortaCom::Dispositivo(ini, QStringLiteral("COM7")), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(PortaCom::Dispositivo(ini, QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(PortaCom::Dispositivo(ini, 12), QStringLiteral("/dev/ttyS11"));
    EXPECT_EQ(PortaCom::Dispositivo(ini, QStringLiteral("LPT1")), QString());
    EXPECT_EQ(PortaCom::Nome(3), QStringLiteral("COM3"));
}
