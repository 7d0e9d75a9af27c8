/*
 * Sends a company to a clock as its employer, or reads the clock's employer and stores it, through
 * the driver that fits the clock's model. EnviaEmpregador and LeEmpregador choose by the model
 * text and fall back to the serial REP. Failures the drivers report come back as a box in the
 * result for the caller to show. A send does not store the link itself but asks for it through
 * vincula, while RecebeEmpresa passes a successful reading on to GravaRecebido.
 */
#include "operations/empresa/TrocaEmpregador.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"
#include "drivers/vendor/TfIDClass.h"
#include "drivers/vendor/TfREPDimep.h"
#include "drivers/vendor/TfTopData.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "drivers/vendor/serialrep/MensagemRetornoREP.h"
#include "operations/coleta/ColetaVendor.h"
#include "operations/relogios/EntradasREP.h"

#include <QCoreApplication>

using Mensagens::Caixa;
using Mensagens::Tipo;

namespace {

// Ends in a line break because the reason is appended to it and should stand on a line of its own.
const QString FalhaRecebeID671 = QStringLiteral("Não foi possível receber os dados do empregador do REP.\n");
const QString FalhaConexaoIDClass = QStringLiteral("Falha ao conectar com o REP");

ConexaoTopData ConexaoTopDataDe(const RelogioEmpregador& relogio)
{
    const RelogioColeta& c = relogio.conexao;
    return {c.ip, c.porta, c.login, c.senha};
}

// The iDClass driver window, shown, connected to the clock, released at the end.
class SessaoIDClass
{
public:
    // Events are processed once so that the window can paint before the connection call holds the
    // thread. A refused connection and a component error both end with conectado false and the
    // window closed, so callers must test conectado before using the driver.
    SessaoIDClass(const RelogioEmpregador& relogio, QWidget* pai) : driver(pai)
    {
        driver.show();
        QCoreApplication::processEvents();
        const RelogioColeta& c = relogio.conexao;
        try {
            // Uses relogio.endereco and not c.ip, because this clock may be reached by url.
            conectado = driver.AbreConexao(relogio.endereco, c.porta, c.login, c.senha);
        } catch (const ErroSistema&) { // the component's error: no connection
        }
        if (!conectado)
            driver.close();
    }
    // Runs on each way out of the functions that hold a session, also after a failed connection,
    // so they need no disconnect of their own.
    ~SessaoIDClass() { driver.FechaConexao(); }
    // A copy would end the same connection a second time.
    SessaoIDClass(const SessaoIDClass&) = delete;
    SessaoIDClass& operator=(const SessaoIDClass&) = delete;

    TfIDClass driver;
    bool conectado = false;
};

// Runs a driver call whose component errors count as a failure.
template <class Chamada> bool Tenta(Chamada chamada)
{
    try {
        // The driver's own false and a component error become the same answer, so the caller needs
        // only one failure path.
        return chamada();
    } catch (const ErroSistema&) {
        return false;
    }
}

ResultadoEnvio EnviaID671(TdmDados& dados, const RelogioEmpregador& relogio, const DadosEmpregador& empresa,
                          const ContextoEmpregador& contexto)
{
    QByteArray corpo;
    try {
        // Built before the driver window exists, so data that is refused gives a warning without a
        // window or a login on the clock.
        corpo = EmpregadorRelogio::EmpresaID671(empresa, ler(dados.ArquivoIni, Chaves::CPFResponsavel));
    } catch (const ErroSistema& e) {
        return {false, Mensagens::CaixaAviso(e.mensagem())};
    }
    TfID671 driver(contexto.pai);
    driver.show();
    // An empty text means the login succeeded; anything else is the reason, shown after the common
    // login text.
    if (const QString falha =
            EntraID671(driver, relogio.conexao, dados.banco(), relogio.idcoletor, contexto.confirma);
        !falha.isEmpty())
        return {false, Mensagens::CaixaInformacao(FalhaLoginID671 + falha)};
    // The answer is kept in the driver, which lives until the function returns, so it can still be
    // read after the window closes.
    driver.Resposta = driver.EnviaEmpregador(corpo, driver.Sessao);
    driver.close();
    if (!driver.Resposta.Sucesso)
        return {false, Mensagens::CaixaInformacao(QStringLiteral("Não foi possível enviar empresa para o REP.\n") +
                                  driver.Resposta.Mensagem)};
    return {false, Mensagens::CaixaInformacao(QStringLiteral("Empresa enviada com sucesso!"))};
}

ResultadoEnvio EnviaTopData(const RelogioEmpregador& relogio, const DadosEmpregador& empresa, int tipo,
                            QWidget* pai)
{
    TfTopData driver(pai);
    driver.show();
    QCoreApplication::processEvents();
    // Success carries no box: the caller stores the link, and the reopened list is what the
    // operator sees. On failure TextoRetorno holds the driver's reason.
    if (driver.EnviaEmpregador(ConexaoTopDataDe(relogio), empresa.razaosocial, empresa.localtrabalho,
                               QString::number(tipo), empresa.cpfcnpj, empresa.cei))
        return {true, std::nullopt};
    return {false, Mensagens::CaixaErro(QStringLiteral("Falha ao enviar empresa: ") + driver.TextoRetorno)};
}

ResultadoEnvio EnviaIDClass(const RelogioEmpregador& relogio, const DadosEmpregador& empresa, int tipo,
                            QWidget* pai)
{
    SessaoIDClass sessao(relogio, pai);
    if (!sessao.conectado)
        return {false, Mensagens::CaixaAviso(FalhaConexaoIDClass)};
    // A component error thrown by the driver counts here as a failed send, so it ends in the
    // warning below and does not reach the caller's ErroSistema handler.
    if (Tenta([&] {
            return sessao.driver.EnviaEmpregador(empresa.cpfcnpj, empresa.cei, empresa.razaosocial,
                                                 empresa.localtrabalho, tipo);
        }))
        return {true, std::nullopt};
    sessao.driver.close();
    return {false, Mensagens::CaixaAviso(QStringLiteral("Falha ao enviar empresa"))};
}

ResultadoEnvio EnviaREPSerial(TdmDados& dados, const RelogioEmpregador& relogio,
                              const DadosEmpregador& empresa, int tipo, QWidget* pai)
{
    // The status is read in a first run of the REP window, before anything is sent, so the
    // employer never goes to a REP other than the one registered for this clock.
    if (const QString recusa = EntradasREP::ConfereREP(dados, relogio.com, relogio.codigoColetor, pai);
        !recusa.isEmpty())
        return {false, Mensagens::CaixaInformacao(recusa)};
    const QString retorno =
        EntradasREP::AbreREPEnviaEmpregador(dados, relogio.com, empresa.razaosocial, empresa.cpfcnpj,
                                            empresa.cei, empresa.localtrabalho, tipo, pai);
    // Only the first character is tested: an answer beginning with 0 is a success, and any other
    // is turned into the operator's text.
    if (retorno.startsWith(u'0'))
        return {true, std::nullopt};
    return {false, Mensagens::CaixaInformacao(MensagemRetornoREP(retorno))};
}

// Leaves empregador unset, which is how RecebeEmpresa recognises a failed reading and knows that
// the box is meaningful.
LeituraEmpregador Falha(const Caixa& caixa)
{
    return {std::nullopt, caixa};
}

LeituraEmpregador LeID671(TdmDados& dados, const RelogioEmpregador& relogio,
                          const ContextoEmpregador& contexto)
{
    TfID671 driver(contexto.pai);
    driver.show();
    if (const QString falha =
            EntraID671(driver, relogio.conexao, dados.banco(), relogio.idcoletor, contexto.confirma);
        !falha.isEmpty())
        return Falha(Mensagens::CaixaInformacao(FalhaLoginID671 + falha));
    driver.Resposta = driver.RecebeEmpregador();
    // Mensagem has two uses: after a failure it is the reason, after a success it is the text from
    // which the employer is parsed below.
    if (!driver.Resposta.Sucesso)
        return Falha(Mensagens::CaixaInformacao(FalhaRecebeID671 + driver.Resposta.Mensagem));
    const std::optional<DadosEmpregador> lido = EmpregadorRelogio::RecebidoID671(driver.Resposta.Mensagem);
    if (!lido)
        return Falha(Mensagens::CaixaInformacao(FalhaRecebeID671 + Controlid671::SaidaInvalida));
    return {lido};
}

LeituraEmpregador LeTopData(const RelogioEmpregador& relogio, QWidget* pai)
{
    TfTopData driver(pai);
    driver.show();
    QCoreApplication::processEvents();
    // TextoRetorno likewise holds the error text when the call fails and the employer's data when
    // it succeeds.
    if (!driver.RecebeEmpregador(ConexaoTopDataDe(relogio)))
        return Falha(Mensagens::CaixaErro(QStringLiteral("Falha: ") + driver.TextoRetorno));
    return {EmpregadorRelogio::RecebidoTopData(driver.TextoRetorno)};
}

LeituraEmpregador LeIDClass(const RelogioEmpregador& relogio, QWidget* pai)
{
    SessaoIDClass sessao(relogio, pai);
    if (!sessao.conectado)
        return Falha(Mensagens::CaixaAviso(FalhaConexaoIDClass));
    // A clock without an employer reads as a failure with the lines read: no document.
    if (!Tenta([&] { return sessao.driver.RecebeEmpregador(); }) && sessao.driver.mmDados.isEmpty()) {
        // Reached only when the call failed and left no lines. A failure that did leave lines goes
        // on to the parser like a success.
        sessao.driver.close();
        return Falha(Mensagens::CaixaAviso(QStringLiteral("Falha ao receber empresa")));
    }
    return {EmpregadorRelogio::RecebidoIDClass(sessao.driver.mmDados)};
}

LeituraEmpregador LeDimep(const ContextoEmpregador& contexto)
{
    // The Dimep driver belongs to whoever supplied the context and is only borrowed here.
    // CriaDimep must be set for this model, as calling an empty std::function throws. The Get
    // members are read after RecebeEmpregador, which has to succeed first.
    TfREPDimep& dimep = contexto.CriaDimep();
    if (!dimep.RecebeEmpregador())
        return Falha(Mensagens::CaixaInformacao(dimep.MSG));
    return {EmpregadorRelogio::Recebido(Modelo::MDREP, dimep.GetTipoDocumento, dimep.GetEmpregador,
                                        dimep.GetDocumento, dimep.GetCEI, dimep.GetLocal)};
}

LeituraEmpregador LeREPSerial(TdmDados& dados, const RelogioEmpregador& relogio, QWidget* pai)
{
    if (const QString recusa = EntradasREP::ConfereREP(dados, relogio.com, relogio.codigoColetor, pai);
        !recusa.isEmpty())
        return Falha(Mensagens::CaixaInformacao(recusa));
    // The answer is tested in three steps. "23;" returns an employer with empty fields, not a
    // failure, so RecebeEmpresa still passes it to GravaRecebido. Next the text is parsed as an
    // employer, and only what cannot be parsed is translated as a return code.
    const QString retorno = EntradasREP::AbreREPRecebeEmpregador(dados, relogio.com, pai);
    // The REP's answer when its employer's document is zero.
    if (retorno.startsWith(QStringLiteral("23;")))
        return {DadosEmpregador{}};
    if (const std::optional<DadosEmpregador> lido = EmpregadorRelogio::RecebidoREPSerial(retorno))
        return {lido};
    return Falha(Mensagens::CaixaInformacao(MensagemRetornoREP(retorno)));
}

} // namespace

// Gathers the clock's data once, so that the exchange does not depend on the table's cursor
// afterwards. The com text " 3 " gives port 3; an empty or non-numeric one gives 0, which matters
// only to the serial REP.
RelogioEmpregador RelogioEmpregadorDe(const Dataset& tbColetor, const QString& codigoColetor)
{
    return {tbColetor.inteiro(QStringLiteral("idcoletor")), RelogioDoColetor(tbColetor),
            EnderecoIDClass(tbColetor), tbColetor.texto(QStringLiteral("com")).trimmed().toInt(),
            codigoColetor};
}

ResultadoEnvio EnviaEmpregador(TdmDados& dados, const RelogioEmpregador& relogio,
                               const DadosEmpregador& empresa, const ContextoEmpregador& contexto)
{
    const QString& modelo = relogio.conexao.modelo;
    // The person type is coded for the given model, so the model has to be known first. The
    // Control iD 671 path does not use this value and takes the company's data as it stands.
    const int tipo = EmpregadorRelogio::TipoEnviado(modelo, empresa.tipopessoafj);
    if (modelo == Modelo::CI671)
        return EnviaID671(dados, relogio, empresa, contexto);
    if (modelo == Modelo::TOPD)
        return EnviaTopData(relogio, empresa, tipo, contexto.pai);
    if (modelo == Modelo::CLASS)
        return EnviaIDClass(relogio, empresa, tipo, contexto.pai);
    if (modelo == Modelo::MDREP) {
        // Both outcomes give a box and leave vincula false, so the caller stores no link after a
        // Dimep send.
        const bool enviada = contexto.CriaDimep().EnviaEmpregador(tipo, empresa.cpfcnpj, empresa.cei,
                                                                  empresa.razaosocial, empresa.localtrabalho);
        return {false, Mensagens::CaixaInformacao(enviada ? QStringLiteral("Empresa enviada!")
                                          : QStringLiteral("Erro ao alterar empregador."))};
    }
    // A model without a branch above ends here and is addressed through its COM port.
    return EnviaREPSerial(dados, relogio, empresa, tipo, contexto.pai);
}

LeituraEmpregador LeEmpregador(TdmDados& dados, const RelogioEmpregador& relogio,
                               const ContextoEmpregador& contexto)
{
    // The branches mirror those of EnviaEmpregador. A new network model needs a branch in both
    // functions, or one direction would go to the serial REP.
    const QString& modelo = relogio.conexao.modelo;
    if (modelo == Modelo::CI671)
        return LeID671(dados, relogio, contexto);
    if (modelo == Modelo::TOPD)
        return LeTopData(relogio, contexto.pai);
    if (modelo == Modelo::CLASS)
        return LeIDClass(relogio, contexto.pai);
    if (modelo == Modelo::MDREP)
        return LeDimep(contexto);
    return LeREPSerial(dados, relogio, contexto.pai);
}

ResultadoRecebimento RecebeEmpresa(TdmDados& dados, const RelogioEmpregador& relogio,
                                   const ContextoEmpregador& contexto)
{
    const LeituraEmpregador leitura = LeEmpregador(dados, relogio, contexto);
    // Returns before anything is stored. Only the box is filled in, so idempresa keeps its 0.
    if (!leitura.empregador)
        return {leitura.falha};
    using EmpregadorRelogio::Gravacao;
    const EmpregadorRelogio::Recebimento r =
        EmpregadorRelogio::GravaRecebido(dados, relogio.idcoletor, *leitura.empregador);
    // The first two outcomes return a box and no company. The other two leave the switch and
    // return the company's id without a box, which makes the dialog reopen its list on that
    // company.
    switch (r.gravacao) {
    case Gravacao::SemEmpregador:
        return {Mensagens::CaixaInformacao(TextoSemEmpregador)};
    case Gravacao::SemPrivilegio:
        return {Mensagens::CaixaInformacao(TextoSemPrivilegio)};
    case Gravacao::Vinculada:
    case Gravacao::Incluida:
        break;
    }
    return {std::nullopt, r.idempresa};
}
