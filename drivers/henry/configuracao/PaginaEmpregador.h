#pragma once

#include "drivers/henry/prisma/ComandosPrisma.h"

#include <QString>
#include <QStringList>

#include <memory>

class Dataset;
class TdmDados;

// The employer page of the clocks' settings dialogs: every company with the link of
// this clock (qyEmpresa), the labels of the linked company, the employer received from
// the clock written under tbEmpresa's import mark, the employer a send carries, and
// the clock's links replaced by one. Link and company writes run in one transaction;
// a document that is not a number is refused before anything changes.
class PaginaEmpregador
{
public:
    // The clock is `idColetor`; the rows are those of dados.banco().
    PaginaEmpregador(TdmDados& dados, int idColetor);
    ~PaginaEmpregador();

    // Every company ordered by razaosocial, with the clock's idcoletor and descricao
    // where it is linked to the clock. Throws ErroBanco.
    void Abre();
    Dataset& qyEmpresa() const { return *qyEmpresa_; }
    int idColetor() const { return idColetor_; }
    // Whether the company of row `linha` is linked to the clock (drawn green).
    bool Vinculada(int linha) const;

    struct Rotulos
    {
        QString tipoPessoa; // "JURIDICA" or "FISICA"
        QString razaoSocial;
        QString documento; // 14 digits
        QString cei;
    };
    // The labels of the company linked to the clock, the list standing on it; all empty
    // when none is linked. A stored document that is not a number keeps the label of
    // `anteriores`.
    Rotulos MostraEmpregador(const Rotulos& anteriores = {});

    // The employer lines of an RE reply (kind, document, CEI, company name, workplace)
    // written as the clock's company: the company with that document (14 digits, an
    // empty one counting as 0) takes kind, document, CEI and workplace and keeps its
    // name; without one a company is added; the clock is then linked to it alone. Throws
    // ErroSistema, with nothing changed, when the document is not a number of up to 14
    // digits; ErroBanco (rolled back) when the database fails.
    void GravaRecebido(const QStringList& linhas);

    // The employer an EE carries for the company of row `linha`: kind "2" for "F" (with
    // the last 11 characters of the document when `cpfComOnze`), else "1" with all of
    // it. Throws ErroSistema when the document is not a number.
    Prisma::Empregador ParaEnvio(int linha, bool cpfComOnze = true) const;
    // After a send: the clock's links replaced by one to the company of row `linha`.
    void VinculaSomente(int linha);

    // The document written with 14 digits; throws ErroSistema when it is not a number of
    // up to 14 digits.
    static QString Documento14(const QString& documento);

private:
    TdmDados& dados_;
    int idColetor_;
    std::unique_ptr<Dataset> qyEmpresa_;
};
