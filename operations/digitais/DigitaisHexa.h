#pragma once

#include "operations/digitais/DigitaisREP.h"

class TfHexa;

// Templates of the Hexa-family clocks ("HEXA", "SFADV", "COMPAC") through their driver
// windows: all of an employee's templates at once (D form) or finger by finger (T form,
// "B1000" templates and readers "B" and "H").
class DigitaisHexa : public TransferenciaDigitais
{
public:
    using TransferenciaDigitais::TransferenciaDigitais;

    // Set by each read: the clock reads finger by finger.
    bool ModoPorDedo = false;

    QList<LinhaDigital> ListaEquipamento() override;

protected:
    void envia(QList<LinhaDigital>& banco) override;
    void recebe(QList<LinhaDigital>& equipamento) override;
    void exclui(QList<LinhaDigital>& equipamento) override;

private:
    std::unique_ptr<TfHexa> driver();
    // One exchange; true when the clock accepted it.
    static bool troca(TfHexa& driver, const QString& pedido, const QString& tipo);
    // One try of the employee's D form; true when it ends the employee's work.
    bool enviaFormaD(TfHexa& driver, QList<LinhaDigital>& banco, int i);
    // One try of the row's T form; true when it ends the row's work.
    bool enviaFormaT(TfHexa& driver, QList<LinhaDigital>& banco, int i);
    void recebePorDedo(TfHexa& driver, QList<LinhaDigital>& equipamento, int i);
    void recebeTodas(TfHexa& driver, QList<LinhaDigital>& equipamento, int i);
    QString leitor();
};
