/*
 * Checks who may hold a connection, without opening one. CotaEnderecos hands out places as Vaga
 * objects, and a place stays taken for as long as its Vaga is held, so the tests keep them in
 * variables or vectors and let them go to imitate a peer leaving. PortariaServico compares a
 * peer's address with the registered one; for a name it first answers Resolver, and the test
 * supplies the lookup result through resolvido before asking again. The connection limits are
 * checked as plain arithmetic.
 */
#include "service/CotaEnderecos.h"
#include "service/PortariaServico.h"
#include "service/TServidorRepTCP.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <vector>

namespace {

TEST(CotaEnderecos, CadaEnderecoTemSuaParteAteIdentificar)
{
    // Two places for each address and ten for all strangers together.
    CotaEnderecos cota(2, 10);
    CotaEnderecos::Recusa recusa{};
    const QHostAddress a(QStringLiteral("10.0.0.1"));
    const QHostAddress b(QStringLiteral("10.0.0.2"));
    CotaEnderecos::Vaga primeira = cota.entra(a, {}, recusa);
    CotaEnderecos::Vaga segunda = cota.entra(QHostAddress(QStringLiteral("::ffff:10.0.0.1")), {}, recusa);
    EXPECT_TRUE(primeira.valida() && segunda.valida());
    EXPECT_FALSE(cota.entra(a, {}, recusa).valida()) << "the IPv4-mapped form is the same address";
    EXPECT_EQ(recusa, CotaEnderecos::Recusa::Endereco);
    // The other address has its own count. The Vaga returned here is a temporary, gone at the end
    // of the statement, so the count read next is 0.
    EXPECT_TRUE(cota.entra(b, {}, recusa).valida());
    EXPECT_EQ(cota.ocupadas(QStringLiteral("10.0.0.2")), 0) << "a place not kept is given back";

    // Gives the place back while the Vaga object still exists: 2 becomes 1, and the next entry
    // from this address fits.
    primeira.libera(); // identified
    EXPECT_EQ(cota.ocupadas(QStringLiteral("10.0.0.1")), 1);
    CotaEnderecos::Vaga terceira = cota.entra(a, {}, recusa);
    EXPECT_TRUE(terceira.valida());
    // Assigning over a held Vaga gives back the place it had, so the count goes from 2 to 1. The
    // moved-from object must not give back anything later.
    segunda = std::move(terceira); // the second goes, the third stays
    EXPECT_EQ(cota.ocupadas(QStringLiteral("10.0.0.1")), 1);
    {
        // The place now belongs to guardada and is freed when the block ends.
        const CotaEnderecos::Vaga guardada = std::move(segunda);
    }
    EXPECT_EQ(cota.ocupadas(QStringLiteral("10.0.0.1")), 0);
    EXPECT_EQ(cota.estranhos(), 0);
}

// The hosts of one IPv6 /64 share one place; another /64 has its own.
TEST(CotaEnderecos, UmaRedeIPv6ContaComoUmEndereco)
{
    // The key of an IPv6 address is its first 64 bits; an IPv4-mapped one is reduced to plain
    // IPv4.
    EXPECT_EQ(ChaveEndereco(QHostAddress(QStringLiteral("2001:db8:1:2:aaaa::1"))),
              QStringLiteral("2001:db8:1:2::/64"));
    EXPECT_EQ(ChaveEndereco(QHostAddress(QStringLiteral("::ffff:10.0.0.1"))), QStringLiteral("10.0.0.1"));
    CotaEnderecos cota(1, 10);
    CotaEnderecos::Recusa recusa{};
    const CotaEnderecos::Vaga um = cota.entra(QHostAddress(QStringLiteral("2001:db8:1:2::1")), {}, recusa);
    EXPECT_TRUE(um.valida());
    // Same first four groups as the address already in, so the single place is taken. The next one
    // differs in the fourth group.
    EXPECT_FALSE(cota.entra(QHostAddress(QStringLiteral("2001:db8:1:2:ffff::9")), {}, recusa).valida());
    EXPECT_TRUE(cota.entra(QHostAddress(QStringLiteral("2001:db8:1:3::1")), {}, recusa).valida());
    // A clock's address in that network keeps its own share.
    EXPECT_TRUE(
        cota.entra(QHostAddress(QStringLiteral("2001:db8:1:2::7")), QStringLiteral("2001:db8:1:2::7"), recusa)
            .valida());
}

// Strangers hold their part together and no more; peers from a clock's address are not
// held by it, and take the place of the stranger that waited longest.
TEST(CotaEnderecos, EstranhosTemUmaParteEDaoLugarAosRelogios)
{
    CotaEnderecos cota(5, 2);
    CotaEnderecos::Recusa recusa{};
    std::vector<int> despejados;
    std::vector<CotaEnderecos::Vaga> estranhos;
    for (int i = 0; i < 2; ++i) {
        // An empty registered address makes the peer a stranger. Each comes from its own address,
        // so the limit reached below is the strangers' 2 and not the address's 5.
        estranhos.push_back(cota.entra(QHostAddress(QStringLiteral("10.0.1.%1").arg(i)), {}, recusa));
        // ocupante stores what to call when the peer must leave. Here it only notes the order; the
        // place stays taken until its Vaga goes.
        estranhos.back().ocupante([&despejados, i] { despejados.push_back(i); });
    }
    EXPECT_FALSE(cota.entra(QHostAddress(QStringLiteral("10.0.1.9")), {}, recusa).valida());
    EXPECT_EQ(recusa, CotaEnderecos::Recusa::Estranhos);
    // The address just refused gets in once it is passed as a clock's registered address.
    CotaEnderecos::Vaga relogio =
        cota.entra(QHostAddress(QStringLiteral("10.0.1.9")), QStringLiteral("10.0.1.9"), recusa);
    EXPECT_TRUE(relogio.valida());
    EXPECT_FALSE(relogio.estranha());

    EXPECT_TRUE(cota.despejaEstranho());
    // The braces make a vector with the one element 0, not an empty one.
    EXPECT_EQ(despejados, std::vector<int>{0});
    // Counts peers told to leave that still hold their places.
    EXPECT_EQ(cota.despejando(), 1);
    EXPECT_TRUE(cota.despejaEstranho());
    EXPECT_FALSE(cota.despejaEstranho()) << "each is closed once";
    EXPECT_EQ(despejados, (std::vector<int>{0, 1}));
    estranhos.clear(); // their peers went
    EXPECT_EQ(cota.despejando(), 0);
    EXPECT_EQ(cota.estranhos(), 0);
    // The clock's place is still held, but it is never a candidate here.
    EXPECT_FALSE(cota.despejaEstranho());
}

// A clock's address full: a new peer from it takes the place of the one of that address
// that has waited longest among those asked (one not asked yet keeps its place, and then
// the newcomer is refused); other addresses are not touched.
TEST(CotaEnderecos, EnderecoDeRelogioCheioCedeOLugarDoMaisAntigo)
{
    CotaEnderecos cota(2, 10);
    CotaEnderecos::Recusa recusa{};
    // Starts true so that the checks in the loop prove entra sets it to false when nobody is put
    // out.
    bool despejou = true;
    const QHostAddress relogio(QStringLiteral("10.0.2.1"));
    std::vector<int> despejados;
    std::vector<CotaEnderecos::Vaga> vagas;
    const CotaEnderecos::Vaga outro =
        cota.entra(QHostAddress(QStringLiteral("10.0.2.2")), QStringLiteral("10.0.2.2"), recusa);
    for (int i = 0; i < 2; ++i) {
        vagas.push_back(cota.entra(relogio, QStringLiteral("10.0.2.1"), recusa, &despejou));
        EXPECT_FALSE(despejou);
    }
    // The address is full, and a place without an ocupante cannot be taken from its peer.
    EXPECT_FALSE(cota.entra(relogio, QStringLiteral("10.0.2.1"), recusa, &despejou).valida())
        << "none asked yet";
    EXPECT_EQ(recusa, CotaEnderecos::Recusa::Endereco);
    for (int i = 0; i < 2; ++i) // asked
        vagas[static_cast<size_t>(i)].ocupante([&despejados, i] { despejados.push_back(i); });

    // Place 0 entered first, so it is the one told to leave.
    vagas.push_back(cota.entra(relogio, QStringLiteral("10.0.2.1"), recusa, &despejou));
    EXPECT_TRUE(vagas.back().valida());
    EXPECT_TRUE(despejou);
    EXPECT_EQ(despejados, std::vector<int>{0});
    EXPECT_EQ(cota.despejando(), 1);
    // Two within the share plus one leaving. Those leaving do not count against the share, or the
    // newcomer could not have entered.
    EXPECT_EQ(cota.ocupadas(QStringLiteral("10.0.2.1")), 3) << "until its peer goes";
    vagas.push_back(cota.entra(relogio, QStringLiteral("10.0.2.1"), recusa, &despejou));
    EXPECT_TRUE(vagas.back().valida());
    EXPECT_EQ(despejados, (std::vector<int>{0, 1}));
    // Places 0 and 1 were already told to leave, and 2 and 3 have no ocupante, so there is no one
    // to put out.
    EXPECT_FALSE(cota.entra(relogio, QStringLiteral("10.0.2.1"), recusa, &despejou).valida())
        << "the newcomers not asked yet";

    // Four places were taken, two of them leaving; freeing those brings the address back to its
    // share of 2.
    vagas[0].libera(); // the peers closed go
    vagas[1].libera();
    EXPECT_EQ(cota.despejando(), 0);
    EXPECT_EQ(cota.ocupadas(QStringLiteral("10.0.2.1")), 2);
    EXPECT_TRUE(outro.valida());
    EXPECT_EQ(cota.ocupadas(QStringLiteral("10.0.2.2")), 1);
    EXPECT_EQ(cota.estranhos(), 0);
}

TEST(LimiteConexoes, MaximoNuncaPassaDoLimiteDeArquivos)
{
    rlimit limite{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limite), 0);
    // An unlimited value would make the conversion to int below meaningless.
    ASSERT_NE(limite.rlim_cur, RLIM_INFINITY);
    // With a limit of 1024 files this gives 1024 - 64 - 16 = 944. A larger request is cut to it, a
    // smaller one is kept, and 0 asks for the default.
    const auto livres = static_cast<int>(limite.rlim_cur) - 64 - 2 * 8;
    EXPECT_EQ(MaximoConexoes(livres + 1000, 8), livres);
    EXPECT_EQ(MaximoConexoes(10, 8), 10);
    EXPECT_EQ(MaximoConexoes(0, 8), MaximoConexoesPadrao(8));

    // With 0 the share is a quarter of the maximum, at least 64 but never above the maximum
    // itself: 100 gives 25, raised to 64, and 3 gives 3. Another value is used as given.
    EXPECT_EQ(NaoIdentificadosPorIp(0, 300), 75);
    EXPECT_EQ(NaoIdentificadosPorIp(0, 12000), 3000);
    EXPECT_EQ(NaoIdentificadosPorIp(0, 100), 64);
    EXPECT_EQ(NaoIdentificadosPorIp(0, 3), 3);
    EXPECT_EQ(NaoIdentificadosPorIp(7, 300), 7);
    EXPECT_EQ(ParteEstranhos(300), 75);
    // 3 / 4 is 0 in integers, raised to 1 so that strangers keep a place.
    EXPECT_EQ(ParteEstranhos(3), 1);
}

TEST(PortariaServico, EnderecoDoRelogioPorEnderecoOuNome)
{
    QTemporaryDir pasta;
    PortariaServico portaria(true, pasta.path() + QLatin1Char('/'));
    PortariaServico desligada(false, pasta.path() + QLatin1Char('/'));
    const QHostAddress um(QStringLiteral("127.0.0.1"));
    const QHostAddress dois(QStringLiteral("127.0.0.2"));
    // A registration with a url is marked as having a dynamic address; without one, only ip
    // counts.
    const auto relogio = [](const char* ip, const char* url = "") {
        BancoServico::Relogio r;
        r.ip = QString::fromLatin1(ip);
        r.url = QString::fromLatin1(url);
        r.ipDinamico = *url != '\0';
        return r;
    };
    using V = PortariaServico::Verificacao;
    // With no address registered there is nothing to compare, so any peer is accepted.
    EXPECT_EQ(portaria.verifica(relogio(""), dois).resultado, V::Aceito);
    EXPECT_EQ(portaria.verifica(relogio("127.0.0.1"), um).resultado, V::Aceito);
    EXPECT_EQ(
        portaria.verifica(relogio("127.0.0.1"), QHostAddress(QStringLiteral("::ffff:127.0.0.1"))).resultado,
        V::Aceito);
    EXPECT_EQ(portaria.verifica(relogio("127.0.0.1"), dois).resultado, V::Recusado);
    EXPECT_EQ(desligada.verifica(relogio("127.0.0.1"), dois).resultado, V::Aceito);
    // With the check off, a name is accepted without asking for a lookup.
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
    // Uses the answer already given for this name, so no new Resolver is needed.
    EXPECT_EQ(portaria.verifica(relogio("127.0.0.1", "relogio.exemplo"), dois).resultado, V::Aceito);

    // An empty list means the lookup found nothing. The name is then refused, not sent to be
    // looked up again at once.
    portaria.resolvido(QStringLiteral("sem.endereco"), {});
    const V semEndereco = portaria.verifica(relogio("sem.endereco"), um);
    EXPECT_EQ(semEndereco.resultado, V::Recusado);
    EXPECT_EQ(semEndereco.cadastrado, QStringLiteral("sem.endereco (nome não resolvido)"));
}

// What a name was last found at holds until another lookup finds something: a lookup
// that finds nothing changes nothing (and is not made again for a sixth of a minute); an
// address not among those is looked up again once the answer is a minute old.
TEST(PortariaServico, NomeGuardaAUltimaRespostaBoa)
{
    QTemporaryDir pasta;
    // 600 ms play the part of the minute, which makes its sixth 100 ms.
    constexpr qint64 Minuto = 600;
    PortariaServico portaria(true, pasta.path() + QLatin1Char('/'), AvisosRecusa::JanelaMs, Minuto);
    const QHostAddress um(QStringLiteral("127.0.0.1"));
    const QHostAddress dois(QStringLiteral("127.0.0.2"));
    BancoServico::Relogio relogio;
    relogio.ip = QStringLiteral("relogio.exemplo");
    using V = PortariaServico::Verificacao;

    portaria.resolvido(relogio.ip, {dois});
    // The empty answer leaves dois in force but counts as an attempt, so the refusal of um below
    // holds only within the next 100 ms.
    portaria.resolvido(relogio.ip, {});
    EXPECT_EQ(portaria.verifica(relogio, dois).resultado, V::Aceito);
    const V recusado = portaria.verifica(relogio, um);
    EXPECT_EQ(recusado.resultado, V::Recusado);
    EXPECT_EQ(recusado.cadastrado, QStringLiteral("relogio.exemplo (127.0.0.2)"));
    // 150 ms: past the wait after the empty lookup, well short of the full 600.
    QThread::msleep(Minuto / 6 + 50);
    EXPECT_EQ(portaria.verifica(relogio, um).resultado, V::Resolver);
    EXPECT_EQ(portaria.verifica(relogio, dois).resultado, V::Aceito) << "kept past its minute";

    // A lookup that finds something replaces the old addresses instead of adding to them, so dois
    // is now refused.
    portaria.resolvido(relogio.ip, {um});
    EXPECT_EQ(portaria.verifica(relogio, um).resultado, V::Aceito);
    EXPECT_EQ(portaria.verifica(relogio, dois).resultado, V::Recusado);
}

} // namespace
