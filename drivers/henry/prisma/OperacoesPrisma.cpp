/*
 * Turns a driver command and the window's fields into one call of the routine that does the work.
 * Everything runs inside Protegido, so a failed check here ends the exchange with -1 just as an
 * error in the routine does. A status RQ is served first, needing no database; the other commands
 * need a selected clock, from which the ContextoPrisma they share is built.
 */
#include "drivers/henry/prisma/OperacoesPrisma.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/util/Erros.h"
#include "drivers/henry/prisma/ColaboradoresPrisma.h"
#include "drivers/henry/prisma/ColetaPrisma.h"
#include "drivers/henry/prisma/TextosPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"

using namespace Prisma;

namespace {

const QString Exclusao = QStringLiteral("Exclusão");

// A template because the two lists have different row types. The reference points into the list,
// so it holds only while the list is unchanged.
template <typename Linha> const Linha& LinhaDaLista(const QList<Linha>* lista, int indice)
{
    // A null list is reported like a bad index. The message counts from 1: index 3 in a list of
    // three rows gives "A linha 4".
    if (!lista || indice < 0 || indice >= lista->size())
        throw ErroSistema(QStringLiteral("A linha %1 da lista não existe.").arg(indice + 1));
    return (*lista)[indice];
}

// RQ with a key other than R, U and D: the status line of the reply.
void LeStatusPrisma(TrocaPrisma& troca, const FamiliaPrisma& familia, const QString& parametro,
                    QStringList& mmStatus)
{
    const auto resposta = Pede(troca, RequisicaoRQ(parametro));
    if (!resposta)
        return;
    const StatusPrisma status = familia.LeStatus(resposta->dados);
    const QString linha = LinhaStatus(status.chave);
    // A key without a status line adds nothing, yet its code is still reported below. The list is
    // filled first because MensagemRetorno ends the exchange.
    if (!linha.isEmpty())
        mmStatus.append(linha + status.valor);
    troca.MensagemRetorno(*resposta->codigo);
}

// ED from the list: the employee of row IndiceLista, which then moves to the first
// row of the next employee, so that a list of one row per template sends each
// employee once.
LinhaListaPrisma LinhaDoGrupo(CamposPrisma& campos)
{
    const LinhaListaPrisma linha = LinhaDaLista(&campos.ListaOrigem, campos.IndiceLista);
    // With matriculas 7, 7, 9 and the index at 0, row 0 is returned and the index stops at 2. Only
    // neighbouring rows are grouped, so equal matriculas must be adjacent in the list.
    do
        ++campos.IndiceLista;
    while (campos.IndiceLista < campos.ListaOrigem.size() &&
           campos.ListaOrigem[campos.IndiceLista].matricula == linha.matricula);
    return linha;
}

} // namespace

void ExecutaOperacao(TrocaPrisma& troca, TdmDados* dados, const QString& comando, const QString& parametro,
                     CamposPrisma& campos, QStringList& mmStatus,
                     const std::function<void(int posicao, int maximo)>& progresso,
                     const FamiliaPrisma& familia)
{
    mmStatus.clear();
    Protegido(troca, [&] {
        const QString letra = parametro.left(1);
        // The first character decides, so an empty parameter also counts as a status request.
        // `dados` may be null only on this path.
        if (comando == u"RQ" && letra != u"R" && letra != u"U" && letra != u"D") {
            LeStatusPrisma(troca, familia, parametro, mmStatus);
            return;
        }
        // Checked before the clock, so an unknown command is named even when no equipment is
        // selected. The branches below rely on just these four commands getting through.
        if (comando != u"RQ" && comando != u"EU" && comando != u"ED" && comando != u"RD")
            throw ErroSistema(QStringLiteral("Comando não suportado pelo driver: %1").arg(comando));
        // The order matters: each test uses what the one before it has proved to exist.
        if (!dados || !dados->tbColetor->ativo() || dados->tbColetor->vazio())
            throw ErroSistema(QStringLiteral("Nenhum equipamento selecionado."));
        // Fields not named here keep their defaults, among them `agora`. Notices go straight into
        // mmStatus.
        ContextoPrisma contexto{.troca = troca,
                                .db = dados->banco(),
                                .idColetor = dados->tbColetor->inteiro(QStringLiteral("idcoletor")),
                                .progresso = progresso,
                                .familia = familia,
                                .avisa = [&mmStatus](const QStringList& avisos) { mmStatus << avisos; }};

        // Here the letter can only be R, U or D, so the last two branches both belong to D: the
        // first refuses a missing list, the second fills it.
        if (comando == u"RQ") {
            if (letra == u"R")
                RecebeAFD(contexto, campos.TamanhoLote, campos.Coleta);
            else if (letra == u"U")
                RecebeColaboradores(contexto, *dados, campos.IdEmpresa);
            else if (!campos.lvDigitaisEquipamento)
                throw ErroSistema(QStringLiteral("A lista de digitais do equipamento não foi informada."));
            else
                ListaDigitais(contexto, *campos.lvDigitaisEquipamento);
        } else if (comando == u"EU") {
            if (campos.ModoColaborador) {
                EnviaColaboradores(contexto, *dados, campos.IdColaborador, campos.MatriculaColaborador,
                                   campos.OperacaoColaborador == Exclusao);
            } else {
                // IndiceLista stays where it is for EU; only ED from ListaOrigem moves it.
                const LinhaListaPrisma& linha = LinhaDaLista(&campos.ListaOrigem, campos.IndiceLista);
                EnviaColaboradores(contexto, *dados, linha.idColaborador, linha.matricula,
                                   linha.operacao == Exclusao, linha.verificaDigital == u"Sim");
            }
        } else if (comando == u"ED" && campos.ModoExclusao) {
            // The row comes from the clock's template list, not from ListaOrigem, and the index is
            // not moved.
            ExcluiDigitais(contexto,
                           campos.ModoColaborador
                               ? campos.MatriculaColaborador
                               : LinhaDaLista(campos.lvDigitaisEquipamento, campos.IndiceLista).matricula);
        } else if (comando == u"ED") {
            // LinhaDoGrupo has already moved the index to the next employee when the sending
            // starts.
            const LinhaListaPrisma linha =
                campos.ModoColaborador
                    ? LinhaListaPrisma{campos.MatriculaColaborador, {}, {}, campos.IdColaborador}
                    : LinhaDoGrupo(campos);
            EnviaDigitais(contexto, *dados, linha.idColaborador, linha.matricula);
        } else {
            RecebeDigitais(contexto, *dados,
                           LinhaDaLista(campos.lvDigitaisEquipamento, campos.IndiceLista).matricula);
        }
    });
}
