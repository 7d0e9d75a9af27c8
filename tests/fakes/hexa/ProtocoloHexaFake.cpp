/*
 * Answers parsed Hexa requests with a code and data. trata checks the number and field that frame
 * a request, keeps the record batches, user pages and per-finger templates for its own handlers,
 * and hands the rest to the Prisma handling after rewriting number and field from Formas. The
 * handlers read memoria_ for records and employees, and hexa_ for per-finger templates and omitted
 * NSRs.
 */
#include "tests/fakes/hexa/ProtocoloHexaFake.h"

namespace {

// The message number and return field the Prisma clock expects of each command.
struct FormaPrisma
{
    const char* comando;
    const char* numero;
    const char* campo;
};
// A command missing here goes on with the Hexa number and field, 01 and 00.
constexpr FormaPrisma Formas[] = {
    {"RC", "0", "00"}, {"EC", "4", "00"}, {"RE", "0", "0"},  {"EE", "4", "00"}, {"RH", "0", "0"},
    {"EH", "0", "0"},  {"RQ", "0", "0"},  {"RD", "0", "00"}, {"ED", "0", "00"}, {"EU", "0", "00"},
};

} // namespace

ProtocoloPrismaFake::Resposta ProtocoloHexaFake::trata(const Pedido& pedido)
{
    if (pedido.numero != "01")
        return {15, {}};
    if (pedido.campo != "00")
        return {12, {}};
    const QByteArray& d = pedido.dados;
    if (pedido.comando == "RR")
        return leRegistros(d);
    if (pedido.comando == "RU")
        return leUsuarios(d);
    const bool porDedo =
        (pedido.comando == "RD" || pedido.comando == "ED") && (d.startsWith("Q]") || d.startsWith("T]"));
    // Tested before any lookup, so with the flag off even an unknown employee gets 10.
    if (porDedo && !digitaisPorDedo)
        return {10, {}};
    if (pedido.comando == "RD" && d.startsWith("Q]"))
        return leQuantidadeDedos(d.mid(2));
    if (pedido.comando == "RD" && d.startsWith("T]"))
        return leDigitalPorDedo(d.mid(2));
    if (pedido.comando == "ED" && d.startsWith("T]"))
        return gravaDigitalPorDedo(d.mid(2));
    Pedido prisma = pedido;
    for (const FormaPrisma& forma : Formas) {
        if (pedido.comando == forma.comando) {
            prisma.numero = forma.numero;
            prisma.campo = forma.campo;
        }
    }
    // "A" (change) includes or replaces the employee, as "I" does on a Prisma clock.
    if (pedido.comando == "EU" && d.startsWith("1+A["))
        prisma.dados = "1+I[" + d.mid(4);
    return ProtocoloPrismaFake::trata(prisma);
}

// "N+10]5" asks for NSRs 5 to 14. The count spans numbers, not lines, so gaps and omitted NSRs
// make the batch shorter instead of drawing in later records.
ProtocoloPrismaFake::Resposta ProtocoloHexaFake::leRegistros(const QByteArray& dados)
{
    int quantidade = 0;
    int nsr = 0;
    const qsizetype fecha = dados.indexOf(']');
    if (!dados.startsWith("N+") || fecha < 0 || !numero(dados.mid(2, fecha - 2), quantidade) ||
        !numero(dados.mid(fecha + 1), nsr) || quantidade < 1)
        return {12, {}};
    // The first NSR must itself exist; having higher ones is not enough.
    if (!memoria_.registros.contains(nsr))
        return loteVazioSemRegistro ? Resposta{0, "N]"} : Resposta{113, {}};
    QByteArray linhas;
    for (auto it = memoria_.registros.lowerBound(nsr);
         it != memoria_.registros.cend() && it.key() < nsr + quantidade; ++it) {
        if (!hexa_.registrosOmitidos.contains(it.key()))
            linhas += it.value() + "\r\n";
    }
    return {0, "N]" + linhas};
}

// The start is a position in the employee list from 0: with 70 employees, 60 gives the last 10 and
// 70 gives "0+" with no lines.
ProtocoloPrismaFake::Resposta ProtocoloHexaFake::leUsuarios(const QByteArray& dados)
{
    int inicio = 0;
    if (!dados.startsWith("30]") || !numero(dados.mid(3), inicio))
        return {12, {}};
    QStringList usuarios;
    for (const ColaboradorFake& c : memoria_.colaboradores.mid(inicio, UsuariosPorPagina)) {
        // The number after the biometric flag counts the matricula too, so an employee with two
        // references shows 3 and then lists all three, split by "}".
        QString linha = c.pis + u'[' + c.nome + u'[' + (c.biometria ? u'1' : u'0') + u'[' +
                        QString::number(c.referencias.size() + 1) + u'[' + c.matricula;
        for (const QString& referencia : c.referencias)
            linha += u'}' + referencia;
        usuarios << linha;
    }
    return {0, QByteArray::number(usuarios.size()) + '+' + usuarios.join(u']').toLatin1()};
}

ProtocoloPrismaFake::Resposta ProtocoloHexaFake::leQuantidadeDedos(const QByteArray& dados)
{
    const QString matricula = QString::fromLatin1(dados);
    if (memoria_.posicaoPorMatricula(matricula) < 0)
        return {22, {}};
    // value() gives an empty map for an employee without templates, so the count is 0 and no entry
    // is made.
    return {0, "Q]" + dados + '}' + QByteArray::number(hexa_.digitaisPorDedo.value(matricula).size())};
}

ProtocoloPrismaFake::Resposta ProtocoloHexaFake::leDigitalPorDedo(const QByteArray& dados)
{
    const QList<QByteArray> campos = dados.split('}');
    int dedo = 0;
    if (campos.size() != 4 || campos[1] != "B" || campos[2] != "B" || !numero(campos[3], dedo))
        return {12, {}};
    const QString matricula = QString::fromLatin1(campos[0]);
    // An unknown matricula ends here too, with the same code as a finger without a template.
    if (!hexa_.digitaisPorDedo.value(matricula).contains(dedo))
        return {26, {}};
    const QByteArray modelo = hexa_.digitaisPorDedo[matricula][dedo].toLatin1();
    return {0, "T]" + dados + '}' + QByteArray::number(modelo.size()) + '{' + modelo};
}

ProtocoloPrismaFake::Resposta ProtocoloHexaFake::gravaDigitalPorDedo(const QByteArray& dados)
{
    const qsizetype abre = dados.indexOf('{');
    // Only the part before "{" is split, since the template may itself hold "}".
    // "123}B}B}0}4{ABCD" stores four bytes as finger 0 of 123.
    const QList<QByteArray> campos = dados.left(abre).split('}');
    int dedo = 0;
    int tamanho = 0;
    if (abre < 0 || campos.size() != 5 || campos[1] != "B" || campos[2] != "B" || !numero(campos[3], dedo) ||
        !numero(campos[4], tamanho))
        return {12, {}};
    const QByteArray modelo = dados.mid(abre + 1);
    if (modelo.size() != tamanho)
        return {14, {}};
    const QString matricula = QString::fromLatin1(campos[0]);
    if (memoria_.posicaoPorMatricula(matricula) < 0)
        return {22, {}};
    // Latin-1 maps each byte to one character, so leDigitalPorDedo gives back the same bytes. A
    // template already there is replaced.
    hexa_.digitaisPorDedo[matricula][dedo] = QString::fromLatin1(modelo);
    return {};
}
