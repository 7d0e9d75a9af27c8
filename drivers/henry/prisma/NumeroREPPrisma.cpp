#include "drivers/henry/prisma/NumeroREPPrisma.h"

#include "core/db/ServicosBanco.h"
#include "core/util/Erros.h"
#include "drivers/afd/GravaArquivoAFD.h"
#include "drivers/henry/prisma/ComandosPrisma.h"
#include "drivers/henry/prisma/TrocaPrisma.h"

namespace Prisma {

namespace {

const QString ChaveNumeroREP = QStringLiteral("NR_REP");

// Writes the number into the clock's settings row, adding the row when there is none.
void GuardaNumeroREP(ContextoPrisma& contexto, const QString& numero)
{
    // A fixed table name of the family, never outside input.
    const QString tabela = contexto.familia.TabelaConfiguracao();
    const QString passo = QStringLiteral("Gravando o número do REP");
    QSqlQuery existe = ExecutaSQL(contexto.db, passo,
                                  QStringLiteral("select count(*) from %1 where idcoletor = :pidcoletor").arg(tabela),
                                  {{"pidcoletor", contexto.idColetor}});
    const bool temLinha = existe.next() && existe.value(0).toInt() > 0;
    const QString sql = temLinha ? QStringLiteral("update %1 set nr_rep = :pnr where idcoletor = :pidcoletor")
                                 : QStringLiteral("insert into %1 (idcoletor, nr_rep) values (:pidcoletor, :pnr)");
    ExecutaSQL(contexto.db, passo, sql.arg(tabela), {{"pidcoletor", contexto.idColetor}, {"pnr", numero}});
}

} // namespace

std::optional<QString> NumeroREPDaColeta(ContextoPrisma& contexto, const QString& conhecido)
{
    if (NumeroREPInformado(conhecido))
        return conhecido;
    const auto resposta = Pede(contexto.troca, RequisicaoRC(DadosChaves({ChaveNumeroREP})));
    if (!resposta)
        return std::nullopt;
    if (*resposta->codigo != 0) {
        contexto.troca.MensagemRetorno(*resposta->codigo);
        return std::nullopt;
    }
    QString numero;
    for (const auto& [chave, valor] : LeConfiguracoes(resposta->dados)) {
        if (chave.trimmed() == ChaveNumeroREP)
            numero = valor.trimmed();
    }
    if (!NumeroREPInformado(numero))
        throw ErroSistema(QStringLiteral("O equipamento não informou o número do REP: o arquivo AFD não foi "
                                         "gerado."));
    GuardaNumeroREP(contexto, numero);
    return numero;
}

} // namespace Prisma
