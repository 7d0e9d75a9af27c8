#pragma once

#include "core/settings/ChavesIni.h"
#include "core/settings/IniFile.h"
#include "service/EscalaTempos.h"
#include "tests/fakes/superfacil/RelogioClienteFake.h"
#include "tests/support/Arquivos.h"
#include "tests/support/EsquemaTeste.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// drennic run from a folder of its own holding its sistema.ini (debug on), its delays
// scaled down: it listens 100 ms after start, a minute of a collection interval lasts 1.2 s.
class DrennicTeste : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(EscalaTempos::Variavel), QStringLiteral("0.02"));
        processo.setProcessEnvironment(ambiente);
        ASSERT_TRUE(pasta.isValid());
        programa = pasta.filePath(QStringLiteral("drennic"));
        ASSERT_TRUE(QFile::copy(ProgramaConstruido(QStringLiteral("drennic")), programa));
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
        porta = livre.serverPort();
        livre.close();
        IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
        const ParametrosConexao p = banco().parametros();
        gravar(ini, Chaves::HostName, p.host);
        ini.gravarTexto(QStringLiteral("DADOS"), QStringLiteral("porta"), QString::number(p.porta));
        gravar(ini, Chaves::Database, p.banco);
        gravarCredenciais(ini, {p.usuario, p.senha});
        gravar(ini, Chaves::PortaTcp, porta);
        gravar(ini, Chaves::Debug, true);
    }
    void TearDown() override
    {
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished();
        }
    }

    // The clock calls the service until `pronto` (or `ms` passed), again after it goes.
    bool atendeAte(RelogioClienteFake& relogio, const std::function<bool()>& pronto, int ms) const
    {
        QElapsedTimer tempo;
        tempo.start();
        while (!pronto() && tempo.elapsed() < ms) {
            if (!relogio.conectado())
                relogio.conecta(porta);
            QTest::qWait(20);
        }
        return pronto();
    }

    QTemporaryDir pasta;
    QString programa;
    quint16 porta = 0;
    QProcess processo;
};
