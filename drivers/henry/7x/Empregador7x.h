#pragma once

#include "platform/kernel7x/Kernel7xTipos.h"

#include <QSqlDatabase>
#include <QString>

// The employer of a 7X clock between the clock and tbempresa/tbempresarep.
namespace Empregador7x {

struct Empresa
{
    QString tipopessoafj;
    QString cpfcnpj;
    QString cei;
    QString razaosocial;
    QString localtrabalho;
};

// The record sent for a company: kind "1" for a person ("F"), "2" otherwise.
SEmpregador Registro(const Empresa& empresa);

// The received document as 14 digits with leading zeros; a document that is not a
// number or longer than 14 digits throws ErroSistema.
QString Documento(const QString& recebido);

// Stores the employer read from the clock, in one transaction: the company with its
// document is updated (the name stays) or created, and linked to the clock when it was
// not. Returns the company's key. Throws ErroSistema / ErroBanco; nothing is stored then.
int GravaRecebido(const QSqlDatabase& db, int idcoletor, const SEmpregador& empregador);

} // namespace Empregador7x
