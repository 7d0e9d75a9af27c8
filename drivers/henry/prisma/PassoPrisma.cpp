/*
 * Holds the request steps shared by the operations. Pede guarantees a numeric code in any reply it
 * returns, so callers may read the code unchecked; an empty result means the exchange is over and
 * the operation must simply return.
 */
#include "drivers/henry/prisma/PassoPrisma.h"

#include "core/data/Dataset.h"
#include "core/util/Erros.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"

namespace Prisma {

std::optional<RespostaPrisma> Pede(TrocaPrisma& troca, const QByteArray& payload)
{
    std::optional<RespostaPrisma> resposta = troca.Envia(payload);
    if (resposta && !resposta->codigo) {
        troca.Falha(RespostaInvalida);
        return std::nullopt;
    }
    return resposta;
}

std::optional<int> PedeQuantidade(ContextoPrisma& contexto, const QString& chave)
{
    const auto resposta = Pede(contexto.troca, RequisicaoRQ(chave));
    if (!resposta)
        return std::nullopt;
    if (*resposta->codigo != 0) {
        contexto.troca.MensagemRetorno(*resposta->codigo);
        return std::nullopt;
    }
    const StatusPrisma status = contexto.familia.LeStatus(resposta->dados);
    bool numero = false;
    const int valor = status.valor.toInt(&numero);
    // A reply to another key, such as "U" when "R" was asked, must not pass as the count.
    if (status.chave != chave || !numero || valor < 0)
        throw ErroSistema(RespostaInvalida);
    return valor;
}

void Protegido(TrocaPrisma& troca, const std::function<void()>& operacao)
{
    QString falha;
    try {
        operacao();
        return;
    } catch (const ErroSistema& e) {
        falha = e.mensagem();
    } catch (const OperacaoAbortada&) {
        falha = QStringLiteral("Operação cancelada.");
    }
    // An exchange that has already ended keeps its first result. Exceptions of other types are not
    // caught here and reach the caller.
    if (!troca.encerrada())
        troca.Falha(falha);
}

} // namespace Prisma
