#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QDateTime;
class QSaveFile;
class QSqlQuery;

// What a MySQL backup script holds besides its header lines.
enum class TipoBackup
{
    Completo,  // structure and rows
    Estrutura, // creation statements only
    Dados      // inserts only
};

// Where a backup stands: tables done of all, rows done of the current table's (0 when
// the server gives no count).
struct ProgressoBackup
{
    int tabela = 0;
    int tabelas = 0;
    int linha = 0;
    int linhas = 0;
};

// The backup of the connected MySQL database as a UTF-8 script of SQL statements (lines
// ended by CR LF) that the mariadb/mysql client restores whole on a server in any mode:
// a comment with the time of the backup; the session's sql_mode, names, time zone (UTC)
// and foreign key checks off; "create database if not exists" with the database's
// character set; "use"; then per table, in the server's order, "drop table if exists"
// and its creation statement and one insert per row; then each stored procedure and
// function, without its definer, in the sql_mode it was created in; then each trigger so
// too, in every type, so that restoring the rows fires none (a script of rows alone drops
// them before its rows). Values by the column's type, each from the stored value, never
// through the local time: text and binary as hexadecimal literals of the stored bytes;
// dates, times and timestamps as the server writes them, the date part in the settings' date format when the
// server reads that format back (year, month, day with one separator), else "yyyy-mm-dd"; whole and decimal
// numbers in decimal; floating-point numbers with two decimals; NULL as NULL. Every value but NULL and the
// hexadecimal literals between single quotes.
//
// Gera writes a temporary file (mode 0600) beside the target and renames it over the target once
// every line was written: a database error (ErroBanco) or a file error (ErroArquivo)
// leaves the former file as it was.
class GeraBackup
{
public:
    using Progresso = std::function<void(const ProgressoBackup&)>;

    // `formatodata` in the settings' notation: "yyyy", "mm" month, "dd", "hh", "nn"
    // minutes, "ss".
    GeraBackup(QSqlDatabase db, const QString& formatodata);

    // Called before each table and after each row.
    void defineProgresso(Progresso progresso) { progresso_ = std::move(progresso); }
    // The time written in the header; the current time unless set.
    void defineRelogio(std::function<QDateTime()> agora) { agora_ = std::move(agora); }

    void Gera(const QString& arquivo, TipoBackup tipo);

    // The number with two decimals and "." as decimal point, no thousands separator.
    static QString FormataValor(double numero);
    // A date-time format in the settings' notation ("mm" month, "nn" minutes, "mm"
    // after "hh" minutes too) in Qt's notation; other letters are kept as text.
    static QString FormatoQt(const QString& formato);

private:
    QSqlQuery consulta(const QString& sql) const;
    void estrutura(QSaveFile& saida, const QString& tabela) const;
    void rotinas(QSaveFile& saida) const;
    // The database's triggers, by table and event in the order they run.
    QStringList gatilhos() const;
    // Drops and creates the routine or trigger `nome` (`tipo` as "show create" takes it;
    // `oQue` names it in an error) in the sql_mode it was created in.
    void recria(QSaveFile& saida, const QString& tipo, const QString& nome, const QString& oQue) const;
    void dados(QSaveFile& saida, const QString& tabela, ProgressoBackup& progresso) const;
    QString valor(const QVariant& valor, const QString& tipo) const;
    void avanca(const ProgressoBackup& progresso) const;

    QSqlDatabase db_;
    QString formatoData_;
    Progresso progresso_;
    std::function<QDateTime()> agora_;
};
