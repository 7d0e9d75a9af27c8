#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

class Dataset;
class ErroBanco;
class TdmDados;

// The record rules of the shared datasets, installed on their hooks by TdmDados.
// A refusal shows its box and throws OperacaoAbortada; the dataset keeps its state.

// Employee rules of tbcolaborador; keeps the values an edit started with.
class RegrasColaborador
{
public:
    explicit RegrasColaborador(TdmDados& dados);

    QString NomeAnterior;
    QString MatriculaAnterior;
    QString UsaDigitalAnterior;

private:
    void antesGravar(Dataset& ds);
    void verificaDuplicados(Dataset& ds, bool novo);
    // Refuses a proximity or iButton code that another employee, or a badge of
    // another employee, already has.
    void verificaCodigo(const QString& valor, const char* coluna, const QString& texto,
                        const QString& textoReferencia, const QVariant& id);
    // The name of another employee (idcolaborador <> id) whose `coluna` is `valor`.
    std::optional<QString> outroColaborador(const char* coluna, const QVariant& valor, const QVariant& id);
    // The `nome` of the first row of `sql`, given :pvalor and :pid.
    std::optional<QString> nomeEncontrado(const QString& sql, const QVariant& valor, const QVariant& id);
    void antesExcluir(Dataset& ds);

    TdmDados& dados_;
};

void InstalaRegrasEmpresa(TdmDados& dados);
// Departments, cost centres, units, holidays, scales, clock groups, schedules and
// the company-clock link.
void InstalaRegrasCadastros(TdmDados& dados);

// Shared by the rules.
// Information box with `texto`, then OperacaoAbortada.
[[noreturn]] void Recusa(const QString& texto);
// After a post: when the row's key is not the one the parameter selects (a new row,
// keyed by the database), reopens the dataset on it.
void ReabreNaChaveNova(Dataset& ds, const QString& chave, const QString& parametro);
// Runs `sql` on the scratch query (closed and cleared first) with the parameters;
// selects are opened, anything else executed.
Dataset& ConsultaSQL(Dataset& qySQL, const QString& sql,
                     std::initializer_list<std::pair<const char*, QVariant>> parametros);
// tbFeriado's translation of a refused post: shows its boxes and throws
// OperacaoAbortada when the post is to be abandoned quietly; returns when the error
// goes on to show in the normal way.
void TraduzErroFeriado(const ErroBanco& erro);
