// drennic's door without a database: peers from a few addresses (IPv4, IPv6, sharing a
// clock's host name or not) come, are asked to identify, are closed for another or go, in
// any order the input gives, while the name's answers change and clocks state where they
// are. Whatever comes, no source holds more places than its share beyond those being
// closed, strangers keep to their part, each peer is closed at most once, and once every
// peer has gone no place is left; a clock is admitted only from an address its row holds
// or the last answer for its name held.
#include "service/CotaEnderecos.h"
#include "service/PortariaServico.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

const char* const Enderecos[] = {"10.0.0.1",    "10.0.0.2",    "::ffff:10.0.0.2", "10.0.0.3",
                                 "2001:db8::1", "2001:db8::2", "2001:db8:0:1::1", "127.0.0.1"};
const char* const Nome = "relogio.exemplo";

struct Par
{
    CotaEnderecos::Vaga vaga;
    QString fonte;
    std::shared_ptr<int> despejos = std::make_shared<int>(0);
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char nome[] = "fuzz_porta_servico";
    static char* argv[] = {nome, nullptr};
    static QCoreApplication aplicacao(argc, argv);
    static QTemporaryDir pasta;
    FuzzedDataProvider dados(data, size);
    const int porEndereco = dados.ConsumeIntegralInRange(1, 6);
    const int estranhos = dados.ConsumeIntegralInRange(1, 6);
    CotaEnderecos cota(porEndereco, estranhos);
    // Refusals are written to the folder only once a window: a long one keeps it quiet.
    PortariaServico portaria(true, pasta.path() + u'/', 1000LL * 60 * 60 * 24, 1200);
    std::map<int, Par> pares;
    int proximo = 0;
    QList<QHostAddress> doNome;

    while (dados.remaining_bytes() > 0) {
        const QHostAddress par(QString::fromLatin1(dados.PickValueInArray(Enderecos)));
        switch (dados.ConsumeIntegralInRange(0, 5)) {
        case 0: { // a peer comes, a stranger or from a clock's source
            const int tipo = dados.ConsumeIntegralInRange(0, 2);
            const QString relogio = tipo == 0   ? QString()
                                    : tipo == 1 ? TextoEndereco(par)
                                                : QString::fromLatin1(Nome);
            CotaEnderecos::Recusa recusa{};
            bool despejou = false;
            CotaEnderecos::Vaga vaga = cota.entra(par, relogio, recusa, &despejou);
            Verifica(vaga.valida() == (recusa == CotaEnderecos::Recusa::Nenhuma));
            Verifica(!despejou || !relogio.isEmpty());
            if (!vaga.valida())
                break;
            Verifica(vaga.estranha() == relogio.isEmpty());
            const QString fonte = CotaEnderecos::Fonte(par, relogio);
            pares.emplace(proximo++, Par{std::move(vaga), fonte});
            break;
        }
        case 1: { // asked to identify: it may be closed for another from then on
            if (pares.empty())
                break;
            auto it = std::next(pares.begin(), dados.ConsumeIntegralInRange<size_t>(0, pares.size() - 1));
            it->second.vaga.ocupante([despejos = it->second.despejos] { ++*despejos; });
            break;
        }
        case 2: { // identified, or gone
            if (pares.empty())
                break;
            pares.erase(std::next(pares.begin(), dados.ConsumeIntegralInRange<size_t>(0, pares.size() - 1)));
            break;
        }
        case 3:
            cota.despejaEstranho();
            break;
        case 4: { // the name's answer changes (none found: the last one holds)
            QList<QHostAddress> novos;
            for (int i = dados.ConsumeIntegralInRange(0, 3); i > 0; --i)
                novos << QHostAddress(QString::fromLatin1(dados.PickValueInArray(Enderecos)));
            portaria.resolvido(QString::fromLatin1(Nome), novos);
            if (!novos.isEmpty())
                doNome = novos;
            break;
        }
        default: { // a clock states where it is
            BancoServico::Relogio relogio;
            relogio.ip = dados.ConsumeBool() ? QString::fromLatin1(Nome)
                                             : QString::fromLatin1(dados.PickValueInArray(Enderecos));
            const PortariaServico::Verificacao v = portaria.verifica(relogio, par);
            const QHostAddress numerico(relogio.ip);
            if (!numerico.isNull())
                Verifica((v.resultado == PortariaServico::Verificacao::Aceito) ==
                         numerico.isEqual(par, QHostAddress::TolerantConversion));
            else if (v.resultado == PortariaServico::Verificacao::Aceito)
                Verifica(std::any_of(doNome.cbegin(), doNome.cend(), [&](const QHostAddress& e) {
                    return e.isEqual(par, QHostAddress::TolerantConversion);
                }));
            break;
        }
        }
        // Each peer is closed at most once; the places beyond a share are being closed.
        int fechando = 0;
        std::map<QString, int> porFonte;
        for (const auto& [numero, p] : pares) {
            Verifica(*p.despejos <= 1);
            fechando += *p.despejos;
            ++porFonte[p.fonte];
        }
        Verifica(cota.despejando() == fechando);
        Verifica(cota.estranhos() <= estranhos);
        for (const auto& [fonte, quantas] : porFonte)
            Verifica(cota.ocupadas(fonte) == quantas);
        for (const auto& [fonte, quantas] : porFonte) {
            int fechandoDaFonte = 0;
            for (const auto& [numero, p] : pares)
                if (p.fonte == fonte)
                    fechandoDaFonte += *p.despejos;
            Verifica(quantas - fechandoDaFonte <= porEndereco);
        }
    }
    pares.clear();
    Verifica(cota.despejando() == 0);
    Verifica(cota.estranhos() == 0);
    return 0;
}
