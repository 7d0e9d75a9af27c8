/*
 * Collects a clock's records into the database and, when asked, writes the AFD file from what is
 * stored. RodadaColeta decides which records to ask for and judges each reply; the loop sends its
 * requests, feeds the replies back and passes the accepted records to Pendentes for storing. After
 * the loop the run's state picks the ending: another clock, no events at all, or the ordinary
 * path, which settles the REP number, writes the file and sets the result.
 */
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
        // Destructors are noexcept by default, so an ErroSistema leaving this one would end the
        // program.
        try {
            grava();
        } catch (const ErroSistema& e) {
            LogPrisma::GravaLog(QStringLiteral("Registros recebidos não gravados: ") + e.mensagem());
        }
    }
};

// Every answer of the run was "no events" and none gave a record.
bool SoSemEventos(const RodadaColeta& rodada, int semEventos, int respostas)
{
    // A run that made no request has 0 answers and 0 "no events", which the equality alone would
    // accept; respostas > 0 rules it out. Three answers, all with code 28 and no record taken,
    // give true.
    return rodada.concluida() && rodada.tomados() == 0 && respostas > 0 && semEventos == respostas;
}

} // namespace

std::optional<RodadaColeta::Estado> RecebeAFD(ContextoPrisma& contexto, int tamanhoLote, ColetaAFD& coleta,
                                              LinhasArquivoAFD linhas)
{
    TrocaPrisma& troca = contexto.troca;
    std::optional<RodadaColeta::Estado> estado;
    Protegido(troca, [&] {
        if (tamanhoLote < 1)
            throw ErroSistema(
                QStringLiteral("Quantidade de registros por lote inválida: %1 ([COMUNICA] NUMREGISTRO).")
                    .arg(tamanhoLote));
        const std::optional<int> pedida = PedeQuantidade(contexto, QStringLiteral("R"));
        if (!pedida)
            return;
        const int quantidade = *pedida;

        RodadaColeta::Opcoes opcoes;
        // The count doubles as the last NSR to ask for: with 500 records the run goes up to NSR
        // 500.
        opcoes.ultimoNsr = quantidade;
        opcoes.tamanhoLote = tamanhoLote;
        opcoes.semTipo = contexto.familia.SemTipo();
        opcoes.arquivoRecusados = contexto.arquivoRecusados;
        RodadaColeta rodada(contexto.db, contexto.idColetor, opcoes);
        int respostas = 0;
        int semEventos = 0;
        {
            // The inner block limits the life of pendentes: an exception in the loop destroys it,
            // which stores what had been received, before Protegido deals with the error.
            Pendentes pendentes(contexto);
            while (const std::optional<RodadaColeta::Pedido> pedido = rodada.proximo()) {
                // The place counts from 1, so one less is what lies behind it: place 1 shows as 0.
                contexto.progresso(rodada.lugar() - 1, quantidade);
                if (pedido->renova && !troca.Renova()) {
                    rodada.encerra(troca.TextoRetorno());
                    break;
                }
                const auto lote = Pede(troca, RequisicaoRR(pedido->quantidade, pedido->nsr));
                // Code 28 goes on as an ordinary answer. Any other nonzero code ends the exchange
                // here, and the test below catches that together with a request that got no
                // answer. Only past that test may lote be dereferenced.
                if (lote && *lote->codigo != 0 && *lote->codigo != SemEventos)
                    troca.MensagemRetorno(*lote->codigo);
                if (troca.encerrada()) {
                    rodada.encerra(troca.TextoRetorno());
                    break;
                }
                ++respostas;
                semEventos += *lote->codigo == SemEventos;
                const RodadaColeta::Leitura lida =
                    *lote->codigo == SemEventos ? rodada.semRegistro(lote->reenviada)
                                                : rodada.linhas(LeRegistros(lote->dados), lote->reenviada);
                pendentes.recebe(lida.registros);
                contexto.avisa(lida.avisos);
            }
            // Called outright so that a failure to store is raised and becomes the result; left to
            // the destructor it would only be logged.
            pendentes.grava();
        }
        // Taken before the early returns below, so the caller learns the state after those too.
        estado = rodada.estado();
        if (rodada.estado() == RodadaColeta::Estado::OutroRelogio) {
            troca.Falha(rodada.mensagem());
            return;
        }
        if (!contexto.familia.SemEventosGravaArquivo() && SoSemEventos(rodada, semEventos, respostas)) {
            troca.MensagemRetorno(SemEventos); // the clock has no record to give
            return;
        }
        contexto.progresso(rodada.concluida() ? quantidade : rodada.lugar() - 1, quantidade);

        // What is stored goes to the file whether or not the run got to its end.
        QString falha = rodada.mensagem();
        // The number is settled in steps: the collection window's value first, then what
        // NumeroREPDaColeta gives if the run was completed, and the one stored for the clock if
        // there is still none. An interrupted run does not ask the clock again.
        std::optional<QString> numero = coleta.empregador.codigoColetor;
        if (rodada.concluida()) {
            numero = NumeroREPDaColeta(contexto, coleta.empregador.codigoColetor);
            if (!numero) // the clock stopped answering after the last batch
                falha = ColetaSemNumeroREP(troca.TextoRetorno(), rodada.tomados(), quantidade + 1);
        }
        if (!numero || !NumeroREPInformado(*numero))
            numero =
                NumeroREPGuardado(contexto.db, contexto.familia.TabelaConfiguracao(), contexto.idColetor);
        coleta.empregador.codigoColetor = *numero;
        if (linhas == LinhasArquivoAFD::Armazenadas) {
            try {
                GravaArquivoAFD(coleta, contexto.familia.Layout(),
                                LinhasArmazenadas(contexto.db, contexto.idColetor), contexto.agora());
            } catch (const ErroSistema& e) {
                // After a good run a file error is the failure itself and is thrown on. After a
                // failed run the first reason matters more, so the file error is only added to its
                // text.
                if (falha.isEmpty())
                    throw;
                falha += QStringLiteral(" Arquivo AFD não gravado: ") + e.mensagem();
            }
        }
        if (falha.isEmpty())
            troca.MensagemRetorno(0);
        else
            troca.Falha(falha);
    });
    return estado;
}

} // namespace Prisma
