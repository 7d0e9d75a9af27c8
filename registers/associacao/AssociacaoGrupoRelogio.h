#pragma once

#include "registers/listas/SqlListas.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The marks of one login (tbselecaocolaborador, by employee) over the active employees,
// and the association of the marked employees with a clock or with every clock of a
// clock group (tbcolabcoletor). Dismissed employees and those of companies a restricted
// operator may not see are neither listed, counted, marked nor associated. Each call
// throws ErroBanco when a statement fails.
class AssociacaoGrupoRelogio
{
public:
    // 0: no filter. `texto`: the name begins with it or the matricula contains it.
    struct Filtro
    {
        int idEmpresa = 0;
        int idDepto = 0;
        int idCCusto = 0;
        QString texto;
        bool somenteSelecionados = false;
    };

    struct Linha
    {
        int idColaborador = 0;
        QString matricula;
        QString nome;
        QString nomeEmpresa; // tells apart one person's rows in two companies
        QString nomeDepto;
        QString nomeCCusto;
        bool selecionado = false;
    };

    AssociacaoGrupoRelogio(QSqlDatabase db, SessaoLista sessao, QString login);

    // The employees not dismissed that pass the filter, by name.
    QList<Linha> Lista(const Filtro& filtro) const;
    // The employees Selecionados() gives, counted.
    int ContaSelecionados() const;
    static QString TextoContagem(int selecionados);

    // Marks the employee, or removes his mark.
    void Alterna(int idColaborador) const;
    void DesmarcaTodos() const;
    // The employees of the filter (the "somente selecionados" box aside) replace the
    // login's marks, in one transaction.
    void SelecionaTodos(const Filtro& filtro) const;

    // The marked employees not dismissed, of the companies the operator may see.
    QList<int> Selecionados() const;
    // The employee's row for the clock, or one row for each clock of the group,
    // replaces what he had there, in one transaction.
    void AssociaColetor(int idColaborador, int idColetor) const;
    void AssociaGrupo(int idColaborador, int idGrupoRelogio) const;

private:
    // The conditions on tbcolaborador c shared by the list and the marking, with
    // their values in `valores`.
    QString condicoes(const Filtro& filtro, QVariantMap& valores) const;
    QString ativosPermitidos(QVariantMap& valores) const;
    // "select <colunas>" of the login's marked employees that ativosPermitidos lets through.
    QString selecionados(const QString& colunas, QVariantMap& valores) const;

    QSqlDatabase db_;
    SessaoLista sessao_;
    QString login_;
};
