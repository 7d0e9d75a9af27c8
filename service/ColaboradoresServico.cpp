/*
 * Sends a clock its pending employee operations one request at a time, each answer releasing the
 * next. iniciaCiclo builds the queue listaOperacoes_ and EnviaColaboradores sends its head, which
 * stays at the head while the request is out, so that respostaEnvio knows which operation the
 * answer belongs to. The answer is logged, an accepted operation is written to tbcolabrep, the
 * head is dropped and the next one goes, until the queue is empty and terminaCiclo hands the
 * connection back. Counts of deletions sent and of employees refused live as long as this object,
 * across cycles.
 */
#include "service/ColaboradoresServico.h"

#include "core/util/Erros.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "service/BancoServico.h"
#include "service/TSockThread.h"

namespace {

constexpr int MaximoExclusoes = 5;
// Counts as success for a deletion, since the clock already lacks the employee; for other
// operations it is a refusal.
constexpr int UsuarioNaoCadastrado = 22;
const QString Incluir = QStringLiteral("INCLUIR");
const QString Alterar = QStringLiteral("ALTERAR");
const QString Excluir = QStringLiteral("EXCLUIR");

// An empty result marks an unknown operation word; MontaListaColaboradores relies on that to leave
// such rows out.
QString Letra(const QString& operacao)
{
    if (operacao == Incluir)
        return QStringLiteral("I");
    if (operacao == Alterar)
        return QStringLiteral("A");
    if (operacao == Excluir)
        return QStringLiteral("E");
    return {};
}

// The EU data for the log: the PIS field omitted.
QString SemPis(QString dados)
{
    // The PIS lies between the first two '[': "X[123[Y" becomes "X[<PIS omitido>[Y". With fewer
    // than two, fecha is -1 and the text stays as it is. The parameter is a copy, so the data to
    // be sent keeps its PIS.
    const qsizetype abre = dados.indexOf(u'[');
    const qsizetype fecha = abre < 0 ? -1 : dados.indexOf(u'[', abre + 1);
    if (fecha > abre)
        dados.replace(abre + 1, fecha - abre - 1, QStringLiteral("<PIS omitido>"));
    return dados;
}

} // namespace

ColaboradoresServico::ColaboradoresServico(TSockThread& conexao) : conexao_(conexao)
{
    // Both handlers capture this, so the object must outlive any call the connection makes to
    // them.
    conexao_.defineTarefa(TSockThread::Colaboradores, [this](TSockThread&) { return iniciaCiclo(); });
    conexao_.defineResposta(CMD_ENVIAFUNC, [this](const QByteArray& p) { respostaEnvio(p); });
}

QString ColaboradoresServico::DescricaoOperacao(const QString& operacao)
{
    if (operacao == Incluir)
        return QStringLiteral("Inclusão");
    if (operacao == Alterar)
        return QStringLiteral("Alteração");
    if (operacao == Excluir)
        return QStringLiteral("Exclusão");
    return {};
}

bool ColaboradoresServico::iniciaCiclo()
{
    // Read before the build, so that a change committed during it counts as a later one.
    const std::optional<qint64> versao = conexao_.Banco().versaoListas();
    // Without a version the list is built every time. With one equal to the stored version, the
    // build is skipped and listaOperacoes_ is still the empty list of that earlier cycle. The
    // stored version is dropped before the build, so a failed build or a list with operations
    // leaves none behind.
    if (!versao || versao != versaoSemOperacoes_) {
        versaoSemOperacoes_.reset();
        try {
            MontaListaColaboradores();
        } catch (const ErroSistema& e) {
            conexao_.GravaLog(QStringLiteral("Falha ao montar lista de colaboradores. Mensagem - ") +
                              e.mensagem());
            return false;
        }
        if (listaOperacoes_.isEmpty())
            versaoSemOperacoes_ = versao;
    }
    if (listaOperacoes_.isEmpty()) {
        conexao_.GravaLog(QStringLiteral("Sem lista de colaboradores para enviar"));
        return false;
    }
    conexao_.GravaLog(QStringLiteral("Iniciando envio de colaboradores"));
    if (EnviaColaboradores())
        return true;
    conexao_.AdiaPrazo(TSockThread::Colaboradores);
    return false;
}

void ColaboradoresServico::MontaListaColaboradores()
{
    listaOperacoes_.clear();
    for (const TListaColaboradores& e : conexao_.Banco().listaColaboradores(conexao_.IdColetor())) {
        // The Letra test matters for a change alone, as the other two words have already matched:
        // "ALTERAR" with reenviar passes, an unknown word with reenviar does not. Refused rows
        // stay out of the queue, so a list of nothing but refusals counts as empty.
        const bool pendente =
            e.operacao == Incluir || e.operacao == Excluir || (e.reenviar && !Letra(e.operacao).isEmpty());
        if (pendente && !e.recusa.isEmpty())
            recusa(e);
        else if (pendente)
            listaOperacoes_.append({e.idcolaborador, e.nome, e.pis, e.matricula, e.operacao, e.usadigital});
    }
}

void ColaboradoresServico::recusa(const TListaColaboradores& e)
{
    conexao_.AvisaRecusa(QStringLiteral("colaborador|%1").arg(e.idcolaborador),
                         QStringLiteral("Colaborador %1 - %2 não enviado (%3): %4")
                             .arg(e.matricula.trimmed(), e.nome.trimmed(), e.operacao, e.recusa));
    // The notice above is given at every build, the log row once per employee for the life of this
    // object.
    if (recusados_.contains(e.idcolaborador))
        return;
    recusados_.insert(e.idcolaborador);
    conexao_.GravaLogUsuario(e.idcolaborador, DescricaoOperacao(e.operacao), false, {});
}

bool ColaboradoresServico::EnviaColaboradores()
{
    while (!listaOperacoes_.isEmpty()) {
        // The loop goes round again only for operations dropped without a request; the first one
        // sent ends it, and respostaEnvio calls back for the next.
        const TOperacao op = listaOperacoes_.first();
        QString dados;
        try {
            Prisma::ColaboradorPrisma colaborador{
                Letra(op.operacao), op.pis,       op.nome,
                op.usadigital,      op.matricula, conexao_.Banco().codigosReferencia(op.idcolaborador)};
            dados = Prisma::DadosColaborador(colaborador);
        } catch (const ErroSistema& e) {
            conexao_.GravaLog(QStringLiteral("NÃO FOI POSSÍVEL ENVIAR COLABORADOR ") + op.nome +
                              QStringLiteral(". ") + e.mensagem());
            conexao_.GravaLogUsuario(op.idcolaborador, DescricaoOperacao(op.operacao), false, {});
            RemovePrimeiraOperacao();
            continue;
        }
        if (op.operacao == Excluir) {
            int& tentativas = tentativasExclusao_[op.idcolaborador];
            // Counted when sent, not when refused, so a deletion left without an answer counts
            // too. Sends 1 to 5 go out; at the sixth try the count is 5 and the operation is
            // dropped. An accepted operation of the employee clears the count.
            if (tentativas >= MaximoExclusoes) {
                conexao_.GravaLog(QStringLiteral("Operação de EXCLUIR fracassou. Ignorando operação atual."));
                RemovePrimeiraOperacao();
                continue;
            }
            ++tentativas;
            conexao_.GravaLog(QStringLiteral("Operação de EXCLUIR, tentativa %1").arg(tentativas));
        }
        conexao_.GravaLog(QStringLiteral("Enviando colaborador ") + op.nome);
        conexao_.GravaLog(QStringLiteral("Enviando colaborador ") + op.nome + QStringLiteral(" (") +
                          op.operacao + u')');
        conexao_.GravaLog(QStringLiteral("Enviando colaborador: ") + SemPis(dados));
        conexao_.AdiaPrazo(TSockThread::AFD);
        conexao_.EnviaRequisicao(CMD_ENVIAFUNC, QByteArrayLiteral("0+EU+00+") + dados.toLatin1());
        return true;
    }
    return false;
}

void ColaboradoresServico::RemovePrimeiraOperacao()
{
    if (!listaOperacoes_.isEmpty())
        listaOperacoes_.removeFirst();
}

void ColaboradoresServico::respostaEnvio(const QByteArray& payload)
{
    if (listaOperacoes_.isEmpty()) {
        terminaCiclo();
        return;
    }
    const TOperacao op = listaOperacoes_.first();
    const Prisma::RespostaPrisma resposta = Prisma::LeResposta(payload, DigitosCodigo);
    // The code as the clock wrote it, kept as text so that one that is not a number can still be
    // logged.
    const QString motivo = QString::fromLatin1(payload.mid(6, DigitosCodigo));
    conexao_.GravaLogUsuario(op.idcolaborador, DescricaoOperacao(op.operacao), resposta.codigo == 0, motivo);
    try {
        const bool excluido = op.operacao == Excluir && resposta.codigo == UsuarioNaoCadastrado;
        // Tested first because the branches below dereference the code.
        if (!resposta.codigo) {
            conexao_.GravaLog(QStringLiteral("Retorno do relógio foi inválido; \"") + motivo +
                              QStringLiteral("\". Mensagem: o código não é um número"));
        } else if (resposta.codigo == 0 || excluido) {
            conexao_.GravaLog(resposta.codigo == 0 ? QStringLiteral("Colaborador enviado")
                                                   : QStringLiteral("Colaborador não estava no relógio: ") +
                                                         conexao_.MensagemRetorno(*resposta.codigo));
            tentativasExclusao_.remove(op.idcolaborador);
            // The clock has already carried out the operation, so a failure here is logged and the
            // queue goes on.
            try {
                if (op.operacao == Excluir)
                    conexao_.Banco().removeColaborador(op.pis, conexao_.IdColetor());
                else
                    conexao_.Banco().confirmaColaborador(op.pis, conexao_.IdColetor());
            } catch (const ErroSistema& e) {
                conexao_.GravaLog(QStringLiteral("Falha ao atualizar colabrep. Mensagem: ") + e.mensagem());
            }
        } else {
            conexao_.GravaLog(QStringLiteral("NÃO FOI POSSÍVEL ENVIAR COLABORADOR. RETORNO: ") +
                              conexao_.MensagemRetorno(*resposta.codigo));
        }
        // The head goes whatever the answer was: a refused operation is not repeated within the
        // cycle and cannot hold up those behind it.
        RemovePrimeiraOperacao();
        if (!EnviaColaboradores())
            terminaCiclo();
    } catch (const ErroSistema& e) {
        // The task must still be ended here; operations left in the queue are cleared by the next
        // build.
        conexao_.GravaLog(QStringLiteral("Falha ao executar proximo registro. Mensagem: ") + e.mensagem());
        terminaCiclo();
    }
}

void ColaboradoresServico::terminaCiclo()
{
    conexao_.AdiaPrazo(TSockThread::Colaboradores);
    conexao_.FimDaTarefa();
}
