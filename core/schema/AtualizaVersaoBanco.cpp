/*
 * Carries a database forward through numbered upgrade steps. passos() holds each step as a list of
 * engine-neutral actions; sqlDaAcao turns an action into SQL with the engine's MotorBanco and the
 * declarations of Esquema, and InstrucoesDoPasso gathers a step's statements. AtualizaVersaoBanco
 * reads the stored number through Versao, runs the steps above it in ascending order and records
 * each number once its statements have gone through. An interrupted step is run again from its
 * first statement on the next call, so its actions have to bear repetition.
 */
#include "core/schema/AtualizaVersaoBanco.h"

#include "core/Globais.h"
#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/schema/Esquema.h"
#include "core/schema/Gatilhos.h"
#include "core/schema/Procedimentos.h"
#include "core/util/Erros.h"

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcBanco, "kyv.banco")

namespace {

// One change within a step. It carries names, while types and texts come from Esquema,
// Procedimentos or Gatilhos when the SQL is built, so editing a declaration there also changes
// what an old step does.
struct Acao
{
    enum Tipo
    {
        AdicionaColuna,
        AlteraColuna,
        CriaTabela,
        RemoveProcedimento,
        CriaProcedimento,
        CriaIndice,
        CriaVersaoListas,
        Instrucao // one statement of standard SQL, the same on every engine
    } tipo;
    QString tabela; // or the procedure, the index, the statement
    // Filled for the two column actions, empty for the others.
    QString coluna = {};
};

// Steps are found by this number, not by their place in the list. The list starts at 2 because a
// newly created tbversao already holds 1.
struct Passo
{
    int numero;
    QList<Acao> acoes;
};

Acao coluna(const char* tabela, const char* nome)
{
    return {Acao::AdicionaColuna, QString::fromLatin1(tabela), QString::fromLatin1(nome)};
}
Acao altera(const char* tabela, const char* nome)
{
    return {Acao::AlteraColuna, QString::fromLatin1(tabela), QString::fromLatin1(nome)};
}
Acao tabela(const char* nome)
{
    return {Acao::CriaTabela, QString::fromLatin1(nome)};
}
Acao removeProcedimento(const QString& nome)
{
    return {Acao::RemoveProcedimento, nome};
}
Acao criaProcedimento(const QString& nome)
{
    return {Acao::CriaProcedimento, nome};
}

Acao indice(const char* nome)
{
    return {Acao::CriaIndice, QString::fromLatin1(nome)};
}
// The name given here is not used to build the SQL: sqlDaAcao takes the statements from
// Gatilhos::CriacaoVersaoListas.
Acao versaoListas()
{
    return {Acao::CriaVersaoListas, QStringLiteral("tbversaolistas")};
}
Acao instrucao(const QString& sql)
{
    return {Acao::Instrucao, sql};
}

// The marks of the association by group move from the matricula to the employee: a
// mark whose matricula names one employee alone becomes his; one that several
// companies' employees share names nobody and is left behind, to be ticked again.
// A rerun adds nothing twice.
const QString CopiaMarcasPorColaborador = QStringLiteral(
    "insert into tbselecaocolaborador (login, idcolaborador) select s.login, c.idcolaborador from tbselecao s "
    "inner join tbcolaborador c on c.matricula = s.matricula where (select count(*) from tbcolaborador o where "
    "o.matricula = s.matricula) = 1 and not exists (select 1 from tbselecaocolaborador n where n.login = "
    "s.login and n.idcolaborador = c.idcolaborador)");

// The old marks the copy above leaves behind because their matricula names several
// employees: how many, and those matriculas (up to MatriculasNoAviso).
constexpr int PassoMarcasPorColaborador = 25;
// With 21 or more shared matriculas the notice lists 20 and then an ellipsis; its count of marks
// still covers them all.
constexpr int MatriculasNoAviso = 20;
const QString MarcasDeMatriculaAmbigua = QStringLiteral(
    "select s.matricula, count(*) from tbselecao s where (select count(*) from tbcolaborador o where "
    "o.matricula = s.matricula) > 1 group by s.matricula order by s.matricula");

// What the step of the marks by employee left behind, in the operator's words; empty
// when nothing.
QString MarcasDeixadas(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // One row comes back per shared matricula: if two logins each marked matricula 100 and two
    // employees hold it, the row is (100, 2). A mark whose matricula names no employee is neither
    // copied by the step nor counted here.
    if (!q.exec(MarcasDeMatriculaAmbigua))
        throw ErroBanco(QStringLiteral("Contagem das marcas da associação por grupo não levadas"), q.lastError());
    int marcas = 0;
    QStringList matriculas;
    while (q.next()) {
        marcas += q.value(1).toInt();
        // Sizes 0 to 19 take a matricula, size 20 takes the ellipsis, and from size 21 on neither
        // branch applies, so the ellipsis goes in once.
        if (matriculas.size() < MatriculasNoAviso)
            matriculas << q.value(0).toString().trimmed();
        else if (matriculas.size() == MatriculasNoAviso)
            matriculas << QStringLiteral("...");
    }
    if (marcas == 0)
        return {};
    // The count goes in first: arg() fills the lowest-numbered marker left, and a number cannot
    // bring a marker of its own into the text.
    return QStringLiteral("%1 marca(s) da associação de colaboradores por grupo não foram mantidas: a matrícula "
                          "delas é de mais de um colaborador (de empresas diferentes) e não indica qual foi "
                          "marcado. Marque-os de novo na associação por grupo. Matrículas: %2.")
        .arg(marcas)
        .arg(matriculas.join(QStringLiteral(", ")));
}

// A new step also needs a higher UltimaVersaoBanco, since the upgrade loop stops there, and a
// table, column or index it names must be declared in Esquema, whose lookup throws otherwise.
// Steps may overlap: 8 adds columns that 2 and 4 already added, and the resulting failure is
// passed over as work already done.
const QList<Passo>& passos()
{
    using namespace Procedimentos;
    static const QList<Passo> lista = {
        {2, {coluna("tbcolabrep", "acaobiometria")}},
        {3, {removeProcedimento(RecebeColab), criaProcedimento(RecebeColab)}},
        {4, {coluna("tbcolabrep", "reenviar")}},
        {5, {coluna("tbcoletor", "qtdrecibo"), coluna("tbcoletor", "qtdreciboatual")}},
        {6, {coluna("tbcoletor", "loginhexa"), coluna("tbcoletor", "senhahexa"), tabela("tbconfighexa")}},
        {7, {removeProcedimento(SincronizaKyv), criaProcedimento(SincronizaKyv)}},
        {8,
         {coluna("tbcolabrep", "numenvio"), coluna("tbcolabrep", "reenviar"),
          coluna("tbcolabrep", "acaobiometria")}},
        {9, {criaProcedimento(RecebeColab)}},
        {10, {removeProcedimento(RecebeColab), criaProcedimento(RecebeColab)}},
        {11, {altera("tbconfighexa", "modelo")}},
        {12, {coluna("tbcolabcoletor", "receberbiometria")}},
        {13, {coluna("tbcolaborador", "proximidades")}},
        {14, {coluna("tbconfighexa", "versao_produto")}},
        {VersaoSenhaLarga, {altera("tbpermisso", "senha")}}, // room for the password hash
        {16, {altera("tbcoletor", "com")}},                  // serial ports above COM9
        {17, {coluna("tbcoletor", "impressaocertificado")}}, // pinned clock certificates
        {18, {altera("tbconfighexa", "vel_serial")}},        // room for "115200"
        {19,
         {altera("tbregistro", "flag"), altera("tbregistro", "fonteentrada"),
          altera("tbregistro", "tiponegado")}},                      // 7X numbers of two or more digits
        {20, {coluna("tbafd", "entrega"), tabela("tbafdrecusado")}}, // collections that never stall
        {21,
         {indice("ix_tbcolabrep_coletor"), indice("ix_tbcolaborador_pis"), indice("ix_tbcolaborador_empresa"),
          indice("ix_tbcolaborador_depto"), indice("ix_tbcolabcoletor_coletor"),
          indice("ix_tbcolabcoletorbloq_coletor"), indice("ix_tbempresarep_coletor"),
          indice("ix_tbdeptocoletor_coletor"), indice("ix_tbregistro_colaborador")}}, // lookups
        {22, {indice("ix_tbcolabrep_acao")}}, // the fingerprint queues of every clock at once
        {Gatilhos::PassoVersaoListas, {versaoListas()}},               // the clock service builds a list again only after a change
        {24, {tabela("tbafdduvida")}}, // a collection decides only what it has seen twice
        {PassoMarcasPorColaborador,
         {tabela("tbselecaocolaborador"), instrucao(CopiaMarcasPorColaborador)}}, // marks by employee
    };
    return lista;
}

// The statements of an action on the engine; none when it has none there.
QStringList sqlDaAcao(const Acao& acao, const MotorBanco& motor)
{
    const int tipo = motor.tipo();
    // There is no default label, so a compiler can warn when a new Tipo is left out; the empty
    // list after the switch covers a value outside the enumeration.
    switch (acao.tipo) {
    case Acao::AdicionaColuna:
        return {motor.sqlAdicionaColuna(acao.tabela,
                                        Esquema::tabela(acao.tabela).coluna(acao.coluna).definicao(tipo))};
    // The alteration restates the column's full present definition, so the new width lives in
    // Esquema: step 11 brings tbconfighexa.modelo from varchar(1) to the varchar(20) declared
    // there.
    case Acao::AlteraColuna:
        return {motor.sqlAlteraColuna(acao.tabela,
                                      Esquema::tabela(acao.tabela).coluna(acao.coluna).definicao(tipo))};
    // The table comes out as it stood at its own step: tbconfighexa, made in step 6, lacks
    // versao_produto, which step 14 adds.
    case Acao::CriaTabela:
        return {Esquema::tabela(acao.tabela).sqlCriacao(tipo)};
    case Acao::RemoveProcedimento:
        return {motor.sqlRemoveProcedimento(acao.tabela)};
    case Acao::CriaProcedimento:
        return {Procedimentos::TextoCriacao(acao.tabela, tipo)};
    case Acao::CriaIndice:
        return {Esquema::indice(acao.tabela).sqlCriacao()};
    case Acao::CriaVersaoListas:
        return Gatilhos::CriacaoVersaoListas(tipo);
    // For this kind the tabela field holds the SQL itself.
    case Acao::Instrucao:
        return {acao.tabela};
    }
    return {};
}

// The number kept in tbversao, mirrored in memory. The constructor makes sure the table exists and
// loads the number; afterwards grava moves both together.
class Versao
{
public:
    Versao(const QSqlDatabase& db, const MotorBanco& motor) : db_(db)
    {
        QSqlQuery q(db_);
        if (q.exec(QStringLiteral("select numeroversao from tbversao"))) {
            // The highest number counts if there are several rows. A table without rows leaves
            // numero_ at 0 and temLinha_ false, so the first grava inserts.
            while (q.next()) {
                temLinha_ = true;
                numero_ = std::max(numero_, q.value(0).toInt());
            }
            return;
        }
        // Just a missing table may lead on to its creation. Any other read error must stop here,
        // or a populated database would be taken for one at version 1.
        if (!motor.tabelaInexistente(q.lastError()))
            throw ErroBanco(QStringLiteral("Leitura da versão do banco de dados"), q.lastError());
        if (!q.exec(Esquema::tabela(QStringLiteral("tbversao")).sqlCriacao(motor.tipo())))
            throw ErroBanco(QStringLiteral("Criação da tabela de versão"), q.lastError());
        // temLinha_ is still false at this point, so this inserts the first row.
        grava(1);
    }

    int numero() const { return numero_; }

    // Moves the stored number on, or inserts it when there is no row. The old number in the where
    // clause picks the row: going from 24 to 25 changes the row holding 24. The fields follow
    // after the statement has succeeded, so a failure leaves them matching the table.
    void grava(int numero)
    {
        QSqlQuery q(db_);
        q.prepare(temLinha_
                      ? QStringLiteral("update tbversao set numeroversao = :numero, dataatualizacao = :data "
                                       "where numeroversao = :anterior")
                      : QStringLiteral("insert into tbversao (numeroversao, dataatualizacao) "
                                       "values (:numero, :data)"));
        q.bindValue(QStringLiteral(":numero"), numero);
        q.bindValue(QStringLiteral(":data"), QDateTime::currentDateTime());
        // The insert text has no such marker, so the value is bound for the update alone.
        if (temLinha_)
            q.bindValue(QStringLiteral(":anterior"), numero_);
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Gravação da versão %1 do banco de dados").arg(numero),
                            q.lastError());
        temLinha_ = true;
        numero_ = numero;
    }

private:
    QSqlDatabase db_;
    bool temLinha_ = false;
    int numero_ = 0;
};

// Some trigger of the list count is missing: a restore or a copy left it behind.
bool faltamGatilhos(const QSqlDatabase& db, int tipoBanco)
{
    const QString sql = Gatilhos::SqlGatilhosFaltantes(tipoBanco);
    // No query for this engine means there is nothing to look for.
    if (sql.isEmpty())
        return false;
    QSqlQuery q(db);
    // The query has to yield a row with the count; an empty result is treated as a failure, not as
    // zero missing triggers.
    if (!q.exec(sql) || !q.next())
        throw ErroBanco(QStringLiteral("Verificação dos gatilhos do banco de dados"), q.lastError());
    return q.value(0).toInt() > 0;
}

} // namespace

// An unknown engine gives an empty list, as does a number without a step. Empty statements are
// dropped, so an action with nothing to do on an engine adds nothing.
QStringList InstrucoesDoPasso(int numero, int tipoBanco)
{
    const MotorBanco* motor = MotorBanco::para(tipoBanco);
    QStringList instrucoes;
    for (const Passo& passo : passos()) {
        if (passo.numero != numero || !motor)
            continue;
        for (const Acao& acao : passo.acoes) {
            for (const QString& sql : sqlDaAcao(acao, *motor))
                if (!sql.isEmpty())
                    instrucoes << sql;
        }
    }
    return instrucoes;
}

// From version 22 with the default limit, steps 23, 24 and 25 run and are recorded one by one. A
// limit below the stored version runs no new step, and a limit above UltimaVersaoBanco is cut down
// to it.
int AtualizaVersaoBanco(const QSqlDatabase& db, int tipoBanco, int ateVersao, QStringList* avisos)
{
    const MotorBanco* motor = MotorBanco::para(tipoBanco);
    if (!motor || !motor->esquemaPeloSistema())
        throw ErroSistema(QStringLiteral("Este tipo de banco de dados não é atualizado pelo sistema"));
    // Failures are judged statement by statement: one whose work is already done is skipped and
    // the rest of the step still runs, which lets a half-finished step be completed.
    const auto executaPasso = [&](int numero) {
        for (const QString& sql : InstrucoesDoPasso(numero, tipoBanco)) {
            QSqlQuery q(db);
            if (!q.exec(sql) && !motor->jaFeito(q.lastError()))
                throw ErroBanco(QStringLiteral("Atualização do banco de dados para a versão %1").arg(numero),
                                q.lastError());
        }
    };
    Versao versao(db, *motor);
    for (int numero = versao.numero() + 1; numero <= std::min(ateVersao, UltimaVersaoBanco); ++numero) {
        executaPasso(numero);
        // Recorded after the step's statements; the other way round, a failure would leave the
        // step marked as done and it would not be tried again.
        versao.grava(numero);
        // The notice belongs to the run that takes the database through step 25; a later call
        // starts above it and does not repeat it.
        if (numero != PassoMarcasPorColaborador)
            continue;
        if (const QString aviso = MarcasDeixadas(db); !aviso.isEmpty()) {
            qCWarning(lcBanco).noquote() << aviso;
            if (avisos)
                *avisos << aviso;
        }
    }
    // A database past the triggers' step may have lost them since (an older backup restored).
    if (versao.numero() >= Gatilhos::PassoVersaoListas && faltamGatilhos(db, tipoBanco))
        executaPasso(Gatilhos::PassoVersaoListas);
    // The repair of the triggers records no number: writing 23 over 25 would make steps 24 and 25
    // run again on the next call.
    return versao.numero();
}
