#include "tests/support/ServidorReiniciavel.h"

#include <gtest/gtest.h>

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

    const QString tabelaViva = pastaPrimeiro + QStringLiteral("/#sql-temptable-teste-0.MAI");
    {
        QFile arquivo(tabelaViva);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("tabela temporaria em uso");
    }

    ServidorReiniciavel segundo;
    ASSERT_TRUE(segundo.ativo());
    const QString pastaSegundo = PastaTemporaria(segundo, QStringLiteral("tmp_segundo"));
    EXPECT_NE(pastaSegundo, pastaPrimeiro);
    EXPECT_TRUE(QFileInfo(pastaSegundo).isDir());
    EXPECT_TRUE(QFileInfo::exists(tabelaViva)) << "a server's start removed another server's temporary table";
    QFile::remove(tabelaViva);
}

} // namespace
