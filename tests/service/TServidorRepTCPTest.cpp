#include "service/TServidorRepTCP.h"

#include "tests/fakes/superfacil/RelogioClienteFake.h"
#include "tests/support/EsquemaTeste.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

class TServidorRepTCPTest : public TesteComEsquema
{
protected:
    qint64 conexoesDoBanco() const
    {
        return banco()
            .linhas(QStringLiteral("select count(*) from information_schema.processlist where db = '%1'")
                        .arg(banco().nome()))
            .value(0)
            .toLongLong();
    }
};

TEST_F(TServidorRepTCPTest, RajadaSeDistribuiPorTodosOsTrabalhadores)
{
    QTemporaryDir pasta;
    ConfiguracaoServico configuracao;
    configuracao.pastaSistema = pasta.path() + QLatin1Char('/');
    const ParametrosConexao p = banco().parametros();
    configuracao.host = p.host;
    configuracao.porta = QString::number(p.porta);
    configuracao.database = p.banco;
    configuracao.usuario = p.usuario;
    configuracao.senha = p.senha;
    configuracao.portaTcp = 0;
    const qint64 antes = conexoesDoBanco();

    TServidorRepTCP servidor(configuracao, TemposServico{}, 4);
    QSignalSpy escutando(&servidor, &TServidorRepTCP::escutando);
    servidor.inicia(0, QHostAddress::LocalHost);
    ASSERT_TRUE(escutando.wait(5000));
    std::vector<std::unique_ptr<RelogioClienteFake>> relogios;
    for (int i = 0; i < 20; ++i) {
        relogios.push_back(std::make_unique<RelogioClienteFake>());
        relogios.back()->nrRep = "99999999999999999";
        relogios.back()->calado = true;
        relogios.back()->conecta(servidor.serverPort());
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& r : relogios)
                if (r->pedidos.isEmpty())
                    return false;
            return true;
        },
        10000));
    EXPECT_EQ(servidor.conexoes(), 20);
    EXPECT_EQ(conexoesDoBanco() - antes, 4);

    int desconectados = 0;
    for (const auto& r : relogios)
        QObject::connect(r.get(), &RelogioClienteFake::desconectado, [&] { ++desconectados; });
    servidor.encerra();
    EXPECT_TRUE(QTest::qWaitFor([&] { return desconectados == 20; }, 5000));
}

} // namespace
