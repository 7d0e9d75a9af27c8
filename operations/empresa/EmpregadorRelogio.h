#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class TdmDados;

// A clock's employer as tbempresa holds it.
struct DadosEmpregador
{
    QString razaosocial;
    QString tipopessoafj; // "J" identified by CNPJ, "F" by CPF
    QString cpfcnpj;
    QString cei;
    QString localtrabalho;
};

// The employer between a clock and tbempresa/tbempresarep, for the Control iD 671,
// Top Data, iDClass, Dimep and serial-line REP models.
namespace EmpregadorRelogio {

// The document type a model's driver takes: 0 for "J" and 1 otherwise on the serial
// REP (any model code but CI671, TOPD, CLASS and MDREP); 1 for "J" and 2 otherwise on the others.
int TipoEnviado(const QString& modelo, const QString& tipopessoafj);
// The kind of person of a type read from a clock: "J" for "1", "F" for anything else.
QString TipoPessoa(const QString& tipoRecebido);
// The document read from a clock as it is matched and stored: for CI671, TOPD and
// CLASS its first 14 characters (type "1") or 11, padded with zeros on the left; as
// received for the other models.
QString DocumentoRecebido(const QString& modelo, const QString& tipoRecebido, const QString& documento);
// The 20-character key two documents match by: the first 20 characters, padded with
// zeros on the left.
QString ChaveDocumento(const QString& documento);
// An empty or all-zero document: the clock has no employer.
bool SemEmpregador(const QString& documento);

// The employer a clock gave, typed and normalised for its model.
DadosEmpregador Recebido(const QString& modelo, const QString& tipo, const QString& nome,
                         const QString& documento, const QString& cei, const QString& local);
// From a Control iD answer, its object "company"; none when the answer holds none.
std::optional<DadosEmpregador> RecebidoID671(const QString& resposta);
// From the tagged text of a Top Data read: type "2" when the tag CPF is not empty
// (its document then), else "1" when the tag CNPJ is not empty.
DadosEmpregador RecebidoTopData(const QString& textoRetorno);
// From the lines of an iDClass read: document, type, name, place, CEI.
DadosEmpregador RecebidoIDClass(const QStringList& linhas);
// From a serial REP's result "0;" + type + "|" + name + "|" + document + "|" + CEI +
// "|" + place; none for a result of another shape.
std::optional<DadosEmpregador> RecebidoREPSerial(const QString& retornoREP);

// The company object sent to a Control iD 671 clock, keys in the clock's order, the
// document, the CEI (empty as 0) and the responsible person's CPF as numbers. Throws
// ErroSistema with the operator's message when one of them is not made of digits, or
// the CPF has not 11 of them.
QByteArray EmpresaID671(const DadosEmpregador& empresa, const QString& cpfResponsavel);

// The company row. Throws ErroBanco, ErroSistema when there is none.
DadosEmpregador EmpresaDoBanco(const QSqlDatabase& db, int idempresa);
// The first company whose document has the key of `documento`. Throws ErroBanco.
std::optional<int> EmpresaPorDocumento(const QSqlDatabase& db, const QString& documento);
// Whether the operator may see the company: every company, or the current one and
// those tbempresapermisso grants him. Throws ErroBanco.
bool EmpresaVisivel(const QSqlDatabase& db, int idempresa);

// What storing a received employer did.
enum class Gravacao
{
    Vinculada,     // an existing company is now the clock's only one
    Incluida,      // a new company, the clock's only one
    SemEmpregador, // nothing stored: the clock has no employer
    SemPrivilegio, // nothing stored: the company is not one the operator may see
};
struct Recebimento
{
    Gravacao gravacao;
    int idempresa = 0;
};
// Stores the employer read from the clock: the matching company, or a new one through
// dmDados.tbEmpresa (its save checks off meanwhile, its after-save rule on), becomes the
// clock's only link, in one transaction. Nothing is written when the document is empty
// or zero, or when the company (an existing one out of the operator's reach, or a new
// one while he is limited to some companies) would not be his to see. Throws ErroBanco;
// nothing is written then.
Recebimento GravaRecebido(TdmDados& dados, int idcoletor, const DadosEmpregador& empregador);

} // namespace EmpregadorRelogio
