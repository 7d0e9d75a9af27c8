/*
 * Reads the REP number straight from the clock being registered, through the driver that fits its
 * model. ConsultaNumeroREP makes sure the model's component is present, then hands the wizard's
 * data to one function per maker. Each of these answers with a ResultadoNumeroREP holding a
 * number, a message for the operator, or neither. Port and certificate corrections found on the
 * way travel back in the same result, because the wizard's data is passed as const. Nothing is
 * stored here.
 */
#include "operations/relogios/NumeroREPNovoRel.h"

#include "core/util/Rotinas.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/TfIDClass.h"
#include "drivers/vendor/TfTopData.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "operations/relogios/InfoREP.h"
#include "operations/relogios/ModelosNovoRel.h"
#include "platform/controlid671/EnviaPost.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using CadastroRelogios::BotaoModelo;
using CadastroRelogios::DadosNovoRelogio;
using Mensagens::Caixa;
using Mensagens::Tipo;

constexpr int PortaHttps = OperacoesID671::PortaHttps;

// Only a warning carries the title "Aviso"; other types get a null title.
Caixa Mensagem(Tipo tipo, const QString& texto)
{
    return Caixa{tipo, tipo == Tipo::Aviso ? QStringLiteral("Aviso") : QString(), texto};
}

// A missing port, a missing callback or a refused query all end in an empty result with no
// message. Only a reply starting with '0' is parsed for the serial number.
ResultadoNumeroREP SerialREP(const DadosNovoRelogio& novo, const ContextoNumeroREP& contexto)
{
    ResultadoNumeroREP resultado;
    const QString porta = CadastroRelogios::NumeroPorta(novo);
    if (porta.isEmpty() || !contexto.abreREP)
        return resultado;
    const QString retorno = contexto.abreREP(porta.toInt());
    if (retorno.startsWith(u'0'))
        resultado.numeroREP = InfoREP::De(retorno).numeroSerie;
    return resultado;
}

// Login and key are required before the driver window opens, so an incomplete form never reaches
// the clock. The login box holds a CPF for this model, hence the wording of the message.
ResultadoNumeroREP TopData(const DadosNovoRelogio& novo, const ContextoNumeroREP& contexto)
{
    ResultadoNumeroREP resultado;
    if (novo.login.isEmpty()) {
        resultado.caixa = Mensagem(Tipo::Aviso, QStringLiteral("Favor informar o CPF!"));
        return resultado;
    }
    if (novo.senha.isEmpty()) {
        resultado.caixa = Mensagem(Tipo::Aviso, QStringLiteral("Favor informar a chave!"));
        return resultado;
    }
    TfTopData driver(contexto.pai);
    driver.show();
    if (driver.LeInfoREP({novo.ip, novo.portaIP.trimmed().toInt(), novo.login, novo.senha}))
        resultado.numeroREP = Rotinas::ExtraiTag(driver.TextoRetorno, QStringLiteral("NumSerieRep"));
    else
        resultado.caixa = Mensagem(Tipo::Erro, QStringLiteral("Falha: ") + driver.TextoRetorno);
    return resultado;
}

ResultadoNumeroREP IDClass(const DadosNovoRelogio& novo, const ContextoNumeroREP& contexto)
{
    ResultadoNumeroREP resultado;
    std::optional<int> porta = NovoRel::PortaIP(novo.portaIP);
    if (!porta) {
        // A port box that holds no valid port falls back to the HTTPS one, and the value used goes
        // back in `portaIP` so that the box can show it.
        porta = PortaHttps;
        resultado.portaIP = QString::number(PortaHttps);
    }
    TfIDClass driver(contexto.pai);
    driver.show();
    if (!driver.AbreConexao(novo.ipDinamico ? novo.url : novo.ip, *porta, novo.login, novo.senha))
        resultado.caixa = Mensagem(Tipo::Aviso, QStringLiteral("Falha ao conectar com o REP"));
    else if (!driver.LeInfoREP() || driver.mmDados.isEmpty())
        resultado.caixa = Mensagem(Tipo::Aviso, QStringLiteral("Falha ao comunicar com o REP"));
    else
        resultado.numeroREP = driver.mmDados.first();
    // Reached on all three outcomes, a failed open included.
    driver.FechaConexao();
    return resultado;
}

ResultadoNumeroREP ID671(const DadosNovoRelogio& novo, const ContextoNumeroREP& contexto)
{
    ResultadoNumeroREP resultado;
    // An unusable port is passed on as 0 and, unlike in IDClass, no port is proposed back.
    const QString endereco = OperacoesID671::Endereco(novo.ip, NovoRel::PortaIP(novo.portaIP).value_or(0));
    TfID671 driver(contexto.pai);
    driver.show();
    const QString falha =
        EntraID671(driver, endereco, novo.login, novo.senha, novo.impressaoCertificado, contexto.confirma,
                   [&resultado](const QString& impressao) {
                       // Filled during the login, so a certificate confirmed there is returned
                       // even when a later step fails.
                       resultado.impressaoCertificado = EnviaPost::NormalizaImpressao(impressao);
                   });
    if (!falha.isEmpty()) {
        resultado.caixa = Mensagem(Tipo::Erro, FalhaLoginID671 + falha);
        return resultado;
    }
    driver.Resposta = driver.LeInfoREP();
    // A reply that is not JSON, lacks `nSerie` or holds it as something other than text also gives
    // an empty string, so the test below covers both a failed call and an unusable answer.
    const QString numero = driver.Resposta.Sucesso
                               ? QJsonDocument::fromJson(driver.Resposta.Mensagem.toUtf8())
                                     .object()
                                     .value(QStringLiteral("nSerie"))
                                     .toString()
                               : QString();
    if (numero.isEmpty())
        resultado.caixa = Mensagem(Tipo::Erro, QStringLiteral("Não foi possível obter o número do REP.\n") +
                                                   (driver.Resposta.Sucesso ? Controlid671::SaidaInvalida
                                                                            : driver.Resposta.Mensagem));
    else
        resultado.numeroREP = numero;
    return resultado;
}

} // namespace

ResultadoNumeroREP ConsultaNumeroREP(const DadosNovoRelogio& novo, const ContextoNumeroREP& contexto)
{
    // Guards the dereference of begin() further down, which is invalid on an empty set.
    if (novo.modelos.empty())
        return {};
    if (const std::optional<QString> falta = FaltaComponente(CadastroRelogios::TipoEquipamento(novo))) {
        ResultadoNumeroREP resultado;
        resultado.caixa = Mensagem(Tipo::Aviso, *falta);
        return resultado;
    }
    ResultadoNumeroREP resultado;
    // Only the first model of the set decides the driver; models without a case yield an empty
    // result.
    switch (*novo.modelos.begin()) {
    case BotaoModelo::RepIP:
        resultado = SerialREP(novo, contexto);
        break;
    case BotaoModelo::TopData:
        resultado = TopData(novo, contexto);
        break;
    case BotaoModelo::IDClass:
        resultado = IDClass(novo, contexto);
        break;
    case BotaoModelo::ID671:
        resultado = ID671(novo, contexto);
        break;
    default:
        break;
    }
    // Set only when a number was obtained, so a failure is not reported as simulated.
    resultado.simulado = resultado.numeroREP && ModeloSimulado(CadastroRelogios::TipoEquipamento(novo));
    return resultado;
}
