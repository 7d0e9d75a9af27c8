/*
 * Keeps the result of a select in memory as a list of records with a current row, and writes
 * changes back one row at a time with generated SQL. The SQL and its parameters must be set before
 * abrir, which executes the statement and hands it to carregar. An edit runs from inserir or
 * editar through setCampo to gravar or cancelar; estado_ decides which calls are accepted,
 * alterados_ which columns are written, and original_ what the row held before. Signals keep the
 * grid model in step, and hooks run at fixed points around each step.
 */
#include "core/data/Dataset.h"

#include "core/Globais.h"
#include "core/db/MomentoArmazenado.h"
#include "core/db/MotorBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace {

ErroBanco erroSql(const QString& passo, const QString& nome, const QSqlQuery& q)
{
    return ErroBanco(QStringLiteral("%1 (%2)").arg(passo, nome), q.lastError());
}

// Adapter showing the rows of a dataset in a grid.
class DatasetModelo : public QAbstractTableModel
{
public:
    explicit DatasetModelo(Dataset* dataset) : QAbstractTableModel(dataset), dataset_(dataset)
    {
        // A change of the rows resets the whole model; setCampo reports its single cell through
        // dataChanged instead.
        connect(dataset, &Dataset::dadosMudaram, this, [this]() {
            beginResetModel();
            endResetModel();
        });
    }

    // A valid parent is a cell, and cells of a flat table have no children, hence 0 here and in
    // columnCount.
    int rowCount(const QModelIndex& pai) const override { return pai.isValid() ? 0 : dataset_->registros(); }
    int columnCount(const QModelIndex& pai) const override
    {
        return pai.isValid() ? 0 : static_cast<int>(dataset_->campos().size());
    }
    QVariant data(const QModelIndex& indice, int papel) const override
    {
        if (!indice.isValid() || (papel != Qt::DisplayRole && papel != Qt::EditRole))
            return {};
        const QVariant valor = dataset_->valorEm(indice.row(), indice.column());
        // Only the display text is formatted; the edit role gets the raw value, so an editor works
        // on the real date type.
        if (papel == Qt::DisplayRole) // dates as the operator reads them
            switch (valor.typeId()) {
            case QMetaType::QDateTime:
                return MomentoArmazenado(valor).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            case QMetaType::QDate:
                return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            default:
                break;
            }
        return valor;
    }
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole) {
            const QStringList c = dataset_->campos();
            return secao < c.size() ? QVariant(c[secao]) : QVariant();
        }
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }

private:
    Dataset* dataset_;
};

} // namespace

Dataset::Dataset(const QString& nome, QObject* parent) : QObject(parent)
{
    setObjectName(nome);
}

QSqlDatabase Dataset::conexao() const
{
    return conexao_.isEmpty() ? QSqlDatabase::database() : QSqlDatabase::database(conexao_);
}

void Dataset::setSql(const QString& sql)
{
    // Rows read with the previous statement must not outlive it; an unposted edit is dropped with
    // them.
    fechar();
    sql_ = sql;
}

void Dataset::setTabela(const QString& tabela, const QStringList& chaves)
{
    tabela_ = tabela;
    chaves_ = chaves;
}

void Dataset::setParametro(const QString& nome, const QVariant& valor)
{
    // ":PLogin" and "plogin" both become the key "plogin", so setting either replaces the same
    // value. Values survive fechar and serve the next abrir.
    parametros_.insert((nome.startsWith(u':') ? nome.mid(1) : nome).toLower(), valor);
}

QVariant Dataset::parametro(const QString& nome) const
{
    return parametros_.value((nome.startsWith(u':') ? nome.mid(1) : nome).toLower());
}

void Dataset::prepararComParametros(QSqlQuery& query, const QString& sql) const
{
    if (!query.prepare(sql))
        throw erroSql(QStringLiteral("Preparar"), objectName(), query);
    static const QRegularExpression marcador(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    // The names are kept as spelled in the SQL: ":pId" and ":pid" are two placeholders to bind,
    // though parametro gives both the same value. A parameter that was not set is bound as null.
    QSet<QString> vistos;
    for (auto it = marcador.globalMatch(sql); it.hasNext();) {
        const QString nome = it.next().captured(1);
        if (vistos.contains(nome))
            continue;
        vistos.insert(nome);
        query.bindValue(u':' + nome, parametro(nome));
    }
}

void Dataset::abrir()
{
    fechar();
    QSqlQuery q(conexao());
    // Each row is read once and copied to memory, so the driver need not cache the result; this
    // must be set before the statement is executed.
    q.setForwardOnly(true);
    prepararComParametros(q, RemoveNoLock(sql_));
    if (!q.exec())
        throw erroSql(QStringLiteral("Abrir"), objectName(), q);
    carregar(q);
}

void Dataset::carregar(QSqlQuery& q)
{
    fechar();
    // A statement without a result set leaves the dataset closed, and depoisAbrir does not run.
    if (!q.isSelect()) {
        Q_EMIT dadosMudaram();
        return;
    }
    // Taken from the query rather than from a row, so an empty result still has its columns and
    // inserir can build a record from them.
    estrutura_ = q.record();
    while (q.next())
        linhas_.append(q.record());
    // The state changes before posicionar signals, so listeners find the dataset open; the hook
    // comes last and sees the first row as current.
    estado_ = Estado::Navegando;
    posicionar(linhas_.isEmpty() ? -1 : 0);
    Q_EMIT dadosMudaram();
    Q_EMIT estadoMudou(estado_);
    executarGancho(depoisAbrir);
}

void Dataset::executar()
{
    fechar();
    QSqlQuery q(conexao());
    prepararComParametros(q, RemoveNoLock(sql_));
    if (!q.exec())
        throw erroSql(QStringLiteral("Executar"), objectName(), q);
}

void Dataset::fechar()
{
    // Closing twice is harmless and silent: no signals go out when there is nothing to close.
    if (estado_ == Estado::Fechado && linhas_.isEmpty())
        return;
    linhas_.clear();
    estrutura_ = QSqlRecord();
    alterados_.clear();
    posicao_ = -1;
    eof_ = bof_ = true;
    estado_ = Estado::Fechado;
    Q_EMIT dadosMudaram();
    Q_EMIT estadoMudou(estado_);
}

void Dataset::exigirAtivo(const char* operacao) const
{
    if (estado_ == Estado::Fechado)
        throw ErroBanco(
            QStringLiteral("%1: %2 com o dataset fechado").arg(objectName(), QString::fromUtf8(operacao)));
}

void Dataset::exigirEditavel(const char* operacao) const
{
    exigirAtivo(operacao);
    if (!editavel())
        throw ErroBanco(QStringLiteral("%1: %2 num dataset somente leitura")
                            .arg(objectName(), QString::fromUtf8(operacao)));
}

void Dataset::mudarEstado(Estado estado)
{
    estado_ = estado;
    Q_EMIT estadoMudou(estado_);
}

void Dataset::executarGancho(const Gancho& gancho)
{
    if (gancho)
        gancho(*this);
}

// Makes a row current, or none with -1, and clears both end marks when there are rows. Callers
// that want eof_ or bof_ set must do so afterwards, as ultimo and primeiro do.
void Dataset::posicionar(int linha)
{
    posicao_ = linha;
    eof_ = bof_ = linhas_.isEmpty();
    Q_EMIT registroMudou();
}

void Dataset::primeiro()
{
    if (!linhas_.isEmpty())
        posicionar(0);
    bof_ = true;
}

void Dataset::ultimo()
{
    if (!linhas_.isEmpty())
        posicionar(registros() - 1);
    eof_ = true;
}

void Dataset::proximo()
{
    // Moving past the last row keeps it current and only raises eof_: with 3 rows, the third call
    // after primeiro leaves posicao_ at 2. A loop until eof thus visits each row once. anterior
    // mirrors this with bof_.
    if (posicao_ + 1 < registros())
        posicionar(posicao_ + 1);
    else
        eof_ = true;
}

void Dataset::anterior()
{
    if (posicao_ > 0)
        posicionar(posicao_ - 1);
    else
        bof_ = true;
}

void Dataset::irPara(int linha)
{
    if (linha >= 0 && linha < registros())
        posicionar(linha);
}

bool Dataset::localizar(const QString& campo, const QVariant& valor)
{
    for (int i = 0; i < registros(); ++i) {
        if (linhas_[i].value(campo) == valor) {
            posicionar(i);
            return true;
        }
    }
    return false;
}

QStringList Dataset::campos() const
{
    QStringList nomes;
    for (int i = 0; i < estrutura_.count(); ++i)
        nomes << estrutura_.fieldName(i);
    return nomes;
}

bool Dataset::temCampo(const QString& campo) const
{
    return estrutura_.indexOf(campo) >= 0;
}

const QSqlRecord* Dataset::registroAtualOuNulo() const
{
    return posicao_ >= 0 && posicao_ < registros() ? &linhas_[posicao_] : nullptr;
}

QSqlRecord& Dataset::registroAtual()
{
    if (posicao_ < 0 || posicao_ >= registros())
        throw ErroBanco(QStringLiteral("%1: nenhum registro atual").arg(objectName()));
    return linhas_[posicao_];
}

QVariant Dataset::campo(const QString& campo) const
{
    // A closed dataset has no columns, so any field reads as null there; in an open one an unknown
    // name is an error, while a known field without a current row is null.
    if (!temCampo(campo)) {
        if (estado_ == Estado::Fechado)
            return {};
        throw ErroBanco(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), campo));
    }
    const QSqlRecord* r = registroAtualOuNulo();
    return r ? r->value(campo) : QVariant();
}

QVariant Dataset::valorEm(int linha, int coluna) const
{
    return linha >= 0 && linha < registros() ? linhas_[linha].value(coluna) : QVariant();
}

void Dataset::setCampo(const QString& campo, const QVariant& valor)
{
    if (estado_ != Estado::Editando && estado_ != Estado::Inserindo)
        throw ErroBanco(QStringLiteral("%1: o dataset não está em edição").arg(objectName()));
    if (!temCampo(campo))
        throw ErroBanco(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), campo));
    registroAtual().setValue(campo, valor);
    // Lower case, to match the lookups in alterado and the write methods. The column counts as
    // changed even when the new value equals the old one.
    alterados_.insert(campo.toLower());
    const QModelIndex indice = modelo_ ? modelo_->index(posicao_, estrutura_.indexOf(campo)) : QModelIndex();
    if (indice.isValid())
        Q_EMIT modelo_->dataChanged(indice, indice);
}

QVariant Dataset::valorOriginal(const QString& campo) const
{
    return original_.value(campo);
}

void Dataset::inserir()
{
    exigirEditavel("inserir");
    // A pending edit or insert is posted, not discarded; if that fails, the exception leaves
    // before a new row is added.
    if (estado_ != Estado::Navegando)
        gravar();
    executarGancho(antesInserir);
    // cancelar returns to this row.
    posicaoAntesInserir_ = posicao_;
    QSqlRecord novo = estrutura_;
    // Keeps the columns and sets their values to null.
    novo.clearValues();
    linhas_.append(novo);
    original_ = novo;
    alterados_.clear();
    mudarEstado(Estado::Inserindo);
    posicionar(registros() - 1);
    // Announced before the hooks, so the grid already knows the new row when they fill its fields
    // with setCampo.
    Q_EMIT dadosMudaram();
    executarGancho(aoNovoRegistro);
    executarGancho(depoisInserir);
}

void Dataset::editar()
{
    exigirEditavel("editar");
    // A second call during an edit must not replace original_ with half-edited values.
    if (estado_ != Estado::Navegando)
        return;
    // Called for its check alone: without a current row it throws before the hook runs.
    registroAtual();
    executarGancho(antesEditar);
    // This copy is what cancelar restores and what executarUpdate uses to find the row in the
    // table.
    original_ = registroAtual();
    alterados_.clear();
    mudarEstado(Estado::Editando);
}

void Dataset::gravar()
{
    if (estado_ != Estado::Editando && estado_ != Estado::Inserindo)
        return;
    // Outside the try block, so an exception from this hook goes straight to the caller without
    // passing aoErroGravar.
    executarGancho(antesGravar);
    try {
        if (estado_ == Estado::Inserindo) {
            const QVariant id = executarInsert();
            // The generated key is taken only for a single key column still null; it goes directly
            // into the record, so it does not count as a change.
            if (chaves_.size() == 1 && registroAtual().isNull(chaves_[0]) && id.isValid())
                registroAtual().setValue(chaves_[0], id);
        } else if (!alterados_.isEmpty()) {
            // An edit that changed nothing sends no SQL, yet still ends in Navegando and runs
            // depoisGravar.
            executarUpdate();
        }
    } catch (const ErroBanco& e) {
        if (aoErroGravar)
            aoErroGravar(*this, e);
        // The state and alterados_ are untouched here, so the operator can correct the row and
        // post again, or cancel.
        throw;
    }
    alterados_.clear();
    mudarEstado(Estado::Navegando);
    Q_EMIT dadosMudaram();
    executarGancho(depoisGravar);
}

void Dataset::cancelar()
{
    if (estado_ == Estado::Inserindo) {
        linhas_.removeAt(posicao_);
        mudarEstado(Estado::Navegando);
        // Inserting from row 1 of 5 puts the new row at 5; after its removal row 1 is current
        // again. If no rows remain, the position is -1.
        posicionar(registros() == 0 ? -1 : qBound(0, posicaoAntesInserir_, registros() - 1));
    } else if (estado_ == Estado::Editando) {
        registroAtual() = original_;
        mudarEstado(Estado::Navegando);
        posicionar(posicao_);
    } else {
        return;
    }
    alterados_.clear();
    Q_EMIT dadosMudaram();
}

void Dataset::excluir()
{
    exigirEditavel("excluir");
    // A row being inserted is not in the table yet, so dropping it from memory is enough; the
    // delete hooks do not run.
    if (estado_ == Estado::Inserindo) {
        cancelar();
        return;
    }
    // Restores the stored values first, since executarDelete builds its conditions from the
    // current record.
    if (estado_ == Estado::Editando)
        cancelar();
    registroAtual();
    if (exclusaoEmTransacao) {
        // An exception from the hook or the delete skips confirma, and the in-memory row stays.
        Transacao transacao(conexao(), objectName());
        excluirLinhaAtual();
        transacao.confirma();
    } else {
        excluirLinhaAtual();
    }
    linhas_.removeAt(posicao_);
    // The following row takes the deleted one's place: of 5 rows, deleting row 2 stays at 2, while
    // deleting row 4 moves to 3.
    posicionar(registros() == 0 ? -1 : qMin(posicao_, registros() - 1));
    Q_EMIT dadosMudaram();
    executarGancho(depoisExcluir);
}

void Dataset::excluirLinhaAtual()
{
    executarGancho(antesExcluir);
    executarDelete();
}

QVariant Dataset::executarInsert()
{
    const QSqlRecord& r = registroAtual();
    QStringList colunas;
    QVariantList valores;
    for (int i = 0; i < r.count(); ++i) {
        // Columns nobody set are left out of the statement, so the database applies its own
        // defaults instead of receiving nulls.
        if (alterados_.contains(r.fieldName(i).toLower())) {
            colunas << r.fieldName(i);
            valores << r.value(i);
        }
    }
    QSqlQuery q(conexao());
    // Two set columns give "insert into t (a, b) values (?, ?)"; with none set, the engine
    // supplies its own form for an empty row.
    const QString sql =
        colunas.isEmpty()
            ? MotorBanco::exige(Globais::TipoBanco).sqlInsereVazio(tabela_)
            : QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(tabela_, colunas.join(QStringLiteral(", ")),
                       QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    if (!q.prepare(sql))
        throw erroSql(QStringLiteral("Incluir"), objectName(), q);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw erroSql(QStringLiteral("Incluir"), objectName(), q);
    return q.lastInsertId();
}

void Dataset::executarUpdate()
{
    const QSqlRecord& r = registroAtual();
    QStringList atribuicoes;
    QVariantList valores;
    for (int i = 0; i < r.count(); ++i) {
        if (alterados_.contains(r.fieldName(i).toLower())) {
            atribuicoes << r.fieldName(i) + QStringLiteral(" = ?");
            valores << r.value(i);
        }
    }
    // The condition values are appended after the assigned ones, matching the order of the "?"
    // marks. Using original_ lets a key be changed: from 7 to 8, it sets 8 where the key is 7.
    const QStringList condicoes = condicoesDaLinha(original_, valores);
    QSqlQuery q(conexao());
    const QString sql =
        QStringLiteral("update %1 set %2 where %3")
            .arg(tabela_, atribuicoes.join(QStringLiteral(", ")), condicoes.join(QStringLiteral(" and ")));
    if (!q.prepare(sql))
        throw erroSql(QStringLiteral("Gravar"), objectName(), q);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw erroSql(QStringLiteral("Gravar"), objectName(), q);
}

void Dataset::executarDelete()
{
    QVariantList valores;
    const QStringList condicoes = condicoesDaLinha(registroAtual(), valores);
    QSqlQuery q(conexao());
    if (!q.prepare(
            QStringLiteral("delete from %1 where %2").arg(tabela_, condicoes.join(QStringLiteral(" and ")))))
        throw erroSql(QStringLiteral("Excluir"), objectName(), q);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw erroSql(QStringLiteral("Excluir"), objectName(), q);
}

QStringList Dataset::condicoesDaLinha(const QSqlRecord& linha, QVariantList& valores) const
{
    QStringList condicoes;
    if (!chaves_.isEmpty()) {
        for (const QString& chave : chaves_) {
            condicoes << chave + QStringLiteral(" = ?");
            valores << linha.value(chave);
        }
        return condicoes;
    }
    for (int i = 0; i < linha.count(); ++i) {
        // In SQL "= null" is never true, so a null column needs "is null", which takes no bound
        // value.
        if (linha.isNull(i)) {
            condicoes << linha.fieldName(i) + QStringLiteral(" is null");
        } else {
            condicoes << linha.fieldName(i) + QStringLiteral(" = ?");
            valores << linha.value(i);
        }
    }
    return condicoes;
}

QAbstractTableModel* Dataset::modelo()
{
    // Created on first request with the dataset as its parent, which destroys it; later calls
    // return the same model.
    if (!modelo_)
        modelo_ = new DatasetModelo(this);
    return modelo_;
}
