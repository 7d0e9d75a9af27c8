/*
 * Turns Prisma commands into request bytes and reply bytes back into structures, holding no state
 * between calls. A caller first builds a data part as text, then passes it to the matching request
 * function, which converts it to Latin-1 and hands it to MontaRequisicao; the reply's data later
 * goes to the matching reader. Text is checked or cleaned while the data part is built, because
 * the readers find fields only by their separators or by fixed positions. Fingerprint templates
 * are raw bytes, and they travel through the same text type by mapping one byte to one character.
 */
#include "drivers/henry/prisma/ComandosPrisma.h"

#include "core/util/Erros.h"
#include "core/util/Rotinas.h"
#include "drivers/henry/prisma/PacotePrisma.h"

namespace Prisma {

namespace {

// Besides the five separators and the control characters below 0x20 and 0x7F, it refuses code
// points above 0xFF, which have no single byte in Latin-1.
bool proibido(QChar c)
{
    static const QString separadores = QStringLiteral("+[]{}");
    return separadores.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() > 0xFF;
}

// Checks before converting because toLatin1() does not fail on a character it cannot represent: it
// puts a substitute in its place, and the clock would receive altered data. For example, "é"
// (U+00E9) becomes the byte E9, while "€" (U+20AC) throws.
QByteArray latin1(const QString& dados)
{
    for (const QChar c : dados) {
        if (c.unicode() > 0xFF)
            throw ErroSistema(
                QStringLiteral("Os dados do comando contêm um caractere que não pode ser enviado "
                               "ao equipamento."));
    }
    return dados.toLatin1();
}

// Latin-1 gives each byte the code point of the same number, so latin1() restores exactly the
// bytes given here. DadosDigitais depends on this to carry binary templates in a QString.
QString texto(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace

// Accents go first, so a letter keeps its plain form, and only then are the forbidden characters
// dropped without a replacement: "AB[1]+C" becomes "AB1C". Nothing is reported to the caller, so
// this suits names, not codes.
QString TextoLivre(const QString& texto)
{
    QString limpo;
    for (const QChar c : Rotinas::RemoveAcentos(texto)) {
        if (!proibido(c))
            limpo += c;
    }
    return limpo;
}

// Returns a reference to its own argument so that it can be used inside an expression. The
// reference lives only as long as that argument, so do not keep it when a temporary was passed.
const QString& ValorExato(const QString& campo, const QString& valor)
{
    for (const QChar c : valor) {
        if (proibido(c))
            throw ErroSistema(QStringLiteral("O campo %1 contém um caractere que não pode ser enviado ao "
                                             "equipamento (+ [ ] { } ou de controle).")
                                  .arg(campo));
    }
    return valor;
}

// The separator stands between keys only: "a" and "b" give "a]b", and an empty list gives empty
// data.
QString DadosChaves(const QStringList& chaves)
{
    for (const QString& chave : chaves)
        ValorExato(QStringLiteral("chave"), chave);
    return chaves.join(u']');
}

// Unlike the key list, every item is closed, the last one too: "a" = "1" and "b" = "2" give
// "a[1]b[2]". When a value is refused, the error names its key as the field.
QString DadosConfiguracoes(const QList<QPair<QString, QString>>& itens)
{
    QString dados;
    for (const auto& item : itens)
        dados += ValorExato(QStringLiteral("chave"), item.first) + u'[' +
                 ValorExato(item.first, item.second) + u']';
    return dados;
}

// The order of the five fields is the one LeEmpregador reads back. Codes must pass unchanged or be
// refused, while the two descriptive texts may lose characters.
QString DadosEmpregador(const Empregador& e)
{
    return QStringList{
        ValorExato(QStringLiteral("tipo"), e.tipo), ValorExato(QStringLiteral("documento"), e.documento),
        ValorExato(QStringLiteral("CEI"), e.cei), TextoLivre(e.razaoSocial), TextoLivre(e.localTrabalho)}
        .join(u']');
}

// One valid date alone counts as no period, and both are then sent as zeros. 5 March 2024 at 14:30
// without a period gives "05/03/24 14:30:00]00/00/00]00/00/00". The fields are 17, 8 and 8
// characters long, which matches the fixed positions in LeDataHora.
QString DadosDataHora(const QDateTime& relogio, const QDate& inicioVerao, const QDate& fimVerao)
{
    const bool verao = inicioVerao.isValid() && fimVerao.isValid();
    const QString formato = QStringLiteral("dd/MM/yy");
    return relogio.toString(QStringLiteral("dd/MM/yy HH:mm:ss")) + u']' +
           (verao ? inicioVerao.toString(formato) + u']' + fimVerao.toString(formato)
                  : QStringLiteral("00/00/00]00/00/00"));
}

QString DadosColaborador(const ColaboradorPrisma& c)
{
    if (c.operacao != u"I" && c.operacao != u"A" && c.operacao != u"E")
        throw ErroSistema(QStringLiteral("Operação do colaborador inválida: %1").arg(c.operacao));
    // The number before the matrícula counts the matrícula itself plus the references, hence the +
    // 1: with two references it is 3, followed by the matrícula and two "}" entries.
    QString dados = QStringLiteral("1+") + c.operacao + u'[' + ValorExato(QStringLiteral("PIS"), c.pis) +
                    u'[' + TextoLivre(c.nome) + u'[' + (c.biometria ? u'1' : u'0') + u'[' +
                    QString::number(c.referencias.size() + 1) + u'[' +
                    ValorExato(QStringLiteral("matrícula"), c.matricula);
    for (const QString& referencia : c.referencias)
        dados += u'}' + ValorExato(QStringLiteral("referência"), referencia);
    return dados;
}

// Builds the data in bytes and turns it into text only at the end; RequisicaoED converts it back
// to the same bytes. The limit of ten comes from the index, which is a single digit from 0 to 9.
QString DadosDigitais(const QString& matricula, const QList<QByteArray>& digitais)
{
    if (digitais.size() > 10)
        throw ErroSistema(QStringLiteral("No máximo 10 digitais podem ser enviadas por colaborador."));
    QByteArray dados = "D]" + latin1(ValorExato(QStringLiteral("matrícula"), matricula)) + '}' +
                       QByteArray::number(digitais.size()) + '}';
    for (int i = 0; i < digitais.size(); ++i) {
        // Nothing marks the end of a template, so its length is the only boundary between entries.
        // With one of another size, a reader would look for the next index inside the template or
        // beyond it.
        if (digitais[i].size() != TamanhoDigital)
            throw ErroSistema(QStringLiteral("Digital %1 com %2 bytes; são esperados %3.")
                                  .arg(i + 1)
                                  .arg(digitais[i].size())
                                  .arg(TamanhoDigital));
        // Each entry takes 386 bytes: the index digit, "{" and the 384 bytes of the template.
        // Those bytes are not checked for separators, since they may hold any value.
        dados += QByteArray::number(i) + '{' + digitais[i];
    }
    return texto(dados);
}

QString DadosExclusaoDigitais(const QString& matricula)
{
    return QStringLiteral("E]") + ValorExato(QStringLiteral("matrícula"), matricula);
}

QByteArray RequisicaoRC(const QString& dados)
{
    // The text comes from the caller and may not have been built by the functions above, so it
    // passes the Latin-1 check again here.
    return MontaRequisicao("0", "RC", "00", latin1(dados));
}

QByteArray RequisicaoEC(const QString& dados)
{
    return MontaRequisicao("4", "EC", "00", latin1(dados));
}

QByteArray RequisicaoRE()
{
    return MontaRequisicao("0", "RE", "0");
}

QByteArray RequisicaoEE(const QString& dados)
{
    return MontaRequisicao("4", "EE", "00", latin1(dados));
}

QByteArray RequisicaoRH()
{
    return MontaRequisicao("0", "RH", "0");
}

QByteArray RequisicaoEH(const QString& dados)
{
    return MontaRequisicao("0", "EH", "0", latin1(dados));
}

QByteArray RequisicaoRQ(const QString& parametro)
{
    // Without this check left(1) would yield an empty text, and the request would ask for no
    // status at all.
    if (parametro.isEmpty())
        throw ErroSistema(QStringLiteral("Status do equipamento não informado."));
    return MontaRequisicao("0", "RQ", "0", latin1(ValorExato(QStringLiteral("status"), parametro.left(1))));
}

QByteArray RequisicaoRU(int posicao)
{
    return MontaRequisicao("0", "RU", "00", "1]" + QByteArray::number(posicao));
}

QByteArray RequisicaoListaDigitais(int primeira)
{
    // `primeira` is the position of the first entry wanted; ListaDigitais starts at 0, so its
    // first request carries "L]50}0".
    return MontaRequisicao("0", "RD", "00", "L]50}" + QByteArray::number(primeira));
}

QByteArray RequisicaoDigitais(const QString& matricula)
{
    return MontaRequisicao("0", "RD", "00",
                           "D]" + latin1(ValorExato(QStringLiteral("matrícula"), matricula)));
}

QByteArray RequisicaoED(const QString& dados)
{
    return MontaRequisicao("0", "ED", "00", latin1(dados));
}

QByteArray RequisicaoEU(const QString& dados)
{
    return MontaRequisicao("0", "EU", "00", latin1(dados));
}

QByteArray RequisicaoRR(int lote, int primeiroNsr)
{
    // A batch of 10 records starting at NSR 1 is asked for as "N]10]1".
    return MontaRequisicao("0", "RR", "00",
                           "N]" + QByteArray::number(lote) + ']' + QByteArray::number(primeiroNsr));
}

// Walks through the data one item at a time. For "a[1]b[2" the first item ends at position 3 and
// reading goes on at 4; the second has no "]", so its value runs to the end of the data. A "["
// inside a value stays in it, because only the first one after the key splits.
QList<QPair<QString, QString>> LeConfiguracoes(const QByteArray& dados)
{
    QList<QPair<QString, QString>> itens;
    qsizetype pos = 0;
    while (pos < dados.size()) {
        const qsizetype abre = dados.indexOf('[', pos);
        // A remainder without "[" is not an item and is dropped; the items already read are still
        // returned.
        if (abre < 0)
            break;
        qsizetype fecha = dados.indexOf(']', abre + 1);
        if (fecha < 0)
            fecha = dados.size();
        itens.append({texto(dados.mid(pos, abre - pos)), texto(dados.mid(abre + 1, fecha - abre - 1))});
        pos = fecha + 1;
    }
    return itens;
}

// Only four cuts are made, so a "]" in the fifth field stays part of it. Short data leaves the
// remaining fields empty: "1]123" gives "1", "123" and three empty texts.
Empregador LeEmpregador(const QByteArray& dados)
{
    QStringList campos;
    qsizetype pos = 0;
    for (int i = 0; i < 4; ++i) {
        qsizetype fim = dados.indexOf(']', pos);
        if (fim < 0)
            fim = dados.size();
        campos.append(texto(dados.mid(pos, fim - pos)));
        // When no "]" was found, fim is already the size of the data; the limit keeps pos from
        // going past it, so later passes read empty fields.
        pos = qMin(fim + 1, dados.size());
    }
    campos.append(texto(dados.mid(pos)));
    return {campos[0], campos[1], campos[2], campos[3], campos[4]};
}

DataHoraPrisma LeDataHora(const QByteArray& dados)
{
    // Reads by position and does not look at the separators at 17 and 26. Parts beyond the end of
    // a short reply come out empty or cut.
    return {texto(dados.mid(0, 17)), texto(dados.mid(18, 8)), texto(dados.mid(27, 8))};
}

StatusPrisma LeStatus(const QByteArray& dados)
{
    const qsizetype fecha = dados.indexOf(']');
    // Without a separator the whole text is the key and the value stays empty; "D]25" gives key
    // "D" and value "25".
    if (fecha < 0)
        return {texto(dados), {}};
    return {texto(dados.left(fecha)), texto(dados.mid(fecha + 1))};
}

// For "1+123[ANA[1[2[77}88" the result is PIS 123, name ANA, biometrics true, matrícula 77 and the
// reference 88. The fourth field, the count, is not used: the references are however many "}"
// entries follow.
ColaboradorPrisma LeColaborador(const QByteArray& dados)
{
    ColaboradorPrisma c;
    const qsizetype mais = dados.indexOf('+');
    if (mais < 0)
        return c;
    QList<QByteArray> campos = dados.mid(mais + 1).split('[');
    // Pieces beyond the fifth belong to the last field, so they are joined back with the "[" that
    // split() removed.
    while (campos.size() > 5)
        campos[4] += '[' + campos.takeAt(5);
    // A short reply is padded with empty fields, so that the fixed indexes below stay within the
    // list.
    campos.resize(5);
    c.pis = texto(campos[0]);
    c.nome = texto(campos[1]);
    c.biometria = campos[2] == "1";
    QList<QByteArray> codigos = campos[4].split('}');
    c.matricula = texto(codigos.takeFirst());
    for (const QByteArray& referencia : codigos)
        c.referencias.append(texto(referencia));
    return c;
}

// An absent result means the data had no list part, while an empty list means the part was there
// without entries. A matrícula that appears several times is kept each time, because ListaDigitais
// numbers the repeated entries.
std::optional<QStringList> LeListaDigitais(const QByteArray& dados)
{
    const qsizetype fecha = dados.indexOf(']');
    if (fecha < 0)
        return std::nullopt;
    QStringList matriculas;
    for (const QByteArray& matricula : dados.mid(fecha + 1).split(']')) {
        if (!matricula.isEmpty())
            matriculas.append(texto(matricula));
    }
    return matriculas;
}

// Moves forward by the declared count and the fixed template size, since template bytes may equal
// any separator. For "D]77}1}0{" plus 384 bytes, the entries start at 7 and the record ends at
// 393, where the next "D]" is expected. A broken record discards those read before it, as the
// exception leaves no partial list.
QList<DigitaisColaborador> LeDigitais(const QByteArray& dados)
{
    const auto quebrada = [] {
        return ErroSistema(QStringLiteral("Resposta de digitais incompleta ou inválida."));
    };
    QList<DigitaisColaborador> registros;
    qsizetype pos = 0;
    while (pos < dados.size()) {
        if (dados.mid(pos, 2) != "D]")
            throw quebrada();
        const qsizetype fimMatricula = dados.indexOf('}', pos + 2);
        // The -1 of a missing first "}" is passed on, so one test of ok below covers both missing
        // separators as well as a count that is not a number.
        const qsizetype fimQuantidade = fimMatricula < 0 ? -1 : dados.indexOf('}', fimMatricula + 1);
        bool ok = false;
        const int quantidade =
            fimQuantidade < 0 ? 0 : dados.mid(fimMatricula + 1, fimQuantidade - fimMatricula - 1).toInt(&ok);
        if (!ok || quantidade < 0)
            throw quebrada();
        DigitaisColaborador registro;
        registro.matricula = texto(dados.mid(pos + 2, fimMatricula - pos - 2));
        pos = fimQuantidade + 1;
        for (int i = 0; i < quantidade; ++i) {
            // At the end of the data the '\0' fails the digit test, so a count larger than the
            // entries present is caught without reading past the end.
            const char indice = pos < dados.size() ? dados[pos] : '\0';
            if (indice < '0' || indice > '9' || dados.mid(pos + 1, 1) != "{" ||
                dados.size() - pos - 2 < TamanhoDigital)
                throw quebrada();
            registro.digitais.append({indice - '0', dados.mid(pos + 2, TamanhoDigital)});
            pos += 2 + TamanhoDigital;
        }
        registros.append(registro);
    }
    return registros;
}

// A blank line in the middle is kept as an empty record; only the end of the data right after a CR
// LF adds none. For "x]a\r\n" the result is the single line "a".
QList<QByteArray> LeRegistros(const QByteArray& dados)
{
    const qsizetype fecha = dados.indexOf(']');
    if (fecha < 0)
        return {};
    QList<QByteArray> linhas;
    qsizetype pos = fecha + 1;
    while (pos < dados.size()) {
        qsizetype fim = dados.indexOf("\r\n", pos);
        if (fim < 0)
            fim = dados.size();
        linhas.append(dados.mid(pos, fim - pos));
        pos = fim + 2;
    }
    return linhas;
}

} // namespace Prisma
