/*
 * Sets up the ground on which a TfHexa dialog talks to a fake clock in the test's own process.
 * SetUp readies the process-wide state the dialog relies on (default session times,
 * Globais::DadosComando, dmDados) before a test builds a dialog, and TearDown puts it back. A test
 * then calls executa, which hands the request over through DadosComando and blocks in exec() until
 * the dialog ends.
 */
#pragma once

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "drivers/henry/hexa/TfHexa.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/support/EsquemaTeste.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A fake Hexa clock, a data module on the suite's database standing on the clock's
// tbcoletor row, and a sistema.ini of the test's own.
class JanelaHexaTeste : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        SessaoHexa::TemposPadrao() = {300, 5, 2000, 1000, 0};
        Globais::DadosComando.clear();
        ASSERT_TRUE(pasta.isValid());
        defineIni(QStringLiteral("300"), QStringLiteral("7"));

        dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_hexa"));
        dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
        dm->ConexaoBD.configura(banco().parametros());
        ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
        dmDados = dm.get();

        QSqlQuery q(dm->banco());
        ASSERT_TRUE(
            q.exec(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip) values "
                                  "('HEXA TESTE', 'HEXA', '127.0.0.1', '%1')")
                       .arg(relogio.porta())));
        idColetor = q.lastInsertId().toInt();
        dm->tbColetor->setParametro(QStringLiteral("pidcoletor"), idColetor);
        dm->tbColetor->abrir();
    }

    void TearDown() override
    {
        // Cleared before the module is destroyed, so the global does not point at a dead object.
        dmDados = nullptr;
        dm.reset();
        Globais::DadosComando.clear();
        SessaoHexa::TemposPadrao() = {};
    }

    // The values are strings so that a test can write an unusable one such as "abc". A failed
    // ASSERT here leaves this helper and not its caller.
    void defineIni(const QString& timeout, const QString& registros)
    {
        QFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[COMUNICA]\ntimeoutrecepcao=%1\nNUMREGISTROHEXA=%2\n")
                      .arg(timeout, registros)
                      .toUtf8());
    }

    // An empty tipo leaves the dialog's command type as it was; the result is the exec() code,
    // Accepted or Rejected.
    int executa(TfHexa& janela, const QString& pedido, const QString& tipo = {})
    {
        Globais::DadosComando = pedido;
        if (!tipo.isEmpty())
            janela.setTipoComando(tipo);
        janela.ConfiguraConexao(QStringLiteral("127.0.0.1"), relogio.porta(), QStringLiteral("rep"),
                                QStringLiteral("1234"));
        return janela.exec();
    }

    QTemporaryDir pasta;
    RelogioHexaFake relogio;
    std::unique_ptr<TdmDados> dm;
    int idColetor = 0;
};
