#pragma once

#include "core/data/Dataset.h"

// Holds a dataset's import mark at 1 for its lifetime, so its record rules rest, and
// sets it back to 0 on every way out.
class SuspendeRegras
{
public:
    explicit SuspendeRegras(Dataset& dataset) : dataset_(dataset) { dataset_.Tag = 1; }
    ~SuspendeRegras() { dataset_.Tag = 0; }
    SuspendeRegras(const SuspendeRegras&) = delete;
    SuspendeRegras& operator=(const SuspendeRegras&) = delete;

private:
    Dataset& dataset_;
};
