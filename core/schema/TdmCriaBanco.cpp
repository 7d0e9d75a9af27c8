/*
 * Runs the whole first setup of a database through one connection, in a fixed order: password
 * check, tables, procedures, groups, administrator, first company and last the optional
 * synchronisation procedure. Each step needs what earlier ones left, such as the tables or the
 * group's key. Failures of the required steps become exceptions that name the step and stop the
 * rest; no transaction is opened here, so nothing in this class undoes the statements that already
 * ran.
 */
#include "core/schema/TdmCriaBanco.h"

#include "core/Globais.h"
#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/schema/Esquema.h"
#include "core/schema/Procedimentos.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"
#include "core/util/SenhaHash.h"

#include <QSqlQuery>

TdmCriaBanco::TdmCriaBanco(QSqlDatabase db, int tipoBanco, QString senhaInicialAdministrador)
    : db_(std::move(db)), tipoBanco_(tipoBanco),
      senhaInicialAdministrador_(std::move(senhaInicialAdministrador))
{
}

void TdmCriaBanco::ExigeSenhaInicial(const QString& senha)
{
    if (!senha.isEmpty())
        return;
    const ChaveTexto& chave = Chaves::SenhaInicialAdministrador;
    throw ErroSistema(QStringLiteral("A senha inicial do usuário ADMINISTRADOR não está configurada: "
                                     "informe-a em [%1] %2 do sistema.ini. O banco de dados não foi criado.")
                          .arg(QString::fromLatin1(chave.secao), QString::fromLatin1(chave.chave)));
}

void TdmCriaBanco::executa(const QString& sql, const QString& passo)
{
    QSqlQuery q(db_);
    if (!q.exec(sql))
        throw ErroBanco(passo, q.lastError());
}

// Runs whatever text it gets, and an empty statement fails in QSqlQuery, so call it only for a
// procedure the engine has.
void TdmCriaBanco::criaProcedimento(const QString& nome)
{
    executa(Procedimentos::TextoCriacao(nome, tipoBanco_), QStringLiteral("Criação de ") + nome);
}

// Repeats the quoted flag once per permission column, so a column added to ColunasDePermissao is
// filled with no change here. The flag goes into the SQL text itself and must stay a fixed
// literal; only the description is bound.
int TdmCriaBanco::insereGrupo(const QString& descricao, const QString& flag)
{
    const QStringList& colunas = Esquema::ColunasDePermissao();
    const QStringList valores(colunas.size(), u'\'' + flag + u'\'');
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("insert into tbgrupousuario (descricao, %1) values (:descricao, %2)")
                  .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    q.bindValue(QStringLiteral(":descricao"), descricao);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Grupo de usuários ") + descricao, q.lastError());
    return q.lastInsertId().toInt();
}

void TdmCriaBanco::CriaBanco()
{
    ExigeSenhaInicial(senhaInicialAdministrador_);
    const MotorBanco* motor = MotorBanco::para(tipoBanco_);
    // An engine whose schema is not kept by the system skips tables and procedures, yet the
    // default rows below are still inserted, so its tables must already exist.
    if (motor && motor->esquemaPeloSistema()) {
        for (const QString& sql : Esquema::ScriptCriacao(tipoBanco_))
            executa(sql, QStringLiteral("Script de criação do banco"));
        // spBackup has no MySQL text, so it is created only where the server itself makes the
        // backup.
        if (motor->backup() == MotorBanco::Backup::Servidor)
            criaProcedimento(Procedimentos::Backup);
        criaProcedimento(Procedimentos::RecebeColab);
        criaProcedimento(Procedimentos::RecebeColabREP);
    }

    // The group comes before the user because its generated key goes into the idgrupousuario of
    // ADMINISTRADOR.
    const int idAdministracao = insereGrupo(QStringLiteral("ADMINISTRAÇÃO"), QStringLiteral("S"));
    insereGrupo(QStringLiteral("OPERAÇÃO"), QStringLiteral("N"));

    QSqlQuery q(db_);
    q.prepare(QStringLiteral("insert into tbpermisso (login, senha, usuario, pontogeral, idgrupousuario) "
                             "values (:login, :senha, :usuario, :pontogeral, :idgrupousuario)"));
    q.bindValue(QStringLiteral(":login"), QStringLiteral("ADMINISTRADOR"));
    q.bindValue(QStringLiteral(":senha"), SenhaHash::Gera(senhaInicialAdministrador_));
    q.bindValue(QStringLiteral(":usuario"), QStringLiteral("ADMINISTRADOR"));
    q.bindValue(QStringLiteral(":pontogeral"), QStringLiteral("S"));
    q.bindValue(QStringLiteral(":idgrupousuario"), idAdministracao);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Usuário ADMINISTRADOR"), q.lastError());

    // Preparing again drops the previous statement and its bound values, so q can be reused.
    q.prepare(QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, cei, localtrabalho, "
                             "codigoempresa) values (:razaosocial, :tipopessoafj, :cpfcnpj, :cei, "
                             ":localtrabalho, :codigoempresa)"));
    q.bindValue(QStringLiteral(":razaosocial"), QStringLiteral("EMPRESA INICIAL"));
    q.bindValue(QStringLiteral(":tipopessoafj"), QStringLiteral("J"));
    q.bindValue(QStringLiteral(":cpfcnpj"), QStringLiteral("0000000000000"));
    q.bindValue(QStringLiteral(":cei"), QStringLiteral(""));
    q.bindValue(QStringLiteral(":localtrabalho"), QStringLiteral("LOCAL DE TRABALHO, CIDADE"));
    q.bindValue(QStringLiteral(":codigoempresa"), QStringLiteral(""));
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Empresa inicial"), q.lastError());

    // MySQL only. The HR product's databases need not exist yet: a failure here changes nothing.
    if (const QString sql = Procedimentos::TextoCriacao(Procedimentos::SincronizaKyv, tipoBanco_);
        !sql.isEmpty()) {
        // Uses its own query and ignores the result, because criaProcedimento would throw and fail
        // a database that is already complete.
        QSqlQuery sp(db_);
        sp.exec(sql);
    }
}
