#include "service/DigitaisServico.h"

#include "core/util/Erros.h"
#include "drivers/henry/prisma/PacotePrisma.h"
#include "service/TSockThread.h"

namespace {

constexpr int DigitosCodigo = 3;

} // namespace

QString LogResposta(const QByteArray& payload)
{
    const qsizetype bloco = payload.indexOf('{');
    if (bloco < 1)
        return QStringLiteral("Resposta: ") + QString::fromLatin1(payload);
    return QStringLiteral("Resposta: ") + QString::fromLatin1(payload.left(bloco - 1)) +
           QStringLiteral("(%1 bytes de digitais)").arg(payload.size() - bloco + 1);
}

DigitaisServico::DigitaisServico(TSockThread& conexao) : conexao_(conexao)
{
    conexao_.defineTarefa(TSockThread::RecolherDigitais, [this](TSockThread&) { return RecebeDigitais(); });
    conexao_.defineResposta(CMD_RECEBEDIGITAL, [this](const QByteArray& p) { respostaRecebe(p); });
}

bool DigitaisServico::RecebeDigitais()
{
    QList<BancoServico::ColaboradorRecolher> fila;
    try {
        fila = conexao_.Banco().digitaisRecolher(conexao_.IdColetor());
    } catch (const ErroSistema& e) {
        conexao_.GravaLog(QStringLiteral("Falha ao processar. Mensagem: ") + e.mensagem());
        return false;
    }
    for (const BancoServico::ColaboradorRecolher& colaborador : fila) {
        int& pedidos = pedidos_[colaborador.pis];
        if (pedidos >= TentativasPorConexao)
            continue;
        ++pedidos;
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

void DigitaisServico::respostaRecebe(const QByteArray& payload)
{
    conexao_.GravaLog(LogResposta(payload));
    const Prisma::RespostaPrisma resposta = Prisma::LeResposta(payload, DigitosCodigo);
    try {
        if (resposta.codigo != 0) {
            conexao_.GravaLog(QStringLiteral("Digital não foi recolhida!"));
            conexao_.Banco().marcaBiometria(atual_.pis, conexao_.IdColetor(),
                                            QStringLiteral("FALHARECEPCAO"));
        } else if (resposta.dados.startsWith('D')) {
            trataRecebidas(resposta.dados);
        }
    } catch (const ErroSistema& e) {
        conexao_.GravaLog(QStringLiteral("Falha ao processar. Mensagem: ") + e.mensagem());
        conexao_.FimDaTarefa();
        return;
    }
    if (!RecebeDigitais())
        conexao_.FimDaTarefa();
}

void DigitaisServico::trataRecebidas(const QByteArray& dados)
{
    for (const Prisma::DigitaisColaborador& recebidas : Prisma::LeDigitais(dados)) {
        if (recebidas.matricula.rightJustified(20, u'0') != atual_.matricula.rightJustified(20, u'0'))
            throw ErroSistema(QStringLiteral("Digitais recebidas de outra matrícula: ") +
                              recebidas.matricula);
        conexao_.Banco().gravaDigitaisRecebidas(conexao_.IdColetor(), recebidas);
    }
    conexao_.GravaLogUsuario(atual_.idColaborador, QStringLiteral("Recolher biometria"), true, QString());
    conexao_.GravaLog(QStringLiteral("Digital recolhida!"));
}
