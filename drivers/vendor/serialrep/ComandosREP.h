#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The serial-line REP's commands and blocks, without I/O. Texts go to the line one byte
// per character (Latin-1) and come back the same way, so every byte survives.
namespace ComandosREP {

inline constexpr qsizetype TamanhoBloco = 512;        // bytes of memory in one "MRP" block
inline constexpr qsizetype TamanhoBlocoMemoria = 514; // the block and its 16-bit sum
inline constexpr qsizetype TamanhoEmpregador = 279;   // the "PME" block

QByteArray ParaLinha(const QString& texto);
QString DaLinha(const QByteArray& bytes);

// The payload's byte sum modulo 256 as 4 upper-case hexadecimal digits ("00B9").
QByteArray Soma(const QByteArray& payload);

// The last `tamanho` characters, then `preenchimento` on the right or the left.
QString Direita(const QString& texto, int tamanho, QChar preenchimento);
QString Esquerda(const QString& texto, int tamanho, QChar preenchimento);

// A free text bound for the clock without ";" (its field end) and control characters.
QString TextoLivre(const QString& texto);
// Whether a code or number holds a ";" or a control character.
bool TemSeparador(const QString& texto);

QByteArray Status();
// "CLK", seconds, minutes, hours, weekday ("01" Sunday), day, month, 2-digit year, sum.
QByteArray DataHora(const QDateTime& momento);
// `acao` 'N' include, 'A' change, 'E' delete.
QByteArray Funcionario(char acao, const QString& codigo, const QString& matricula, const QString& pis,
                       const QString& nome);
// `tipo` 'P' CNPJ, 'F' CPF.
QByteArray Empregador(char tipo, const QString& razaoSocial, const QString& cpfCnpj, const QString& cei,
                      const QString& local);
QByteArray LeEmpregador();
QByteArray IniciaMT();
QByteArray LeMT();
// "MRP" and the address as 4 bytes, most significant first.
QByteArray Memoria(quint32 endereco);
QByteArray LeCache();
// "ACL" and (256 - ajuste) modulo 256 in decimal.
QByteArray Ajuste(int ajuste);
QByteArray IniciaMemoria();

// The address as the 8 upper-case hexadecimal digits of tbmemoriarep.mrp.
QString Endereco(quint32 endereco);
// 8 hexadecimal digits back to an address; nullopt for any other text.
std::optional<quint32> Endereco(const QString& mrp);

struct StatusREP
{
    QString dataHora; // "dd/mm/yy hh:nn:ss"
    quint16 tamanhoCache = 0;
    quint32 enderecoFinal = 0;
    QString nsr;     // 9 digits
    QString serie;   // 17 characters
    QString bateria; // 4 hexadecimal digits
};
// The 50- or 52-byte status block; nullopt for another length.
std::optional<StatusREP> LeStatus(const QByteArray& bloco);

struct EmpregadorREP
{
    int tipo = 2;        // 1 CNPJ, 2 CPF
    QString razaoSocial; // 150
    QString cpfCnpj;     // 14
    QString cei;         // 12
    QString local;       // 100
};
// The 279-byte employer block, ";" and "|" (separators of the result texts) read as
// blanks; nullopt for another length.
std::optional<EmpregadorREP> LeEmpregador(const QByteArray& bloco);

// The result texts (RetornoREP) of a status: "0;" + date and time + ";" + NSR + ";" +
// serial number + ";"; of an employer: "0;" + type + "|" + name + "|" + document + "|" +
// CEI + "|" + place.
QString RetornoStatus(const StatusREP& status);
QString RetornoEmpregador(const EmpregadorREP& empregador);

// Whether the last two bytes of a 514-byte block, as 4 hexadecimal digits, match the
// low 16 bits of the sum of its first 512.
bool BlocoConfere(const QByteArray& bloco);

} // namespace ComandosREP
