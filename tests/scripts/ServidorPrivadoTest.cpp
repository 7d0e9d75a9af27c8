#include "tests/support/ServidorReiniciavel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

// The private MariaDB servers of scripts/db.sh, as the tests and scripts/run.sh start them.
namespace {

// The temporary folder the server `servidor` reports, read through a connection of its own.
QString PastaTemporaria(const ServidorReiniciavel& servidor, const QString& nomeConexao)
{
    QString pasta;
    {
        const ParametrosConexao p = servidor.parametros(QString());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nomeConexao);
        db.setHostName(p.host);
        db.setPort(p.porta);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        pasta = ServidorReiniciavel::valor(db, QStringLiteral("select @@tmpdir"));
    }
    QSqlDatabase::removeDatabase(nomeConexao);
    return QDir::cleanPath(pasta);
}

// A server that starts removes every #sql* file of its temporary folder: were the folder
// shared, another server's live temporary tables would go with them.
TEST(ServidorPrivadoTest, CadaServidorTemSuaPastaTemporariaQueOutroNaoLimpa)
{
    ServidorReiniciavel primeiro;
    ASSERT_TRUE(primeiro.ativo());
    const QString pastaPrimeiro = PastaTemporaria(primeiro, QStringLiteral("tmp_primeiro"));
    ASSERT_FALSE(pastaPrimeiro.isEmpty());
    EXPECT_NE(pastaPrimeiro, QDir::cleanPath(QDir::tempPath()));

    // A live temporary table of the first server, and one of a server that uses the
    // default folder (a system MariaDB, or the first's bootstrap were it there).
    const QStringList tabelasVivas{pastaPrimeiro + QStringLiteral("/#sql-temptable-teste-0.MAI"),
                                   QDir::temp().filePath(QStringLiteral("#sql-temptable-kyv-teste-%1.MAI")
                                                             .arg(QCoreApplication::applicationPid()))};
    for (const QString& tabela : tabelasVivas) {
        QFile arquivo(tabela);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("tabela temporaria em uso");
    }

    // Its data folder is new: scripts/db.sh bootstraps it too.
    ServidorReiniciavel segundo;
    ASSERT_TRUE(segundo.ativo());
    const QString pastaSegundo = PastaTemporaria(segundo, QStringLiteral("tmp_segundo"));
    EXPECT_NE(pastaSegundo, pastaPrimeiro);
    EXPECT_TRUE(QFileInfo(pastaSegundo).isDir());
    for (const QString& tabela : tabelasVivas) {
        EXPECT_TRUE(QFileInfo::exists(tabela)) << "a server's start removed " << tabela.toStdString();
        QFile::remove(tabela);
    }
}

} // namespace
