/*
 * Runs one serial REP operation per call in a modal TfREP window and returns the text found in
 * Globais::RetornoREP. The entry functions differ in the TfREP method they hand to Executa, and
 * ConfereREP builds on the status query to check which REP is connected. All results pass through
 * that one global, so Executa returns it by value as soon as the window closes.
 */
#include "operations/relogios/EntradasREP.h"

#include "core/Globais.h"
#include "drivers/vendor/serialrep/MensagemRetornoREP.h"
#include "drivers/vendor/serialrep/TfREP.h"
#include "operations/relogios/InfoREP.h"

namespace EntradasREP {

namespace {

// The operation is called on the window before exec, which then blocks until the window closes. As
// the lambda runs at once, it may capture the caller's arguments by reference.
template <class Operacao> QString Executa(TdmDados& dados, QWidget* pai, Operacao operacao)
{
    TfREP janela(dados, pai);
    operacao(janela);
    janela.exec();
    return Globais::RetornoREP;
}

} // namespace

QString AbreREP(TdmDados& dados, int porta, QWidget* pai)
{
    return Executa(dados, pai, [porta](TfREP& rep) { rep.LeStatus(porta); });
}

QString AbreREPEnvio(TdmDados& dados, int porta, const QDateTime& dataHora, QWidget* pai)
{
    // Case matters in these formats: "MM" is the month and "mm" the minute. 5 March 2024, 07:08:09
    // is sent as "05", "03", "2024", "07", "08", "09".
    const auto parte = [&dataHora](const char* formato) { return dataHora.toString(QLatin1String(formato)); };
    return Executa(dados, pai, [&](TfREP& rep) {
        rep.EnviaDataHora(porta, parte("dd"), parte("MM"), parte("yyyy"), parte("HH"), parte("mm"),
                          parte("ss"));
    });
}

QString AbreREPColaborador(TdmDados& dados, int porta, const QString& codigo, const QString& matricula,
                           const QString& pis, const QString& nome, int acao, QWidget* pai)
{
    return Executa(dados, pai,
                   [&](TfREP& rep) { rep.EnviaColaboradores(porta, codigo, matricula, pis, nome, acao); });
}

QString AbreREPListaColaboradores(TdmDados& dados, int porta, const QString& arquivo, QWidget* pai)
{
    return Executa(dados, pai, [&](TfREP& rep) { rep.RecebeColaboradores(porta, arquivo); });
}

QString AbreREPColeta(TdmDados& dados, int porta, const QString& arquivo, bool filtro, const QDate& inicio,
                      const QDate& fim, QWidget* pai)
{
    return Executa(dados, pai, [&](TfREP& rep) {
        // Both dates are passed on even when the flag is "N".
        rep.RecebeAFD(porta, arquivo, filtro ? QStringLiteral("S") : QStringLiteral("N"), inicio, fim);
    });
}

QString AbreREPEnviaEmpregador(TdmDados& dados, int porta, const QString& razaoSocial, const QString& cpfCnpj,
                               const QString& cei, const QString& local, int tipo, QWidget* pai)
{
    return Executa(dados, pai,
                   [&](TfREP& rep) { rep.EnviaEmpregador(porta, razaoSocial, cpfCnpj, cei, local, tipo); });
}

QString AbreREPRecebeEmpregador(TdmDados& dados, int porta, QWidget* pai)
{
    return Executa(dados, pai, [porta](TfREP& rep) { rep.RecebeEmpregador(porta); });
}

QString ConfereREP(TdmDados& dados, int porta, const QString& codigoColetor, QWidget* pai)
{
    const QString retorno = AbreREP(dados, porta, pai);
    if (!retorno.startsWith(u'0'))
        return MensagemRetornoREP(retorno);
    const QString numeroSerie = InfoREP::De(retorno).numeroSerie;
    // Compared exactly, without trimming, so codigoColetor must equal the 17 characters cut from
    // the answer. A status text that is too short gives a shorter number and normally ends in this
    // message.
    if (numeroSerie != codigoColetor)
        return QStringLiteral("O coletor selecionado é diferente do que está ligado.\n"
                              "Código do REP ligado a serial: ") +
               numeroSerie;
    return {};
}

} // namespace EntradasREP
