/*
 * Hooks the operators' dataset so that saving an operator checks login and group, hashes a newly
 * typed password and then brings the MySQL account into line. antesGravar leaves novo_ and
 * senhaNova_ for depoisGravar, which uses them once the record is stored. Refusals happen before
 * the save; account trouble after it only produces a notice.
 */
#include "core/usuarios/RegrasUsuarios.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/RegrasRegistro.h"
#include "core/db/MotorBanco.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"

#include <QSqlQuery>

#include <utility>

RegrasUsuarios::RegrasUsuarios(Dataset& operadores, Dataset& qyAchaLoginPermisso, Contas contas)
    : operadores_(operadores), qyAchaLoginPermisso_(qyAchaLoginPermisso), contas_(std::move(contas))
{
    // The handler in place before is kept and runs first; if it throws, the rules here don't run.
    // The lambdas capture this, so the object must stay at its address while they are installed.
    antesGravarAnterior_ = std::exchange(operadores_.antesGravar, [this](Dataset& ds) {
        if (antesGravarAnterior_)
            antesGravarAnterior_(ds);
        antesGravar(ds);
    });
    depoisGravarAnterior_ = std::exchange(operadores_.depoisGravar, [this](Dataset& ds) {
        if (depoisGravarAnterior_)
            depoisGravarAnterior_(ds);
        depoisGravar(ds);
    });
}

// Puts the earlier handlers back, so the dataset must still exist here. Objects stacked on one
// dataset have to go in reverse order of creation.
RegrasUsuarios::~RegrasUsuarios()
{
    operadores_.antesGravar = std::move(antesGravarAnterior_);
    operadores_.depoisGravar = std::move(depoisGravarAnterior_);
}

void RegrasUsuarios::antesGravar(Dataset& ds)
{
    const QVariant id = ds.campo(QStringLiteral("idpermisso"));
    qyAchaLoginPermisso_.fechar();
    qyAchaLoginPermisso_.setParametro(QStringLiteral("plogin"), ds.campo(QStringLiteral("login")));
    qyAchaLoginPermisso_.abrir();
    // Finding the record itself is no duplicate: when editing id 7, a row with 7 passes and one
    // with 9 is refused. A new record without an id is refused on any row.
    for (int linha = 0; linha < qyAchaLoginPermisso_.registros(); ++linha)
        if (id.isNull() || qyAchaLoginPermisso_.valorEm(linha, 0).toInt() != id.toInt())
            Recusa(QStringLiteral("Já existe usuário com este login. Favor informar outro login."));
    qyAchaLoginPermisso_.fechar();
    // An operator outside every group would see no guarded menu item.
    if (!grupoExiste(ds))
        Recusa(QStringLiteral("Selecione o grupo de usuário."));

    // Recorded now because depoisGravar runs after the save and needs to know whether this was an
    // insert.
    novo_ = ds.estado() == Dataset::Estado::Inserindo;
    // An empty senhaNova_ keeps the stored hash. The plain text stays in senhaNova_ because the
    // MySQL account needs it and the hash can't give it back.
    if (!senhaNova_.isEmpty())
        ds.setCampo(QStringLiteral("senha"), SenhaHash::Gera(senhaNova_, iteracoesHash));
}

// Asks the table on the dataset's own connection, so a group number that no longer has a row is
// refused like a null one.
bool RegrasUsuarios::grupoExiste(const Dataset& ds) const
{
    const QVariant grupo = ds.campo(QStringLiteral("idgrupousuario"));
    if (grupo.isNull())
        return false;
    QSqlQuery q(ds.conexao());
    q.prepare(QStringLiteral("select 1 from tbgrupousuario where idgrupousuario = :pidgrupousuario"));
    q.bindValue(QStringLiteral(":pidgrupousuario"), grupo);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Procura do grupo de usuário"), q.lastError());
    return q.next();
}

void RegrasUsuarios::depoisGravar(Dataset& ds)
{
    // Taken and cleared before any return, so the password can't carry over to the next record
    // saved.
    const QString senha = std::exchange(senhaNova_, QString());
    const MotorBanco* motor = MotorBanco::para(Globais::TipoBanco);
    if (!motor || !motor->contaPorOperador() || (!novo_ && senha.isEmpty()))
        return;
    const QString login = ds.texto(QStringLiteral("login"));
    try {
        // contas_() is called inside the try, so an ErroSistema from it also ends in the notice.
        // The record is already stored, and throwing on would make the save look failed.
        ContasMySQL contas(contas_());
        if (novo_) {
            contas.CriaUsuarioMySQL(login, senha);
            contas.ConcedePermissoesMySQL(login);
        } else {
            contas.AlteraSenhaMySQL(login, senha);
        }
    } catch (const ErroSistema& e) {
        Mensagens::aviso(
            (novo_ ? QStringLiteral("O usuário foi gravado, mas não foi possível criar a sua conta "
                                    "no banco de dados. Mensagem: ")
                   : QStringLiteral("O usuário foi gravado, mas não foi possível alterar a senha da "
                                    "sua conta no banco de dados. Mensagem: ")) +
            e.mensagem());
    }
}
