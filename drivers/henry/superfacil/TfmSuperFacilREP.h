#pragma once

#include "drivers/henry/prisma/TfmPrisma.h"
#include "drivers/henry/superfacil/FamiliaSuperfacil.h"

// The Superfacil driver window ("REPSUP" and "REPSUP671" clocks): the Prisma driver's
// calling contract and commands over the Superfacil exchange (TrocaSuperfacil.h) and
// operations (FamiliaSuperfacil). There is no one-employee mode: EU and ED take the
// employee from ListaOrigem or the template list. It also reads the clock's REP number
// from the clock's web page.
class TfmSuperFacilREP : public TfmPrisma
{
    Q_OBJECT
public:
    explicit TfmSuperFacilREP(QWidget* parent = nullptr);

    // Set by the callers from the clock's tipoequipamento before EU, RQU and RQR.
    bool Modelo671 = false;
    // The REP number of the last web read; empty when it found none.
    QString NumeroREPWeb;
    // Whether the last web read got a page (a page without a number leaves
    // NumeroREPWeb empty); false when the page could not be reached or gave no answer.
    bool PaginaWebLida = false;

    // Runs the exchange; a reply whose result code is not a number ends it with -1, and
    // for ED, EC, EE, EH, EU and RR the operator is told "erro 4" to "erro 7".
    int exec() override;

    // Web read of the REP number of the clock on which dmDados->tbColetor stands (its
    // ip; the port [COMUNICA] PORTAWEBSUPERFACIL), logging in with the login and menu
    // password of the clock's settings row. Fills NumeroREPWeb and the label, and tells
    // the operator when the page gave no number.
    void btnEnviarClick(const QString& login, const QString& senhaMenu);

protected:
    const FamiliaPrisma& familia() const override;

private:
    using TfmPrisma::AbreComunicacaoColaborador;
    using TfmPrisma::AbreComunicacaoDigitais;

    mutable FamiliaSuperfacil familia_;
};
