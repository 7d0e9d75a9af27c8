#pragma once

#include "registers/listas/SqlListas.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The clocks linked to a master row in a table of (master, idcoletor) pairs, such as
// a department's (tbdeptocoletor) or a clock group's. Each call throws ErroBanco when
// a statement fails.
class ColetoresVinculados
{
public:
    struct Coletor
    {
        int idColetor = 0;
        QString descricao;
    };

    ColetoresVinculados(QString tabela, QString colunaMestre);

    // The master's active clocks (tbcoletor.ativo "S"), by description.
    QList<Coletor> Coletores(QSqlDatabase db, int idMestre) const;
    // The pair is added when absent.
    void Adiciona(QSqlDatabase db, int idMestre, int idColetor) const;
    void Remove(QSqlDatabase db, int idMestre, int idColetor) const;
    // Every active clock replaces the master's rows, in one transaction; an operator
    // restricted to some companies (`sessao`) touches only the clocks of those.
    void AdicionaTodos(QSqlDatabase db, int idMestre, const SessaoLista& sessao) const;
    void RemoveTodos(QSqlDatabase db, int idMestre, const SessaoLista& sessao) const;

    // The condition of the clock search: active clocks the operator may see.
    static QString FiltroPesquisa(const SessaoLista& sessao);

private:
    QString tabela_;
    QString colunaMestre_;
};
