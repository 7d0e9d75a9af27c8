#pragma once

#include "tests/agents/ProgramasAgentesTeste.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

// quillom run from a folder of its own holding its sistema.ini.
class QuillomProgramaTeste : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        programa = pasta.filePath(QStringLiteral("quillom"));
        ASSERT_TRUE(QFile::copy(ProgramaConstruido(QStringLiteral("quillom")), programa));
        GravaIniAgente(pasta.path(), banco());
    }
    // Starts it; the test's event loop serves the fake clock meanwhile.
    void inicia(QProcess& processo, const QStringList& argumentos)
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        processo.setProcessEnvironment(ambiente);
        processo.start(programa, argumentos);
        EXPECT_TRUE(processo.waitForStarted());
    }
    // Runs it to its end; its exit code.
    int executa(const QStringList& argumentos)
    {
        QProcess processo;
        inicia(processo, argumentos);
        EXPECT_TRUE(QTest::qWaitFor([&] { return processo.state() == QProcess::NotRunning; }, 60000));
        return processo.exitCode();
    }
    // How many times each punch NSR is in the AFD files of the collector.
    QMap<int, int> VezesNosArquivos() const
    {
        QMap<int, int> vezes;
        const QDir afd(pasta.filePath(QStringLiteral("AFD")));
        for (const QString& arquivo : afd.entryList(QDir::Files)) {
            for (const QByteArray& linha : LeArquivo(afd.filePath(arquivo)).split('\n')) {
                if (linha.size() > 9 && linha.at(9) == '3')
                    ++vezes[linha.left(9).toInt()];
            }
        }
        return vezes;
    }
    static bool CadaUmaVez(const QMap<int, int>& vezes, int quantidade)
    {
        return vezes.size() == quantidade && vezes.firstKey() == 1 && vezes.lastKey() == quantidade &&
               std::all_of(vezes.cbegin(), vezes.cend(), [](int n) { return n == 1; });
    }

    QTemporaryDir pasta;
    QString programa;
};
