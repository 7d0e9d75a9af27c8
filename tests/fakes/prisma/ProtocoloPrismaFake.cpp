/*
 * Answers one request payload at a time from the shared memory. The payload is split at its '+'
 * signs, checked against a table of the fields its command must carry, and handed to that
 * command's handler, whose code and data are then wrapped into the reply. Handlers check their
 * data before they change the memory, so a refused request leaves it as it was. No state is kept
 * between requests except in the memory, so paging depends on the position or NSR each request
 * carries.
 */
#include "tests/fakes/prisma/ProtocoloPrismaFake.h"

#include <QRegularExpression>

namespace {

constexpr int Modelo = 384;

QString texto(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

// Message number and return field each command must carry.
struct Formato
{
    const char* comando;
    const char* numero;
    const char* campo;
    // True when a '+' must follow the return field, even if nothing comes after it; RE and RH must
    // end at the field itself.
    bool comDados;
};
// A command missing here gets code 10 from the base `trata`, so an override that adds one has to
// handle it before calling the base.
constexpr Formato Formatos[] = {
    {"RC", "0", "00", true}, {"EC", "4", "00", true}, {"RE", "0", "0", false}, {"EE", "4", "00", true},
    {"RH", "0", "0", false}, {"EH", "0", "0", true},  {"RQ", "0", "0", true},  {"RU", "0", "00", true},
    {"RD", "0", "00", true}, {"ED", "0", "00", true}, {"EU", "0", "00", true}, {"RR", "0", "00", true},
};

} // namespace

bool ProtocoloPrismaFake::numero(const QByteArray& texto, int& valor)
{
    bool ok = false;
    valor = texto.toInt(&ok);
    // Text that is not a number or overflows an int clears `ok`; a negative value parses but is
    // refused here.
    return ok && !texto.isEmpty() && valor >= 0;
}

ProtocoloPrismaFake::Pedido ProtocoloPrismaFake::lePedido(const QByteArray& payload)
{
    Pedido p;
    const qsizetype mais1 = payload.indexOf('+');
    // Without a '+' the command stays empty, matches no table entry and ends in code 10.
    if (mais1 < 0)
        return p;
    p.numero = payload.left(mais1);
    p.comando = payload.mid(mais1 + 1, 2);
    // The search starts past the '+' that follows the two-letter command, so it finds the one
    // closing the return field. In "0+RQ+0+U" the first '+' is at 1, the search starts at 5 and
    // stops at 6, giving field "0" and data "U". Later '+' signs belong to the data, which EU
    // relies on for its "1+" prefix.
    const qsizetype mais3 = payload.indexOf('+', mais1 + 4);
    if (payload.size() > mais1 + 3 && payload[mais1 + 3] != '+')
        return p;
    if (mais3 < 0) {
        p.campo = payload.mid(mais1 + 4);
    } else {
        p.campo = payload.mid(mais1 + 4, mais3 - mais1 - 4);
        p.dados = payload.mid(mais3 + 1);
        p.comDados = true;
    }
    return p;
}

QByteArray ProtocoloPrismaFake::montaResposta(const QByteArray& comando, const Resposta& resposta) const
{
    // The code is padded but never cut: with two digits 0 becomes "00" and 106 stays "106".
    return "01+" + comando + '+' + QByteArray::number(resposta.codigo).rightJustified(digitosCodigo, '0') +
           '+' + resposta.dados;
}

QByteArray ProtocoloPrismaFake::responde(const QByteArray& payload)
{
    const Pedido pedido = lePedido(payload);
    return montaResposta(pedido.comando, trata(pedido));
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::trata(const Pedido& p)
{
    const Formato* formato = nullptr;
    for (const Formato& f : Formatos) {
        if (p.comando == f.comando)
            formato = &f;
    }
    if (!formato)
        return {10, {}};
    // The order of the checks decides the code when several things are wrong: command first (10),
    // then message number (15), then field and presence of data (12).
    if (p.numero != formato->numero)
        return {15, {}};
    if (p.campo != formato->campo || p.comDados != formato->comDados)
        return {12, {}};

    const QByteArray& d = p.dados;
    if (p.comando == "RC")
        return leConfiguracoes(d);
    if (p.comando == "EC")
        return gravaConfiguracoes(d);
    if (p.comando == "RE")
        return leEmpregador();
    if (p.comando == "EE")
        return gravaEmpregador(d);
    if (p.comando == "RH")
        return {0, (memoria_.dataHora + u']' + memoria_.inicioVerao + u']' + memoria_.fimVerao).toLatin1()};
    if (p.comando == "EH")
        return gravaDataHora(d);
    if (p.comando == "RQ")
        return leStatus(d);
    if (p.comando == "RU")
        return leColaborador(d);
    if (p.comando == "RD")
        return leDigitais(d);
    if (p.comando == "ED")
        return gravaDigitais(d);
    if (p.comando == "EU")
        return gravaColaborador(d);
    // Only RR is left, since the table check has already turned away commands without a handler.
    return leRegistros(d);
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::leConfiguracoes(const QByteArray& dados)
{
    QByteArray itens;
    // Items come back in the order the request names them, and keys the memory lacks are skipped
    // without an error: "B]A" gives "B[2]A[1]" when A is 1 and B is 2.
    for (const QByteArray& chave : dados.split(']')) {
        for (const auto& item : memoria_.configuracoes) {
            if (item.first == texto(chave))
                itens += (item.first + u'[' + item.second + u']').toLatin1();
        }
    }
    return {0, antesDasConfiguracoes + itens};
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::gravaConfiguracoes(const QByteArray& dados)
{
    // Items are collected first and stored only once all have parsed, so one malformed item in the
    // middle changes nothing. An empty piece, as after a final ']', is skipped, and "A[" sets A to
    // an empty value.
    QList<QPair<QString, QString>> itens;
    for (const QByteArray& item : dados.split(']')) {
        if (item.isEmpty())
            continue;
        const QList<QByteArray> partes = item.split('[');
        if (partes.size() != 2 || partes[0].isEmpty())
            return {12, {}};
        itens.append({texto(partes[0]), texto(partes[1])});
    }
    for (const auto& item : itens)
        memoria_.defineConfiguracao(item.first, item.second);
    return {};
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::leEmpregador()
{
    if (!memoria_.empregador)
        return {20, {}};
    const EmpregadorFake& e = *memoria_.empregador;
    return {0, QStringList{e.tipo, e.documento, e.cei, e.razaoSocial, e.localTrabalho}.join(u']').toLatin1()};
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::gravaEmpregador(const QByteArray& dados)
{
    const QList<QByteArray> campos = dados.split(']');
    // An empty field still needs its separator, because the split must give exactly five parts.
    if (campos.size() != 5)
        return {12, {}};
    if (campos[0] != "1" && campos[0] != "2")
        return {31, {}};
    memoria_.empregador = EmpregadorFake{texto(campos[0]), texto(campos[1]), texto(campos[2]),
                                         texto(campos[3]), texto(campos[4])};
    return {};
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::gravaDataHora(const QByteArray& dados)
{
    // Checks the layout alone, not the ranges of day, month or hour; the three parts are stored as
    // the text received.
    static const QRegularExpression formato(
        QStringLiteral(R"(^(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)\](\d\d/\d\d/\d\d)\](\d\d/\d\d/\d\d)$)"));
    const QRegularExpressionMatch m = formato.match(texto(dados));
    if (!m.hasMatch())
        return {106, {}};
    memoria_.dataHora = m.captured(1);
    memoria_.inicioVerao = m.captured(2);
    memoria_.fimVerao = m.captured(3);
    return {};
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::leStatus(const QByteArray& dados)
{
    QString valor;
    // These three keys are computed from the lists and win over entries of the same name in
    // `status`.
    if (dados == "D")
        valor = QString::number(memoria_.quantidadeDigitais());
    else if (dados == "U")
        valor = QString::number(memoria_.colaboradores.size());
    else if (dados == "R") // the count of a clock that numbers its records: its last NSR
        valor = QString::number(
            ultimoAnunciado.value_or(memoria_.registros.isEmpty() ? 0 : memoria_.registros.lastKey()));
    else if (memoria_.status.contains(texto(dados)))
        valor = memoria_.status.value(texto(dados));
    else
        return {12, {}};
    return {0, dados + ']' + valor.toLatin1()};
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::leColaborador(const QByteArray& dados)
{
    int posicao = 0;
    // The position counts from 0, so "1]0" asks for the first employee and a position equal to the
    // list's size gives 22, which ends a walk through the list.
    if (!dados.startsWith("1]") || !numero(dados.mid(2), posicao))
        return {12, {}};
    if (posicao >= memoria_.colaboradores.size())
        return {22, {}};
    const ColaboradorFake& c = memoria_.colaboradores[posicao];
    QString linha = QStringLiteral("1+") + c.pis + u'[' + c.nome + u'[' + (c.biometria ? u'1' : u'0') + u'[' +
                    QString::number(c.referencias.size() + 1) + u'[' + c.matricula;
    for (const QString& referencia : c.referencias)
        linha += u'}' + referencia;
    return {0, linha.toLatin1()};
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::leDigitais(const QByteArray& dados)
{
    if (dados.startsWith("L]50}")) {
        int primeira = 0;
        if (!numero(dados.mid(5), primeira))
            return {12, {}};
        // An owner is listed once per template, so the requested start is an offset into
        // templates, not employees. With two templates for A and one for B the list is A, A, B,
        // and start 2 gives "L]B".
        QList<QByteArray> donos;
        for (auto it = memoria_.digitais.cbegin(); it != memoria_.digitais.cend(); ++it) {
            for (qsizetype i = 0; i < it.value().size(); ++i)
                donos.append(it.key().toLatin1());
        }
        QByteArray pagina = "L]";
        for (const QByteArray& dono : donos.mid(primeira, 50))
            pagina += dono + ']';
        // Drops the separator after the last owner; the size test keeps the bare "L]" of a page
        // past the end intact.
        if (pagina.endsWith(']') && pagina.size() > 2)
            pagina.chop(1);
        return {0, pagina};
    }
    if (!dados.startsWith("D]"))
        return {12, {}};
    const QString matricula = texto(dados.mid(2));
    // An employee without templates is still known and gets a count of 0; 22 is for a matricula
    // found in neither place.
    if (!memoria_.digitais.contains(matricula) && memoria_.posicaoPorMatricula(matricula) < 0)
        return {22, {}};
    const QList<QByteArray> modelos = memoria_.digitais.value(matricula);
    QByteArray resposta =
        "D]" + matricula.rightJustified(20, u'0').toLatin1() + '}' + QByteArray::number(modelos.size()) + '}';
    for (int i = 0; i < modelos.size(); ++i)
        resposta += QByteArray::number(memoria_.dedos.value(matricula).value(i, i)) + '{' + modelos[i];
    return {0, resposta};
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::gravaDigitais(const QByteArray& dados)
{
    if (dados.startsWith("E]")) {
        // Succeeds even when the matricula has no templates or is unknown.
        memoria_.digitais.remove(texto(dados.mid(2)));
        return {};
    }
    if (!dados.startsWith("D]"))
        return {12, {}};
    const qsizetype fimMatricula = dados.indexOf('}', 2);
    // Searching for the second '}' only after the first was found lets one test on `fimQuantidade`
    // cover both missing separators.
    const qsizetype fimQuantidade = fimMatricula < 0 ? -1 : dados.indexOf('}', fimMatricula + 1);
    int quantidade = 0;
    if (fimQuantidade < 0 ||
        !numero(dados.mid(fimMatricula + 1, fimQuantidade - fimMatricula - 1), quantidade))
        return {12, {}};
    const QString matricula = texto(dados.mid(2, fimMatricula - 2));
    if (memoria_.posicaoPorMatricula(matricula) < 0)
        return {22, {}};
    QList<QByteArray> modelos;
    // Templates are binary and may contain '{' or '}', so from here the data is walked by fixed
    // lengths instead of being split. Each entry is two bytes of prefix, such as "0{", plus 384 of
    // template; two entries take 772 bytes.
    qsizetype pos = fimQuantidade + 1;
    for (int i = 0; i < quantidade; ++i) {
        if (dados.mid(pos, 2) != QByteArray::number(i) + '{')
            return {12, {}};
        pos += 2;
        if (dados.size() - pos < Modelo)
            return {14, {}};
        modelos.append(dados.mid(pos, Modelo));
        pos += Modelo;
    }
    // Bytes left over after the announced count are refused like a template cut short.
    if (pos != dados.size())
        return {14, {}};
    // Replaces the whole list of this matricula; a count of 0 leaves it with an empty one.
    memoria_.digitais.insert(matricula, modelos);
    return {};
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::gravaColaborador(const QByteArray& dados)
{
    if (!dados.startsWith("1+"))
        return {12, {}};
    const QList<QByteArray> campos = dados.mid(2).split('[');
    if (campos.size() != 6)
        return {12, {}};
    // Splitting gives at least one element, even for an empty field, so `takeFirst` below has
    // something to take.
    QList<QByteArray> codigos = campos[5].split('}');
    int quantidade = 0;
    if (!numero(campos[4], quantidade) || quantidade != codigos.size())
        return {12, {}};
    ColaboradorFake c;
    c.pis = texto(campos[1]);
    c.nome = texto(campos[2]);
    c.biometria = campos[3] == "1";
    c.matricula = texto(codigos.takeFirst());
    for (const QByteArray& codigo : codigos)
        c.referencias.append(texto(codigo));
    static const QRegularExpression digitos(QStringLiteral("^\\d{11,12}$"));
    // Runs before the operation is looked at, so an exclusion also needs a well-formed PIS and all
    // six fields.
    if (!digitos.match(c.pis).hasMatch())
        return {34, {}};
    const int posicao = memoria_.posicaoPorPis(c.pis);
    if (campos[0] == "E") {
        if (posicao < 0)
            return {22, {}};
        // The templates go first because their key is read from the record that the next line
        // removes; the matricula in the request is not used.
        memoria_.digitais.remove(memoria_.colaboradores[posicao].matricula);
        memoria_.colaboradores.removeAt(posicao);
        return {};
    }
    if (campos[0] != "I")
        return {33, {}};
    const int outro = memoria_.posicaoPorMatricula(c.matricula);
    // The matricula may already belong to the record being updated. For a new PIS `posicao` is -1,
    // so any holder of the matricula is a conflict.
    if (outro >= 0 && outro != posicao)
        return {61, {}};
    if (posicao >= 0)
        memoria_.colaboradores[posicao] = c;
    else
        memoria_.colaboradores.append(c);
    return {};
}

ProtocoloPrismaFake::Resposta ProtocoloPrismaFake::leRegistros(const QByteArray& dados)
{
    const QList<QByteArray> campos = dados.split(']');
    int lote = 0;
    int nsr = 0;
    if (campos.size() != 3 || campos[0] != "N" || !numero(campos[1], lote) || !numero(campos[2], nsr) ||
        lote < 1)
        return {12, {}};
    QByteArray linhas;
    // The batch is a window of NSRs, not a number of lines: start 5 with batch 3 covers 5, 6 and
    // 7, and gives two lines if 6 is missing. A window with no records is answered with 28, even
    // if higher NSRs exist.
    for (auto it = memoria_.registros.lowerBound(nsr);
         it != memoria_.registros.cend() && it.key() < nsr + lote; ++it)
        linhas += it.value() + "\r\n";
    if (linhas.isEmpty())
        return {28, {}};
    return {0, "N]" + linhas};
}
