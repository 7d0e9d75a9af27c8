/*
 * Checks the service log against real files in a temporary folder. A LogServico is built on that
 * folder, lines go in through grava or gravaAnonima, and the file is read back from the path
 * arquivo gives for the same clock number. An empty number stands for the shared log.txt, so the
 * write and the read must use the same one. Text conversion and the CotaLog quota are checked by
 * their return values alone.
 */
#include "service/LogServico.h"

#include "drivers/henry/prisma/PacotePrisma.h"
#include "tests/support/Arquivos.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <thread>

namespace {

// The trailing slash is needed because the expected paths are this string with the file name
// appended directly.
QString Pasta(const QTemporaryDir& dir)
{
    return dir.path() + QLatin1Char('/');
}

} // namespace

TEST(LogServico, SemDebugNenhumArquivo)
{
    QTemporaryDir dir;
    const LogServico log(Pasta(dir), false, true);
    log.grava(QStringLiteral("CMD_RECEBESINAL"), QString(), QStringLiteral("mensagem"));
    log.grava(QStringLiteral("CMD_NUMEROREP"), QString(),
              LogServico::TextoEnviado(Prisma::MontaPacote("0+RC+00+NR_REP]MAC")));
    // Looked at before the forced writes below, which do create files in this folder. The third
    // constructor flag is on here and still nothing may be written.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A line written whatever the debug setting (a stopped collection) is written.
    EXPECT_GT(log.grava(QStringLiteral("CMD_AFD"), QStringLiteral("00014003750000201"), QStringLiteral("parou"), true),
              0);
    EXPECT_GT(log.gravaAnonima(QStringLiteral("CMD_AFD"), QStringLiteral("sem número"), true), 0);
    // gravaAnonima shares log.txt with the empty number. The list is sorted by name, and '.' comes
    // before '0'.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("log.txt"), QStringLiteral("log00014003750000201.txt")}));
}

TEST(LogServico, ArquivoPorRelogioDentroDaPasta)
{
    QTemporaryDir dir;
    const LogServico log(Pasta(dir), true, false);
    EXPECT_EQ(log.arquivo(QString()), Pasta(dir) + QStringLiteral("log.txt"));
    EXPECT_EQ(log.arquivo(QStringLiteral("00014003750000001")),
              Pasta(dir) + QStringLiteral("log00014003750000001.txt"));
    // Dots and slashes are dropped from the number, so it cannot lead out of the folder.
    EXPECT_EQ(log.arquivo(QStringLiteral("../x")), Pasta(dir) + QStringLiteral("logx.txt"));
    EXPECT_EQ(log.arquivo(QStringLiteral("a/b\\c ç")), Pasta(dir) + QStringLiteral("logabc.txt"));

    // The write itself must go to the cleaned name, not only the path that arquivo reports.
    log.grava(QStringLiteral("CMD_NUMEROREP"), QStringLiteral("../x"), QStringLiteral("um"));
    EXPECT_TRUE(QFile::exists(Pasta(dir) + QStringLiteral("logx.txt")));
    const auto permissoes = QFile(Pasta(dir) + QStringLiteral("logx.txt")).permissions();
    EXPECT_TRUE(permissoes.testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(permissoes & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                               QFileDevice::WriteOther));
}

TEST(LogServico, LinhaComESemNumeroDoRelogio)
{
    QTemporaryDir dir;
    const LogServico log(Pasta(dir), true, false);
    log.grava(QStringLiteral("CMD_RECEBESINAL"), QString(), QStringLiteral("antes"));
    log.grava(QStringLiteral("CMD_NUMEROREP"), QStringLiteral("123"), QStringLiteral("depois"));
    // Anchored at both ends, so the file holds this line alone. With no number, the field and its
    // separator are left out.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d,\\d{3}:  - CMD_RECEBESINAL - antes\\n$"))
            .match(QString::fromUtf8(LeArquivo(log.arquivo(QString()))))
            .hasMatch());
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\d\\d:\\d\\d:\\d\\d,\\d{3}:  - CMD_NUMEROREP - 123 - depois\\n$"))
                    .match(QString::fromUtf8(LeArquivo(log.arquivo(QStringLiteral("123")))))
                    .hasMatch());
}

TEST(LogServico, LinhasDeConexoesNaoSeMisturam)
{
    QTemporaryDir dir;
    const LogServico log(Pasta(dir), true, false);
    // The mark goes at both ends of a long text, so a line cut or mixed with the other thread's
    // fails the check.
    const QString longa(2000, QLatin1Char('x'));
    auto escreve = [&](QString marca) {
        for (int i = 0; i < 300; ++i)
            log.grava(QStringLiteral("CMD_RECEBESINAL"), QString(), marca + longa + marca);
    };
    std::thread a(escreve, QStringLiteral("A"));
    std::thread b(escreve, QStringLiteral("B"));
    // Both threads use log and longa by reference, so they must end before the file is read and
    // the test returns.
    a.join();
    b.join();
    const QStringList linhas =
        QString::fromUtf8(LeArquivo(log.arquivo(QString()))).split(u'\n', Qt::SkipEmptyParts);
    // Two threads of 300 lines. All must be in the current file, so the default size limit has to
    // leave room for about 1.2 MB.
    ASSERT_EQ(linhas.size(), 600);
    for (const QString& linha : linhas)
        EXPECT_TRUE(linha.endsWith(QStringLiteral("A") + longa + QStringLiteral("A")) ||
                    linha.endsWith(QStringLiteral("B") + longa + QStringLiteral("B")));
}

TEST(LogServico, RastroDeBytesOmiteDigitais)
{
    QTemporaryDir dir;
    const LogServico log(Pasta(dir), true, true);
    // One repeated byte, so any stretch of the template left in the trace shows as a run of 7E.
    const QByteArray modelo(384, '\x7E');
    log.grava(QStringLiteral("CMD_ENVIADIGITAIS"), QStringLiteral("1"),
              LogServico::TextoEnviado(
                  Prisma::MontaPacote("0+ED+00+D]00000000000000000001}1}1{0{" + modelo + "}")));
    const QString texto = QString::fromUtf8(LeArquivo(log.arquivo(QStringLiteral("1"))));
    EXPECT_TRUE(texto.contains(QStringLiteral(">>>> 02 ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("omitidos")));
    EXPECT_FALSE(texto.contains(QStringLiteral("7E 7E 7E")));
}

// Text from a peer cannot start a line: every control character is written escaped.
TEST(LogServico, CaracteresDeControleEscritosComoEscape)
{
    const struct
    {
        QString texto;
        QString escrito;
    } casos[] = {
        {QStringLiteral("simples"), QStringLiteral("simples")},
        {QStringLiteral("a\nb"), QStringLiteral("a\\x0ab")},
        {QStringLiteral("a\r\n10:00:00,000:  - X"), QStringLiteral("a\\x0d\\x0a10:00:00,000:  - X")},
        {QString::fromUtf16(u"\x1b[2J\x7f\x85"), QStringLiteral("\\x1b[2J\\x7f\\x85")},
        {QString::fromUtf16(u"a\u2028b\u2029"), QStringLiteral("a\\u2028b\\u2029")},
        {QStringLiteral("ação"), QStringLiteral("ação")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LogServico::SemControle(c.texto), c.escrito) << c.texto.toStdString();

    QTemporaryDir dir;
    const LogServico log(Pasta(dir), true, false);
    // The command, the number and the text each carry a line break. The number loses it in the
    // file name, log12.txt, but keeps it escaped inside the line.
    log.grava(QStringLiteral("CMD_NUMEROREP\n"), QStringLiteral("1\n2"), QStringLiteral("x\nFORJADA"));
    const QByteArray texto = LeArquivo(log.arquivo(QStringLiteral("12")));
    EXPECT_EQ(texto.count('\n'), 1);
    EXPECT_TRUE(texto.endsWith("CMD_NUMEROREP\\x0a - 1\\x0a2 - x\\x0aFORJADA\n"));
}

TEST(CotaLog, LinhasAlemDaCotaDescartadasComUmAvisoPorJanela)
{
    // A quota of 100 per window of 1000; consome takes the size and the current time.
    CotaLog cota(100, 1000);
    EXPECT_EQ(cota.consome(60, 0), CotaLog::Uso::Grava);
    // 60 + 40 is exactly 100, which still fits.
    EXPECT_EQ(cota.consome(40, 10), CotaLog::Uso::Grava);
    EXPECT_EQ(cota.consome(1, 20), CotaLog::Uso::Esgotou);
    EXPECT_EQ(cota.consome(1, 30), CotaLog::Uso::Descarta);
    EXPECT_EQ(cota.consome(50, 999), CotaLog::Uso::Descarta);
    // The window opened at 0, so 999 was still inside it and 1000 starts a new one with nothing
    // used.
    EXPECT_EQ(cota.consome(50, 1000), CotaLog::Uso::Grava);
    // 50 + 60 passes 100, and the new window gives its own single Esgotou.
    EXPECT_EQ(cota.consome(60, 1001), CotaLog::Uso::Esgotou);
}
