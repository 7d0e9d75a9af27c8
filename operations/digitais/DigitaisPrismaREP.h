#pragma once

#include "operations/digitais/DigitaisREP.h"

class TfmPrisma;

// Templates of the Prisma-line clocks ("PRISMA", "REPSUP", "REPSUP671") through the
// Prisma driver window or the Superfacil one, whose operations read the rows handed in
// CamposPrisma (ListaOrigem, lvDigitaisEquipamento and IndiceLista).
class DigitaisPrismaREP : public TransferenciaDigitais
{
public:
    using TransferenciaDigitais::TransferenciaDigitais;

    QList<LinhaDigital> ListaEquipamento() override;

protected:
    void envia(QList<LinhaDigital>& banco) override;
    void recebe(QList<LinhaDigital>& equipamento) override;
    void exclui(QList<LinhaDigital>& equipamento) override;

private:
    std::unique_ptr<TfmPrisma> driver();
};
