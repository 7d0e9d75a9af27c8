#include "drivers/henry/prisma/ColetaPrisma.h"

#include "core/util/Erros.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/afd/RegistrosPendentes.h"
#include "drivers/afd/RegistrosRecusados.h"
#include "drivers/afd/RodadaColeta.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/LogPrisma.h"
#include "drivers/henry/prisma/NumeroREPPrisma.h"
#include "drivers/henry/prisma/TextosPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"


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

// The REP number of the file's header: the one the window knows, else the clock's; when
// the clock cannot be asked any more (the exchange ended), the one stored for the clock.
std::optional<QString> NumeroREPDoArquivo(ContextoPrisma& contexto, const QString& conhecido)
{
    if (const std::optional<QString> numero = NumeroREPDaColeta(contexto, conhecido))
        return numero;
    const QString guardado = NumeroREPGuardado(contexto.db, contexto.familia.TabelaConfiguracao(), contexto.idColetor);
    if (!NumeroREPInformado(guardado))
        return std::nullopt;
    return guardado;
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
            RodadaColeta::Opcoes opcoes;
            opcoes.ultimoNsr = quantidade;
            opcoes.tamanhoLote = tamanhoLote;
            opcoes.semTipo = contexto.familia.SemTipo();
            opcoes.arquivoRecusados = contexto.arquivoRecusados;
            RodadaColeta rodada(contexto.db, contexto.idColetor, opcoes);
            while (const std::optional<RodadaColeta::Pedido> pedido = rodada.proximo()) {
                contexto.progresso(pedido->nsr - 1, quantidade);
                const QByteArray requisicao = RequisicaoRR(pedido->quantidade, pedido->nsr);
                const auto lote = Pede(troca, requisicao);
                if (!lote) {
                    pendentes.grava();
                    troca.Falha(rodada.interrompida(troca.TextoRetorno()));
                    return;
                }
                const bool semEventos = *lote->codigo == SemEventos && contexto.familia.SemEventosGravaArquivo();
                if (*lote->codigo != 0 && !semEventos) {
                    pendentes.grava();
                    troca.MensagemRetorno(*lote->codigo);
                    return;
                }
                const RodadaColeta::Leitura lida = semEventos
                                                       ? rodada.semRegistro(lote->reenviada)
                                                       : rodada.linhas(LeRegistros(lote->dados), lote->reenviada);
                pendentes.recebe(lida.registros);
                contexto.avisa(lida.avisos);
            }
            pendentes.grava();
            if (rodada.parada()) {
                // No late reply may reach the next run: it asks again on a new connection.
                troca.Desconecta();
                troca.Falha(rodada.mensagemParada());
                return;
            }
        }
        contexto.progresso(quantidade, quantidade);

        const std::optional<QString> numero = NumeroREPDoArquivo(contexto, coleta.empregador.codigoColetor);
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
