/*
 * Collects a clock's punch records in cycles: ask how many it holds, compare that with the first
 * NSR not stored, then fetch the missing ones in batches. LeStatus sends the count request,
 * respostaStatus opens a RodadaColeta when something is missing, and pede and respostaRegistros
 * alternate until the round has nothing more to ask or the cycle must stop. rodada_ exists only
 * while a cycle is fetching, and terminaCiclo closes it. Requests that had to be repeated and
 * batches nobody asked for lengthen the clock's answer deadline and end the cycle early, so that a
 * late answer is not taken for a new one.
 */
#include "service/ColetaServico.h"

#include "core/util/Erros.h"
#include "drivers/afd/RodadaColeta.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "service/BancoServico.h"
#include "service/TSockThread.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

constexpr int RegistrosPorLote = 10;
// To a batch request this is an ordinary answer that the round handles; to the count request it
// means a cycle without punches.
constexpr int SemRegistros = 28;
// The key under which the connection counts the batches that came unasked.
const QByteArray ComandoLote = QByteArrayLiteral("RR");

const QString SemResposta = QStringLiteral("Sem resposta do relógio");
const QString PedidoRepetido = QStringLiteral("Pedido repetido");
const QString PerguntaNoProximoCiclo = QStringLiteral("O relógio é perguntado de novo no próximo ciclo");
const QString LotesNaoPedidos = QStringLiteral("Chegaram lotes de registros não pedidos desde o último "
                                               "ciclo; o relógio é perguntado de novo no próximo ciclo");

} // namespace

ColetaServico::ColetaServico(TSockThread& conexao) : conexao_(conexao)
{
    conexao_.defineTarefa(TSockThread::AFD, [this](TSockThread&) { return LeStatus(); });
    conexao_.defineResposta(CMD_STATUS, [this](const QByteArray& p) { respostaStatus(p); });
    conexao_.defineResposta(CMD_COLETA, [this](const QByteArray& p) { respostaRegistros(p); });
}

ColetaServico::~ColetaServico() = default;

bool ColetaServico::LeStatus()
{
    // The cycle before was left without an answer (the silence rule).
    fechaRodada(SemResposta);
    pediu_ = false;
    // The deadline remembered by dobraPrazo for this clock is restored here, and only ever raises
    // the current one.
    const int lembrado = conexao_.Portaria().prazoResposta(conexao_.IdColetor());
    if (lembrado > conexao_.PrazoRespostaMs())
        conexao_.DefinePrazoResposta(lembrado);
    conexao_.GravaLog(QStringLiteral("Perguntando ao relógio a qtde de registros no relógio"));
    conexao_.AdiaPrazo(TSockThread::AFD);
    conexao_.EnviaRequisicao(CMD_STATUS, QByteArrayLiteral("0+RQ+0+R"));
    if (conexao_.RequisicaoReenviada())
        dobraPrazo(PedidoRepetido);
    return true;
}

void ColetaServico::dobraPrazo(const QString& causa)
{
    const int atual = conexao_.PrazoRespostaMs();
    // Doubles up to the ceiling and never lowers: with a ceiling of 10000, 4000 gives 8000, then
    // 10000, while a deadline already at 12000 stays and nothing is logged.
    const int prazo = std::max(atual, std::min(2 * atual, PrazoMaximoMs));
    if (prazo == atual)
        return;
    conexao_.DefinePrazoResposta(prazo);
    conexao_.Portaria().lembraPrazoResposta(conexao_.IdColetor(), prazo);
    conexao_.GravaLogSempre(
        QStringLiteral("%1: o prazo de resposta do relógio passa a %2 ms").arg(causa).arg(prazo));
}

// Needs an open round. Sends its next request, or ends the cycle when it has none.
void ColetaServico::pede(bool renovar)
{
    const std::optional<RodadaColeta::Pedido> pedido = rodada_->proximo();
    if (!pedido) {
        terminaCiclo();
        return;
    }
    // A cycle is a new exchange; within it, none: the next cycle asks again.
    if (pediu_ && (renovar || pedido->renova)) {
        terminaCiclo(PerguntaNoProximoCiclo);
        return;
    }
    pediu_ = true;
    proximoNSR_ = pedido->nsr;
    conexao_.GravaLog(QStringLiteral("Receber registros: %1").arg(proximoNSR_));
    conexao_.AdiaPrazo(TSockThread::AFD);
    conexao_.EnviaRequisicao(CMD_COLETA, Prisma::RequisicaoRR(pedido->quantidade, pedido->nsr));
    if (conexao_.RequisicaoReenviada())
        dobraPrazo(PedidoRepetido);
}

// False means that the cycle has already been ended here, so the caller must just return. A
// numeric refusal is logged; an answer without a readable code is also registered as a failure.
bool ColetaServico::codigoAceito(const QByteArray& payload, bool contagem)
{
    const Prisma::RespostaPrisma resposta = Prisma::LeResposta(payload, DigitosCodigo);
    if (resposta.codigo == 0 || (!contagem && resposta.codigo == SemRegistros))
        return true;
    if (resposta.codigo == SemRegistros) {
        conexao_.GravaLog(TextoRetorno(SemRegistros));
        semBatidas();
        terminaCiclo();
        return false;
    }
    QString motivo;
    if (resposta.codigo) {
        motivo = QStringLiteral("Retorno do relógio: ") + conexao_.MensagemRetorno(*resposta.codigo);
        conexao_.GravaLog(motivo);
    } else {
        motivo = QStringLiteral("Retorno do relógio foi inválido; \"%1\"")
                     .arg(QString::fromLatin1(payload.mid(6, DigitosCodigo)));
        falha(motivo);
    }
    terminaCiclo(motivo);
    return false;
}

void ColetaServico::respostaStatus(const QByteArray& payload)
{
    if (!codigoAceito(payload, true))
        return;
    const QByteArray texto = payload.mid(2);
    bool ok = false;
    // The count follows the first ']': "R]57" gives 57. Without a bracket indexOf gives -1 and the
    // whole text would be parsed, so the next test rejects that case by itself.
    const int quantidade = texto.mid(texto.indexOf(']') + 1).trimmed().toInt(&ok);
    if (texto.indexOf(']') < 0 || !ok) {
        falha(QStringLiteral("Quantidade de registros inválida: \"%1\"")
                  .arg(QString::fromLatin1(texto.left(40))));
        terminaCiclo();
        return;
    }
    qtdeRegistros_ = quantidade;
    if (quantidade <= 0) {
        semBatidas();
        terminaCiclo();
        return;
    }
    try {
        proximoNSR_ = primeiroNsrFaltante();
        // With a count of 120, a first missing NSR of 118 opens a round, while 121 means that
        // everything is stored.
        if (proximoNSR_ <= qtdeRegistros_) {
            RodadaColeta::Opcoes opcoes;
            opcoes.ultimoNsr = qtdeRegistros_;
            opcoes.tamanhoLote = RegistrosPorLote;
            opcoes.semTipo = RegistroSemTipo::Aceito; // the service's clocks are of the Superfacil family
            conexao_.Banco().usaConexao([&](const QSqlDatabase& db) {
                rodada_ = std::make_unique<RodadaColeta>(db, conexao_.IdColetor(), opcoes);
            });
        }
    } catch (const ErroSistema& e) {
        // The clock's count is known even though the round could not start, so it is still
        // recorded.
        gravaQuantidade();
        falha(QStringLiteral("Erro ao ler o último NSR armazenado - ") + e.mensagem());
        terminaCiclo();
        return;
    }
    if (rodada_) {
        gravaQuantidade();
        // The first batch of a cycle is a fresh exchange only when nothing sent before can
        // still answer it: the count was asked once, and no batch came unasked since the
        // last cycle (the clock answers in order, so what it owed came before the count).
        if (conexao_.RequisicaoReenviada()) {
            terminaCiclo(PerguntaNoProximoCiclo);
        } else if (conexao_.NaoPedidas(ComandoLote) != lotesNaoPedidos_) {
            dobraPrazo(QStringLiteral("Lote de registros não pedido"));
            terminaCiclo(LotesNaoPedidos);
        } else {
            pede();
        }
        return;
    }
    conexao_.GravaLog(QStringLiteral("Sem registros de NSR para coletar"));
    // Lets the next cycles skip the database while the count does not change.
    nsrConhecido_ = proximoNSR_;
    // The count goes with the status of the cycle, in one statement.
    semBatidas(quantidade);
    terminaCiclo();
}

int ColetaServico::primeiroNsrFaltante()
{
    // The known NSR is used up here and set again by a cycle that finds nothing missing. With 121
    // known and a count of 120, 121 is returned without a query; a count of 121 forces one, and so
    // do LeiturasAdiadas skipped reads in a row, so the stored value is checked from time to time.
    const std::optional<int> conhecido = std::exchange(nsrConhecido_, std::nullopt);
    if (conhecido && qtdeRegistros_ == *conhecido - 1 && ciclosSemLeitura_ < LeiturasAdiadas) {
        ++ciclosSemLeitura_;
        return *conhecido;
    }
    ciclosSemLeitura_ = 0;
    return conexao_.Banco().primeiroNsrFaltante(conexao_.IdColetor());
}

void ColetaServico::gravaQuantidade()
{
    try {
        conexao_.Banco().gravaQuantidadeRelogio(conexao_.IdColetor(), qtdeRegistros_);
    } catch (const ErroSistema& e) {
        conexao_.GravaLog(QStringLiteral("Erro ao atualizar tbconectividade - ") + e.mensagem());
    }
}

void ColetaServico::respostaRegistros(const QByteArray& payload)
{
    conexao_.AdiaPrazo(TSockThread::AFD);
    if (!rodada_) { // no cycle asked for it
        conexao_.FimDaTarefa();
        return;
    }
    if (!codigoAceito(payload, false))
        return;
    // The round sees the answer before anything is stored, because it decides which records of the
    // batch are to be written.
    const Prisma::RespostaPrisma resposta = Prisma::LeResposta(payload, DigitosCodigo);
    const bool reenviado = conexao_.RequisicaoReenviada();
    RodadaColeta::Leitura leitura;
    try {
        // On the run's own connection: it writes only what it decides.
        leitura = resposta.codigo == SemRegistros ? rodada_->semRegistro(reenviado)
                                                  : rodada_->linhas(Prisma::LeRegistros(resposta.dados), reenviado);
    } catch (const ErroSistema& e) {
        falha(QStringLiteral("Erro ao guardar o que o relógio não pôde dar - ") + e.mensagem());
        terminaCiclo(e.mensagem());
        return;
    }
    const QList<RegistroAFD>& registros = leitura.registros;
    try {
        if (!registros.isEmpty())
            conexao_.Banco().gravaRegistros(conexao_.IdColetor(), registros);
    } catch (const ErroSistema& e) {
        falha(QStringLiteral("FALHA AO INSERIR TBAFD. Mensagem: ") + e.mensagem());
        rodada_.reset(); // what it gave is not stored: the next cycle asks for it
        // With the round gone, fechaRodada returns at once and cannot take a known NSR from
        // records that were not stored.
        terminaCiclo();
        return;
    }
    for (const QString& aviso : std::as_const(leitura.avisos))
        conexao_.AvisaRecusa(aviso, aviso);
    if (!registros.isEmpty()) {
        const int ultimo = registros.last().nsr;
        // The records are already in tbafd, so a failure to note the batch is logged and the
        // collection goes on. Records 11 to 20 are noted as first 11, last 20.
        try {
            conexao_.Banco().gravaLote(conexao_.IdColetor(), registros.first().nsr, ultimo, ultimo);
        } catch (const ErroSistema& e) {
            conexao_.GravaLog(QStringLiteral("Erro ao gravar o lote coletado - ") + e.mensagem());
        }
    }
    // After a resent request a second answer may still come, so any further request is left to the
    // next cycle.
    pede(reenviado);
}

void ColetaServico::falha(const QString& mensagem)
{
    conexao_.GravaLogSempre(mensagem);
    // An ErroSistema from this write stops here, which lets the catch blocks above call falha and
    // still end their cycle.
    try {
        conexao_.Banco().registraFalha(conexao_.IdColetor(), 0, mensagem);
    } catch (const ErroSistema& e) {
        conexao_.GravaLog(QStringLiteral("Erro ao gravar falha: ") + e.mensagem());
    }
}

void ColetaServico::semBatidas(std::optional<int> quantidade)
{
    // The write may wait and fail long after this call, when the connection may be gone. The
    // lambda therefore holds a QPointer, which turns null with it, and does not capture this. An
    // immediate failure takes the same path through the catch.
    const auto registra = [conexao = QPointer<TSockThread>(&conexao_)](const ErroSistema& e) {
        if (conexao)
            conexao->GravaLog(QStringLiteral("Erro ao atualizar tbconectividade - ") + e.mensagem());
    };
    try {
        conexao_.Banco().gravaSemBatidas(conexao_.IdColetor(), quantidade, registra);
    } catch (const ErroSistema& e) {
        registra(e);
    }
}

void ColetaServico::fechaRodada(const QString& motivo)
{
    if (!rodada_)
        return;
    // Moved out first, so rodada_ is already empty whatever happens below, and the round is
    // destroyed on return.
    const std::unique_ptr<RodadaColeta> rodada = std::move(rodada_);
    try {
        if (rodada->estado() == RodadaColeta::Estado::Andando)
            rodada->encerra(motivo.isEmpty() ? QStringLiteral("Ciclo encerrado") : motivo);
    } catch (const ErroSistema& e) {
        falha(QStringLiteral("Erro ao guardar a leitura em dúvida - ") + e.mensagem());
    }
    // Read again because encerra may have changed the state. A finished round gives the place from
    // which the next cycle may skip its query; one that met another clock is registered as a
    // failure; the rest are only logged.
    switch (rodada->estado()) {
    case RodadaColeta::Estado::Concluida:
        nsrConhecido_ = rodada->lugar();
        break;
    case RodadaColeta::Estado::OutroRelogio:
        falha(rodada->mensagem());
        break;
    case RodadaColeta::Estado::Andando:
    case RodadaColeta::Estado::Encerrada:
        conexao_.GravaLogSempre(rodada->mensagem());
        break;
    }
}

void ColetaServico::terminaCiclo(const QString& motivo)
{
    fechaRodada(motivo);
    pediu_ = false;
    // The baseline for the next cycle's check in respostaStatus, taken at the end so that batches
    // counted up to now do not stop it.
    lotesNaoPedidos_ = conexao_.NaoPedidas(ComandoLote);
    conexao_.AdiaPrazo(TSockThread::AFD);
    conexao_.FimDaTarefa();
}
