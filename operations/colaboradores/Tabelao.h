#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One row of the all-clocks employee query: an employee and an active clock with the
// operation that brings the clock in line.
struct LinhaTabelao
{
    QString pis;
    QString matricula;
    QString nome;
    int idcoletor = 0;
    QString descricao; // of the clock
    int iddepto = 0;   // of the employee
    QString proximidade;
    QString usadigital;
    QString operacao; // "Inclusão", "Edição" or "Exclusão"
    QString demitido;
    int idcolaborador = 0;
};

// The employees an active clock must hold or lose, by name: those of a company linked to
// the clock, those the clock holds while it is linked to another company, and those
// authorised one by one, unless suspended for it ("Inclusão" or, when the clock holds
// the PIS, "Edição"); the suspended ones the clock holds ("Exclusão"). A clock whose
// department exists keeps only the employees of that department. An inactive or unknown
// clock gives none. Throws ErroBanco.
QList<LinhaTabelao> MontaTabelao(const QSqlDatabase& banco, int idColetor);
