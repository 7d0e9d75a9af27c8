#include "service/ColetaServico.h"

#include "core/util/Erros.h"
#include "drivers/afd/RodadaColeta.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "service/BancoServico.h"
#include "service/TSockThread.h"

#include <QPointer>

#include <utility>

namespace {

constexpr int RegistrosPorLote = 10;
constexpr int SemRegistros = 28;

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
    if (rodada_)
        conexao_.GravaLog(std::exchange(rodada_, {})->interrompida(QStringLiteral("Sem resposta do relógio")));
    conexao_.GravaLog(QStringLiteral("Perguntando ao relógio a qtde de registros no relógio"));
    conexao_.AdiaPrazo(TSockThread::AFD);
    conexao_.EnviaRequisicao(CMD_STATUS, QByteArrayLiteral("0+RQ+0+R"));
    return true;
}

void ColetaServico::pede()
{
    const std::optional<RodadaColeta::Pedido> pedido = rodada_->proximo();
    if (!pedido) {
        if (rodada_->parada())
            conexao_.GravaLog(rodada_->mensagemParada());
        else if (rodada_->concluida())
            nsrConhecido_ = rodada_->lugar();
        terminaCiclo();
        return;
    }
    proximoNSR_ = pedido->nsr;
    conexao_.GravaLog(QStringLiteral("Receber registros: %1").arg(proximoNSR_));
    conexao_.AdiaPrazo(TSockThread::AFD);
    conexao_.EnviaRequisicao(CMD_COLETA, Prisma::RequisicaoRR(pedido->quantidade, pedido->nsr), qtdeRegistros_);
}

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
        gravaQuantidade();
        falha(QStringLiteral("Erro ao ler o último NSR armazenado - ") + e.mensagem());
        terminaCiclo();
        return;
    }
    if (rodada_) {
        gravaQuantidade();
        pede();
        return;
    }
    conexao_.GravaLog(QStringLiteral("Sem registros de NSR para coletar"));
    nsrConhecido_ = proximoNSR_;
    // The count goes with the status of the cycle, in one statement.
    semBatidas(quantidade);
    terminaCiclo();
}

int ColetaServico::primeiroNsrFaltante()
{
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
        terminaCiclo();
        return;
    }
    for (const QString& aviso : std::as_const(leitura.avisos))
        conexao_.AvisaRecusa(aviso, aviso);
    if (!registros.isEmpty()) {
        const int ultimo = registros.last().nsr;
        try {
            conexao_.Banco().gravaLote(conexao_.IdColetor(), registros.first().nsr, ultimo, ultimo);
        } catch (const ErroSistema& e) {
            conexao_.GravaLog(QStringLiteral("Erro ao gravar o lote coletado - ") + e.mensagem());
        }
    }
    pede();
}

void ColetaServico::falha(const QString& mensagem)
{
    conexao_.GravaLog(mensagem);
    try {
        conexao_.Banco().registraFalha(conexao_.IdColetor(), 0, mensagem);
    } catch (const ErroSistema& e) {
        conexao_.GravaLog(QStringLiteral("Erro ao gravar falha: ") + e.mensagem());
    }
}

void ColetaServico::semBatidas(std::optional<int> quantidade)
{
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

void ColetaServico::terminaCiclo(const QString& motivo)
{
    if (rodada_ && !motivo.isEmpty())
        conexao_.GravaLog(rodada_->interrompida(motivo));
    rodada_.reset();
    conexao_.AdiaPrazo(TSockThread::AFD);
    conexao_.FimDaTarefa();
}
