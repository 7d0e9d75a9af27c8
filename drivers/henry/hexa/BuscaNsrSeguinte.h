#pragma once

#include <optional>

// Where a collection goes when the clock answers that it has no record of the NSR asked
// (code 113, or a batch without lines). A clock that holds a later record within the
// last NSR it announced skipped that NSR in its own numbering; one that holds none is
// not believed, since its count says otherwise. So, from the first such NSR on, the
// clock is asked for one record at NSRs growing in steps (1, 2, 4, ... past it, the last
// step at the announced last NSR): at most 2 + log2(n) requests for the n NSRs after it.
// When one is found, the collection goes back to the NSR that began the search and asks
// again: every NSR below a record found that the clock then still says it lacks (one
// request each, as a batch of one) is skipped, recorded once, and passed. When none is
// found, the collection stops and the next one asks again. No NSR past the announced
// last one is ever asked or skipped.
class BuscaNsrSeguinte
{
public:
    explicit BuscaNsrSeguinte(int ultimoNsr = 0) : ultimo_(ultimoNsr) {}

    struct Passo
    {
        enum Tipo
        {
            Pulado,   // `nsr` lies below a record the clock has: skip it
            Sonda,    // ask the clock for the record `nsr`
            Esgotado, // no record from `nsr`, where the search began, to the last NSR
        } tipo;
        int nsr = 0;
        bool operator==(const Passo&) const = default;
    };

    // The clock has no record `nsr` (the one asked for last).
    Passo semRegistro(int nsr);
    // The clock gave a reply that reaches NSR `nsr`. Returns the NSR that began the
    // search it ends, from which the collection asks again.
    std::optional<int> comRegistro(int nsr);

private:
    int ultimo_;
    int encontrado_ = 0; // the highest NSR the clock has shown it holds
    int origem_ = 0;     // where the running search began; 0 when none runs
    int sonda_ = 0;      // the NSR asked last by the search
};
