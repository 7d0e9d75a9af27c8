/*
 * Moves fingerprint templates between a Prisma clock and the tbdigitais table, and lists or
 * deletes those in the clock. Each operation on the clock runs inside Protegido, asks through Pede
 * and ends with MensagemRetorno; when Pede gives no reply, it returns without reporting a code of
 * its own. Templates are binary on the wire and hexadecimal text in the database, so receiving and
 * sending convert in opposite directions. Storing happens in a single transaction that also
 * updates the marks telling other clocks about the change.
 */
#include "drivers/henry/prisma/DigitaisPrisma.h"

#include "core/data/ColaboradorDoRelogio.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/db/Transacao.h"
#include "drivers/henry/prisma/DadosPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cctype>

namespace Prisma {

namespace {

constexpr int SemDigital = 122;
const QString TipoEquipamentoPrisma = QStringLiteral("PRISMA");

// exec() reports failure only through its result. Turning that into an exception keeps later
// statements from running and, inside a transaction, leaves before confirma() is reached.
void Executa(QSqlQuery& q, const QString& passo)
{
    if (!q.exec())
        throw ErroBanco(passo, q.lastError());
}

// QByteArray::fromHex skips invalid characters instead of failing, so a damaged text must be
// caught before it. The cast to uchar is needed because isxdigit is undefined for negative char
// values. An empty text passes, so the caller checks the length too.
bool Hexadecimal(const QByteArray& texto)
{
    return std::all_of(texto.cbegin(), texto.cend(), [](char c) { return std::isxdigit(uchar(c)) != 0; });
}

} // namespace

void ListaDigitais(ContextoPrisma& contexto, QList<DigitalEquipamentoPrisma>& lista)
{
    TrocaPrisma& troca = contexto.troca;
    Protegido(troca, [&] {
        const std::optional<int> pedida = PedeQuantidade(contexto, QStringLiteral("D"));
        if (!pedida)
            return;
        const int quantidade = *pedida;
        if (contexto.familia.GuardaQtdDigitais()) {
            QSqlQuery atualiza(contexto.db);
            atualiza.prepare(
                QStringLiteral("update tbcoletor set qtddigitais = :pqtd where idcoletor = :pidcoletor"));
            atualiza.bindValue(QStringLiteral(":pqtd"), quantidade);
            atualiza.bindValue(QStringLiteral(":pidcoletor"), contexto.idColetor);
            atualiza.exec(); // only informative: a failure does not stop the listing
        }

        contexto.progresso(0, quantidade);
        // Both variables live outside the page loop, so a run of the same matrícula split between
        // two pages goes on counting. The entries 77, 77, 88 receive the ordinals 1, 2, 1.
        QString anterior;
        int ordinal = 0;
        // listadas is both the number of entries received and the position of the next page. With
        // 120 templates and full pages, the requests start at 0, 50 and 100.
        for (int listadas = 0; listadas < quantidade;) {
            const auto pagina = Pede(troca, RequisicaoListaDigitais(listadas));
            if (!pagina)
                return;
            if (*pagina->codigo != 0) {
                troca.MensagemRetorno(*pagina->codigo);
                return;
            }
            const std::optional<QStringList> matriculas = LeListaDigitais(pagina->dados);
            // An empty page would leave listadas unchanged and repeat the same request forever.
            // The listing stops with what it has and still ends with code 0.
            if (!matriculas || matriculas->isEmpty())
                break;
            for (const QString& matricula : *matriculas) {
                ordinal = matricula == anterior ? ordinal + 1 : 1;
                anterior = matricula;
                // The lookup uses the matrícula padded with zeros to 20 digits, so "77" is
                // searched as eighteen zeros and "77"; the row shown keeps the clock's own form.
                const std::optional<int> id =
                    ColaboradorNoRelogio(contexto.db, contexto.idColetor, matricula.rightJustified(20, u'0'));
                QSqlQuery achado(contexto.db);
                achado.prepare(QStringLiteral(
                    "select nome, usadigital from tbcolaborador where idcolaborador = :pidcolaborador"));
                achado.bindValue(QStringLiteral(":pidcolaborador"), id.value_or(0));
                Executa(achado, QStringLiteral("Localizando o colaborador"));
                // Without an id the query ran with 0, and its result is ignored whatever it holds,
                // because the id is tested first.
                const bool cadastrado = id && achado.next();
                lista.append({cadastrado ? achado.value(0).toString() : QStringLiteral("NÃO CADASTRADO"),
                              matricula, ordinal, !cadastrado || achado.value(1).toString() != u"S"});
            }
            // Advances by what was received, not by the page size, so a short page does not make
            // the next request skip entries. The total may pass the announced quantity, hence the
            // limit on the progress below.
            listadas += static_cast<int>(matriculas->size());
            contexto.progresso(qMin(listadas, quantidade), quantidade);
        }
        troca.MensagemRetorno(0);
    });
}

// Separates two failures that ColaboradorNoRelogio reports alike as nothing: no candidate at all,
// and several without a single one that fits. Storing needs one certain owner, so both throw here.
int ColaboradorDaMatricula(QSqlDatabase db, int idColetor, const QString& matricula)
{
    const CandidatosMatricula c = CandidatosDaMatricula(db, idColetor, matricula);
    if (c.todos.isEmpty())
        throw ErroSistema(QStringLiteral("Colaborador de matrícula %1 não cadastrado.").arg(matricula));
    if (const std::optional<int> id = c.unico())
        return *id;
    throw ErroSistema(
        QStringLiteral("A matrícula %1 pertence a mais de um colaborador; digitais não gravadas.").arg(matricula));
}

std::optional<int> ColaboradorNoRelogio(QSqlDatabase db, int idColetor, const QString& matricula)
{
    return CandidatosDaMatricula(db, idColetor, matricula).unico();
}

void GravaDigitaisRecebidas(QSqlDatabase db, int idColetor, const DigitaisColaborador& recebidas,
                            SubstituicaoDigitais substituicao, MarcasDigitais marcas)
{
    GravaDigitaisRecebidas(db, idColetor, ColaboradorDaMatricula(db, idColetor, recebidas.matricula), recebidas,
                           substituicao, marcas);
}

// Reads the PIS and the replacement flag first, then changes templates, flag and marks together in
// one transaction. The old templates are deleted before the new ones are inserted; in the opposite
// order the wider delete would remove the rows just stored.
void GravaDigitaisRecebidas(QSqlDatabase db, int idColetor, int idColaborador, const DigitaisColaborador& recebidas,
                            SubstituicaoDigitais substituicao, MarcasDigitais marcas)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "select pis, substituirdigital from tbcolaborador where idcolaborador = :pidcolaborador"));
    q.bindValue(QStringLiteral(":pidcolaborador"), idColaborador);
    Executa(q, QStringLiteral("Localizando o colaborador"));
    if (!q.next())
        throw ErroSistema(
            QStringLiteral("Colaborador de matrícula %1 não cadastrado.").arg(recebidas.matricula));
    const QString pis = q.value(0).toString();
    // Familia always clears, whatever the employee's flag says; Marcada clears only when the flag
    // is "S", and otherwise replaces just the fingers received.
    const bool limpa = substituicao == SubstituicaoDigitais::Familia || q.value(1).toString() == u"S";
    QMap<int, QByteArray> porDedo;
    // The map keeps one template per finger: if an index comes twice, the last one wins. Index 0
    // becomes finger 1, and 384 bytes become 768 hexadecimal characters.
    for (const DigitalPrisma& digital : recebidas.digitais)
        porDedo.insert(digital.indice + 1, digital.modelo.toHex().toUpper());

    Transacao transacao(db, QStringLiteral("gravação das digitais"));
    if (limpa) {
        if (substituicao == SubstituicaoDigitais::Familia) {
            q.prepare(QStringLiteral("delete from tbdigitais where idcolaborador = :pidcolaborador and "
                                     "tipoequipamento = :ptipoequipamento"));
            q.bindValue(QStringLiteral(":ptipoequipamento"), TipoEquipamentoPrisma);
        } else {
            q.prepare(QStringLiteral("delete from tbdigitais where idcolaborador = :pidcolaborador"));
        }
        q.bindValue(QStringLiteral(":pidcolaborador"), idColaborador);
        Executa(q, QStringLiteral("Excluindo as digitais do colaborador"));
        // The flag is used up by this replacement. If it stayed "S", the next receipt in Marcada
        // mode would erase all his templates again.
        q.prepare(QStringLiteral(
            "update tbcolaborador set substituirdigital = 'N' where idcolaborador = :pidcolaborador"));
        q.bindValue(QStringLiteral(":pidcolaborador"), idColaborador);
        Executa(q, QStringLiteral("Gravando o colaborador"));
    }
    for (auto it = porDedo.cbegin(); it != porDedo.cend(); ++it) {
        // After a clearing this finds nothing; without one it removes the finger's old row, so the
        // insert does not leave two. Rows of the same finger for other equipment types stay.
        q.prepare(QStringLiteral("delete from tbdigitais where idcolaborador = :pidcolaborador and dedo = "
                                 ":pdedo and tipoequipamento = :ptipoequipamento"));
        q.bindValue(QStringLiteral(":pidcolaborador"), idColaborador);
        q.bindValue(QStringLiteral(":pdedo"), it.key());
        q.bindValue(QStringLiteral(":ptipoequipamento"), TipoEquipamentoPrisma);
        Executa(q, QStringLiteral("Excluindo a digital do dedo recebido"));
        q.prepare(
            QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) values "
                           "(:pidcolaborador, :pdedo, :ptipoequipamento, :pdigital)"));
        q.bindValue(QStringLiteral(":pidcolaborador"), idColaborador);
        q.bindValue(QStringLiteral(":pdedo"), it.key());
        q.bindValue(QStringLiteral(":ptipoequipamento"), TipoEquipamentoPrisma);
        q.bindValue(QStringLiteral(":pdigital"), it.value());
        Executa(q, QStringLiteral("Gravando as digitais do colaborador"));
    }
    // The first Fila statement has no employee placeholder, so the id is bound only when the SQL
    // contains it.
    const auto marca = [&](const QString& sql) {
        q.prepare(sql);
        q.bindValue(QStringLiteral(":pcodigocoletor"), QString::number(idColetor));
        q.bindValue(QStringLiteral(":ppis"), pis);
        if (sql.contains(QLatin1String(":pidcolaborador")))
            q.bindValue(QStringLiteral(":pidcolaborador"), idColaborador);
        Executa(q, QStringLiteral("Falha ao gravar colabrep. Mensagem "));
    };
    // The other clocks' rows of the PIS that name him: a person employed by several
    // companies has one PIS in each, and another clock may name another of them by it.
    const QString outrosRelogiosDele =
        QStringLiteral("codigocoletor <> :pcodigocoletor and pis = :ppis and exists (select 1 from "
                       "tbcolaborador c where c.idcolaborador = :pidcolaborador and %1 = 'S')")
            .arg(SqlDonoDoPis(QStringLiteral("c"), QStringLiteral("tbcolabrep.codigocoletor")));
    // Fila marks the rows even when the record brought no template, whereas Reenvio does so only
    // when at least one was stored.
    if (marcas == MarcasDigitais::Fila) {
        marca(QStringLiteral("update tbcolabrep set acaobiometria = 'RECEBIDA' where codigocoletor = "
                             ":pcodigocoletor and pis = :ppis"));
        marca(QStringLiteral("update tbcolabrep set acaobiometria = 'ENVIAR' where ") + outrosRelogiosDele);
    } else if (!porDedo.isEmpty()) {
        marca(QStringLiteral("update tbcolabrep set numenvio = 0, reenviadigital = 'S' where ") +
              outrosRelogiosDele);
    }
    // Confirming comes last, so an exception in any statement above leaves without it.
    transacao.confirma();
}

void GravaDigitaisRecebidas(TdmDados& dados, int idColetor, const DigitaisColaborador& recebidas,
                            SubstituicaoDigitais substituicao)
{
    GravaDigitaisRecebidas(dados.banco(), idColetor, recebidas, substituicao);
}

void RecebeDigitais(ContextoPrisma& contexto, TdmDados& dados, const QString& matricula)
{
    TrocaPrisma& troca = contexto.troca;
    Protegido(troca, [&] {
        const auto resposta = Pede(troca, RequisicaoDigitais(matricula));
        if (!resposta)
            return;
        // LeDigitais throws on data that does not begin with a record, so a successful reply of
        // another form skips it and only its code is reported. Storing comes before that report,
        // so a failure to store is not announced as success.
        if (*resposta->codigo == 0 && resposta->dados.startsWith('D')) {
            for (const DigitaisColaborador& recebidas : LeDigitais(resposta->dados))
                contexto.familia.GravaDigitais(dados, contexto.idColetor, recebidas);
        }
        troca.MensagemRetorno(*resposta->codigo);
    });
}

// The query may return templates of other equipment types, which are skipped. One damaged "PRISMA"
// template stops the whole sending, rather than leaving that finger out unnoticed.
std::optional<QString> MontaDigitais(TdmDados& dados, int idColaborador, const QString& matricula)
{
    Dataset& armazenadas = Abre(*dados.qyAchaDigitalPrisma, {{"pidcolaborador", idColaborador}});
    QList<QByteArray> modelos;
    for (int i = 0; i < armazenadas.registros(); ++i) {
        armazenadas.irPara(i);
        if (armazenadas.texto(QStringLiteral("tipoequipamento")) != TipoEquipamentoPrisma)
            continue;
        const QByteArray hexa = armazenadas.campo(QStringLiteral("digital")).toByteArray();
        // 768 valid digits guarantee that fromHex gives exactly the 384 bytes DadosDigitais
        // demands.
        if (hexa.size() != 2 * TamanhoDigital || !Hexadecimal(hexa))
            throw ErroSistema(QStringLiteral("A digital do dedo %1 do colaborador %2 não tem %3 dígitos "
                                             "hexadecimais.")
                                  .arg(armazenadas.texto(QStringLiteral("dedo")), matricula)
                                  .arg(2 * TamanhoDigital));
        modelos.append(QByteArray::fromHex(hexa));
    }
    if (modelos.isEmpty())
        return std::nullopt;
    return DadosDigitais(matricula, modelos);
}

void EnviaDigitais(ContextoPrisma& contexto, TdmDados& dados, int idColaborador, const QString& matricula)
{
    TrocaPrisma& troca = contexto.troca;
    Protegido(troca, [&] {
        // Building the data inside the protected block lets an error in a stored template pass
        // through Protegido, like a failure of the exchange.
        const std::optional<QString> digitais = MontaDigitais(dados, idColaborador, matricula);
        if (!digitais) {
            troca.MensagemRetorno(SemDigital);
            return;
        }
        const auto resposta = Pede(troca, RequisicaoED(*digitais));
        if (resposta)
            troca.MensagemRetorno(*resposta->codigo);
    });
}

void ExcluiDigitais(ContextoPrisma& contexto, const QString& matricula)
{
    TrocaPrisma& troca = contexto.troca;
    Protegido(troca, [&] {
        // Deleting uses the same ED command as sending; only the data differs, starting with "E]"
        // instead of "D]".
        const auto resposta = Pede(troca, RequisicaoED(DadosExclusaoDigitais(matricula)));
        if (resposta)
            troca.MensagemRetorno(*resposta->codigo);
    });
}

} // namespace Prisma
