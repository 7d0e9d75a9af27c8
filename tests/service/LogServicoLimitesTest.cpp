#include "service/LogServico.h"

#include "tests/support/Arquivos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that a line would take past the limit becomes the previous one (one kept, mode
// 0600), and the line starts a new file; every file stays within the limit.
TEST(LogServicoLimites, ArquivoPassaAoAnteriorPeloTamanho)
{
    QTemporaryDir dir;
    constexpr qint64 Limite = 1000;
    const LogServico log(dir.path() + QLatin1Char('/'), true, false, Limite);
    const QString arquivo = log.arquivo(QStringLiteral("123"));
    EXPECT_EQ(LogServico::Anterior(arquivo), dir.filePath(QStringLiteral("log123.txt.1")));
    QStringList escritas;
    for (int i = 0; i < 60; ++i) {
        escritas << QStringLiteral("linha %1 ").arg(i, 3, 10, QLatin1Char('0')) +
                        QString(40, QLatin1Char('x'));
        log.grava(QStringLiteral("CMD_STATUS"), QStringLiteral("123"), escritas.last());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("log123.txt"), QStringLiteral("log123.txt.1")}));
    for (const QString& nome : {arquivo, LogServico::Anterior(arquivo)}) {
        QFile f(nome);
        EXPECT_LE(f.size(), Limite);
        EXPECT_GT(f.size(), 0);
        EXPECT_EQ(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    EXPECT_GT(QFile(LogServico::Anterior(arquivo)).size(), Limite - 100);
    // The two files hold the last lines, in order, none cut.
    const QStringList linhas =
        QString::fromUtf8(LeArquivo(LogServico::Anterior(arquivo)) + LeArquivo(arquivo))
            .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(linhas.isEmpty());
    for (qsizetype i = 0; i < linhas.size(); ++i)
        EXPECT_TRUE(linhas[i].endsWith(escritas[escritas.size() - linhas.size() + i]))
            << linhas[i].toStdString();
}

// The lines of all connections not yet admitted share one quota: past it one note, then
// nothing, while a clock's own file goes on.
TEST(LogServicoLimites, ConexoesNaoAdmitidasDividemUmaCota)
{
    QTemporaryDir dir;
    const LogServico log(dir.path() + QLatin1Char('/'), true, false);
    const QString linha(1000, QLatin1Char('x'));
    qint64 gravados = 0;
    for (qint64 i = 0; i < 2 * LogServico::CotaAnonimos / linha.size(); ++i)
        gravados += log.gravaAnonima(QStringLiteral("CMD_NUMEROREP"), linha);
    const QByteArray texto = LeArquivo(log.arquivo(QString()));
    EXPECT_EQ(texto.size(), gravados);
    EXPECT_LE(gravados, LogServico::CotaAnonimos + 200);
    EXPECT_GT(gravados, LogServico::CotaAnonimos - 2 * linha.size());
    EXPECT_EQ(texto.count("Log das conexões não identificadas suspenso"), 1);
    EXPECT_GT(log.grava(QStringLiteral("CMD_STATUS"), QStringLiteral("1"), linha), 0);
}

} // namespace
