/*
 * Searches source text for quoted includes that break the folder layering. A table pairs each
 * folder with the prefixes its sources must not include; the folder is walked recursively and
 * offending lines are collected as "path: header" strings. An empty list means the folder passes.
 */
#include "tests/support/Arquivos.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

// Dependencies point one way: no folder includes a header of a folder above it.
namespace {

struct Camada
{
    const char* pasta;
    QStringList proibidas; // folders it must not include
};

// The "#include" lines of the sources under `pasta` that name a forbidden folder.
QStringList InclusoesProibidas(const Camada& camada)
{
    // The whole file is matched as one string, so MultilineOption is what lets ^ match at each
    // line start. Includes in angle brackets do not match.
    const QRegularExpression inclusao(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                      QRegularExpression::MultilineOption);
    QStringList achadas;
    QDirIterator arquivos(ArquivoFonte(QString::fromLatin1(camada.pasta)),
                          {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (arquivos.hasNext()) {
        const QString caminho = arquivos.next();
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::ReadOnly)) {
            // Recorded as a finding, so an unreadable file fails the test instead of passing
            // unnoticed.
            achadas << caminho + QStringLiteral(": unreadable");
            continue;
        }
        auto it = inclusao.globalMatch(QString::fromUtf8(arquivo.readAll()));
        while (it.hasNext()) {
            const QString incluido = it.next().captured(1);
            // The added slash compares whole folder names: "app" matches "app/inicio/X.h" but not
            // "apple/X.h".
            for (const QString& proibida : camada.proibidas)
                if (incluido.startsWith(proibida + QLatin1Char('/')))
                    achadas << caminho + QStringLiteral(": ") + incluido;
        }
    }
    return achadas;
}

TEST(Camadas, NenhumaPastaIncluiUmaDeCima)
{
    const QStringList acima = {QStringLiteral("app"), QStringLiteral("agents"), QStringLiteral("service")};
    // Not a plain ladder: agents and service forbid each other, and drivers/afd forbids the other
    // two drivers folders, which do not forbid it.
    const Camada camadas[] = {
        {"core", QStringList{"platform", "drivers", "operations", "registers"} + acima},
        {"platform", QStringList{"drivers", "operations", "registers"} + acima},
        {"drivers/afd", QStringList{"drivers/henry", "drivers/vendor", "operations", "registers"} + acima},
        {"drivers/henry", QStringList{"operations", "registers"} + acima},
        {"drivers/vendor", QStringList{"operations", "registers"} + acima},
        {"operations", QStringList{"registers"} + acima},
        {"registers", acima},
        {"agents", QStringList{"app", "service", "registers"}},
        {"service", QStringList{"app", "agents", "registers"}},
    };
    for (const Camada& camada : camadas)
        EXPECT_EQ(InclusoesProibidas(camada), QStringList()) << camada.pasta;
}

} // namespace
