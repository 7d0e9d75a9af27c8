/*
 * Carries out the commands that take one request and one reply: it builds the request, sends it,
 * turns the reply of a read (RC, RE, RH) into status lines and ends the exchange with the reply's
 * code.
 */
#include "drivers/henry/prisma/ComandoSimplesPrisma.h"

#include "core/util/Erros.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"

using namespace Prisma;

bool ComandoSimples(const QString& comando)
{
    static const QStringList simples = {QStringLiteral("RC"), QStringLiteral("EC"), QStringLiteral("RE"),
                                        QStringLiteral("EE"), QStringLiteral("RH"), QStringLiteral("EH")};
    return simples.contains(comando);
}

static QByteArray requisicao(const QString& comando, const QString& dados)
{
    if (comando == u"RC")
        return RequisicaoRC(dados);
    if (comando == u"EC")
        return RequisicaoEC(dados);
    if (comando == u"RE")
        return RequisicaoRE();
    if (comando == u"EE")
        return RequisicaoEE(dados);
    if (comando == u"RH")
        return RequisicaoRH();
    // No test guards this last case: any name not matched above is built as EH, so ComandoSimples
    // has to be asked first.
    return RequisicaoEH(dados);
}

void ExecutaComandoSimples(TrocaPrisma& troca, const QString& comando, const QString& dados,
                           QStringList& mmStatus)
{
    mmStatus.clear();
    QByteArray payload;
    try {
        // Built before Envia, so data that cannot be put into a request ends the exchange with
        // nothing sent.
        payload = requisicao(comando, dados);
    } catch (const ErroSistema& e) {
        troca.Falha(e.mensagem());
        return;
    }
    const auto resposta = troca.Envia(payload);
    if (!resposta)
        return;
    // Without a code there is no outcome to report; past this test codigo can be dereferenced.
    if (!resposta->codigo) {
        troca.Falha(QStringLiteral("Resposta inválida do equipamento."));
        return;
    }
    if (comando == u"RC") {
        // The pair TAM_BOB and 300 becomes the line TAM_BOB[300].
        for (const auto& item : LeConfiguracoes(resposta->dados))
            mmStatus.append(item.first + u'[' + item.second + u']');
    } else if (comando == u"RE") {
        const Empregador e = LeEmpregador(resposta->dados);
        mmStatus = {e.tipo, e.documento, e.cei, e.razaoSocial, e.localTrabalho};
    } else if (comando == u"RH") {
        const DataHoraPrisma d = LeDataHora(resposta->dados);
        mmStatus = {d.relogio, d.inicioVerao, d.fimVerao};
    }
    troca.MensagemRetorno(*resposta->codigo);
}
