#pragma once

#include <QString>

class TdmDados;

// The settings file of a Superfacil clock (".rep"): six lines, each the EmbaralhaTexto
// encoding of key "=" value ("NR_REP", "MAC", "EMPRESA", "TIPO", "CNPJ", "LOCAL"),
// ended by CR LF. It carries the clock's REP number and MAC from its tbconfigrepsup row
// and its first linked company.
namespace ArquivoREP {

struct Conteudo
{
    QString nrRep;
    QString mac;
    QString empresa; // razaosocial
    QString tipo;    // tipopessoafj
    QString cnpj;    // cpfcnpj
    QString local;   // localtrabalho

    // A clock without a company: the company lines are empty.
    bool semEmpresa() const;
};

// What the file of the clock carries. Throws ErroBanco.
Conteudo DoRelogio(TdmDados& dados, int idColetor);

// Writes the file through a temporary file renamed over it; throws ErroArquivo.
void Grava(const QString& arquivo, const Conteudo& conteudo);

// Reads and checks a file. Throws ErroSistema with the message of the first line that
// does not begin with its key ("Número do REP é inválido!" for the first two, then
// "Empresa é inválida!", "Tipo de pessoa é inválido!", "CNPJ é inválido!", "Local é
// inválido!"), or naming a value that cannot be kept: NR_REP or MAC longer than 17
// characters, a CNPJ that is not digits, a TIPO other than "F" or "J", names longer than
// their columns. Lines after the sixth are ignored.
Conteudo Le(const QString& arquivo);

// Writes what a file carries, in one transaction: NR_REP and MAC into the clock's
// settings row (made with `login` and `senhaMenu`, empty for none, when missing); unless the file has no
// company, the company with that CNPJ (added with name, kind, document and workplace when there is none; an
// existing one is left as it is), its tbagendamonitora row when missing, and the clock linked to it alone.
// Throws ErroBanco, having written nothing.
void Importa(TdmDados& dados, int idColetor, const Conteudo& conteudo, const QString& login,
             const QString& senhaMenu);

} // namespace ArquivoREP
