/*
 * Describes the AFD record types as tables of fixed-width fields and checks or compares lines
 * against them. LayoutDaLinha picks the table from the type character and the exact line length,
 * and CampoInvalido then walks its fields, testing them with Confere. Defeito reports the first
 * fault of a line, DataHoraInvalida looks at dates and times only, and MesmoRegistro compares keys
 * cut from fixed positions. Those positions must stay in step with the tables.
 */
#include "drivers/afd/CamposRegistroAFD.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace CamposRegistroAFD {

namespace {

// How the bytes of a field are tested; a new form needs its own case in Confere, which otherwise
// answers false.
enum class Forma
{
    Digitos,
    DigitosOuBrancos, // a number the record may leave blank
    Data1510,         // "ddmmyyyy"
    Hora1510,         // "hhmm"
    DataHora671,      // "yyyy-mm-ddThh:mm:ss" and the offset "-hhmm"
    Operacao,         // "I", "A" or "E"
    Hexadecimal,
    Texto,
};

// `tamanho` counts bytes of the line, and `nome` is the UTF-8 text that messages show.
struct Campo
{
    Forma forma;
    qsizetype tamanho;
    const char* nome;
};

constexpr Campo Data{Forma::Data1510, 8, "data"};
constexpr Campo Hora{Forma::Hora1510, 4, "hora"};
constexpr Campo DataHora{Forma::DataHora671, 24, "data e hora"};
// The 671 CRC-16 and the type-7 hash are checked for being hexadecimal only, not for
// their value: the clocks compute the CRC-16 in different variants.
constexpr Campo Crc{Forma::Hexadecimal, 4, "CRC"};

// The fields after the NSR and the type, in order.
constexpr std::array Empregador1510{Data,
                                   Hora,
                                   Campo{Forma::Digitos, 1, "tipo de identificador"},
                                   Campo{Forma::Digitos, 14, "CNPJ/CPF"},
                                   Campo{Forma::DigitosOuBrancos, 12, "CEI"},
                                   Campo{Forma::Texto, 150, "razão social"},
                                   Campo{Forma::Texto, 100, "local de prestação de serviços"}};
// 10 + 8 + 4 + 12 = 34 bytes, the same as an adjustment (type 4) in this layout, so length alone
// does not tell the types apart.
constexpr std::array Marcacao1510{Data, Hora, Campo{Forma::Digitos, 12, "PIS"}};
constexpr std::array Ajuste1510{Data, Hora, Campo{Forma::Data1510, 8, "data ajustada"},
                                Campo{Forma::Hora1510, 4, "hora ajustada"}};
constexpr std::array Empregado1510{Data, Hora, Campo{Forma::Operacao, 1, "operação"},
                                   Campo{Forma::Digitos, 12, "PIS"}, Campo{Forma::Texto, 52, "nome"}};

constexpr std::array Empregador671{DataHora,
                                   Campo{Forma::Digitos, 14, "CPF do responsável"},
                                   Campo{Forma::Digitos, 1, "tipo de identificador"},
                                   Campo{Forma::Digitos, 14, "CNPJ/CPF"},
                                   Campo{Forma::DigitosOuBrancos, 14, "CNO/CAEPF"},
                                   Campo{Forma::Texto, 150, "razão social"},
                                   Campo{Forma::Texto, 100, "local de prestação de serviços"},
                                   Crc};
// 10 + 24 + 12 + 4 = 50 bytes, against 34 in the 1510 layout.
constexpr std::array Marcacao671{DataHora, Campo{Forma::Digitos, 12, "CPF"}, Crc};
constexpr std::array Ajuste671{DataHora, Campo{Forma::DataHora671, 24, "data e hora ajustadas"},
                               Campo{Forma::Digitos, 11, "CPF do responsável"}, Crc};
constexpr std::array Empregado671{DataHora,
                                  Campo{Forma::Operacao, 1, "operação"},
                                  Campo{Forma::Digitos, 12, "CPF"},
                                  Campo{Forma::Texto, 52, "nome"},
                                  Campo{Forma::Texto, 4, "demais dados"},
                                  Campo{Forma::Digitos, 11, "CPF do responsável"},
                                  Crc};
constexpr std::array Evento671{DataHora, Campo{Forma::Digitos, 2, "tipo de evento"}};
constexpr std::array MarcacaoREPP671{DataHora,
                                     Campo{Forma::Digitos, 12, "CPF"},
                                     Campo{Forma::DataHora671, 24, "data e hora de gravação"},
                                     Campo{Forma::Digitos, 2, "identificador do coletor"},
                                     Campo{Forma::Digitos, 1, "origem"},
                                     Campo{Forma::Hexadecimal, 64, "hash"}};

// The spans only point at the arrays above, which live as long as the program.
struct Tipo
{
    char tipo;
    std::span<const Campo> campos1510; // empty where the layout has no such record
    std::span<const Campo> campos671;
};

// A type character that is not listed here is treated as no record. The two lengths of a type must
// differ, because the length is what selects the layout.
const std::array<Tipo, 6> Tipos{{
    {'2', Empregador1510, Empregador671},
    {'3', Marcacao1510, Marcacao671},
    {'4', Ajuste1510, Ajuste671},
    {'5', Empregado1510, Empregado671},
    {'6', {}, Evento671},
    {'7', {}, MarcacaoREPP671},
}};

constexpr qsizetype TamanhoCabeca = 10; // NSR and type

// A layout without the type gives 0 and not the 10 bytes of the head, so a line holding nothing
// but NSR and type cannot match it.
qsizetype Soma(std::span<const Campo> campos)
{
    if (campos.empty())
        return 0;
    qsizetype total = TamanhoCabeca;
    for (const Campo& campo : campos)
        total += campo.tamanho;
    return total;
}

bool Digito(char c)
{
    return c >= '0' && c <= '9';
}

// True for an empty text as well, so callers see to the length themselves.
bool SoDigitos(std::string_view texto)
{
    return std::all_of(texto.cbegin(), texto.cend(), Digito);
}

// Expects digits only, already checked by the caller; the pieces passed here have at most four,
// far from overflowing an int.
int Numero(std::string_view digitos)
{
    int n = 0;
    for (const char c : digitos)
        n = n * 10 + (c - '0');
    return n;
}

bool DataExiste(std::string_view ano, std::string_view mes, std::string_view dia)
{
    // The digit tests come first, since Numero would make a meaningless value of other characters.
    // QDate::isValid then refuses days such as 30 February.
    return SoDigitos(ano) && SoDigitos(mes) && SoDigitos(dia) &&
           QDate::isValid(Numero(ano), Numero(mes), Numero(dia));
}

bool HoraExiste(std::string_view hora, std::string_view minuto)
{
    return SoDigitos(hora) && SoDigitos(minuto) && Numero(hora) < 24 && Numero(minuto) < 60;
}

// Reads fixed positions and so needs the full 24 characters, as in "2024-03-05T07:08:00-0300". The
// offset may carry either sign, and its four digits are held to the limits of a time of day.
bool DataHoraExiste(std::string_view t)
{
    const bool separadores = t[4] == '-' && t[7] == '-' && t[10] == 'T' && t[13] == ':' && t[16] == ':' &&
                             (t[19] == '-' || t[19] == '+');
    return separadores && DataExiste(t.substr(0, 4), t.substr(5, 2), t.substr(8, 2)) &&
           HoraExiste(t.substr(11, 2), t.substr(14, 2)) && SoDigitos(t.substr(17, 2)) &&
           Numero(t.substr(17, 2)) < 60 && HoraExiste(t.substr(20, 2), t.substr(22, 2));
}

// `valor` must have the width its field has in the tables, because the date and time forms cut it
// at fixed positions.
bool Confere(Forma forma, std::string_view valor)
{
    switch (forma) {
    case Forma::Digitos:
        return SoDigitos(valor);
    case Forma::DigitosOuBrancos:
        // Wholly digits or wholly blank: a number padded with blanks is refused.
        return SoDigitos(valor) || std::all_of(valor.cbegin(), valor.cend(), [](char c) { return c == ' '; });
    case Forma::Data1510:
        return DataExiste(valor.substr(4, 4), valor.substr(2, 2), valor.substr(0, 2));
    case Forma::Hora1510:
        return HoraExiste(valor.substr(0, 2), valor.substr(2, 2));
    case Forma::DataHora671:
        return DataHoraExiste(valor);
    case Forma::Operacao:
        return valor == "I" || valor == "A" || valor == "E";
    case Forma::Hexadecimal:
        return std::all_of(valor.cbegin(), valor.cend(), [](char c) {
            return Digito(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        });
    case Forma::Texto:
        return std::none_of(valor.cbegin(), valor.cend(), [](char c) {
            // Where char is signed, an accented letter's byte is negative and would count as a
            // control character without the cast.
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7F;
        });
    }
    return false;
}

bool DeDataHora(Forma forma)
{
    return forma == Forma::Data1510 || forma == Forma::Hora1510 || forma == Forma::DataHora671;
}

// The record of `linha`, when it is one: its type's fields in the layout its length
// gives, with the layout's number.
struct Layout
{
    std::span<const Campo> campos;
    int portaria = 0;
};
// The length must match exactly, so a line end still attached makes the line unknown. A type 3
// line of 34 bytes is read as 1510, one of 50 as 671, and one of 35 as neither.
std::optional<Layout> LayoutDaLinha(const QByteArray& linha)
{
    if (linha.size() < TamanhoCabeca)
        return std::nullopt;
    const char tipo = linha[TamanhoCabeca - 1];
    const auto achado = std::find_if(Tipos.cbegin(), Tipos.cend(), [tipo](const Tipo& t) { return t.tipo == tipo; });
    if (achado == Tipos.cend())
        return std::nullopt;
    // Where the 1510 layout lacks the type the sum is 0, which a line of at least ten bytes never
    // equals.
    if (linha.size() == Soma(achado->campos1510))
        return Layout{achado->campos1510, 1510};
    if (linha.size() == Soma(achado->campos671))
        return Layout{achado->campos671, 671};
    return std::nullopt;
}

// The first of `campos` in `linha` that `escolhe` picks and that is not in its form.
const Campo* CampoInvalido(const QByteArray& linha, std::span<const Campo> campos, bool (*escolhe)(Forma))
{
    // A view, not a copy. The line must have the length of `campos`, as LayoutDaLinha ensures, or
    // substr could start past the end and throw.
    const std::string_view texto(linha.constData(), size_t(linha.size()));
    qsizetype posicao = TamanhoCabeca;
    for (const Campo& campo : campos) {
        if (escolhe(campo.forma) && !Confere(campo.forma, texto.substr(size_t(posicao), size_t(campo.tamanho))))
            return &campo;
        // Fields that `escolhe` passes over still take up their width.
        posicao += campo.tamanho;
    }
    return nullptr;
}

} // namespace

std::optional<Tamanhos> TamanhosDoTipo(char tipo)
{
    const auto achado = std::find_if(Tipos.cbegin(), Tipos.cend(), [tipo](const Tipo& t) { return t.tipo == tipo; });
    if (achado == Tipos.cend())
        return std::nullopt;
    // Type 6 gives 0 and 10 + 24 + 2 = 36.
    return Tamanhos{Soma(achado->campos1510), Soma(achado->campos671)};
}

QString TextoTamanhos(const Tamanhos& tamanhos)
{
    QStringList textos;
    if (tamanhos.portaria1510 > 0)
        textos << QStringLiteral("%1 (Portaria 1510)").arg(tamanhos.portaria1510);
    // Needs no test for 0, since each type in Tipos has a 671 layout.
    textos << QStringLiteral("%1 (Portaria 671)").arg(tamanhos.portaria671);
    return textos.join(QStringLiteral(" ou "));
}

// Goes from the outside in, NSR, type, length and then fields, so that each step can rely on the
// one before and the message names the first thing wrong.
QString Defeito(const QByteArray& linha)
{
    const std::string_view texto(linha.constData(), size_t(linha.size()));
    const std::string_view nsr = texto.substr(0, 9);
    // A line under nine bytes gives a shorter piece here, hence the size test; SoDigitos alone
    // would accept it, even when empty.
    if (nsr.size() < 9 || !SoDigitos(nsr) || nsr == "000000000" || nsr == "999999999")
        return QStringLiteral("sem NSR válido");
    if (texto.size() < TamanhoCabeca)
        return QStringLiteral("sem o tipo do registro");
    const char tipo = texto[9];
    // Asked before LayoutDaLinha, which answers the same for an unknown type and for a wrong
    // length; the lengths also serve the message below.
    const std::optional<Tamanhos> tamanhos = TamanhosDoTipo(tipo);
    if (!tamanhos)
        return QStringLiteral("tipo de registro inválido");
    const std::optional<Layout> layout = LayoutDaLinha(linha);
    if (!layout)
        return QStringLiteral("registro do tipo %1 com %2 caracteres; o tipo tem %3")
            .arg(QLatin1Char(tipo))
            .arg(linha.size())
            .arg(TextoTamanhos(*tamanhos));
    // This choice takes in the whole table, where DataHoraInvalida passes DeDataHora.
    if (const Campo* campo = CampoInvalido(linha, layout->campos, [](Forma) { return true; }))
        return QStringLiteral("registro do tipo %1 (Portaria %2) com o campo %3 inválido")
            .arg(QLatin1Char(tipo))
            .arg(layout->portaria)
            .arg(QString::fromUtf8(campo->nome));
    return {};
}

QString DataHoraInvalida(const QByteArray& linha)
{
    // The NSR is not checked here, so a line that Defeito refuses for its number can still have
    // its dates examined.
    const std::optional<Layout> layout = LayoutDaLinha(linha);
    const Campo* campo = layout ? CampoInvalido(linha, layout->campos, DeDataHora) : nullptr;
    return campo ? QString::fromUtf8(campo->nome) : QString();
}

namespace {

// Type, "yyyyMMddhhmm" and the PIS or CPF (empty where the type has none) of a record.
struct Chave
{
    char tipo;
    QByteArray quando;
    QByteArray pessoa;
    int portaria;
};

// Cuts the key without checking the fields, so a date that does not exist is compared as it
// stands.
std::optional<Chave> ChaveDoRegistro(const QByteArray& linha)
{
    const std::optional<Layout> layout = LayoutDaLinha(linha);
    if (!layout)
        return std::nullopt;
    const char tipo = linha[9];
    Chave c{tipo, {}, {}, layout->portaria};
    // 10 + 8 + 4 = 22 after a 1510 date and time, 10 + 24 = 34 after a 671 one.
    const qsizetype campo = layout->portaria == 1510 ? 22 : 34; // the field after date and time
    // Both forms end up alike: "050320240708" and "2024-03-05T07:08:00-0300" each give
    // "202403050708". Seconds and offset are dropped because the 1510 form has none.
    if (layout->portaria == 1510)
        c.quando = linha.mid(14, 4) + linha.mid(12, 2) + linha.mid(10, 2) + linha.mid(18, 4);
    else
        c.quando = linha.mid(10, 4) + linha.mid(15, 2) + linha.mid(18, 2) + linha.mid(21, 2) + linha.mid(24, 2);
    if (tipo == '3' || (tipo == '7' && layout->portaria == 671))
        c.pessoa = linha.mid(campo, 12);
    else if (tipo == '5')
        c.pessoa = linha.mid(campo + 1, 12);
    return c;
}

} // namespace

bool MesmoRegistro(const QByteArray& a, const QByteArray& b)
{
    const std::optional<Chave> x = ChaveDoRegistro(a), y = ChaveDoRegistro(b);
    if (!x || !y)
        return a == b;
    // The NSR takes no part. Across layouts the person is left out, as one carries a PIS and the
    // other a CPF; types without a person match on type and minute alone.
    return x->tipo == y->tipo && x->quando == y->quando && (x->portaria != y->portaria || x->pessoa == y->pessoa);
}

} // namespace CamposRegistroAFD
