/*
 * Builds the byte strings sent to the clock and parses the blocks it returns, keeping no state.
 * Commands with a payload pad their fields to fixed widths and pass through ComSoma, which appends
 * the checksum; the others are bare letters or letters with a number. Parsers check the block
 * length first and then cut fields at fixed offsets, and the Retorno functions turn the parsed
 * structures into result texts.
 */
#include "drivers/vendor/serialrep/ComandosREP.h"

namespace ComandosREP {

namespace {

const QByteArray FimDeLinha = "\r\n";

// A command of the payload's form: letters, payload, sum.
QByteArray ComSoma(const QByteArray& letras, const QByteArray& payload)
{
    // The sum covers the payload alone, not the letters.
    return letras + payload + Soma(payload);
}

quint32 Numero(const QByteArray& bloco, qsizetype inicio, int bytes)
{
    quint32 valor = 0;
    // Most significant byte first: 01 02 gives 258. The quint8 cast stops bytes from 0x80 up being
    // sign-extended where char is signed. Up to 4 bytes fit the result.
    for (int i = 0; i < bytes; ++i)
        valor = (valor << 8) | quint8(bloco[inicio + i]);
    return valor;
}

QString Texto(const QByteArray& bloco, qsizetype inicio, qsizetype tamanho)
{
    return DaLinha(bloco.mid(inicio, tamanho)).replace(u';', u' ').replace(u'|', u' ');
}

} // namespace

QByteArray ParaLinha(const QString& texto)
{
    // One byte per character keeps the field widths: "é" takes one byte here but two in UTF-8.
    return texto.toLatin1();
}

QString DaLinha(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray Soma(const QByteArray& payload)
{
    quint32 soma = 0;
    for (const char c : payload)
        soma += quint8(c);
    // "12" sums 0x31 + 0x32 = 0x63 and gives "0063"; the first two digits are always zeros, as the
    // value stays below 256.
    return QByteArray::number(soma % 256, 16).toUpper().rightJustified(4, '0');
}

QString Direita(const QString& texto, int tamanho, QChar preenchimento)
{
    // Padding goes on the right: "123" at width 6 with '0' gives "123000". Longer text loses its
    // first characters, so a ";" appended by the caller survives.
    return texto.right(tamanho).leftJustified(tamanho, preenchimento);
}

QString Esquerda(const QString& texto, int tamanho, QChar preenchimento)
{
    return texto.right(tamanho).rightJustified(tamanho, preenchimento);
}

QString TextoLivre(const QString& texto)
{
    QString limpo;
    limpo.reserve(texto.size());
    for (const QChar c : texto)
        if (c != u';' && c.unicode() >= 0x20 && c.unicode() != 0x7F)
            limpo += c;
    return limpo;
}

bool TemSeparador(const QString& texto)
{
    // TextoLivre only removes characters, so a different length means that it found one.
    return TextoLivre(texto).size() != texto.size();
}

QByteArray Status()
{
    return "TCM";
}

QByteArray DataHora(const QDateTime& momento)
{
    const QDate dia = momento.date();
    // Qt counts Monday as 1 and Sunday as 7; the clock counts Sunday as 1.
    const int diaSemana = dia.dayOfWeek() % 7 + 1;
    const QString payload = momento.toString(QStringLiteral("ssmmHH")) +
                            QStringLiteral("%1").arg(diaSemana, 2, 10, QChar(u'0')) +
                            dia.toString(QStringLiteral("ddMMyy"));
    return ComSoma("CLK", ParaLinha(payload));
}

QByteArray Funcionario(char acao, const QString& codigo, const QString& matricula, const QString& pis,
                       const QString& nome)
{
    // The widths 6, 8, 12 and 52 make 78 bytes. The name is cleaned before its ";" is added, so
    // that the field has a single end mark.
    const QString payload = Direita(codigo, 6, u'0') + Esquerda(matricula, 8, u'0') +
                            Esquerda(pis, 12, u'0') + Direita(TextoLivre(nome) + u';', 52, u' ');
    // The line end is part of the payload, so its two bytes count in the sum.
    return ComSoma(QByteArray("FU") + acao, ParaLinha(payload) + FimDeLinha);
}

QByteArray Empregador(char tipo, const QString& razaoSocial, const QString& cpfCnpj, const QString& cei,
                      const QString& local)
{
    const QString payload = Direita(TextoLivre(razaoSocial) + u';', 150, u' ') + Esquerda(cpfCnpj, 14, u'0') +
                            Esquerda(cei, 12, u'0') + Direita(TextoLivre(local) + u';', 100, u' ');
    return ComSoma(QByteArray("EM") + tipo, ParaLinha(payload) + FimDeLinha);
}

QByteArray LeEmpregador()
{
    return "PME";
}

QByteArray IniciaMT()
{
    return "IMT";
}

QByteArray LeMT()
{
    return "LMT";
}

QByteArray Memoria(quint32 endereco)
{
    QByteArray comando = "MRP";
    // Raw bytes, not digits: 0x00010200 is sent as 00 01 02 00.
    for (int deslocamento = 24; deslocamento >= 0; deslocamento -= 8)
        comando += char((endereco >> deslocamento) & 0xFF);
    return comando;
}

QByteArray LeCache()
{
    return "UPA";
}

QByteArray Ajuste(int ajuste)
{
    // 5 gives 251, -5 gives 5 and 0 gives 0; the outer modulo brings 256 and above back into
    // range.
    return "ACL" + QByteArray::number((256 - ajuste % 256) % 256);
}

QByteArray IniciaMemoria()
{
    return "RMR";
}

QString Endereco(quint32 endereco)
{
    return QStringLiteral("%1").arg(endereco, 8, 16, QChar(u'0')).toUpper();
}

std::optional<quint32> Endereco(const QString& mrp)
{
    if (mrp.size() != 8)
        return std::nullopt;
    // toUInt gets no success flag below, so this loop is what rejects text such as "12G45678".
    // Eight digits always fit 32 bits.
    for (const QChar c : mrp) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f')))
            return std::nullopt;
    }
    return mrp.toUInt(nullptr, 16);
}

std::optional<StatusREP> LeStatus(const QByteArray& bloco)
{
    if (bloco.size() != 50 && bloco.size() != 52)
        return std::nullopt;
    const auto par = [&bloco](qsizetype inicio) { return DaLinha(bloco.mid(inicio, 2)); };
    StatusREP status;
    // The block starts with seconds, minutes, hours, weekday, day, month and year, two characters
    // each, as in DataHora. The weekday at offset 6 is skipped.
    status.dataHora =
        par(8) + u'/' + par(10) + u'/' + par(12) + u' ' + par(4) + u':' + par(2) + u':' + par(0);
    status.tamanhoCache = quint16(Numero(bloco, 14, 2));
    status.enderecoFinal = Numero(bloco, 16, 4);
    status.nsr = DaLinha(bloco.mid(20, 9));
    status.serie = DaLinha(bloco.mid(29, 17));
    status.bateria = QStringLiteral("%1").arg(Numero(bloco, 46, 2), 4, 16, QChar(u'0')).toUpper();
    return status;
}

std::optional<EmpregadorREP> LeEmpregador(const QByteArray& bloco)
{
    if (bloco.size() != TamanhoEmpregador)
        return std::nullopt;
    EmpregadorREP empregador;
    // Any byte other than '1' counts as type 2.
    empregador.tipo = bloco[0] == '1' ? 1 : 2;
    // The fields follow one another from offset 1 to 276; the two bytes after them are not read.
    empregador.razaoSocial = Texto(bloco, 1, 150);
    empregador.cpfCnpj = Texto(bloco, 151, 14);
    empregador.cei = Texto(bloco, 165, 12);
    empregador.local = Texto(bloco, 177, 100);
    return empregador;
}

QString RetornoStatus(const StatusREP& status)
{
    return QStringLiteral("0;%1;%2;%3;").arg(status.dataHora, status.nsr, status.serie);
}

QString RetornoEmpregador(const EmpregadorREP& empregador)
{
    // The multi-argument arg fills all marks in one pass, so a name containing "%2" stays as it
    // is.
    return QStringLiteral("0;%1|%2|%3|%4|%5")
        .arg(QString::number(empregador.tipo), empregador.razaoSocial, empregador.cpfCnpj, empregador.cei,
             empregador.local);
}

bool BlocoConfere(const QByteArray& bloco)
{
    if (bloco.size() != TamanhoBlocoMemoria)
        return false;
    quint32 soma = 0;
    for (qsizetype i = 0; i < TamanhoBloco; ++i)
        soma += quint8(bloco[i]);
    // 512 bytes of 255 sum to 130560, more than 16 bits hold, so the sum is masked (to 65024 here)
    // before it is compared with the stored big-endian value.
    return Numero(bloco, TamanhoBloco, 2) == (soma & 0xFFFF);
}

} // namespace ComandosREP
