/*
 * Collects free functions that keep no state between calls: text clean-up and comparison, parsing
 * of a tagged value or an employee line, version and date texts, a folder dialog and host lookup.
 * The version functions share one parser, which accepts a text whole or not at all. ResolveIP does
 * the lookup and leaves the choice of address to EnderecoIPv4.
 */
#include "core/util/Rotinas.h"

#include "core/util/Erros.h"

#include <QFileDialog>
#include <QHostAddress>
#include <QHostInfo>

namespace Rotinas {

QString ApenasDigitos(const QString& texto)
{
    QString digitos;
    for (const QChar c : texto) {
        if (c >= u'0' && c <= u'9')
            digitos += c;
    }
    return digitos;
}

QString CompletaTexto(const QString& texto, int tamanho, bool aDireita, const QString& preenchimento)
{
    // An empty fill would never lengthen the text, and the loop below would not end.
    const QString enchimento = preenchimento.isEmpty() ? QStringLiteral(" ") : preenchimento;
    QString resultado = texto.left(tamanho);
    while (resultado.size() < tamanho)
        resultado = aDireita ? resultado + enchimento : enchimento + resultado;
    return resultado;
}

QString SubstituiTexto(const QString& busca, const QString& substituto, const QString& texto)
{
    // indexOf finds an empty text at position 0 each time, so the loop below would not end.
    if (busca.isEmpty())
        return texto;
    if (substituto.contains(busca, Qt::CaseInsensitive)) // a restart would never end: one pass
        return QString(texto).replace(busca, substituto, Qt::CaseInsensitive);
    QString resultado = texto;
    // Starting over lets a replacement form a new match: with two blanks replaced by one, a run of
    // four shrinks to one blank, where a single pass would leave two.
    for (qsizetype pos = resultado.indexOf(busca, 0, Qt::CaseInsensitive); pos >= 0;
         pos = resultado.indexOf(busca, 0, Qt::CaseInsensitive)) {
        resultado.replace(pos, busca.size(), substituto);
    }
    return resultado;
}

static QString semZerosIniciais(const QString& codigo)
{
    if (codigo.size() < 2)
        return codigo;
    qsizetype i = 0;
    while (i < codigo.size() && codigo[i] == u'0')
        ++i;
    return codigo.mid(i);
}

bool ComparaCodigos(const QString& a, const QString& b)
{
    return semZerosIniciais(a) == semZerosIniciais(b);
}

QString RemoveAcentos(const QString& texto)
{
    // Paired by position with `para`, so both texts must keep the same length.
    static const QString de = QStringLiteral("&ÀÁÃÂÉÊÍÓÕÔÚÜÇàáãâéêíóõôúüçªº");
    static const QString para = QStringLiteral("EAAAAEEIOOOUUCaaaaeeiooouucao");
    QString resultado = texto;
    for (qsizetype i = 0; i < de.size(); ++i)
        resultado.replace(de[i], para[i]);
    return resultado;
}

QString ExtraiTag(const QString& texto, const QString& tag)
{
    // The search runs on lower-case copies and the cut on the original, so the value keeps its
    // case. For "<NSR>12</NSR>" and "nsr" it starts at 0 + 3 + 2 = 5 and ends before 7.
    const QString minusculo = texto.toLower();
    const QString nome = tag.toLower();
    const qsizetype fim = minusculo.indexOf(QStringLiteral("</") + nome + u'>');
    const qsizetype inicio = minusculo.indexOf(u'<' + nome + u'>');
    if (fim < 0 || inicio < 0 || fim < inicio)
        return {};
    const qsizetype primeiro = inicio + nome.size() + 2;
    return texto.mid(primeiro, fim - primeiro);
}

// Reads "1+123[ANA[1[x[55}66" as Pis "123", Nome "ANA", VerificaDigital true and Codigos "55" and
// "66"; the text up to the first "+" and the fourth field are dropped.
void LeColabHenry(const QString& linha, TColabHenry& colaborador)
{
    QString resto = linha;
    if (const qsizetype mais = resto.indexOf(u'+'); mais >= 0)
        resto = resto.mid(mais + 1);
    // Cuts the next field off the front of `resto`; once that is used up the fields come out
    // empty, so a short line raises no error.
    auto proximoCampo = [&resto]() {
        const qsizetype pos = resto.indexOf(u'[');
        const QString campo = pos >= 0 ? resto.left(pos) : resto;
        resto = pos >= 0 ? resto.mid(pos + 1) : QString();
        return campo;
    };
    colaborador.Pis = proximoCampo();
    colaborador.Nome = proximoCampo();
    colaborador.VerificaDigital = proximoCampo() == u"1";
    proximoCampo();
    colaborador.Codigos.clear();
    for (qsizetype pos = resto.indexOf(u'}'); pos >= 0; pos = resto.indexOf(u'}')) {
        colaborador.Codigos << resto.left(pos);
        resto = resto.mid(pos + 1);
    }
    // What follows the last "}" is a code too, so the list has at least one entry, empty when the
    // line has no codes.
    colaborador.Codigos << resto;
}

static QList<int> numerosVersao(const QString& versao)
{
    QList<int> numeros;
    for (const QString& parte : versao.split(u'.')) {
        bool ok = false;
        const int n = parte.toInt(&ok);
        if (!ok)
            return {};
        numeros << n;
    }
    return numeros.size() == 4 ? numeros : QList<int>{};
}

QString FormataVersao(const QString& versao)
{
    const QList<int> n = numerosVersao(versao);
    return n.isEmpty() ? QString() : QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
}

QString FormataVersaoCurta(const QString& versao)
{
    const QList<int> n = numerosVersao(versao);
    return n.isEmpty() ? QString() : QStringLiteral("%1.%2.%3").arg(n[0]).arg(n[1]).arg(n[3]);
}

QString VersaoExe()
{
    return FormataVersao(QStringLiteral(KYV_VERSION));
}

QString VersaoExeCurta()
{
    return FormataVersaoCurta(QStringLiteral(KYV_VERSION));
}

// Needs a valid date: the month of an invalid one is 0, which is no index into `meses` once 1 is
// taken off.
QString DataPorExtenso(const QDate& data)
{
    static const char* const dias[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
    static const char* const meses[] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                        "Maio",     "Junho",     "Julho",    "Agosto",
                                        "Setembro", "Outubro",   "Novembro", "Dezembro"};
    const int diaSemana = data.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    return QStringLiteral("%1, %2 de %3 de %4")
        .arg(QString::fromUtf8(dias[diaSemana]))
        .arg(data.day(), 2, 10, QChar(u'0'))
        .arg(QString::fromUtf8(meses[data.month() - 1]))
        .arg(data.year(), 4, 10, QChar(u'0'));
}

QString SelecionaPasta(QWidget* dono, const QString& titulo)
{
    return QFileDialog::getExistingDirectory(dono, titulo, QString(), QFileDialog::ShowDirsOnly);
}

QString ResolveIP(const QString& host)
{
    // fromName blocks the calling thread until the lookup ends; a failed lookup holds no addresses
    // and so reaches the throw.
    if (const std::optional<QString> endereco = EnderecoIPv4(QHostInfo::fromName(host)))
        return *endereco;
    throw ErroSistema(QStringLiteral("Não foi possível resolver o endereço %1").arg(host));
}

std::optional<QString> EnderecoIPv4(const QHostInfo& resposta)
{
    for (const QHostAddress& endereco : resposta.addresses()) {
        if (endereco.protocol() == QAbstractSocket::IPv4Protocol)
            return endereco.toString();
    }
    return std::nullopt;
}

} // namespace Rotinas
