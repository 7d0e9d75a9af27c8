/*
 * Moves fingerprint templates between a clock and the database as two tasks, collecting and
 * sending, driven by callbacks registered on the connection. A starter loads its queue and sends
 * the first request; the answer handler settles that answer and sends the next request, so a task
 * has one request awaiting its answer at a time. A starter that returns false has sent nothing,
 * while a chain that has begun is ended by its answer handler through FimDaTarefa. The collect
 * queue shrinks from its front, whereas the send queue stays whole and an index walks it. The
 * request counters and the set of unsent employees outlive a task, which makes their limits hold
 * per connection.
 */
#include "service/DigitaisServico.h"

#include "core/util/Erros.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "operations/colaboradores/EnvioColaboradores.h"
#include "service/TSockThread.h"

#include <QMap>
#include <QStringList>

namespace {

const QString EnviarBiometria = QStringLiteral("Enviar biometria");
const QString RecolherBiometria = QStringLiteral("Recolher biometria");

// The employees of a queue row whose PIS the clock names no single employee by.
QString Ambiguos(const QList<BancoServico::ColaboradorRecolher>& colaboradores)
{
    QStringList nomes;
    for (const BancoServico::ColaboradorRecolher& c : colaboradores)
        nomes << c.matricula.trimmed() + QStringLiteral(" - ") + c.nome.trimmed();
    // Starts with a colon because both callers append it to a phrase such as "Digital não
    // recolhida".
    return QStringLiteral(": o PIS é de mais de um colaborador (%1), e não de um só de empresa do relógio")
        .arg(nomes.join(QStringLiteral(", ")));
}

} // namespace

QString LogResposta(const QByteArray& payload)
{
    const qsizetype bloco = payload.indexOf('{');
    // No brace gives -1, and a brace at index 0 has no character before it; both are logged whole.
    if (bloco < 1)
        return QStringLiteral("Resposta: ") + QString::fromLatin1(payload);
    // The character just before the brace is counted with the block: 20 bytes with the first brace
    // at index 12 keep 11 characters and report 20 - 12 + 1 = 9 bytes.
    return QStringLiteral("Resposta: ") + QString::fromLatin1(payload.left(bloco - 1)) +
           QStringLiteral("(%1 bytes de digitais)").arg(payload.size() - bloco + 1);
}

DigitaisServico::DigitaisServico(TSockThread& conexao) : conexao_(conexao)
{
    // The callbacks hold this object's address, so it must stay in place for as long as the
    // connection may call them.
    conexao_.defineTarefa(TSockThread::RecolherDigitais,
                          [this](TSockThread&) { return iniciaRecolhimento(); });
    conexao_.defineResposta(CMD_RECEBEDIGITAL, [this](const QByteArray& p) { respostaRecebe(p); });
    conexao_.defineTarefa(TSockThread::EnviarDigitais, [this](TSockThread&) { return iniciaEnvio(); });
    conexao_.defineResposta(CMD_ENVIADIGITAIS, [this](const QByteArray& p) { respostaEnvio(p); });
}

bool DigitaisServico::iniciaRecolhimento()
{
    conexao_.GravaLog(QStringLiteral("Verificando digitais a receber"));
    try {
        // Both queues counted at once: the send task of this same pass needs no read
        // when its queue is empty.
        const BancoServico::FilasBiometria filas = conexao_.Banco().filasBiometria(conexao_.IdColetor());
        // Remembers the pass rather than a plain flag, so the shortcut expires by itself: in a
        // later pass the number differs and iniciaEnvio reads the queue again.
        envioVazioNaPassagem_ = filas.enviar == 0 ? std::optional(conexao_.Passagem()) : std::nullopt;
        // Rows left by an earlier run, as when an answer ended in an error, are dropped and the
        // queue is read afresh.
        filaRecolher_.clear();
        if (filas.recolher > 0)
            filaRecolher_ = conexao_.Banco().digitaisRecolher(conexao_.IdColetor());
        recusaRecolhimentosAmbiguos();
    } catch (const ErroSistema& e) {
        conexao_.GravaLog(QStringLiteral("Falha ao processar. Mensagem: ") + e.mensagem());
        filaRecolher_.clear();
        return false;
    }
    if (RecebeDigitais())
        return true;
    conexao_.GravaLog(QStringLiteral("Nenhuma digital a receber"));
    return false;
}

void DigitaisServico::recusaRecolhimentosAmbiguos()
{
    // Grouped by PIS because the queue is marked by PIS and clock: one mark serves the whole
    // group, while the log rows are written per employee.
    QMap<QString, QList<BancoServico::ColaboradorRecolher>> porPis;
    for (const BancoServico::ColaboradorRecolher& c : std::as_const(filaRecolher_))
        if (c.pisAmbiguo)
            porPis[c.pis] << c;
    filaRecolher_.removeIf([](const BancoServico::ColaboradorRecolher& c) { return c.pisAmbiguo; });
    for (const QList<BancoServico::ColaboradorRecolher>& colaboradores : std::as_const(porPis)) {
        // The key joins the direction and the group's first employee, so a refusal to collect and
        // one to send stay distinct.
        conexao_.AvisaRecusa(QStringLiteral("recolher|%1").arg(colaboradores.first().idColaborador),
                             QStringLiteral("Digital não recolhida") + Ambiguos(colaboradores));
        conexao_.Banco().marcaBiometria(colaboradores.first().pis, conexao_.IdColetor(),
                                        QStringLiteral("FALHARECEPCAO"));
        for (const BancoServico::ColaboradorRecolher& c : colaboradores)
            conexao_.GravaLogUsuario(c.idColaborador, RecolherBiometria, false, QString());
    }
}

bool DigitaisServico::RecebeDigitais()
{
    while (!filaRecolher_.isEmpty()) {
        const BancoServico::ColaboradorRecolher colaborador = filaRecolher_.first();
        // Starts at 0 for an employee not seen before and is not reset when the queue is reread.
        // One who keeps answering code 0 without templates is asked with the counter at 0, 1 and
        // 2; at 3 he is dropped from the list, and a later reading on the same connection skips
        // him at once.
        int& pedidos = pedidos_[colaborador.idColaborador];
        if (pedidos >= TentativasPorConexao) {
            filaRecolher_.removeFirst();
            continue;
        }
        ++pedidos;
        // The answer handler works from this copy, which must describe the same employee as the
        // front of the queue, since atendido removes the front.
        atual_ = colaborador;
        conexao_.GravaLog(QStringLiteral("Receber digital de ") + colaborador.matricula +
                          QStringLiteral(" - ") + colaborador.nome);
        conexao_.AdiaPrazo(TSockThread::AFD);
        conexao_.EnviaRequisicao(CMD_RECEBEDIGITAL,
                                 QByteArrayLiteral("0+RD+00+D]") + colaborador.matricula.toLatin1());
        return true;
    }
    conexao_.AdiaPrazo(TSockThread::RecolherDigitais);
    return false;
}

// Settles the answer to the last collect request. A refusal or stored templates take the employee
// off the queue; code 0 with other data leaves him first, so RecebeDigitais asks him again until
// his requests run out. An exception ends the task instead of going on to the next employee.
void DigitaisServico::respostaRecebe(const QByteArray& payload)
{
    conexao_.GravaLog(LogResposta(payload));
    const Prisma::RespostaPrisma resposta = Prisma::LeResposta(payload, DigitosCodigo);
    try {
        // The code is optional, and an absent one compares unequal to 0, so an answer that yielded
        // no code is treated as a refusal.
        if (resposta.codigo != 0) {
            conexao_.GravaLog(QStringLiteral("Digital não foi recolhida!"));
            conexao_.Banco().marcaBiometria(atual_.pis, conexao_.IdColetor(),
                                            QStringLiteral("FALHARECEPCAO"));
            atendido();
        } else if (resposta.dados.startsWith('D')) {
            trataRecebidas(resposta.dados);
            atendido();
        }
    } catch (const ErroSistema& e) {
        conexao_.GravaLog(QStringLiteral("Falha ao processar. Mensagem: ") + e.mensagem());
        conexao_.FimDaTarefa();
        return;
    }
    if (!RecebeDigitais())
        conexao_.FimDaTarefa();
}

void DigitaisServico::atendido()
{
    // removeFirst needs a non-empty list, and an answer may arrive when nothing is queued.
    if (!filaRecolher_.isEmpty())
        filaRecolher_.removeFirst();
}

void DigitaisServico::trataRecebidas(const QByteArray& dados)
{
    for (const Prisma::DigitaisColaborador& recebidas : Prisma::LeDigitais(dados)) {
        // Compared with leading zeros made equal: "123" and "000123" both become 20 characters
        // ending in 123. The check comes before the write because the templates are stored under
        // the id of atual_, whatever registration the clock sent.
        if (recebidas.matricula.rightJustified(20, u'0') != atual_.matricula.rightJustified(20, u'0'))
            throw ErroSistema(QStringLiteral("Digitais recebidas de outra matrícula: ") +
                              recebidas.matricula);
        conexao_.Banco().gravaDigitaisRecebidas(conexao_.IdColetor(), atual_.idColaborador, recebidas);
    }
    conexao_.GravaLogUsuario(atual_.idColaborador, RecolherBiometria, true, QString());
    conexao_.GravaLog(QStringLiteral("Digital recolhida!"));
}

bool DigitaisServico::iniciaEnvio()
{
    // Emptied before the read, so a failed read leaves no old employee for a late answer to be
    // credited to.
    envios_.clear();
    posicao_ = 0;
    QList<BancoServico::DigitalEnviar> fila;
    try {
        // With no pass remembered the comparison is unequal and the queue is read; on a match fila
        // stays empty and the task ends below as having nothing to send.
        if (envioVazioNaPassagem_ != conexao_.Passagem())
            fila = conexao_.Banco().digitaisEnviar(conexao_.IdColetor());
    } catch (const ErroSistema& e) {
        conexao_.GravaLog(QStringLiteral("Falha ao enviar biometria. Mensagem: ") + e.mensagem());
        return false;
    }
    QMap<QString, QList<BancoServico::ColaboradorRecolher>> ambiguos;
    for (const BancoServico::DigitalEnviar& linha : fila) {
        if (linha.colaborador.pisAmbiguo) {
            QList<BancoServico::ColaboradorRecolher>& doPis = ambiguos[linha.colaborador.pis];
            if (doPis.isEmpty() || doPis.last().idColaborador != linha.colaborador.idColaborador)
                doPis << linha.colaborador;
            continue;
        }
        // The queue has one row per template, and rows are joined by comparing with the last
        // entry, so an employee's rows must be adjacent: ids 7, 7, 9 make two entries, but 7, 9, 7
        // would make three. The entry is created before the template is converted, so an employee
        // with no usable template still reaches EnviaDigitais and gets his failure logged.
        if (envios_.isEmpty() || envios_.last().colaborador.idColaborador != linha.colaborador.idColaborador)
            envios_.append({linha.colaborador, {}, 0});
        if (const std::optional<QByteArray> bytes = BytesDigitalHexa(linha.tipoEquipamento, linha.digital))
            envios_.last().modelos.append(*bytes);
        else
            ++envios_.last().deixadas;
    }
    for (const QList<BancoServico::ColaboradorRecolher>& colaboradores : std::as_const(ambiguos)) {
        conexao_.AvisaRecusa(QStringLiteral("enviar|%1").arg(colaboradores.first().idColaborador),
                             QStringLiteral("Digital não enviada") + Ambiguos(colaboradores));
        // The queue row is not marked, so it comes back in later readings; falhaEnvio keeps that
        // from repeating the log rows.
        for (const BancoServico::ColaboradorRecolher& c : colaboradores)
            falhaEnvio(c.idColaborador);
    }
    if (EnviaDigitais())
        return true;
    conexao_.GravaLog(QStringLiteral("Nenhuma digital a enviar"));
    conexao_.AdiaPrazo(TSockThread::EnviarDigitais);
    return false;
}

bool DigitaisServico::EnviaDigitais()
{
    // On success posicao_ stays on the employee just sent, because respostaEnvio reads him from
    // there and advances. Employees with no possible request are passed over by the loop itself.
    for (; posicao_ < envios_.size(); ++posicao_) {
        const Envio& envio = envios_[posicao_];
        const BancoServico::ColaboradorRecolher& colaborador = envio.colaborador;
        QByteArray requisicao;
        // Reason used when there is no template; if building the request throws, the exception's
        // message replaces it. An empty request stands for both cases below.
        QString motivo = QStringLiteral("nenhuma digital em forma que o relógio aceite");
        if (!envio.modelos.isEmpty()) {
            try {
                requisicao =
                    Prisma::RequisicaoED(Prisma::DadosDigitais(colaborador.matricula, envio.modelos));
            } catch (const ErroSistema& e) {
                motivo = e.mensagem();
            }
        }
        if (requisicao.isEmpty()) {
            conexao_.GravaLog(QStringLiteral("Digital de ") + colaborador.matricula + QStringLiteral(" - ") +
                              colaborador.nome + QStringLiteral(" não pode ser enviada: ") + motivo);
            falhaEnvio(colaborador.idColaborador);
            continue;
        }
        conexao_.GravaLog(QStringLiteral("Enviar digital de ") + colaborador.matricula +
                          QStringLiteral(" - ") + colaborador.nome);
        if (envio.deixadas > 0)
            conexao_.GravaLog(
                QStringLiteral("%1 digital(is) deixada(s) de fora: forma que o relógio não aceita")
                    .arg(envio.deixadas));
        conexao_.AdiaPrazo(TSockThread::AFD);
        conexao_.EnviaRequisicao(CMD_ENVIADIGITAIS, requisicao);
        return true;
    }
    return false;
}

void DigitaisServico::falhaEnvio(int idColaborador)
{
    if (naoEnviados_.contains(idColaborador))
        return;
    naoEnviados_.insert(idColaborador);
    conexao_.GravaLogUsuario(idColaborador, EnviarBiometria, false, QString());
}

void DigitaisServico::respostaEnvio(const QByteArray& payload)
{
    conexao_.GravaLog(LogResposta(payload));
    conexao_.AdiaPrazo(TSockThread::EnviarDigitais);
    // With no employee awaited, the answer is just logged and the task is closed.
    if (posicao_ < envios_.size()) {
        const BancoServico::ColaboradorRecolher& colaborador = envios_[posicao_].colaborador;
        const Prisma::RespostaPrisma resposta = Prisma::LeResposta(payload, DigitosCodigo);
        try {
            if (resposta.codigo != 0) {
                // The inner condition tests whether a code is present, not its value; without one,
                // the raw characters from index 6 are shown.
                conexao_.GravaLog(QStringLiteral("Digital não foi enviada! Retorno: ") +
                                  (resposta.codigo ? TextoRetorno(*resposta.codigo)
                                                   : QString::fromLatin1(payload.mid(6, DigitosCodigo))));
                conexao_.GravaLogUsuario(colaborador.idColaborador, EnviarBiometria, false, QString());
            } else {
                // Marked before success is logged, so a failed mark leaves no success row.
                conexao_.Banco().marcaBiometria(colaborador.pis, conexao_.IdColetor(),
                                                QStringLiteral("ENVIADA"));
                conexao_.GravaLogUsuario(colaborador.idColaborador, EnviarBiometria, true, QString());
                conexao_.GravaLog(QStringLiteral("Digital enviada!"));
            }
        } catch (const ErroSistema& e) {
            conexao_.GravaLog(QStringLiteral("Falha ao enviar biometria. Mensagem: ") + e.mensagem());
        }
        // Outside the try, so an employee whose result could not be recorded is passed too and the
        // sending goes on.
        ++posicao_;
        if (EnviaDigitais())
            return;
    }
    conexao_.GravaLog(QStringLiteral("TODAS DIGITAIS ENVIADAS"));
    conexao_.FimDaTarefa();
}
