#include "drivers/henry/prisma/ColetaPrisma.h"

#include "core/util/Erros.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistrosPendentes.h"
#include "drivers/afd/RegistrosRecusados.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/LogPrisma.h"
#include "drivers/henry/prisma/NumeroREPPrisma.h"
#include "drivers/henry/prisma/TextosPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"

#include <limits>

namespace Prisma {

namespace {

constexpr int SemEventos = 28;

// The records received and not stored yet; when the chain stops early they are stored
// as it ends, so that what was received is kept whatever the failure.
class Pendentes : public RegistrosPendentes
{
public:
    explicit Pendentes(ContextoPrisma& contexto)
        : RegistrosPendentes(contexto.db, contexto.idColetor, contexto.agora, contexto.marcaEntrega)
    {
    }
    // The exchange has its outcome already: a failure to keep what was received goes to
    // the log only.
    ~Pendentes()
    {
        try {
            grava();
        } catch (const ErroSistema& e) {
            LogPrisma::GravaLog(QStringLiteral("Registros recebidos não gravados: ") + e.mensagem());
        }
    }
};

// A clock that says it has no more events ends the batches only when every record it
// announced is stored; throws ErroSistema naming the first missing one otherwise.
void SemEventosSemFalta(ContextoPrisma& contexto, int quantidade)
{
    const int faltante = PrimeiroNsrFaltante(contexto.db, contexto.idColetor);
    if (faltante <= quantidade)
        throw ErroSistema(
            QStringLiteral("O equipamento respondeu \"%1\" mas anunciou %2 registros: faltam "
                           "os registros a partir do NSR %3, que a próxima coleta pede de novo.")
                .arg(TextoCodigo(SemEventos))
                .arg(quantidade)
                .arg(faltante));
}

} // namespace

void RecebeAFD(ContextoPrisma& contexto, int tamanhoLote, ColetaAFD& coleta, LinhasArquivoAFD linhas)
{
    TrocaPrisma& troca = contexto.troca;
    Protegido(troca, [&] {
        if (tamanhoLote < 1)
            throw ErroSistema(
                QStringLiteral("Quantidade de registros por lote inválida: %1 ([COMUNICA] NUMREGISTRO).")
                    .arg(tamanhoLote));
        const std::optional<int> pedida = PedeQuantidade(contexto, QStringLiteral("R"));
        if (!pedida)
            return;
        const int quantidade = *pedida;

        {
            Pendentes pendentes(contexto);
            RegistrosRecusados recusados(contexto.db, contexto.idColetor,
                                         contexto.arquivoRecusados.isEmpty()
                                             ? ArquivoRecusados(contexto.idColetor)
                                             : contexto.arquivoRecusados);
            // The last batch asks for a whole batch, as ever: the clock sends what it has.
            LotesFaltantes lotes(
                NsrsFaltantes(contexto.db, contexto.idColetor, std::numeric_limits<int>::max()), tamanhoLote);
            for (std::optional<FaixaNsr> pedido = lotes.proximo(1); pedido && pedido->inicio <= quantidade;) {
                const int nsr = pedido->inicio;
                contexto.progresso(nsr - 1, quantidade);
                const QByteArray requisicao = RequisicaoRR(pedido->fim - nsr + 1, nsr);
                const auto lote = Pede(troca, requisicao, Pedido::De(requisicao, quantidade));
                if (!lote)
                    return;
                if (*lote->codigo == SemEventos && contexto.familia.SemEventosGravaArquivo()) {
                    pendentes.grava();
                    SemEventosSemFalta(contexto, quantidade);
                    break;
                }
                if (*lote->codigo != 0) {
                    troca.MensagemRetorno(*lote->codigo);
                    return;
                }
                const LoteRecebido recebido = LeLoteRecebido(LeRegistros(lote->dados), nsr, quantidade,
                                                             UltimaLinha::ConfirmadaNoProximo,
                                                             contexto.familia.SemTipo());
                if (recebido.proximo == nsr)
                    throw ErroSistema(QStringLiteral("O equipamento não enviou o registro de NSR %1.").arg(nsr));
                pendentes.recebe(recebido.registros);
                contexto.avisa(recusados.anota(recebido.recusados));
                pedido = lotes.proximo(recebido.proximo);
            }
            pendentes.grava();
        }
        contexto.progresso(quantidade, quantidade);

        const std::optional<QString> numero = NumeroREPDaColeta(contexto, coleta.empregador.codigoColetor);
        if (!numero)
            return;
        coleta.empregador.codigoColetor = *numero;
        if (linhas == LinhasArquivoAFD::Armazenadas)
            GravaArquivoAFD(coleta, contexto.familia.Layout(),
                            LinhasArmazenadas(contexto.db, contexto.idColetor), contexto.agora());
        troca.MensagemRetorno(0);
    });
}

} // namespace Prisma
