#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The employees of a matricula as a clock may name them: several companies may use one
// matricula, and a clock knows its employees by matricula alone.
struct CandidatosMatricula
{
    QList<int> todos;
    QList<int> noRelogio; // the clock holds them (tbcolabrep)
    QList<int> daEmpresa; // of a company linked to the clock (tbempresarep)

    // The one the clock names: the only one registered with the matricula, else the only
    // one the clock holds, else the only one of a company linked to the clock; none when
    // no single one fits.
    std::optional<int> unico() const;
};

// The employees of `matricula` as the clock `idColetor` names them. Throws ErroBanco.
CandidatosMatricula CandidatosDaMatricula(const QSqlDatabase& db, int idColetor, const QString& matricula);

// The employees whose PIS (`porCpf` false) or CPF is `documento`, as the clock
// `idColetor` names them: one person employed by several companies has one PIS and one
// CPF in each. Throws ErroBanco.
CandidatosMatricula CandidatosDoDocumento(const QSqlDatabase& db, int idColetor, bool porCpf,
                                          const QString& documento);

// SQL giving, for the employee `colaborador` (an alias of tbcolaborador in the
// statement), whom the clock `coletor` (an SQL expression of its idcoletor) names by his
// PIS: 'S' him (the only employee with that PIS, else the only one of a company linked
// to the clock), 'N' another employee, 'A' no single one. A person employed by several
// companies has one PIS in each; a clock holds one employee per PIS.
QString SqlDonoDoPis(const QString& colaborador, const QString& coletor);
