#pragma once

#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/fakes/superfacil/PaginaWebSuperfacilFake.h"

// A Superfacil clock on loopback: the Prisma-family clock answering with three-digit
// result codes (its data from character 11; on a "REPSUP671" clock the employee's
// document in RU and EU is his CPF), and its web page with the REP number.
class RelogioSuperfacilFake : public RelogioPrismaFake
{
public:
    explicit RelogioSuperfacilFake(QObject* parent = nullptr) : RelogioPrismaFake(parent)
    {
        protocolo.digitosCodigo = 3;
    }

    PaginaWebSuperfacilFake web;
};
