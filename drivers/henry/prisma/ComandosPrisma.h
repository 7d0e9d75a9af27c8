#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The Prisma-family command set: the data parts callers put in DadosComando, the
// request payload of every command, and the readers of every reply's data. Inside the
// data "+", "]", "[", "}" and "{" separate fields and nothing is escaped: a free text
// loses them (and its accents and control characters); a code or setting value that
// holds one is refused with ErroSistema before anything is sent.
namespace Prisma {

inline constexpr qsizetype TamanhoDigital = 384;

struct Empregador
{
    QString tipo; // "1" CNPJ, "2" CPF
    QString documento;
    QString cei;
    QString razaoSocial;
    QString localTrabalho;
};

struct ColaboradorPrisma
{
    QString operacao; // "I" include or change, "A" change, "E" delete; empty in replies
    QString pis;      // the CPF on 671 clocks
    QString nome;
    bool biometria = false;
    QString matricula;
    QStringList referencias;
};

struct DataHoraPrisma
{
    QString relogio; // "DD/MM/YY HH:NN:SS"
    QString inicioVerao;
    QString fimVerao;
};

struct StatusPrisma
{
    QString chave;
    QString valor;
};

struct DigitalPrisma
{
    int indice = 0; // the finger is the index + 1
    QByteArray modelo;
};

struct DigitaisColaborador
{
    QString matricula;
    QList<DigitalPrisma> digitais;
};

// Accents replaced, separators and control characters removed.
QString TextoLivre(const QString& texto);
// A code, number or setting value sent as it is. Throws ErroSistema naming `campo` (not
// the value, which may be a password) when it holds a separator, a control character
// or a character outside the 8-bit code page. Every driver of the family checks such
// values through it.
const QString& ValorExato(const QString& campo, const QString& valor);

// Data parts.
QString DadosChaves(const QStringList& chaves);                          // RC
QString DadosConfiguracoes(const QList<QPair<QString, QString>>& itens); // EC
QString DadosEmpregador(const Empregador& empregador);                   // EE
// EH; a daylight-saving period is sent only when both dates are valid.
QString DadosDataHora(const QDateTime& relogio, const QDate& inicioVerao = {}, const QDate& fimVerao = {});
QString DadosColaborador(const ColaboradorPrisma& colaborador); // EU
// ED send: up to ten templates of 384 bytes, as Latin-1 text.
QString DadosDigitais(const QString& matricula, const QList<QByteArray>& digitais);
QString DadosExclusaoDigitais(const QString& matricula); // ED delete

// Request payloads; `dados` is the data part as above.
QByteArray RequisicaoRC(const QString& dados);
QByteArray RequisicaoEC(const QString& dados);
QByteArray RequisicaoRE();
QByteArray RequisicaoEE(const QString& dados);
QByteArray RequisicaoRH();
QByteArray RequisicaoEH(const QString& dados);
// RQ with the first character of `parametro` ("D" templates, "U" users, "R" records).
QByteArray RequisicaoRQ(const QString& parametro);
QByteArray RequisicaoRU(int posicao);
QByteArray RequisicaoListaDigitais(int primeira);        // RD list, pages of 50
QByteArray RequisicaoDigitais(const QString& matricula); // RD one
QByteArray RequisicaoED(const QString& dados);
QByteArray RequisicaoEU(const QString& dados);
QByteArray RequisicaoRR(int lote, int primeiroNsr);

// Reply readers; each takes the reply's data.
// RC: items key "[" value, each value ending at the next "]" (the last may lack it).
QList<QPair<QString, QString>> LeConfiguracoes(const QByteArray& dados);
// RE: five fields split at "]", the fifth the rest.
Empregador LeEmpregador(const QByteArray& dados);
// RH: data characters 1-17, 19-26 and 28-35.
DataHoraPrisma LeDataHora(const QByteArray& dados);
// RQ: key and value split at the first "]".
StatusPrisma LeStatus(const QByteArray& dados);
// RU: c "+" PIS "[" name "[" biometrics "[" count "[" matricula, then "}" and each
// reference code. Empty PIS when the reply carries none.
ColaboradorPrisma LeColaborador(const QByteArray& dados);
// RD list: the matriculas after the first "]"; nothing when the data has no "]".
std::optional<QStringList> LeListaDigitais(const QByteArray& dados);
// RD one: the employee records, each "D]" matricula "}" n "}" and n entries of one
// index digit, "{" and 384 bytes. Throws ErroSistema when a record breaks off.
QList<DigitaisColaborador> LeDigitais(const QByteArray& dados);
// RR: the record lines after the first "]", split at CR LF; an empty last line does
// not count.
QList<QByteArray> LeRegistros(const QByteArray& dados);

} // namespace Prisma
