#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class MotorBanco;

// One company of the HR product's central database.
struct EmpresaTarvelon
{
    QString codigo;    // company number
    QString documento; // CNPJ or CPF, punctuation allowed
    QString cei;
};

// The company rows of the central database on `conexao`, in the order read. Throws
// ErroBanco when the table cannot be read.
QList<EmpresaTarvelon> LeEmpresasTarvelon(QSqlDatabase conexao, const MotorBanco& motor);

// The company's database: "emp" + its number in at least three digits; nothing when
// the number is not a whole number from 0 up.
std::optional<QString> NomeBancoEmpresaTarvelon(const QString& codigo);

// The stamp of a hand-over: the instant, written "yyyymmddhhnnss" where a text is kept.
// agora() never gives a stamp this process gave before.
struct SessaoTarvelon
{
    QDateTime momento;

    static SessaoTarvelon agora();
    QString texto() const { return momento.toString(QStringLiteral("yyyyMMddHHmmss")); }
};

// Hands AFD punch lines to an HR company database on `conexao` (engine `motor`):
// one importaafd row per line under the stamp, then spInsereLista (spInsereLista671
// for the 671 layout) with the clock's 17-character number `rep`. Rows and call
// commit together; on an error nothing stays and ErroBanco names the step.
void EntregaPontosTarvelon(QSqlDatabase conexao, const MotorBanco& motor, const QStringList& linhas,
                           const QString& rep, const SessaoTarvelon& sessao, bool layout671 = false);
