#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A reply text of the Hexa-family protocol and the readers of its data, one per reply
// handler. A decrypted reply keeps the zero bytes that fill it to 16-byte blocks:
// numbers and lines end at the first zero byte, templates are taken by position.
namespace Hexa {

inline constexpr qsizetype TamanhoDigital = 384;

struct RespostaHexa
{
    QByteArray texto; // the whole reply text
    int indice = 0;
    QByteArray comando;
    int codigo = 0;
    bool temDados = false;
    QByteArray dados;          // everything after the third "+", which may itself hold "+"
    qsizetype inicioDados = 0; // position of the data in the text
};

// Index "+" command "+" code, and "+" and the data when a further "+" follows.
// Nothing when the index or the code is not a number.
std::optional<RespostaHexa> SeparaResposta(const QByteArray& texto);

// The bytes up to the first zero byte, as 8-bit text.
QString Linha(const QByteArray& bytes);
// Without leading and trailing blanks, control characters and zero bytes.
QByteArray Aparado(const QByteArray& bytes);

// ED, EU, RH, RE: every piece before a "]" is a line, the rest after the last "]" the last line.
QStringList LeListaRetorno(const QByteArray& dados);
// RC: one line name "[" value "]" per setting, then one empty line.
QStringList LeConfiguracoes(const QByteArray& dados);
// The largest count a clock may report: records are numbered in nine digits, and no
// clock holds more users or templates than that. Counts stay far from the int limit,
// so the chains can add batches and pages to them.
inline constexpr int MaximoContagem = 999'999'999;

// RQ: the number after the last "]". Throws ErroSistema when there is none, or when it
// is negative or above MaximoContagem.
int LeContagem(const QByteArray& dados);

// A page of RU users or of RD L template owners: its lines and how far it moves the
// start index of the next page.
struct Pagina
{
    QStringList linhas;
    int avanco = 0;
    bool vazia = false; // RD L: the page holds nothing
};
// RU: after the first "+", one line per user; every user but the last is followed by "]".
Pagina LeUsuarios(const QByteArray& dados);
// RD L: "L]" and the owners' matriculas joined by "]".
Pagina LeDonosDigitais(const QByteArray& dados);

// RD D: line 0 the matricula, then one line per template, 768 upper-case hexadecimal
// digits. Throws ErroSistema when the count is not a number or a template breaks off.
QStringList LeDigitais(const QByteArray& dados);
// RD T: the template text after four "}" and the next "{", trimmed. Throws
// ErroSistema when the reply lacks them.
QString LeDigitalPorDedo(const QByteArray& dados);
// RD Q: the pieces before a "]", then the count after the first "}" (or "0").
QStringList LeQuantidadeDedos(const QByteArray& dados);

// RR: the record lines after the last "]", one per line break; empty lines dropped.
QList<QByteArray> LeRegistros(const QByteArray& dados);

} // namespace Hexa
