#pragma once

#include "core/usuarios/ContasMySQL.h"
#include "core/util/SenhaHash.h"

#include <QString>

#include <functional>

class Dataset;

// The record rules of the operator dataset (tbpermisso), on its hooks while the
// object lives:
// - a login that another operator already has is refused;
// - an operator without a group, or whose group no longer exists, is refused;
// - the new password handed over by the register is stored as its salted hash; a
//   record saved without one keeps its stored value;
// - on MySQL, once the record is saved, a new operator gets a database account with
//   the program's rights, and a new password goes to the operator's account. A
//   failure of this account work is shown; the operator stays saved.
class RegrasUsuarios
{
public:
    // Gives the account settings when an account is to be made or changed.
    using Contas = std::function<ConfiguracaoContas()>;

    RegrasUsuarios(Dataset& operadores, Dataset& qyAchaLoginPermisso, Contas contas);
    ~RegrasUsuarios();
    RegrasUsuarios(const RegrasUsuarios&) = delete;
    RegrasUsuarios& operator=(const RegrasUsuarios&) = delete;

    // The password typed for the record about to be saved; empty keeps the stored one.
    // Forgotten once the record is saved.
    void setSenhaNova(const QString& senha) { senhaNova_ = senha; }
    // PBKDF2 iterations of the hashes made here.
    int iteracoesHash = SenhaHash::IteracoesPadrao;

private:
    void antesGravar(Dataset& ds);
    bool grupoExiste(const Dataset& ds) const;
    void depoisGravar(Dataset& ds);

    Dataset& operadores_;
    Dataset& qyAchaLoginPermisso_;
    Contas contas_;
    QString senhaNova_;
    bool novo_ = false;
    std::function<void(Dataset&)> antesGravarAnterior_;
    std::function<void(Dataset&)> depoisGravarAnterior_;
};
