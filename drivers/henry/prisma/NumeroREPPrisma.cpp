/*
 * Obtains the REP number a collection needs and keeps it per clock. NumeroREPDaColeta takes the
 * number already known or asks the clock, picks the value out of the reply with
 * NumeroREPDaResposta and stores it with GuardaNumeroREP, from where NumeroREPGuardado can read it
 * later. When a number is found the exchange is left open, so the caller still has to end it.
 */
#include "drivers/henry/prisma/NumeroREPPrisma.h"

#include "core/db/ServicosBanco.h"
#include "core/util/Erros.h"
#include "drivers/afd/GravaArquivoAFD.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"

namespace Prisma {

QString ConfiguracaoDaResposta(const QByteArray& dados, const QString& chave)
{
    // Hexa-family clocks may end the data with zeros and put "+" before the first key.
    const qsizetype zero = dados.indexOf('\0');
    QString valor;
    for (const auto& [nome, lido] : LeConfiguracoes(zero < 0 ? dados : dados.left(zero))) {
        // The loop goes on after a match, so the last of repeated keys wins. Both "NR_REP" and
        // "+NR_REP" match the key "NR_REP".
        if (nome.trimmed() == chave || nome.trimmed() == u'+' + chave)
            valor = lido.trimmed();
    }
    return valor;
}

QString NumeroREPDaResposta(const QByteArray& dados)
{
    return ConfiguracaoDaResposta(dados, ChaveNumeroREP);
}

QString ColetaSemNumeroREP(const QString& motivo, int gravados, int proximoNsr)
{
    QString texto = motivo.trimmed();
    // The format adds its own period, so a reason ending in "." or "..." must lose them first.
    while (texto.endsWith(u'.'))
        texto.chop(1);
    return QStringLiteral("%1. %2 registros gravados; a próxima coleta continua do NSR %3.")
        .arg(texto)
        .arg(gravados)
        .arg(proximoNsr);
}

void GuardaNumeroREP(const QSqlDatabase& db, const QString& tabela, int idColetor, const QString& numero)
{
    const QString passo = QStringLiteral("Gravando o número do REP");
    QSqlQuery existe = ExecutaSQL(
        db, passo, QStringLiteral("select count(*) from %1 where idcoletor = :pidcoletor").arg(tabela),
        {{"pidcoletor", idColetor}});
    // An existing row gets only nr_rep changed, which keeps its other settings; the insert is for
    // a clock with no row yet.
    const bool temLinha = existe.next() && existe.value(0).toInt() > 0;
    const QString sql = temLinha ? QStringLiteral("update %1 set nr_rep = :pnr where idcoletor = :pidcoletor")
                                 : QStringLiteral("insert into %1 (idcoletor, nr_rep) values (:pidcoletor, :pnr)");
    ExecutaSQL(db, passo, sql.arg(tabela), {{"pidcoletor", idColetor}, {"pnr", numero}});
}

QString NumeroREPGuardado(const QSqlDatabase& db, const QString& tabela, int idColetor)
{
    QSqlQuery q = ExecutaSQL(db, QStringLiteral("Lendo o número do REP"),
                             QStringLiteral("select nr_rep from %1 where idcoletor = :pidcoletor").arg(tabela),
                             {{"pidcoletor", idColetor}});
    // A row whose nr_rep is null gives an empty text too, the same as no row.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

std::optional<QString> NumeroREPDaColeta(ContextoPrisma& contexto, const QString& conhecido)
{
    // A usable known number is returned without a request to the clock or a write to the table.
    if (NumeroREPInformado(conhecido))
        return conhecido;
    const auto resposta = Pede(contexto.troca, RequisicaoRC(DadosChaves({ChaveNumeroREP})));
    if (!resposta)
        return std::nullopt;
    if (*resposta->codigo != 0) {
        contexto.troca.MensagemRetorno(*resposta->codigo);
        return std::nullopt;
    }
    const QString numero = NumeroREPDaResposta(resposta->dados);
    // Tested before storing, so an unusable answer does not replace the number already in the
    // settings row.
    if (!NumeroREPInformado(numero))
        throw ErroSistema(QStringLiteral("O equipamento não informou o número do REP: o arquivo AFD não foi "
                                         "gerado."));
    GuardaNumeroREP(contexto.db, contexto.familia.TabelaConfiguracao(), contexto.idColetor, numero);
    return numero;
}

} // namespace Prisma
