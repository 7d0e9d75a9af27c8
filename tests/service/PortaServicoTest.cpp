#include "service/CotaEnderecos.h"
#include "service/PortariaServico.h"
#include "service/TServidorRepTCP.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

TEST(CotaEnderecos, CadaEnderecoTemSuaParteAteIdentificar)
{
    CotaEnderecos cota(2);
    const QHostAddress a(QStringLiteral("10.0.0.1"));
    const QHostAddress b(QStringLiteral("10.0.0.2"));
    CotaEnderecos::Vaga primeira = cota.entra(a);
    CotaEnderecos::Vaga segunda = cota.entra(QHostAddress(QStringLiteral("::ffff:10.0.0.1")));
    EXPECT_TRUE(primeira.valida() && segunda.valida());
    EXPECT_FALSE(cota.entra(a).valida()) << "the IPv4-mapped form is the same address";
    EXPECT_TRUE(cota.entra(b).valida());
    EXPECT_EQ(cota.ocupadas(b), 0) << "a place not kept is given back";

    primeira.libera(); // identified
    EXPECT_EQ(cota.ocupadas(a), 1);
    CotaEnderecos::Vaga terceira = cota.entra(a);
    EXPECT_TRUE(terceira.valida());
    segunda = std::move(terceira); // the second goes, the third stays
    EXPECT_EQ(cota.ocupadas(a), 1);
    {
        const CotaEnderecos::Vaga guardada = std::move(segunda);
    }
    EXPECT_EQ(cota.ocupadas(a), 0);
}

TEST(LimiteConexoes, MaximoNuncaPassaDoLimiteDeArquivos)
{
    rlimit limite{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limite), 0);
    ASSERT_NE(limite.rlim_cur, RLIM_INFINITY);
    const auto livres = static_cast<int>(limite.rlim_cur) - 64 - 2 * 8;
    EXPECT_EQ(MaximoConexoes(livres + 1000, 8), livres);
    EXPECT_EQ(MaximoConexoes(10, 8), 10);
    EXPECT_EQ(MaximoConexoes(0, 8), MaximoConexoesPadrao(8));

    EXPECT_EQ(NaoIdentificadosPorIp(0, 300), 75);
    EXPECT_EQ(NaoIdentificadosPorIp(0, 12000), 3000);
    EXPECT_EQ(NaoIdentificadosPorIp(0, 100), 64);
    EXPECT_EQ(NaoIdentificadosPorIp(0, 3), 3);
    EXPECT_EQ(NaoIdentificadosPorIp(7, 300), 7);
}

TEST(PortariaServico, EnderecoDoRelogioPorEnderecoOuNome)
{
    QTemporaryDir pasta;
    PortariaServico portaria(true, pasta.path() + QLatin1Char('/'));
    PortariaServico desligada(false, pasta.path() + QLatin1Char('/'));
    const QHostAddress um(QStringLiteral("127.0.0.1"));
    const QHostAddress dois(QStringLiteral("127.0.0.2"));
    const auto relogio = [](const char* ip, const char* url = "") {
        BancoServico::Relogio r;
        r.ip = QString::fromLatin1(ip);
        r.url = QString::fromLatin1(url);
        r.ipDinamico = *url != '\0';
        return r;
    };
    using V = PortariaServico::Verificacao;
    EXPECT_EQ(portaria.verifica(relogio(""), dois).resultado, V::Aceito);
    EXPECT_EQ(portaria.verifica(relogio("127.0.0.1"), um).resultado, V::Aceito);
    EXPECT_EQ(
        portaria.verifica(relogio("127.0.0.1"), QHostAddress(QStringLiteral("::ffff:127.0.0.1"))).resultado,
        V::Aceito);
    EXPECT_EQ(portaria.verifica(relogio("127.0.0.1"), dois).resultado, V::Recusado);
    EXPECT_EQ(desligada.verifica(relogio("127.0.0.1"), dois).resultado, V::Aceito);
    EXPECT_EQ(desligada.verifica(relogio("relogio.exemplo"), dois).resultado, V::Aceito);

    // A name: looked up first, then checked against what it resolved to.
    const V aResolver = portaria.verifica(relogio("relogio.exemplo"), um);
    EXPECT_EQ(aResolver.resultado, V::Resolver);
    EXPECT_EQ(aResolver.nome, QStringLiteral("relogio.exemplo"));
    portaria.resolvido(QStringLiteral("relogio.exemplo"), {dois});
    EXPECT_EQ(portaria.verifica(relogio("relogio.exemplo"), dois).resultado, V::Aceito);
    const V recusado = portaria.verifica(relogio("relogio.exemplo"), um);
    EXPECT_EQ(recusado.resultado, V::Recusado);
    EXPECT_EQ(recusado.cadastrado, QStringLiteral("relogio.exemplo (127.0.0.2)"));

    // ipdinamico "S": its url, not the address stored before.
    EXPECT_EQ(portaria.verifica(relogio("127.0.0.1", "relogio.exemplo"), um).resultado, V::Recusado);
    EXPECT_EQ(portaria.verifica(relogio("127.0.0.1", "relogio.exemplo"), dois).resultado, V::Aceito);

    portaria.resolvido(QStringLiteral("sem.endereco"), {});
    const V semEndereco = portaria.verifica(relogio("sem.endereco"), um);
    EXPECT_EQ(semEndereco.resultado, V::Recusado);
    EXPECT_EQ(semEndereco.cadastrado, QStringLiteral("sem.endereco (nome não resolvido)"));
}

} // namespace
