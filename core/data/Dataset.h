#pragma once

#include "core/db/ErroBanco.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <stdexcept>

class QSqlQuery;

// Thrown by a hook to stop an insert, post or delete quietly (the hook has already
// told the operator why). The dataset stays in the state it had before the call.
class OperacaoAbortada : public std::exception
{
public:
    const char* what() const noexcept override { return "operação abortada"; }
};

// The one class behind every shared dataset and query component: SQL text with
// named parameters, the rows it selects held in memory with a current row, and,
// when it has a table and key columns, insert/edit/post/cancel/delete against that
// table. The SQL may carry the SQL Server lock hint "with (nolock)"; it is removed
// when the engine is not SQL Server. Hooks are the record rules.
class Dataset : public QObject
{
    Q_OBJECT

public:
    enum class Estado
    {
        Fechado,
        Navegando,
        Editando,
        Inserindo
    };

    explicit Dataset(const QString& nome, QObject* parent = nullptr);

    // Connection by name (QSqlDatabase::database); empty: the default connection.
    void setConexao(const QString& nomeConexao) { conexao_ = nomeConexao; }
    QSqlDatabase conexao() const;

    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    // Editable datasets: the table rows go to and the key columns that address them.
    // A single key column that is left empty on insert takes the database's new key.
    // Without key columns a row is changed and deleted by every column's old value, a
    // null matching a null: identical rows change together.
    void setTabela(const QString& tabela, const QStringList& chaves);
    const QString& tabela() const { return tabela_; }
    bool editavel() const { return !tabela_.isEmpty(); }

    // Parameter names are compared without regard to case; a leading ":" is ignored.
    void setParametro(const QString& nome, const QVariant& valor);
    QVariant parametro(const QString& nome) const;
    void limparParametros() { parametros_.clear(); }

    // Select: reads every row; the first becomes current. Anything else: executes it
    // and leaves the dataset closed. Throws ErroBanco.
    void abrir();
    // The rows of a select that the caller has executed (a statement it keeps prepared),
    // read as abrir reads them; the dataset's SQL and parameters are left as they are.
    void carregar(QSqlQuery& consulta);
    void executar();
    void fechar();
    bool ativo() const { return estado_ != Estado::Fechado; }
    Estado estado() const { return estado_; }

    int registros() const { return static_cast<int>(linhas_.size()); }
    int posicao() const { return posicao_; }
    bool vazio() const { return linhas_.isEmpty(); }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void primeiro();
    void ultimo();
    void proximo();
    void anterior();
    void irPara(int linha);
    // Moves to the first row whose field equals the value; false leaves the row.
    bool localizar(const QString& campo, const QVariant& valor);

    QStringList campos() const;
    bool temCampo(const QString& campo) const;
    QVariant campo(const QString& campo) const;
    QString texto(const QString& campo) const { return this->campo(campo).toString(); }
    int inteiro(const QString& campo) const { return this->campo(campo).toInt(); }
    // Only while editing or inserting.
    void setCampo(const QString& campo, const QVariant& valor);
    QVariant valorOriginal(const QString& campo) const;
    bool alterado(const QString& campo) const { return alterados_.contains(campo.toLower()); }

    void inserir();
    void editar();
    void gravar();
    void cancelar();
    void excluir();

    // The import mark: record rules that check it do nothing while it is 1.
    int Tag = 0;

    using Gancho = std::function<void(Dataset&)>;
    Gancho aoNovoRegistro;
    Gancho antesInserir;
    Gancho depoisInserir;
    Gancho antesEditar;
    Gancho antesGravar;
    Gancho depoisGravar;
    Gancho antesExcluir;
    Gancho depoisExcluir;
    Gancho depoisAbrir;
    // A database error of a post: the hook may show it and throw OperacaoAbortada;
    // when it returns, the error goes on to the caller.
    std::function<void(Dataset&, const ErroBanco&)> aoErroGravar;
    // antesExcluir and the delete run in one transaction on the dataset's connection:
    // an abort or an error rolls back what the hook did. The connection must not be
    // inside a transaction of the caller.
    bool exclusaoEmTransacao = false;

    // Grid adapter; owned by the dataset.
    QAbstractTableModel* modelo();
    QVariant valorEm(int linha, int coluna) const;

Q_SIGNALS:
    void registroMudou();
    void estadoMudou(Dataset::Estado estado);
    void dadosMudaram();

private:
    void exigirAtivo(const char* operacao) const;
    void exigirEditavel(const char* operacao) const;
    void mudarEstado(Estado estado);
    void posicionar(int linha);
    void executarGancho(const Gancho& gancho);
    QSqlRecord& registroAtual();
    const QSqlRecord* registroAtualOuNulo() const;
    QVariant executarInsert();
    void executarUpdate();
    void executarDelete();
    void excluirLinhaAtual();
    void prepararComParametros(QSqlQuery& query, const QString& sql) const;
    // The where conditions that address `linha` (its key columns, or every column when
    // there are none); their values are appended to `valores`.
    QStringList condicoesDaLinha(const QSqlRecord& linha, QVariantList& valores) const;

    QString conexao_;
    QString sql_;
    QString tabela_;
    QStringList chaves_;
    QHash<QString, QVariant> parametros_;
    QSqlRecord estrutura_;
    QList<QSqlRecord> linhas_;
    int posicao_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    Estado estado_ = Estado::Fechado;
    QSqlRecord original_;
    QSet<QString> alterados_;
    int posicaoAntesInserir_ = -1;
    QAbstractTableModel* modelo_ = nullptr;
};
