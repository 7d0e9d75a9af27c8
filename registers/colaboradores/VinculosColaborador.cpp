/*
 * Reads and writes the rows that tie an employee to fingers, reference codes, clocks and
 * suspensions. Employee rows are found by idcolaborador, but the rows for clocks he was sent to,
 * in tbcolabrep, are found by pis, which is why several methods take both. Changes to templates
 * and reference codes also flag those tbcolabrep rows for sending, inside the same transaction as
 * the change. Work that checks before writing, or needs several statements, runs under a Transacao
 * and ends with confirma(). One shared join condition links tbcolabrep to tbcoletor for both
 * listing and suspending.
 */
#include "registers/colaboradores/VinculosColaborador.h"

#include "core/Globais.h"
#include "core/db/MomentoArmazenado.h"
#include "core/db/MotorBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"
#include "core/relogios/ModelosRelogio.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The template text a finger row stores: 384 bytes in hexadecimal.
constexpr int TamanhoTextoDigital = 768;

} // namespace

VinculosColaborador::VinculosColaborador(QSqlDatabase db) : db_(std::move(db)) {}

QString VinculosColaborador::NomeDedo(int dedo)
{
    static const char* const nomes[] = {"Polegar Direito",  "Indicador Direito",  "Médio Direito",
                                        "Anelar Direito",   "Mínimo Direito",     "Polegar Esquerdo",
                                        "Indicador Esquerdo", "Médio Esquerdo",   "Anelar Esquerdo",
                                        "Mínimo Esquerdo"};
    // Finger numbers start at 1 and the array at 0, so 6 reads nomes[5], "Polegar Esquerdo"; other
    // numbers give an empty string. The accented names need fromUtf8.
    return dedo >= 1 && dedo <= 10 ? QString::fromUtf8(nomes[dedo - 1]) : QString();
}

QList<VinculosColaborador::Digital> VinculosColaborador::Digitais(int idcolaborador) const
{
    // Rows are read whatever their tipoequipamento, so a finger may appear more than once;
    // iddigital then keeps the order stable.
    QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Lendo as digitais"),
                             QStringLiteral("select iddigital, dedo from tbdigitais where idcolaborador = "
                                            ":pidcolaborador order by dedo, iddigital"),
                             {{"pidcolaborador", idcolaborador}});
    QList<Digital> digitais;
    while (q.next())
        digitais.append({q.value(0).toInt(), q.value(1).toInt()});
    return digitais;
}

QList<int> VinculosColaborador::DedosCadastrados(int idcolaborador) const
{
    // Repeated fingers are kept, so the size of this list is a count of rows and not of distinct
    // fingers.
    QList<int> dedos;
    for (const Digital& d : Digitais(idcolaborador))
        dedos.append(d.dedo);
    return dedos;
}

void VinculosColaborador::GravaDigital(int idcolaborador, const QString& pis, int dedo, const QString& texto) const
{
    // Text beyond 768 characters is cut off, while shorter text is stored as it is, without
    // padding.
    const QByteArray digital = texto.left(TamanhoTextoDigital).toLatin1();
    Transacao transacao(db_, QStringLiteral("gravação da digital"));
    // Employee, finger and 'PRISMA' together identify the row, so a template of another
    // tipoequipamento for the same finger is not overwritten.
    QSqlQuery existe = ExecutaSQL(db_, QStringLiteral("Procurando a digital"),
                                  QStringLiteral("select iddigital from tbdigitais where idcolaborador = "
                                                 ":pidcolaborador and dedo = :pdedo and tipoequipamento = 'PRISMA'"),
                                  {{"pidcolaborador", idcolaborador}, {"pdedo", dedo}});
    // A finger enrolled again keeps its iddigital and only the template changes.
    if (existe.next())
        ExecutaSQL(db_, QStringLiteral("Gravando a digital"),
                   QStringLiteral("update tbdigitais set digital = :pdigital where iddigital = :piddigital"),
                   {{"pdigital", digital}, {"piddigital", existe.value(0)}});
    else
        ExecutaSQL(db_, QStringLiteral("Gravando a digital"),
                   QStringLiteral("insert into tbdigitais (tipoequipamento, dedo, idcolaborador, digital) values "
                                  "('PRISMA', :pdedo, :pidcolaborador, :pdigital)"),
                   {{"pdedo", dedo}, {"pidcolaborador", idcolaborador}, {"pdigital", digital}});
    // Flags each tbcolabrep row of this pis. It belongs to the transaction so that the new
    // template and the request to send it are confirmed together. With no such row the update
    // changes nothing and the template is still stored.
    ExecutaSQL(db_, QStringLiteral("Marcando o envio das digitais"),
               QStringLiteral("update tbcolabrep set acaobiometria = 'ENVIAR', reenviadigital = 'S' where pis = :ppis"),
               {{"ppis", pis}});
    transacao.confirma();
}

void VinculosColaborador::ExcluiDigital(int iddigital) const
{
    ExecutaSQL(db_, QStringLiteral("Excluindo a digital"),
               QStringLiteral("delete from tbdigitais where iddigital = :piddigital"), {{"piddigital", iddigital}});
}

QStringList VinculosColaborador::Referencias(int idcolaborador) const
{
    QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Lendo os códigos de referência"),
                             QStringLiteral("select codigoref from tbreferencia where idcolaborador = "
                                            ":pidcolaborador order by codigoref"),
                             {{"pidcolaborador", idcolaborador}});
    QStringList codigos;
    while (q.next())
        codigos << q.value(0).toString();
    return codigos;
}

void VinculosColaborador::AdicionaReferencia(int idcolaborador, const QString& pis, const QString& codigo) const
{
    // Codes are stored with leading zeros to 20 characters: " 123 " becomes 17 zeros followed by
    // 123. Longer text is not cut. The duplicate check below must use this padded form, since that
    // is what the table holds.
    const QString completo = codigo.trimmed().rightJustified(20, u'0');
    Transacao transacao(db_, QStringLiteral("inclusão do código de referência"));
    QSqlQuery existe = ExecutaSQL(db_, QStringLiteral("Procurando o código de referência"),
                                  QStringLiteral("select count(*) from tbreferencia where idcolaborador = "
                                                 ":pidcolaborador and codigoref = :pcodigoref"),
                                  {{"pidcolaborador", idcolaborador}, {"pcodigoref", completo}});
    if (existe.next() && existe.value(0).toInt() == 0)
        ExecutaSQL(db_, QStringLiteral("Adicionando o código de referência"),
                   QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (:pidcolaborador, "
                                  ":pcodigoref)"),
                   {{"pidcolaborador", idcolaborador}, {"pcodigoref", completo}});
    // Runs even when the code was already there and nothing was inserted.
    marcaReenvio(pis);
    transacao.confirma();
}

// The code is compared exactly as given, without the padding AdicionaReferencia applies, so pass
// it in the stored form that Referencias returns.
void VinculosColaborador::RemoveReferencia(int idcolaborador, const QString& pis, const QString& codigo) const
{
    Transacao transacao(db_, QStringLiteral("remoção do código de referência"));
    QSqlQuery removido = ExecutaSQL(db_, QStringLiteral("Removendo o código de referência"),
                                    QStringLiteral("delete from tbreferencia where idcolaborador = :pidcolaborador "
                                                   "and codigoref = :pcodigoref"),
                                    {{"pidcolaborador", idcolaborador}, {"pcodigoref", codigo}});
    // Only a real deletion causes a resend; Qt reports -1 when the count is unknown, and that does
    // not count as one.
    if (removido.numRowsAffected() > 0)
        marcaReenvio(pis);
    transacao.confirma();
}

// Opens no transaction of its own: both callers already hold one, and confirm it after this
// update.
void VinculosColaborador::marcaReenvio(const QString& pis) const
{
    ExecutaSQL(db_, QStringLiteral("Marcando o reenvio do colaborador"),
               QStringLiteral("update tbcolabrep set reenviar = 'S' where pis = :ppis"), {{"ppis", pis}});
}

QString VinculosColaborador::JuncaoColabRep(const QString& r, const QString& c)
{
    // The outer brackets keep the two alternatives together, so a caller can add a condition with
    // "and" without changing what the "or" covers.
    return u'(' + JuncoesColabRep(r, c).join(QStringLiteral(" or ")) + u')';
}

// Builds the two ways a tbcolabrep row can point to a clock; r and c are the table aliases used in
// the caller's query. For the CLASS and REPIP models codigocoletor matches the clock's
// codigocoletor, while for the others it holds the clock's idcoletor. The type tests exclude each
// other, so a clock is matched by one rule only.
QStringList VinculosColaborador::JuncoesColabRep(const QString& r, const QString& c)
{
    const MotorBanco& motor = MotorBanco::exige(Globais::TipoBanco);
    return {QStringLiteral("(%2.tipoequipamento in ('%3', '%4') and %1.codigocoletor = %2.codigocoletor)")
                .arg(r, c, Modelo::CLASS, Modelo::REPIP),
            QStringLiteral("(coalesce(%1.tipoequipamento, '') not in ('%2', '%3') and %4 = %5)")
                .arg(c, Modelo::CLASS, Modelo::REPIP, motor.comoTexto20(r + QStringLiteral(".codigocoletor")),
                     motor.comoTexto20(c + QStringLiteral(".idcoletor")))};
}

QStringList VinculosColaborador::ColetoresEnviados(const QString& pis) const
{
    // The query must name its tables r and c, since the join is taken with its default aliases.
    // Inactive clocks are left out.
    QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Lendo os coletores enviados"),
                             QStringLiteral("select c.descricao from tbcolabrep r inner join tbcoletor c on ") +
                                 JuncaoColabRep() +
                                 QStringLiteral(" where r.pis = :ppis and c.ativo = 'S' order by c.descricao"),
                             {{"ppis", pis}});
    QStringList descricoes;
    while (q.next())
        descricoes << q.value(0).toString().trimmed();
    return descricoes;
}

void VinculosColaborador::AdicionaGrupo(int idcolaborador, int idgruporelogio) const
{
    Transacao transacao(db_, QStringLiteral("inclusão do grupo de relógios"));
    // Clocks of the group that he already has are removed first, so the insert cannot add them
    // twice. With clocks 3 and 5 and a group of 5 and 8, the delete takes 5 and the insert adds 5
    // and 8, leaving 3, 5 and 8.
    ExecutaSQL(db_, QStringLiteral("Removendo os coletores do grupo"),
               QStringLiteral("delete from tbcolabcoletor where idcolaborador = :pidcolaborador and idcoletor in "
                              "(select idcoletor from tbgruporelogiocoletor where idgruporelogio = :pidgrupo)"),
               {{"pidcolaborador", idcolaborador}, {"pidgrupo", idgruporelogio}});
    ExecutaSQL(db_, QStringLiteral("Adicionando os coletores do grupo"),
               QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) select :pidcolaborador, "
                              "idcoletor from tbgruporelogiocoletor where idgruporelogio = :pidgrupo"),
               {{"pidcolaborador", idcolaborador}, {"pidgrupo", idgruporelogio}});
    // Confirmed only after both statements, because between them the employee lacks the group's
    // clocks.
    transacao.confirma();
}

QList<VinculosColaborador::Suspensao> VinculosColaborador::Suspensoes(int idcolaborador) const
{
    // The date is selected through MomentoComoTexto and read back by MomentoArmazenado, so the two
    // must change together. A suspension on an inactive clock stays in the table but is not
    // listed.
    QSqlQuery q =
        ExecutaSQL(db_, QStringLiteral("Lendo as suspensões"),
                   QStringLiteral("select b.idcoletor, c.descricao, ") +
                       MomentoComoTexto(QStringLiteral("b.databloqueio")) +
                       QStringLiteral(", b.motivo from tbcolabcoletorbloq b inner join tbcoletor c on "
                                      "c.idcoletor = b.idcoletor where b.idcolaborador = :pidcolaborador "
                                      "and c.ativo = 'S' order by c.descricao"),
                   {{"pidcolaborador", idcolaborador}});
    QList<Suspensao> suspensoes;
    while (q.next())
        suspensoes.append({q.value(0).toInt(), q.value(1).toString().trimmed(), MomentoArmazenado(q.value(2)),
                           q.value(3).toString()});
    return suspensoes;
}

void VinculosColaborador::Suspende(int idcolaborador, int idcoletor, const QString& motivo) const
{
    // The time comes from the workstation, unlike SuspendeEnviados, which prefers the database
    // server's.
    const QDateTime agora = QDateTime::currentDateTime();
    Transacao transacao(db_, QStringLiteral("suspensão do colaborador"));
    QSqlQuery existe = ExecutaSQL(db_, QStringLiteral("Procurando a suspensão"),
                                  QStringLiteral("select count(*) from tbcolabcoletorbloq where idcolaborador = "
                                                 ":pidcolaborador and idcoletor = :pidcoletor"),
                                  {{"pidcolaborador", idcolaborador}, {"pidcoletor", idcoletor}});
    // True when the pair of employee and clock has no row yet. Suspending the same clock again
    // replaces the date and reason instead of adding a row.
    const bool nova = existe.next() && existe.value(0).toInt() == 0;
    // Both statements use the same four parameter names, so one list of values serves either.
    ExecutaSQL(db_, QStringLiteral("Gravando a suspensão"),
               nova ? QStringLiteral("insert into tbcolabcoletorbloq (idcolaborador, idcoletor, databloqueio, motivo) "
                                     "values (:pidcolaborador, :pidcoletor, :pdata, :pmotivo)")
                    : QStringLiteral("update tbcolabcoletorbloq set databloqueio = :pdata, motivo = :pmotivo where "
                                     "idcolaborador = :pidcolaborador and idcoletor = :pidcoletor"),
               {{"pidcolaborador", idcolaborador}, {"pidcoletor", idcoletor}, {"pdata", agora}, {"pmotivo", motivo}});
    transacao.confirma();
}

void VinculosColaborador::RemoveSuspensao(int idcolaborador, int idcoletor) const
{
    // Employee and clock together pick the row; when the pair is not suspended, nothing is
    // deleted.
    ExecutaSQL(db_, QStringLiteral("Removendo a suspensão"),
               QStringLiteral("delete from tbcolabcoletorbloq where idcolaborador = :pidcolaborador and idcoletor = "
                              ":pidcoletor"),
               {{"pidcolaborador", idcolaborador}, {"pidcoletor", idcoletor}});
}

int VinculosColaborador::SuspendeEnviados(int idcolaborador, const QString& pis, const QString& motivo) const
{
    // Oracle has no server time here: the workstation's stands in.
    const QString servidor = MotorBanco::exige(Globais::TipoBanco).agoraServidor();
    // Either the engine's own time expression or a parameter goes into the statement, and this
    // choice decides which list of values is bound below.
    const QString agora = servidor.isEmpty() ? QStringLiteral(":pdata") : servidor;
    // One statement suspends him on the clocks he was sent to. The "distinct" yields a clock once
    // even if several tbcolabrep rows match it, and the "not in" skips clocks already suspended,
    // so their date and reason stay as they were, whereas Suspende would replace them.
    const QString sql =
        QStringLiteral("insert into tbcolabcoletorbloq (idcolaborador, idcoletor, databloqueio, motivo) select "
                       "distinct :pidcolaborador, c.idcoletor, %1, :pmotivo from tbcolabrep r inner join tbcoletor c "
                       "on %2 where r.pis = :ppis and c.idcoletor not in (select b.idcoletor from "
                       "tbcolabcoletorbloq b where b.idcolaborador = :pidcolaborador2)")
            .arg(agora, JuncaoColabRep());
    // pdata is bound only when the statement contains it. The employee's id is bound under two
    // names, one for the inserted rows and one for the subquery.
    QSqlQuery q = servidor.isEmpty()
                      ? ExecutaSQL(db_, QStringLiteral("Suspendendo nos coletores enviados"), sql,
                                   {{"pidcolaborador", idcolaborador},
                                    {"pdata", QDateTime::currentDateTime()},
                                    {"pmotivo", motivo},
                                    {"ppis", pis},
                                    {"pidcolaborador2", idcolaborador}})
                      : ExecutaSQL(db_, QStringLiteral("Suspendendo nos coletores enviados"), sql,
                                   {{"pidcolaborador", idcolaborador},
                                    {"pmotivo", motivo},
                                    {"ppis", pis},
                                    {"pidcolaborador2", idcolaborador}});
    // Counts only the new suspensions: of 5 clocks sent to, with 2 already suspended, 3 are
    // reported. Qt gives -1 when the driver cannot tell.
    return q.numRowsAffected();
}
