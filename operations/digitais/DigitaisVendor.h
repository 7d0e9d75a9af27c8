#pragma once

#include "operations/digitais/DigitaisREP.h"

class TfIDClass;
struct ConexaoTopData;

// Templates of the Top Data clocks ("TOPD"): each action is one call of the Top Data
// driver over request lines naming the employees by PIS; failures are one error box.
class DigitaisTopData : public TransferenciaDigitais
{
public:
    using TransferenciaDigitais::TransferenciaDigitais;

    QList<LinhaDigital> ListaEquipamento() override;

protected:
    void envia(QList<LinhaDigital>& banco) override;
    void recebe(QList<LinhaDigital>& equipamento) override;
    void exclui(QList<LinhaDigital>& equipamento) override;

private:
    ConexaoTopData conexao() const;
};

// Templates of the iDClass clocks ("CLASS"): the device tab lists the employees of the
// company (IdEmpresa), whose templates are read or deleted one PIS at a time.
class DigitaisIDClass : public TransferenciaDigitais
{
public:
    using TransferenciaDigitais::TransferenciaDigitais;

    QList<LinhaDigital> ListaEquipamento() override;
    bool ListaAoAbrir() const override { return false; }
    bool RelistaAposExcluir() const override { return false; }

protected:
    void envia(QList<LinhaDigital>& banco) override;
    void recebe(QList<LinhaDigital>& equipamento) override;
    void exclui(QList<LinhaDigital>& equipamento) override;

private:
    // A driver connected to the clock; nothing (the warning shown) when it cannot connect.
    std::unique_ptr<TfIDClass> conecta(bool avisa = true);
    // One send; true when the template is in the clock afterwards.
    bool enviaLinha(TfIDClass& driver, QList<LinhaDigital>& banco, int i);
    // Asks the clock pedido for each marked row, shown in progress meanwhile: a row the clock
    // refuses reads falha; conclui finishes the others.
    void porLinhaMarcada(QList<LinhaDigital>& linhas, bool (TfIDClass::*pedido)(const QString&),
                         const QString& falha, const std::function<void(TfIDClass&, int)>& conclui);
};
