#pragma once

#include "core/db/MotorBanco.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The tables of the system, declared once; the creation scripts of MySQL and SQL
// Server and the statements of the upgrade steps are generated from them. Types are
// MySQL's; SQL Server takes the same type except a MySQL "date" (datetime there) and
// where a column names its own SQL Server type. Table and column names are lower case.
namespace Esquema {

class Coluna
{
public:
    // An empty type: the column exists in SQL Server only (see soSqlServer).
    Coluna(QString nome, QString tipoMySql);

    Coluna naoNulo() const;
    Coluna autoNumero() const;
    Coluna semIdentidadeSqlServer() const; // auto-numbered in MySQL only
    Coluna nuloSqlServer() const;
    Coluna naoNuloSqlServer() const;
    Coluna sqlServer(const QString& tipo) const;
    Coluna soSqlServer(const QString& tipo) const;
    Coluna passo(int numero) const;               // added by this upgrade step
    Coluna criadaComo(const QString& tipo) const; // type when its table is created by an upgrade step

    const QString& nome() const { return nome_; }
    int passoDeInclusao() const { return passo_; }
    bool existeEm(int tipoBanco) const;
    QString tipoEm(int tipoBanco) const;
    // "nome tipo ..." as in a create or alter table statement of the engine.
    QString definicao(int tipoBanco, bool naCriacaoDaTabela = false) const;

private:
    template <class T> Coluna com(T DeclaracaoColuna::*campo, T valor) const
    {
        Coluna c = *this;
        c.declaracao_.*campo = std::move(valor);
        return c;
    }

    QString nome_;
    DeclaracaoColuna declaracao_;
    QString tipoCriacao_;
    int passo_ = 0;
};

class Tabela
{
public:
    Tabela(QString nome, QStringList chave, QList<Coluna> colunas);

    Tabela criadaNoPasso(int numero) const; // created by this upgrade step, not by the scripts
    Tabela soMySql() const;
    Tabela chaveSqlServer(const QStringList& chave) const;

    const QString& nome() const { return nome_; }
    const QList<Coluna>& colunas() const { return colunas_; }
    int passoDeCriacao() const { return passo_; }
    bool existeEm(int tipoBanco) const;
    QStringList chave(int tipoBanco) const;
    const Coluna& coluna(const QString& nome) const; // throws ErroSistema when absent
    // Create statement with the columns the table has when it is created.
    QString sqlCriacao(int tipoBanco) const;

private:
    template <class T> Tabela com(T Tabela::*campo, T valor) const
    {
        Tabela t = *this;
        t.*campo = std::move(valor);
        return t;
    }

    QString nome_;
    QStringList chave_;
    std::optional<QStringList> chaveSqlServer_;
    QList<Coluna> colunas_;
    int passo_ = 0;
    bool soMySql_ = false;
};

// An index for lookups by columns other than the key. Upgrade steps add indexes (a
// new database gets them from its first upgrade); the create statement is the same
// on every engine.
struct Indice
{
    QString nome;
    QString tabela;
    QStringList colunas;

    QString sqlCriacao() const;
};

const QList<Tabela>& Tabelas();
const QList<Indice>& Indices();
const Indice& indice(const QString& nome); // throws ErroSistema when absent
const Tabela& tabela(const QString& nome); // throws ErroSistema when absent
// Characters a text column holds on the engine ("varchar(50)": 50); 0 for other types.
// Throws ErroSistema for an unknown table, column or engine.
int LarguraTexto(const QString& tabela, const QString& coluna, int tipoBanco);

// The 37 permission flags of tbgrupousuario, in creation order.
const QStringList& ColunasDePermissao();

// The engine's creation script, one statement per item: the tables, the foreign key
// of tbdigitais and, on MySQL, the rows of tbmsgpadrao and tbagendamonitora.
QStringList ScriptCriacao(int tipoBanco);

} // namespace Esquema
