#pragma once

#include "tests/fakes/prisma/MemoriaPrisma.h"

#include <QSet>

// What a fake Hexa-family clock holds: the Prisma-family memory, templates of the
// per-finger (B1000) form, and record lines of the 671 layout.
struct MemoriaHexa : MemoriaPrisma
{
    QMap<QString, QMap<int, QString>> digitaisPorDedo; // template text by matricula and finger (from 0)
    QSet<int> registrosOmitidos;                       // NSRs an RR reply leaves out

    // Adds `quantidade` punch records (type 3) of the 671 layout after the highest NSR.
    void adicionaMarcacoes671(int quantidade, const QString& cpf = QStringLiteral("012345678901"));
};
