/*
 * Keeps the fingerprint queue of one clock as a column value on table rows that already exist:
 * queueing an employee, or taking one out, rewrites that column and never inserts or deletes a
 * row. Each subclass builds its select around condicaoPesquisa and reads it through lista, while
 * its updates go through executa, so both share the database handle, the engine and the clock id
 * held by the base. FilaREP works on tbcolabrep, by PIS and the clock id as text. FilaAcesso works
 * on tbcolabcoletor, by numeric ids. Nothing is cached, so a list is current only at the moment it
 * is read.
 */
#include "operations/biometria/FilaBiometria.h"

#include "core/db/MotorBanco.h"
#include "core/db/ServicosBanco.h"

#include <QSqlQuery>

namespace {

const QString Passo = QStringLiteral("Fila de biometrias");

} // namespace

// The engine is kept by reference, so it has to outlive the queue.
FilaBiometria::FilaBiometria(QSqlDatabase banco, const MotorBanco& motor, int idColetor)
    : banco_(std::move(banco)), motor_(motor), idColetor_(idColetor)
{
}

QString FilaBiometria::condicaoPesquisa(const QString& pis) const
{
    // The escape clause must come from the same engine whose escapaLike treats the text in lista,
    // or the escaped wildcards would be read differently. pis goes into the SQL as it stands, so
    // it must be a column name such as r.pis, never typed text.
    const QString escape = motor_.clausulaEscape();
    return QStringLiteral("(c.nome like :ppesquisa%1 or c.matricula like :ppesquisa%1 or %2 like :ppesquisa%1)")
        .arg(escape, pis);
}

QList<ColaboradorFila> FilaBiometria::lista(const QString& sql, const QString& pesquisa, const QString& valor) const
{
    // One parameter set serves the selects of both subclasses: FilaREP uses :pcodigo and
    // FilaAcesso :pidcoletor, so each run carries a name its text does not mention. A search for
    // 12 is bound as %12%.
    QSqlQuery q = ExecutaSQL(banco_, Passo, RemoveNoLock(sql),
                             {{"pidcoletor", idColetor_},
                              {"pcodigo", QString::number(idColetor_)},
                              {"pvalor", valor},
                              {"ppesquisa", u'%' + motor_.escapaLike(pesquisa) + u'%'}});
    QList<ColaboradorFila> linhas;
    // Columns are read by position, so every select passed in has to return idcolaborador,
    // matricula, PIS and nome in that order.
    while (q.next())
        linhas.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return linhas;
}

void FilaBiometria::executa(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> parametros)
{
    ExecutaSQL(banco_, Passo, sql, parametros);
}

FilaREP::FilaREP(QSqlDatabase banco, const MotorBanco& motor, int idColetor, QString modo)
    : FilaBiometria(std::move(banco), motor, idColetor), modo_(std::move(modo))
{
}

// The inner join drops a PIS of the clock that no employee has, and gives one row per employee
// when several share it.
QList<ColaboradorFila> FilaREP::Fila(const QString& pesquisa) const
{
    return lista(QStringLiteral("select c.idcolaborador, c.matricula, r.pis, c.nome from tbcolabrep r with (nolock) "
                                "inner join tbcolaborador c with (nolock) on c.pis = r.pis where r.codigocoletor = "
                                ":pcodigo and r.acaobiometria = :pvalor and ") +
                     condicaoPesquisa(QStringLiteral("r.pis")) + QStringLiteral(" order by c.nome"),
                 pesquisa, modo_);
}

// The null test is needed because in SQL a null is neither equal to nor different from :pvalor. A
// row queued for the other mode also counts as outside: in ENVIAR mode a RECOLHER row is listed
// here, and adding it replaces that value.
QList<ColaboradorFila> FilaREP::Fora(const QString& pesquisa) const
{
    return lista(QStringLiteral("select c.idcolaborador, c.matricula, r.pis, c.nome from tbcolabrep r with (nolock) "
                                "inner join tbcolaborador c with (nolock) on c.pis = r.pis where r.codigocoletor = "
                                ":pcodigo and (r.acaobiometria is null or r.acaobiometria <> :pvalor) and ") +
                     condicaoPesquisa(QStringLiteral("r.pis")) + QStringLiteral(" order by c.nome"),
                 pesquisa, modo_);
}

void FilaREP::grava(const QString& pis, const QString& valor)
{
    executa(QStringLiteral("update tbcolabrep set acaobiometria = :pvalor where pis = :ppis and codigocoletor = "
                           ":pcodigo"),
            {{"pvalor", valor}, {"ppis", pis}, {"pcodigo", QString::number(idColetor_)}});
}

void FilaREP::Adiciona(const ColaboradorFila& colaborador)
{
    grava(colaborador.pis, modo_);
}

// Empties the column whatever it holds, without comparing it with modo_ as RemoveTodos does.
void FilaREP::Remove(const ColaboradorFila& colaborador)
{
    grava(colaborador.pis, QStringLiteral(""));
}

// Overwrites every row of the clock, including those queued for the other mode.
void FilaREP::AdicionaTodos()
{
    executa(QStringLiteral("update tbcolabrep set acaobiometria = :pvalor where codigocoletor = :pcodigo"),
            {{"pvalor", modo_}, {"pcodigo", QString::number(idColetor_)}});
}

void FilaREP::RemoveTodos()
{
    executa(QStringLiteral("update tbcolabrep set acaobiometria = '' where codigocoletor = :pcodigo and "
                           "acaobiometria = :pvalor"),
            {{"pvalor", modo_}, {"pcodigo", QString::number(idColetor_)}});
}

QString FilaREP::PerguntaAdicionarTodos() const
{
    return QStringLiteral("Deseja realmente ") + modo_.toLower() +
           QStringLiteral(" a digital de todos os colaboradores para esse relógio?");
}

QString FilaREP::PerguntaRemoverTodos() const
{
    // Any mode other than ENVIAR gets the text about receiving.
    return modo_ == u"ENVIAR"
               ? QStringLiteral("Deseja realmente cancelar o envio das digitais de todos os colaboradores desse "
                                "relógio?")
               : QStringLiteral("Deseja realmente cancelar o recebimento das digitais de todos os colaboradores "
                                "desse relógio?");
}

QList<ColaboradorFila> FilaAcesso::le(const QString& valor, const QString& pesquisa) const
{
    return lista(QStringLiteral("select c.idcolaborador, c.matricula, c.pis, c.nome from tbcolabcoletor a with "
                                "(nolock) inner join tbcolaborador c with (nolock) on c.idcolaborador = "
                                "a.idcolaborador where a.idcoletor = :pidcoletor and a.receberbiometria = :pvalor "
                                "and ") +
                     condicaoPesquisa(QStringLiteral("c.pis")) + QStringLiteral(" order by c.nome"),
                 pesquisa, valor);
}

QList<ColaboradorFila> FilaAcesso::Fila(const QString& pesquisa) const
{
    return le(QStringLiteral("S"), pesquisa);
}

QList<ColaboradorFila> FilaAcesso::Fora(const QString& pesquisa) const
{
    return le(QStringLiteral("N"), pesquisa);
}

// Changes nothing when the employee has no tbcolabcoletor row for this clock; it does not create
// one.
void FilaAcesso::GravaReceberBiometria(int idColaborador, bool receber)
{
    executa(QStringLiteral("update tbcolabcoletor set receberbiometria = :pvalor where idcolaborador = :pid and "
                           "idcoletor = :pidcoletor"),
            {{"pvalor", receber ? QStringLiteral("S") : QStringLiteral("N")},
             {"pid", idColaborador},
             {"pidcoletor", idColetor_}});
}

void FilaAcesso::Adiciona(const ColaboradorFila& colaborador)
{
    GravaReceberBiometria(colaborador.idcolaborador, true);
}

void FilaAcesso::Remove(const ColaboradorFila& colaborador)
{
    GravaReceberBiometria(colaborador.idcolaborador, false);
}

// Rows with a null value, shown in neither list, become S too and so enter the queue.
void FilaAcesso::AdicionaTodos()
{
    executa(QStringLiteral("update tbcolabcoletor set receberbiometria = 'S' where idcoletor = :pidcoletor"),
            {{"pidcoletor", idColetor_}});
}

void FilaAcesso::RemoveTodos()
{
    executa(QStringLiteral("update tbcolabcoletor set receberbiometria = 'N' where idcoletor = :pidcoletor"),
            {{"pidcoletor", idColetor_}});
}

QString FilaAcesso::PerguntaAdicionarTodos() const
{
    return QStringLiteral("Deseja realmente RECOLHER as digitais de todos os colaboradores para esse relógio?");
}

QString FilaAcesso::PerguntaRemoverTodos() const
{
    return QStringLiteral(
        "Deseja realmente cancelar o recebimento das digitais de todos os colaboradores desse relógio?");
}
