#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MotorBanco;

// One company of the HR product's central database.
struct EmpresaTarvelon
{
    QString codigo;    // company number
    QString documento; // CNPJ or CPF, punctuation allowed
    QString cei;
    QString razao; // the company's name where the central database has one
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
// commit together; on an error nothing stays and ErroBanco names the step. `aoLinha`
// gets the number of lines inserted so far, after each one.
void EntregaPontosTarvelon(QSqlDatabase conexao, const MotorBanco& motor, const QStringList& linhas,
                           const QString& rep, const SessaoTarvelon& sessao, bool layout671 = false,
                           const std::function<void(int linhas)>& aoLinha = {});

// One punch for the pontos table of an HR company database.
struct PontoTarvelon
{
    QString nsr;
    QString matricula; // arquivo.des_docto of the employee
    QString controle = QStringLiteral("O");
    QString hora; // "hh:nn"
    QDate dia;
    QString rep; // the clock's 17-character number
};

// Inserts the punch into pontos on the company database `empresa` unless a row of its
// NSR and REP is there already; true when it was inserted. Throws ErroBanco.
bool GravaPonto(QSqlDatabase empresa, const PontoTarvelon& ponto);

// What a hand-over of an AFD file's punches did.
struct PontosEntreguesTarvelon
{
    QString banco;      // the company database; empty when no company matched
    int gravados = 0;   // punches inserted
    int existentes = 0; // punches already there
    int ignorados = 0;  // punches of no active employee of that day
};

// Hands the punches of a 1510 AFD file to the HR product. The header's employer
// document is matched by its digits against the documento of each company of the
// central database `central` in order; a company whose number is no whole number is
// passed over. No company: nothing is handed over. Each punch (type 3) goes to the
// company database that `conectaEmpresa` opens (it throws when it cannot) when its PIS,
// compared by its digits, belongs there to an employee registered by that day, not
// dismissed before it and active (ativo 0), under his des_docto; a punch already there
// (same NSR and REP) is kept once. A missing file hands over nothing. Throws
// ErroArquivo when the file cannot be read,
// ErroBanco when a statement fails; punches written before stay.
PontosEntreguesTarvelon ImportaPontosTarvelon(const QString& arquivoAFD, QSqlDatabase central,
                                              const MotorBanco& motor,
                                              const std::function<QSqlDatabase(const QString& banco)>& conectaEmpresa);
