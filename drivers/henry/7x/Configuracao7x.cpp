/*
 * Moves a clock's settings between three forms: the SConfiguracao record, texts by tbcoletor
 * column, and a settings file of 48 text lines. One table ties each column name to its record
 * member, and the member's type chooses how text is read and written. Stored texts go through it
 * into a record to send, and a received record goes through it back to texts. The file has its own
 * column order but uses the same table, so both directions convert alike. The column
 * autoonbiometrico is handled apart on each path, because a bad value there becomes 0 instead of
 * stopping the whole conversion.
 */
#include "drivers/henry/7x/Configuracao7x.h"

#include "core/util/Erros.h"
#include "drivers/henry/7x/Valores7x.h"

#include <QList>

#include <variant>

namespace Configuracao7x {

namespace {

using S = SConfiguracao;
using Membro = std::variant<QString S::*, int S::*, bool S::*, quint8 S::*>;

// The variant's alternative carries the field's type, so a new column needs only a line in Campos
// as long as its member is one of the four types in Membro.
struct Campo
{
    const char* coluna;
    Membro membro;
};

// The record's columns, in the record's order.
const QList<Campo>& Campos()
{
    // Every name in ColunasDoArquivo must also be here, or CampoDe throws when the file is written
    // or read. The reverse does not hold: expansao, verificardigitaisonline, bloquear1n and
    // leitorasnaoverificamdigital are in the record but have no line in the file.
    static const QList<Campo> campos = {
        {"versao", &S::versao},
        {"placa", &S::placa},
        {"expansao", &S::expansao},
        {"modocom", &S::modocom},
        {"teclado", &S::teclado},
        {"rele1", &S::rele1},
        {"estado1", &S::estado1},
        {"temporele1", &S::temporele1},
        {"rele2", &S::rele2},
        {"estado2", &S::estado2},
        {"temporele2", &S::temporele2},
        {"rele3", &S::rele3},
        {"estado3", &S::estado3},
        {"temporele3", &S::temporele3},
        {"rele4", &S::rele4},
        {"estado4", &S::estado4},
        {"temporele4", &S::temporele4},
        {"rele5", &S::rele5},
        {"estado5", &S::estado5},
        {"temporele5", &S::temporele5},
        {"leitor1", &S::leitor1},
        {"leitor2", &S::leitor2},
        {"leitor3", &S::leitor3},
        {"padraod", &S::padraod},
        {"letras", &S::letras},
        {"padraolivre", &S::padraolivre},
        {"digitosautomaticos", &S::digitosautomaticos},
        {"ocultardigitos", &S::ocultardigitos},
        {"digitos", &S::digitos},
        {"revista", &S::revista},
        {"porcentagemrevista", &S::porcentagemrevista},
        {"senhaajustes", &S::senhaajustes},
        {"senha", &S::senha},
        {"ctrlacesso", &S::ctrlacesso},
        {"gravacaoreg", &S::gravacaoreg},
        {"ativarmaster", &S::ativarmaster},
        {"sinaliza", &S::sinaliza},
        {"catraca", &S::catraca},
        {"modocatracainvertida", &S::modocatracainvertida},
        {"catracaduploacionamento", &S::catracaduploacionamento},
        {"trataperiodo", &S::trataperiodo},
        {"verificardigitaisonline", &S::verificardigitaisonline},
        {"funcoesespecificas", &S::funcoesespecificas},
        {"biometriaamboslados", &S::biometriaamboslados},
        {"habilitarvisitantes", &S::habilitarvisitantes},
        {"autoonbiometrico", &S::autoonbiometrico},
        {"bloquear1n", &S::bloquear1n},
        {"leitorasnaoverificamdigital", &S::leitorasnaoverificamdigital},
        {"antipassback", &S::antipassback},
        {"modoentradasaida", &S::modoentradasaida},
        {"tempobloqueio", &S::tempobloqueio},
    };
    return campos;
}

const Campo& CampoDe(const QString& coluna)
{
    for (const Campo& c : Campos()) {
        if (coluna == QLatin1String(c.coluna))
            return c;
    }
    throw ErroSistema(QStringLiteral("Coluna %1 fora do registro de configuração").arg(coluna));
}

// The columns of lines 2 to 47 of the settings file; line 48 is `autoonbiometrico`.
const QStringList& ColunasDoArquivo()
{
    static const QStringList colunas = {
        QStringLiteral("catraca"),
        QStringLiteral("versao"),
        QStringLiteral("placa"),
        QStringLiteral("modocom"),
        QStringLiteral("teclado"),
        QStringLiteral("leitor1"),
        QStringLiteral("leitor2"),
        QStringLiteral("leitor3"),
        QStringLiteral("rele1"),
        QStringLiteral("rele2"),
        QStringLiteral("rele3"),
        QStringLiteral("rele4"),
        QStringLiteral("rele5"),
        QStringLiteral("estado1"),
        QStringLiteral("estado2"),
        QStringLiteral("estado3"),
        QStringLiteral("estado4"),
        QStringLiteral("estado5"),
        QStringLiteral("temporele1"),
        QStringLiteral("temporele2"),
        QStringLiteral("temporele3"),
        QStringLiteral("temporele4"),
        QStringLiteral("temporele5"),
        QStringLiteral("ctrlacesso"),
        QStringLiteral("gravacaoreg"),
        QStringLiteral("antipassback"),
        QStringLiteral("modoentradasaida"),
        QStringLiteral("tempobloqueio"),
        QStringLiteral("revista"),
        QStringLiteral("porcentagemrevista"),
        QStringLiteral("letras"),
        QStringLiteral("padraod"),
        QStringLiteral("digitosautomaticos"),
        QStringLiteral("padraolivre"),
        QStringLiteral("digitos"),
        QStringLiteral("senhaajustes"),
        QStringLiteral("senha"),
        QStringLiteral("ativarmaster"),
        QStringLiteral("ocultardigitos"),
        QStringLiteral("sinaliza"),
        QStringLiteral("biometriaamboslados"),
        QStringLiteral("modocatracainvertida"),
        QStringLiteral("catracaduploacionamento"),
        QStringLiteral("trataperiodo"),
        QStringLiteral("funcoesespecificas"),
        QStringLiteral("habilitarvisitantes"),
    };
    return colunas;
}

const QString AutoOn = QStringLiteral("autoonbiometrico");

// Stores a text into the record's field: a flag is true only for "S"; numbers are
// checked against their field.
void Atribui(S& registro, const Campo& campo, const QString& texto)
{
    const QString nome = QLatin1String(campo.coluna);
    // The lambda is compiled once for each member type, and if constexpr drops the assignments
    // that would not compile for that type. The last branch takes whatever is not text, flag or
    // quint8, which today is int alone.
    std::visit(
        [&](auto membro) {
            using T = std::remove_cvref_t<decltype(registro.*membro)>;
            if constexpr (std::is_same_v<T, QString>)
                registro.*membro = texto;
            else if constexpr (std::is_same_v<T, bool>)
                registro.*membro = texto == QLatin1String("S");
            else if constexpr (std::is_same_v<T, quint8>)
                registro.*membro = Valores7x::Byte(texto, nome);
            else
                registro.*membro = Valores7x::Inteiro(texto);
        },
        campo.membro);
}

QString Texto(const S& registro, const Campo& campo)
{
    // A quint8 and an int both end in QString::number, so a quint8 of 7 is written as the digit
    // "7", not as a character.
    return std::visit(
        [&](auto membro) -> QString {
            using T = std::remove_cvref_t<decltype(registro.*membro)>;
            if constexpr (std::is_same_v<T, QString>)
                return registro.*membro;
            else if constexpr (std::is_same_v<T, bool>)
                return Valores7x::Flag(registro.*membro);
            else
                return QString::number(registro.*membro);
        },
        campo.membro);
}

// Never throws: empty, non-numeric or overflowing text gives 0, while " 2 " gives 2. Other whole
// numbers are kept as they are, without a range check.
int AutoOnDe(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : 0;
}

// The text of a column checked against the tbcoletor column.
QString Armazenavel(const QString& coluna, const QString& texto)
{
    Valores7x::CabeNaColuna(QStringLiteral("tbcoletor"), coluna, texto);
    return texto;
}

} // namespace

SConfiguracao ParaEnviar(const LeColuna& coluna)
{
    S registro;
    for (const Campo& campo : Campos()) {
        const QString nome = QLatin1String(campo.coluna);
        // The column is not even asked for; the field keeps the value a new SConfiguracao gives
        // it.
        if (nome == QLatin1String("expansao"))
            continue;
        // Taken before Atribui, so that text which is no number becomes 0 here and does not reach
        // the number check of the other int fields.
        if (nome == AutoOn) {
            registro.autoonbiometrico = AutoOnDe(coluna(nome));
            continue;
        }
        const QString texto = coluna(nome);
        // A blank placa is sent as "0". Every other text is trimmed first, so " S " still counts
        // as a set flag, and a text field loses the spaces at its ends.
        Atribui(registro, campo, nome == QLatin1String("placa") && texto.trimmed().isEmpty() ? QStringLiteral("0")
                                                                                               : texto.trimmed());
    }
    // Derived from the field just read, so it must come after the loop: 1 gives 3, while 0, 2 or
    // any other number gives 0. Neither this value nor flag163 has a column in Campos.
    registro.valor128 = registro.autoonbiometrico == 1 ? 3 : 0;
    registro.flag163 = true;
    return registro;
}

// Covers the whole table, expansao included, although ParaEnviar leaves that one out.
Colunas Recebidas(const SConfiguracao& configuracao)
{
    Colunas colunas;
    for (const Campo& campo : Campos()) {
        const QString nome = QLatin1String(campo.coluna);
        const QString texto = Texto(configuracao, campo);
        if (nome == AutoOn) {
            try {
                colunas.insert(nome, Armazenavel(nome, texto));
            } catch (const ErroSistema&) {
                // Only this column falls back to "0" when its text does not fit. For any other
                // column the ErroSistema leaves the function and no columns are returned.
                colunas.insert(nome, QStringLiteral("0"));
            }
            continue;
        }
        colunas.insert(nome, Armazenavel(nome, texto));
    }
    return colunas;
}

Colunas Biometria(const SConfigBiometria& biometria)
{
    return {{QStringLiteral("securitylevel"), QString::number(biometria.securitylevel)},
            {QStringLiteral("fastmode"), QString::number(biometria.fastmode)},
            {QStringLiteral("imagequality"), QString::number(biometria.imagequality)},
            {QStringLiteral("sensitivity"), QString::number(biometria.sensitivity)},
            {QStringLiteral("lightingcondition"), Valores7x::Flag(biometria.lightingcondition)}};
}

QByteArray Arquivo(const SConfiguracao& configuracao)
{
    QStringList linhas = {configuracao.catraca ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
    for (const QString& coluna : ColunasDoArquivo())
        linhas << Texto(configuracao, CampoDe(coluna));
    linhas << QString::number(configuracao.autoonbiometrico);
    QByteArray arquivo;
    // Each line ends in CR LF, the last one too. The text is written as Latin-1, one byte per
    // character, and LeArquivo decodes it the same way.
    for (const QString& linha : linhas)
        arquivo += linha.toLatin1() + "\r\n";
    return arquivo;
}

Colunas LeArquivo(const QByteArray& conteudo)
{
    // Splitting at LF and then dropping a final CR accepts both kinds of line ending. A file that
    // ends in a line break yields one more, empty item, which is not read when all 48 lines are
    // present.
    QList<QByteArray> linhas = conteudo.split('\n');
    for (QByteArray& linha : linhas) {
        if (linha.endsWith('\r'))
            linha.chop(1);
    }
    // Line numbers count from 1. A line past the end of a short file reads as empty text, so a
    // missing flag is false and a missing text field is empty.
    const auto linha = [&linhas](int numero) {
        return numero <= linhas.size() ? QString::fromLatin1(linhas.at(numero - 1)) : QString();
    };
    S registro;
    QStringList lidas;
    for (int i = 0; i < ColunasDoArquivo().size(); ++i) {
        const QString& coluna = ColunasDoArquivo().at(i);
        Atribui(registro, CampoDe(coluna), linha(i + 2));
        lidas << coluna;
    }
    // Only the exact texts "1" and "2" are kept; "3", " 1" or a missing line gives 0.
    const QString autoOn = linha(LinhasArquivo);
    registro.autoonbiometrico =
        autoOn == QLatin1String("1") ? 1 : autoOn == QLatin1String("2") ? 2 : 0;
    lidas << AutoOn;

    // The texts returned come from the record, not straight from the file, so each has passed its
    // field's conversion: a flag line holding "x" comes out as the text of a cleared flag. A text
    // that does not fit its column throws, and nothing is returned.
    Colunas colunas;
    for (const QString& coluna : lidas)
        colunas.insert(coluna, Armazenavel(coluna, Texto(registro, CampoDe(coluna))));
    return colunas;
}

} // namespace Configuracao7x
