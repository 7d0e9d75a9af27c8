/*
 * Moves employees between a clock and the database in both directions. Receiving asks for the user
 * count, fetches the users one by one by position and hands each to the clock's family; the
 * storing steps are to find or add the employee, link him to the clock and add his reference
 * codes. Sending builds one EU record from the stored employee and ends with the reply's code.
 * Rows are read and written through the shared datasets of TdmDados, so a reference to one shows
 * whatever was opened in it last.
 */
#include "drivers/henry/prisma/ColaboradoresPrisma.h"

#include "core/data/ColaboradorDoRelogio.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/util/Erros.h"
#include "drivers/henry/prisma/DadosPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"

namespace Prisma {

ColaboradorMantido MantemColaboradorRecebido(TdmDados& dados, int idColetor, bool porCpf, const QString& documento,
                                             int idEmpresa, const ColaboradorPrisma& recebido,
                                             const QList<QPair<QString, QString>>& documentos)
{
    // Padded to 20 characters: "123" becomes seventeen zeros and 123. A longer matricula is kept
    // whole, as rightJustified cuts only when told to.
    const QString matricula = recebido.matricula.rightJustified(20, u'0');
    const bool comNome = !recebido.nome.trimmed().isEmpty();

    const CandidatosMatricula candidatos = CandidatosDoDocumento(dados.banco(), idColetor, porCpf, documento);
    const std::optional<int> achado = candidatos.unico();
    // Three cases part here. No candidate goes on to the insert below, a single choice goes on to
    // the name update, and several without a choice stop before any row is edited. Without this
    // test the last case would reach the insert and add one more employee with the same document.
    if (!candidatos.todos.isEmpty() && !achado)
        throw UsuarioRecusado(QStringLiteral("%1: o %2 pertence a mais de um colaborador e o relógio não está ligado "
                                             "à empresa de um só deles; não recebido.")
                                  .arg(recebido.nome.trimmed(), porCpf ? QStringLiteral("CPF") : QStringLiteral("PIS")));
    Dataset& colaborador = *dados.tbcolaborador;
    if (achado) {
        Abre(colaborador, {{"pidcolaborador", *achado}});
        const QString nome = colaborador.texto(QStringLiteral("nome"));
        // A blank stored name stays blank, since both names must have text. Comparing them trimmed
        // saves a write when they differ only in outer spaces; what is written is the name as
        // received.
        if (comNome && !nome.trimmed().isEmpty() && nome.trimmed() != recebido.nome.trimmed()) {
            colaborador.editar();
            colaborador.setCampo(QStringLiteral("nome"), recebido.nome);
            Grava(colaborador, matricula);
        }
    } else if (comNome) {
        // The dataset is opened with key -1 to have it ready for an insert, not to find someone.
        Abre(colaborador, {{"pidcolaborador", -1}});
        colaborador.inserir();
        colaborador.setCampo(QStringLiteral("matricula"), matricula);
        colaborador.setCampo(QStringLiteral("idempresa"), idEmpresa);
        colaborador.setCampo(QStringLiteral("status"), QStringLiteral("BROWSE"));
        colaborador.setCampo(QStringLiteral("nome"), recebido.nome);
        for (const auto& [coluna, valor] : documentos)
            colaborador.setCampo(coluna, valor);
        colaborador.setCampo(QStringLiteral("usadigital"),
                             recebido.biometria ? QStringLiteral("S") : QStringLiteral("N"));
        Grava(colaborador, matricula);
    } else {
        // Nobody holds the document and the clock gave no name to add him under: nothing is
        // written, and the id of 0 tells GravaReferenciasRecebidas to do nothing.
        return {};
    }
    // A new employee's idcolaborador is not set above, so it is read from the row after Grava. The
    // pis is the row's own, which the caller needs when the lookup went by CPF.
    return {colaborador.inteiro(QStringLiteral("idcolaborador")), colaborador.texto(QStringLiteral("pis"))};
}

void VinculaColaboradorRelogio(TdmDados& dados, int idColetor, const QString& pis, const QDateTime& agora,
                               const QString& matricula)
{
    const QString coletor = QString::number(idColetor);
    // The link is looked up by pis and clock together, so receiving the same user again adds no
    // second row and keeps the datahora of the first.
    Dataset& colabRep = Abre(*dados.tbColabREP, {{"ppis", pis}, {"pcodigocoletor", coletor}});
    if (!colabRep.vazio())
        return;
    colabRep.inserir();
    colabRep.setCampo(QStringLiteral("pis"), pis);
    colabRep.setCampo(QStringLiteral("codigocoletor"), coletor);
    colabRep.setCampo(QStringLiteral("datahora"), agora);
    Grava(colabRep, matricula);
}

void GravaReferenciasRecebidas(TdmDados& dados, int idColaborador, const QString& matricula,
                               const QStringList& codigos)
{
    if (idColaborador <= 0)
        return;
    for (const QString& codigo : codigos) {
        // Looked up anew for each code, so that one already stored is passed over and a repeated
        // reception adds only what is missing.
        Dataset& referencia =
            Abre(*dados.tbReferencia, {{"pidcolaborador", idColaborador}, {"pcodigoref", codigo}});
        if (!referencia.vazio())
            continue;
        referencia.inserir();
        referencia.setCampo(QStringLiteral("idcolaborador"), idColaborador);
        referencia.setCampo(QStringLiteral("codigoref"), codigo);
        Grava(referencia, matricula);
    }
}

void GravaColaboradorRecebido(TdmDados& dados, int idColetor, int idEmpresa,
                              const ColaboradorPrisma& recebido, const QDateTime& agora)
{
    // The same padded value serves for the lookup, the new row and the link; an 11-digit PIS gets
    // one zero in front.
    const QString pis = recebido.pis.rightJustified(12, u'0');
    const QString matricula = recebido.matricula.rightJustified(20, u'0');
    const ColaboradorMantido mantido = MantemColaboradorRecebido(dados, idColetor, false, pis, idEmpresa, recebido,
                                                                 {{QStringLiteral("pis"), pis}});
    // The link needs only the PIS and the clock, so it is added even when no employee was kept;
    // the reference codes need his key. A refused user leaves by exception before both.
    VinculaColaboradorRelogio(dados, idColetor, pis, agora, matricula);
    GravaReferenciasRecebidas(dados, mantido.idColaborador, matricula, recebido.referencias);
}

void RecebeColaboradores(ContextoPrisma& contexto, TdmDados& dados, int idEmpresa)
{
    TrocaPrisma& troca = contexto.troca;
    Protegido(troca, [&] {
        const std::optional<int> pedida = PedeQuantidade(contexto, QStringLiteral("U"));
        if (!pedida)
            return;
        const int quantidade = *pedida;
        contexto.progresso(0, quantidade);
        // Positions start at 0: a count of 3 asks for 0, 1 and 2 and reports progress 1, 2 and 3.
        // Each user is handed on before the next is asked for, so a stop midway leaves the earlier
        // ones dealt with.
        for (int posicao = 0; posicao < quantidade; ++posicao) {
            const auto resposta = Pede(troca, RequisicaoRU(posicao));
            if (!resposta)
                return;
            if (*resposta->codigo != 0) {
                troca.MensagemRetorno(*resposta->codigo);
                return;
            }
            const ColaboradorPrisma recebido = LeColaborador(resposta->dados);
            // Caught inside the loop, a refused user costs only himself and the next is still
            // asked for. Other errors pass through to Protegido and end the loop. A user without
            // PIS is skipped but still counts in the progress.
            try {
                if (!recebido.pis.isEmpty())
                    contexto.familia.GravaColaborador(dados, contexto.idColetor, idEmpresa, recebido,
                                                      contexto.agora());
            } catch (const UsuarioRecusado& e) {
                contexto.avisa({e.mensagem()});
            }
            contexto.progresso(posicao + 1, quantidade);
        }
        troca.MensagemRetorno(0);
    });
}

QString MontaColaborador(TdmDados& dados, int idColaborador, const QString& matricula, bool exclusao,
                         std::optional<bool> biometria, const FamiliaPrisma& familia)
{
    Dataset& achado = AchaColaborador(dados, matricula, idColaborador);
    ColaboradorPrisma colaborador;
    colaborador.operacao = exclusao ? QStringLiteral("E") : QStringLiteral("I");
    colaborador.pis = familia.DocumentoEnviado(dados, achado);
    colaborador.nome = achado.texto(QStringLiteral("nome"));
    // A flag given by the caller wins even when it is false. Without one, only an exact "S" turns
    // biometrics on, so an empty usadigital counts as off.
    colaborador.biometria = biometria.value_or(achado.texto(QStringLiteral("usadigital")) == u"S");
    colaborador.matricula = matricula;
    Dataset& referencias =
        Abre(*dados.qyCodReferencia,
             {{"pmatricula", matricula}, {"pidcolaborador", achado.campo(QStringLiteral("idcolaborador"))}});
    for (int i = 0; i < referencias.registros(); ++i) {
        referencias.irPara(i);
        const QString codigo = referencias.texto(QStringLiteral("codigoref"));
        if (!codigo.isEmpty())
            colaborador.referencias.append(codigo);
    }
    return DadosColaborador(colaborador);
}

void EnviaColaboradores(ContextoPrisma& contexto, TdmDados& dados, int idColaborador,
                        const QString& matricula, bool exclusao, std::optional<bool> biometria)
{
    TrocaPrisma& troca = contexto.troca;
    Protegido(troca, [&] {
        // The record is built before Pede runs, so an employee not found or a value that cannot be
        // sent raises its error with nothing sent, and inside Protegido.
        const auto resposta =
            Pede(troca, RequisicaoEU(MontaColaborador(dados, idColaborador, matricula, exclusao, biometria,
                                                      contexto.familia)));
        if (resposta)
            troca.MensagemRetorno(*resposta->codigo);
    });
}

} // namespace Prisma
