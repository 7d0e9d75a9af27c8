#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QStringList>

#include <optional>
#include <set>

// The doubt a collection of a clock reads at its first open place, kept in tbafdduvida (one
// row per clock) when a run ends before deciding it: the NSR asked alone now and its readings
// ("S" for "no record", "L" and the line's bytes in hexadecimal), the leap being confirmed,
// the search past the place, and how a whole-AFD clock answers once learnt.
struct DuvidaColeta
{
    int nsr = 0;
    int alvo = 0;
    QByteArray salto;     // a line saying alvo read twice at nsr
    std::set<int> vazios; // NSRs that said "no record" twice
    int achado = 0;       // the first NSR of the search that answered, and its line
    QByteArray linhaAchada;
    QStringList leituras;
    std::optional<bool> passaDoPedido;
    QByteArray depoisDoSalto; // the line after salto: the answer from alvo then tells passaDoPedido

    static DuvidaColeta em(int nsr) { return {nsr, nsr, {}, {}, 0, {}, {}, {}, {}}; }
};

// The clock's doubt; none when it has none. Throws ErroBanco.
std::optional<DuvidaColeta> LeDuvida(const QSqlDatabase& db, int idColetor);
// Replaces the clock's doubt with `duvida` (none: drops it). Throws ErroBanco.
void GravaDuvida(const QSqlDatabase& db, int idColetor, const std::optional<DuvidaColeta>& duvida);
