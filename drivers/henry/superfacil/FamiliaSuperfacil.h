#pragma once

#include "drivers/henry/prisma/FamiliaPrisma.h"

// What Superfacil clocks (models "REPSUP" and "REPSUP671") do otherwise than Prisma
// clocks within the driver operations.
class FamiliaSuperfacil : public FamiliaPrisma
{
public:
    // A "REPSUP671" clock: employees are known by their CPF instead of the PIS, and the
    // AFD file takes the Superfacil form of the 671 layout.
    bool Modelo671 = false;

    // The key of an RQ reply is what comes before the first "]", reduced to what follows
    // its first "+" when it holds one.
    Prisma::StatusPrisma LeStatus(const QByteArray& dados) const override;
    // Code 28 in an RR reply ends the collection with that code and no file.
    bool SemEventosGravaArquivo() const override { return false; }
    LayoutAFD Layout() const override;
    RegistroSemTipo SemTipo() const override { return RegistroSemTipo::Aceito; }
    QString TabelaConfiguracao() const override { return QStringLiteral("tbconfigrepsup"); }
    bool GuardaQtdDigitais() const override { return false; }
    // The employee is found by his PIS (left-filled to 12), or by the CPF as received on a
    // REPSUP671 clock, where a new employee gets that CPF and the pis "9" followed by it.
    // The link to the clock is keyed by the pis of the employee found or added (none when
    // there is none); reference codes are left-filled with "0" to 20 characters.
    void GravaColaborador(TdmDados& dados, int idColetor, int idEmpresa,
                          const Prisma::ColaboradorPrisma& recebido, const QDateTime& agora) const override;
    // The employee is found by the received matricula left-filled to 20 characters; his
    // templates all go first only when his substituirdigital is "S", and the received
    // ones are stored over the rows of their fingers.
    void GravaDigitais(TdmDados& dados, int idColetor,
                       const Prisma::DigitaisColaborador& recebidas) const override;
    // The CPF on a REPSUP671 clock, else the PIS.
    QString DocumentoEnviado(TdmDados& dados, const Dataset& colaborador) const override;
};
