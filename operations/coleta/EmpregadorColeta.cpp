/*
 * Builds the query that finds the companies linked to a clock and turns its result into the
 * employer data of an AFD header. The model decides which table supplies the REP number, and the
 * reader then copies the first row, column by column, into a record for the AFD code.
 */
#include "operations/coleta/EmpregadorColeta.h"

#include "core/data/Dataset.h"
#include "core/relogios/ModelosRelogio.h"
#include "drivers/afd/ColetaAFD.h"

#include <QSqlField>
#include <QSqlRecord>

std::optional<QString> SqlLocalizaEmpresa(const QString& modelo)
{
    // Where the REP number comes from, and the join that brings it.
    struct Origem
    {
        QString coluna;
        QString juncao;
    };
    const auto configuracao = [](const char* tabela) {
        return Origem{QStringLiteral("cfg.nr_rep as codigocoletor"),
                      QStringLiteral(" left join %1 cfg with (nolock) on cfg.idcoletor = c.idcoletor")
                          .arg(QLatin1String(tabela))};
    };
    std::optional<Origem> origem;
    if (modelo == Modelo::PRISMA)
        origem = configuracao("tbconfigprisma");
    else if (modelo == Modelo::REPSUP || modelo == Modelo::REPSUP671)
        origem = configuracao("tbconfigrepsup");
    else if (modelo == Modelo::HEXA || modelo == Modelo::SFADV || modelo == Modelo::COMPAC)
        origem = configuracao("tbconfighexa");
    else if (modelo == Modelo::CLASS || modelo == Modelo::CI671 || modelo == Modelo::TOPD)
        origem = Origem{QStringLiteral("c.codigocoletor"), {}};
    else if (modelo == Modelo::M7X)
        origem = Origem{};
    if (!origem)
        return std::nullopt;
    // For PRISMA, %1 becomes ", cfg.nr_rep as codigocoletor" and %2 the join on tbconfigprisma;
    // for 7X both are empty. The order makes the company with the lowest idempresa the first row,
    // the one used for the header.
    return QStringLiteral("select e.*, c.idcoletor, c.descricao%1 from tbempresa e with (nolock)"
                          " inner join tbempresarep er with (nolock) on er.idempresa = e.idempresa"
                          " inner join tbcoletor c with (nolock) on c.idcoletor = er.idcoletor%2"
                          " where c.idcoletor = :pidcoletor order by e.idempresa")
        .arg(origem->coluna.isEmpty() ? QString() : QStringLiteral(", ") + origem->coluna, origem->juncao);
}

EmpregadorAFD EmpregadorDaConsulta(const Dataset& consulta)
{
    // Stays without fields when the query is closed or has no rows.
    QSqlRecord registro;
    if (consulta.ativo() && !consulta.vazio()) {
        const QStringList campos = consulta.campos();
        for (int i = 0; i < campos.size(); ++i) {
            QSqlField campo(campos[i]);
            campo.setValue(consulta.valorEm(0, i));
            registro.append(campo);
        }
    }
    return EmpregadorDoRegistro(registro);
}
