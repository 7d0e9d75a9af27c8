#pragma once

#include <QSqlDatabase>
#include <QString>

// Fills a new, empty database of the engine: the creation script, the stored
// procedures and the default rows. Created for one job and dropped after it.
class TdmCriaBanco
{
public:
    // `senhaInicialAdministrador` is stored hashed in the row of ADMINISTRADOR.
    TdmCriaBanco(QSqlDatabase db, int tipoBanco, QString senhaInicialAdministrador);

    // Throws ErroSistema, before anything is created, when the initial password is
    // empty; else ErroBanco naming the failed statement; only spSincronizaKyv may
    // fail without effect.
    void CriaBanco();

    // Throws ErroSistema naming the setting [DADOS] senhainicialadmin when `senha`
    // is empty: no database is made without the administrator's initial password.
    static void ExigeSenhaInicial(const QString& senha);

private:
    void executa(const QString& sql, const QString& passo);
    void criaProcedimento(const QString& nome);
    // `flag` ("S" or "N") in every permission column; gives the new group's key.
    int insereGrupo(const QString& descricao, const QString& flag);

    QSqlDatabase db_;
    int tipoBanco_;
    QString senhaInicialAdministrador_;
};
