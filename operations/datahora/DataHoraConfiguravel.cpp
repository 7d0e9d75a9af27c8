/*
 * Sends or reads the date and time of one clock, choosing the route by the trimmed model of the
 * record on which tbColetor stands. A 7X goes through the Kernel, a Control iD 671 through its own
 * logged-in driver, a REPIP through the serial REP, and the Henry family through ComandoHenry with
 * "EH" to send and "RH" to read. Each route packs its outcome into a ResultadoDataHora, which the
 * caller shows; a model without a route gives an empty one. The record must therefore be in place
 * before either operation is called.
 */
#include "operations/datahora/DataHoraConfiguravel.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/ModelosRelogio.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "operations/coleta/ColetaHenry.h"
#include "platform/kernel7x/Kernel7x.h"

using Mensagens::Caixa;
using Mensagens::Tipo;

namespace {

// The comparison is exact, blanks and case included, which is why both operations trim the model
// first.
bool Um(const QString& modelo, std::initializer_list<QString> modelos)
{
    return std::find(modelos.begin(), modelos.end(), modelo) != modelos.end();
}

ResultadoDataHora Envia7X(const QDateTime& dataHora, const std::optional<PeriodoVerao>& verao,
                          const ContextoDataHoraRelogio& contexto)
{
    // The period holds plain dates, so each end is passed as the start of its day. Without a
    // period the other Kernel call is used, with the date and time alone.
    const bool enviada = verao ? contexto.kernel->EnviaDataHoraVerao(
                                     contexto.IndiceKernel,
                                     {dataHora, true, verao->inicio.startOfDay(), verao->fim.startOfDay()})
                               : contexto.kernel->EnviaDataHora(contexto.IndiceKernel, dataHora);
    return {std::nullopt,
            enviada ? QStringLiteral("Data/hora enviadas") : QStringLiteral("Data/hora não enviadas"),
            std::nullopt};
}

// The Kernel fills `lida`, whose values are used only when the call succeeds; a failure gives the
// footer text and no reading.
ResultadoDataHora Recebe7X(const ContextoDataHoraRelogio& contexto)
{
    SDataHora lida;
    if (!contexto.kernel->RecebeDataHora(contexto.IndiceKernel, lida))
        return {std::nullopt, QStringLiteral("Data/hora não recebidas"), std::nullopt};
    DataHoraLida valores{lida.dataHora, std::nullopt};
    // The two period dates count only when the clock reports the period as on; their time of day
    // is dropped, the reverse of what Envia7X does.
    if (lida.horarioVerao)
        valores.verao = PeriodoVerao{lida.inicioVerao.date(), lida.fimVerao.date()};
    return {std::nullopt, QStringLiteral("Data/hora recebidas"), valores};
}

// Logs in, asks for the time and parses the answer. The driver is a local object, so an early
// return takes its window away too; the box is only built here and is shown by the caller.
ResultadoDataHora RecebeID671(const RelogioColeta& relogio, TdmDados& dados, int idColetor,
                              const ContextoDataHoraRelogio& contexto)
{
    TfID671 driver(contexto.pai);
    driver.show();
    // An empty text means the login worked, and only then may the clock be asked for its time.
    if (const QString falha = EntraID671(driver, relogio, dados.banco(), idColetor, contexto.confirma);
        !falha.isEmpty())
        return {Mensagens::CaixaInformacao(QStringLiteral("Falha ao realizar login. \n") + falha), {}, std::nullopt};
    driver.Resposta = driver.RecebeDataHora();
    // Mensagem has two uses: the JSON answer after a success, the reason after a failure. It is
    // parsed only in the first case.
    const std::optional<QDateTime> lida =
        driver.Resposta.Sucesso ? LeDataHoraID671(driver.Resposta.Mensagem) : std::nullopt;
    // `lida` is empty both when the request failed and when its answer could not be parsed;
    // Sucesso tells which reason to show.
    if (!lida) {
        const QString motivo = driver.Resposta.Sucesso ? QStringLiteral("Resposta inválida do equipamento.")
                                                       : driver.Resposta.Mensagem;
        return {Mensagens::CaixaInformacao(QStringLiteral("Não foi possível ler data/hora do REP.\n") + motivo),
                {},
                std::nullopt};
    }
    driver.close();
    // LeDataHoraID671 gives no period, so that member stays empty.
    return {std::nullopt, {}, DataHoraLida{*lida, std::nullopt}};
}

} // namespace

ResultadoDataHora EnviaDataHoraRelogio(TdmDados& dados, const QDateTime& dataHora,
                                       const std::optional<PeriodoVerao>& verao,
                                       const ContextoDataHoraRelogio& contexto)
{
    const Dataset& t = *dados.tbColetor;
    RelogioColeta relogio = RelogioDoColetor(t);
    // The trimmed model is written back into `relogio` because ComandoHenry also picks its driver
    // by it.
    relogio.modelo = relogio.modelo.trimmed();
    const QString& modelo = relogio.modelo;
    if (modelo == Modelo::M7X)
        return Envia7X(dataHora, verao, contexto);
    if (modelo == Modelo::CI671) {
        // The operator types only hours and minutes. With 14:30 typed and the computer at
        // 09:12:47, the clock is sent 14:30:47.
        const QDateTime comSegundos(dataHora.date(), QTime(dataHora.time().hour(), dataHora.time().minute(),
                                                           contexto.agora().time().second()));
        return {EnviaDataHoraID671(relogio, dados.banco(), t.inteiro(QStringLiteral("idcoletor")),
                                   contexto.confirma, comSegundos, contexto.pai),
                {},
                std::nullopt};
    }
    if (modelo == Modelo::REPIP) {
        // The serial routine asks for the time through a function, which suits a running clock;
        // here it gets the typed value whenever it asks. Capturing by reference works because the
        // function is called before the routine returns.
        const auto escolhida = [&dataHora] { return dataHora; };
        return {EnviaDataHoraREPSerial(dados, escolhida, contexto.pai), {}, std::nullopt};
    }
    // This list is wider than the one for reading: REPSUP and REPSUP671 are sent to but not read.
    // A model added here needs a driver in ComandoHenry, whose result is used directly below.
    if (!Um(modelo, {Modelo::PRISMA, Modelo::HEXA, Modelo::SFADV, Modelo::REPSUP, Modelo::REPSUP671}))
        return {};
    const QString texto =
        verao ? Prisma::DadosDataHora(dataHora, verao->inicio, verao->fim) : Prisma::DadosDataHora(dataHora);
    const std::optional<TrocaHenry> troca = ComandoHenry(relogio, QStringLiteral("EH"), texto, contexto.pai);
    const Retorno& retorno = troca->retorno;
    // The exchange is the same for the whole family; only the wording of the box differs for a
    // PRISMA.
    if (modelo == Modelo::PRISMA)
        return {Mensagens::CaixaInformacao(retorno.sucesso()
                               ? QStringLiteral("Data/Hora enviadas!")
                               : QStringLiteral("Falha ao enviar data/hora. Mensagem: ") + retorno.texto),
                {},
                std::nullopt};
    return {Mensagens::CaixaInformacao(retorno.sucesso() ? QStringLiteral("Data/hora enviada")
                                         : QStringLiteral("Falha ao comunicar com equipamento. Mensagem: ") +
                                               retorno.texto),
            {},
            std::nullopt};
}

ResultadoDataHora RecebeDataHoraRelogio(TdmDados& dados, const ContextoDataHoraRelogio& contexto)
{
    const Dataset& t = *dados.tbColetor;
    RelogioColeta relogio = RelogioDoColetor(t);
    relogio.modelo = relogio.modelo.trimmed();
    const QString& modelo = relogio.modelo;
    if (modelo == Modelo::M7X)
        return Recebe7X(contexto);
    if (modelo == Modelo::CI671)
        return RecebeID671(relogio, dados, t.inteiro(QStringLiteral("idcoletor")), contexto);
    if (!Um(modelo, {Modelo::PRISMA, Modelo::HEXA, Modelo::SFADV}))
        return {};
    // No data goes with a read, so a Hexa command becomes "01+RH+00" with nothing after it.
    const std::optional<TrocaHenry> troca = ComandoHenry(relogio, QStringLiteral("RH"), {}, contexto.pai);
    const QString falha = QStringLiteral("Falha ao receber as configurações. Resposta: ");
    if (!troca->retorno.sucesso())
        return {Mensagens::CaixaInformacao(falha + troca->retorno.texto), {}, std::nullopt};
    // A successful exchange can still bring lines that are not a date and time; that is reported
    // with the same opening text as a failed one.
    const std::optional<DataHoraLida> lida = LeDataHoraHenry(troca->linhas);
    if (!lida)
        return {Mensagens::CaixaInformacao(falha + QStringLiteral("resposta inválida do equipamento.")), {}, std::nullopt};
    return {std::nullopt, {}, lida};
}
