#pragma once

#include "drivers/afd/GravaArquivoAFD.h"
#include "drivers/afd/RegistroRecebido.h"
#include "drivers/henry/prisma/ComandosPrisma.h"

#include <QDateTime>
#include <QString>

class Dataset;
class TdmDados;

// What a clock of the Prisma family does in its own way within the driver operations.
// The defaults are the Prisma clock's; the Superfacil driver overrides them.
class FamiliaPrisma
{
public:
    virtual ~FamiliaPrisma() = default;

    // The Prisma clock.
    static const FamiliaPrisma& Padrao();

    // Key and value of an RQ reply's data.
    virtual Prisma::StatusPrisma LeStatus(const QByteArray& dados) const;
    // Whether an RR batch answered with code 28 (no events) ends the batches with the
    // AFD file written; otherwise it ends the collection with that code, like any code.
    virtual bool SemEventosGravaArquivo() const { return true; }
    virtual LayoutAFD Layout() const { return LayoutAFD::Portaria1510; }
    // What a received line of no type is.
    virtual RegistroSemTipo SemTipo() const { return RegistroSemTipo::Recusado; }
    // The settings table that keeps the clock's REP number (nr_rep).
    virtual QString TabelaConfiguracao() const { return QStringLiteral("tbconfigprisma"); }
    // Whether RQD keeps the template count in tbcoletor.qtddigitais.
    virtual bool GuardaQtdDigitais() const { return true; }
    // Keeps the employee of one RU reply.
    virtual void GravaColaborador(TdmDados& dados, int idColetor, int idEmpresa,
                                  const Prisma::ColaboradorPrisma& recebido, const QDateTime& agora) const;
    // Keeps the templates of one employee record of an RD one reply.
    virtual void GravaDigitais(TdmDados& dados, int idColetor,
                               const Prisma::DigitaisColaborador& recebidas) const;
    // The document EU sends for the employee on which `colaborador` (qyAchaColaborador)
    // stands.
    virtual QString DocumentoEnviado(TdmDados& dados, const Dataset& colaborador) const;
};
