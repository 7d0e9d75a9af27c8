#pragma once

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "drivers/vendor/serialrep/OperacoesREP.h"
#include "drivers/vendor/serialrep/TrocaREP.h"
#include "tests/fakes/serialrep/RelogioSerialFake.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The fake REP on a pseudo-terminal named by [PORTAS] COM7 of a sistema.ini of the
// test's own, a data module reading it, and a 100 ms time-out.
class LinhaREPTeste
{
public:
    static constexpr int Porta = 7;

    LinhaREPTeste() : salvo_(std::exchange(TrocaREP::IntervaloPadraoMs(), 100)) {}
    ~LinhaREPTeste() { TrocaREP::IntervaloPadraoMs() = salvo_; }
    LinhaREPTeste(const LinhaREPTeste&) = delete;
    LinhaREPTeste& operator=(const LinhaREPTeste&) = delete;

    // A data module on the connection `nomeConexao`, not opened.
    void preparaDados(const QString& nomeConexao)
    {
        ASSERT_TRUE(pasta.isValid());
        dm = std::make_unique<TdmDados>(nomeConexao);
        dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
        dm->ArquivoIni.gravarTexto(QStringLiteral("PORTAS"), QStringLiteral("COM7"), relogio.dispositivo());
        operacoes = std::make_unique<OperacoesREP>(*dm);
        Globais::RetornoREP = QStringLiteral("anterior");
    }

    // Runs the operation and waits for the end of its exchange; RetornoREP.
    QString executa(const std::function<void(OperacoesREP&)>& operacao)
    {
        QSignalSpy fim(operacoes.get(), &OperacoesREP::terminou);
        operacao(*operacoes);
        if (fim.isEmpty()) {
            EXPECT_TRUE(fim.wait(30000)) << "the exchange did not end";
        }
        return Globais::RetornoREP;
    }

    QTemporaryDir pasta;
    RelogioSerialFake relogio;
    std::unique_ptr<TdmDados> dm;
    std::unique_ptr<OperacoesREP> operacoes;

private:
    int salvo_;
};
