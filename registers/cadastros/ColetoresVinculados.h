#pragma once

#include "registers/listas/SqlListas.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct RegrasColetoresVinculados
{
    // The search and AdicionaTodos offer active clocks only.
    bool soAtivos = true;
    // A restricted operator's AdicionaTodos and RemoveTodos keep the rows of the
    // clocks he may not see; otherwise they replace every row of the master.
    bool preservaOcultos = true;
};

// The clocks linked to a master row in a table of (master, idcoletor) pairs, such as
// a department's (tbdeptocoletor), a clock group's or an export schedule's. Each call
// throws ErroBanco when a statement fails.
class ColetoresVinculados
{
public:
    struct Coletor
    {
        int idColetor = 0;
        QString descricao;
    };

    using Regras = RegrasColetoresVinculados;

    ColetoresVinculados(QString tabela, QString colunaMestre, Regras regras = {});

    // The master's active clocks (tbcoletor.ativo "S"), by description.
    QList<Coletor> Coletores(QSqlDatabase db, int idMestre) const;
    // The pair is added when absent.
    void Adiciona(QSqlDatabase db, int idMestre, int idColetor) const;
    void Remove(QSqlDatabase db, int idMestre, int idColetor) const;
    // Every clock offered replaces the master's rows, in one transaction; an operator
    // restricted to some companies (`sessao`) is offered only the clocks of those.
    void AdicionaTodos(QSqlDatabase db, int idMestre, const SessaoLista& sessao) const;
    void RemoveTodos(QSqlDatabase db, int idMestre, const SessaoLista& sessao) const;

    const Regras& regras() const { return regras_; }
    // The condition of the clock search: the clocks offered to the operator.
    static QString FiltroPesquisa(const SessaoLista& sessao, const Regras& regras = {});

private:
    QString tabela_;
    QString colunaMestre_;
    Regras regras_;
};
