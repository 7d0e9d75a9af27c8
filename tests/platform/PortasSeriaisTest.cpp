/*
 * Checks how attached serial devices get COM numbers and which of those numbers are written back
 * to the INI file. Each test feeds a fixed device list and a temporary [PORTAS] section to the
 * listing, then compares names, order and the new-port flag. Saving comes after listing, and a
 * second listing must find the saved number again.
 */
#include "platform/serial/PortasSeriais.h"

#include "core/settings/IniFile.h"
#include "platform/serial/PortaCom.h"
#include "tests/support/PortasSeriaisFixas.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PortasSeriais, NumeroDaChaveDoTtySOuOMenorLivre)
{
    const struct
    {
        const char* nome;
        QStringList dispositivos;
        // A key reserves its number even when its device is not in the list: with COM2 on
        // /dev/pts/9, ttyS0 takes 1 and the two devices without a number take 3 and 4.
        QList<QPair<QString, QString>> chaves; // [PORTAS]
        QStringList esperado;                  // "COM<n>=device", "*" when new
    } casos[] = {
        {"ttyS",
         {"/dev/ttyS11", "/dev/ttyS0", "/dev/ttyS2"},
         {},
         {"COM1=/dev/ttyS0", "COM3=/dev/ttyS2", "COM12=/dev/ttyS11"}},
        {"chave",
         {"/dev/ttyUSB0", "/dev/ttyS0"},
         {{"COM7", "/dev/ttyUSB0"}},
         {"COM1=/dev/ttyS0", "COM7=/dev/ttyUSB0"}},
        {"sem numero: o menor livre",
         {"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyACM0"},
         {{"COM2", "/dev/pts/9"}},
         {"COM1=/dev/ttyS0", "COM3=/dev/ttyUSB0*", "COM4=/dev/ttyACM0*"}},
        {"chave de outro dispositivo toma o numero do ttyS",
         {"/dev/ttyS0"},
         {{"COM1", "/dev/ttyUSB3"}},
         {"COM2=/dev/ttyS0*"}},
        {"nenhuma", {}, {{"COM1", "/dev/ttyUSB3"}}, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir pasta;
        IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
        for (const auto& [chave, valor] : caso.chaves)
            ini.gravarTexto(QStringLiteral("PORTAS"), chave, valor);
        QStringList lista;
        for (const PortaSerial& p : PortasSeriais::Lista(ini, PortasSeriaisFixas(caso.dispositivos))) {
            EXPECT_EQ(p.nome, PortaCom::Nome(p.numero));
            lista << p.nome + QLatin1Char('=') + p.dispositivo + (p.novo ? QStringLiteral("*") : QString());
        }
        EXPECT_EQ(lista, caso.esperado);
    }
}

TEST(PortasSeriais, GravaAChaveSoDeUmaPortaNova)
{
    QTemporaryDir pasta;
    IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
    const QList<PortaSerial> portas = PortasSeriais::Lista(
        ini, PortasSeriaisFixas({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}));
    ASSERT_EQ(portas.size(), 2);
    for (const PortaSerial& p : portas)
        PortasSeriais::GravaPorta(ini, p);
    // ttyS0 gets COM1 from its own name and needs no key. ttyUSB0 took the lowest free number,
    // which only a key can keep for the next listing.
    EXPECT_EQ(ini.chaves(QStringLiteral("PORTAS")), QStringList{QStringLiteral("COM2")});
    EXPECT_EQ(PortaCom::Dispositivo(ini, 2), QStringLiteral("/dev/ttyUSB0"));
    // Listed again, the device keeps its number from the key.
    const QList<PortaSerial> denovo = PortasSeriais::Lista(
        ini, PortasSeriaisFixas({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")}));
    // The devices were passed in the reverse order, so finding COM2 at index 1 also shows that the
    // list is ordered by number.
    ASSERT_EQ(denovo.size(), 2);
    EXPECT_EQ(denovo.at(1).nome, QStringLiteral("COM2"));
    EXPECT_FALSE(denovo.at(1).novo);
}
