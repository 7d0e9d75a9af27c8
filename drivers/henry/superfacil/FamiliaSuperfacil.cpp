/*
 * Adapts what the Prisma operations store and send to Superfacil clocks. Each override brings the
 * received values to the form the database keeps, mostly by left-filling with zeros, and hands
 * them to the shared Prisma functions. Modelo671 switches the employee's identity from PIS to CPF,
 * both when receiving and when sending, and selects the AFD layout.
 */
#include "drivers/henry/superfacil/FamiliaSuperfacil.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "drivers/henry/prisma/ColaboradoresPrisma.h"
#include "drivers/henry/prisma/DadosPrisma.h"
#include "drivers/henry/prisma/DigitaisPrisma.h"

#include <QSqlQuery>

using namespace Prisma;

StatusPrisma FamiliaSuperfacil::LeStatus(const QByteArray& dados) const
{
    StatusPrisma status = Prisma::LeStatus(dados);
    // Only the first "+" cuts: "A+B+C" becomes "B+C", and a key without one is kept whole.
    if (const qsizetype mais = status.chave.indexOf(u'+'); mais >= 0)
        status.chave = status.chave.mid(mais + 1);
    return status;
}

LayoutAFD FamiliaSuperfacil::Layout() const
{
    return Modelo671 ? LayoutAFD::Portaria671Superfacil : LayoutAFD::Portaria1510;
}

void FamiliaSuperfacil::GravaColaborador(TdmDados& dados, int idColetor, int idEmpresa,
                                         const ColaboradorPrisma& recebido, const QDateTime& agora) const
{
    // rightJustified fills but does not cut, so a longer matricula passes unchanged.
    const QString matricula = recebido.matricula.rightJustified(20, u'0');
    ColaboradorMantido mantido;
    if (Modelo671) {
        // On this model the field `pis` of the received record carries the CPF. It is used without
        // filling, and an 11-digit CPF gives a 12-character pis: "12345678901" becomes
        // "912345678901".
        const QString& cpf = recebido.pis;
        mantido = MantemColaboradorRecebido(dados, idColetor, true, cpf, idEmpresa, recebido,
                                            {{QStringLiteral("cpf"), cpf}, {QStringLiteral("pis"), u'9' + cpf}});
    } else {
        const QString pisRecebido = recebido.pis.rightJustified(12, u'0');
        mantido = MantemColaboradorRecebido(dados, idColetor, false, pisRecebido, idEmpresa, recebido,
                                            {{QStringLiteral("pis"), pisRecebido}});
    }
    // The link uses the pis returned for the employee, not the received one, because an employee
    // found by CPF may have another pis than "9" and the CPF.
    if (!mantido.pis.isEmpty())
        VinculaColaboradorRelogio(dados, idColetor, mantido.pis, agora, matricula);
    QStringList referencias;
    for (const QString& codigo : recebido.referencias)
        referencias.append(codigo.rightJustified(20, u'0'));
    GravaReferenciasRecebidas(dados, mantido.idColaborador, matricula, referencias);
}

void FamiliaSuperfacil::GravaDigitais(TdmDados& dados, int idColetor,
                                      const DigitaisColaborador& recebidas) const
{
    // Works on a copy, as the received record is constant and only its matricula has to change.
    DigitaisColaborador doColaborador = recebidas;
    doColaborador.matricula = recebidas.matricula.rightJustified(20, u'0');
    GravaDigitaisRecebidas(dados, idColetor, doColaborador, SubstituicaoDigitais::Marcada);
}

QString FamiliaSuperfacil::DocumentoEnviado(TdmDados& dados, const Dataset& colaborador) const
{
    // Clocks known by PIS keep the Prisma behaviour; the query below serves the CPF alone.
    if (!Modelo671)
        return FamiliaPrisma::DocumentoEnviado(dados, colaborador);
    QSqlQuery q(dados.banco());
    q.prepare(QStringLiteral("select cpf from tbcolaborador where idcolaborador = :pidcolaborador"));
    q.bindValue(QStringLiteral(":pidcolaborador"), colaborador.campo(QStringLiteral("idcolaborador")));
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Lendo o CPF do colaborador"), q.lastError());
    // A missing employee or a NULL cpf gives an empty text, not an error.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}
