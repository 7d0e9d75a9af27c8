/*
 * Treats an INI file as a list of text lines, so comments, blank lines and the order of keys
 * survive a rewrite. A read loads the list with ler() and looks the key up through Linhas, where
 * secao() finds the section's lines and chave() scans them. Numbers and booleans then pass through
 * converterInteiro, and the caller's default stands in for what is absent or not a number. A write
 * goes through gravarTexto, which loads the list, changes or adds one line and hands it all to
 * gravar().
 */
#include "core/settings/IniFile.h"

#include "core/util/ArquivoPrivado.h"
#include "core/util/Base64.h"
#include "core/util/Erros.h"

#include <QFile>
#include <QSaveFile>

#include <filesystem>

namespace {

// Applied when a value is read: a longer one is cut to its first 2047 characters. Writing does not
// shorten it.
constexpr int TamanhoMaximoValor = 2047;

QString decodificar(const QByteArray& bytes)
{
    QString texto = TextoDeBytes(bytes);
    // A byte order mark left in front would keep a first line "[DADOS]" from starting with "[",
    // and that section would not be found.
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    return texto;
}

// The name ends at the first "]" and what follows is ignored: "[ DADOS ] x" gives "DADOS". `nome`
// is untouched when the line is no section.
bool ehSecao(const QString& linha, QString* nome)
{
    const QString t = linha.trimmed();
    if (!t.startsWith(u'[') || !t.contains(u']'))
        return false;
    *nome = t.mid(1, t.indexOf(u']') - 1).trimmed();
    return true;
}

// Splits at the first "=", so a value may hold more of them: "senha=YWI=" gives "YWI=", Base64
// padding included. A line that starts with "=" or ";" is no key.
bool ehChave(const QString& linha, QString* chave, QString* valor)
{
    const qsizetype igual = linha.indexOf(u'=');
    if (igual <= 0 || linha.trimmed().startsWith(u';'))
        return false;
    *chave = linha.left(igual).trimmed();
    if (valor)
        *valor = linha.mid(igual + 1).trimmed().left(TamanhoMaximoValor);
    return !chave->isEmpty();
}

} // namespace

struct IniFile::Linhas
{
    QStringList linhas;

    // Index range [inicio, fim) of the key lines of a section; inicio is -1 when absent.
    std::pair<qsizetype, qsizetype> secao(const QString& nome) const
    {
        // The first section of that name wins; a second one further down is not looked at.
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            QString s;
            if (ehSecao(linhas[i], &s) && s.compare(nome, Qt::CaseInsensitive) == 0) {
                qsizetype fim = i + 1;
                while (fim < linhas.size() && !ehSecao(linhas[fim], &s))
                    ++fim;
                return {i + 1, fim};
            }
        }
        return {-1, -1};
    }

    // Index of the first line with that key, or -1. `valor` may be null; otherwise it is
    // overwritten by the key lines passed on the way, so it counts only when the result is not -1.
    qsizetype chave(const QString& nomeSecao, const QString& nome, QString* valor) const
    {
        const auto [inicio, fim] = secao(nomeSecao);
        for (qsizetype i = inicio; inicio >= 0 && i < fim; ++i) {
            QString c;
            if (ehChave(linhas[i], &c, valor) && c.compare(nome, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

IniFile::IniFile(QString caminho) : caminho_(std::move(caminho)) {}

IniFile::Linhas IniFile::ler() const
{
    // Only a file that is not there reads as empty; one that stat cannot even see
    // (a folder without search permission) counts as unreadable.
    std::error_code erro;
    if (std::filesystem::status(QFile::encodeName(caminho_).toStdString(), erro).type() ==
        std::filesystem::file_type::not_found)
        return {};
    QFile arquivo(caminho_);
    QByteArray bytes;
    if (arquivo.open(QIODevice::ReadOnly))
        bytes = arquivo.readAll();
    // Checked after the read as well as the open: a read that broke off would otherwise pass for a
    // shorter file, and the next write would drop the rest.
    if (arquivo.error() != QFileDevice::NoError) {
        throw ErroArquivo(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho_, arquivo.errorString()));
    }
    QString texto = decodificar(bytes);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Linhas resultado{texto.split(u'\n')};
    // The last line end leaves an empty piece after it: "a\nb\n" splits into "a", "b" and "".
    // Kept, it would add a blank line at each rewrite.
    if (!resultado.linhas.isEmpty() && resultado.linhas.last().isEmpty())
        resultado.linhas.removeLast();
    return resultado;
}

void IniFile::gravar(const QStringList& linhas) const
{
    QSaveFile arquivo(caminho_);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        throw ErroArquivo(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho_, arquivo.errorString()));
    }
    // Comes before the first write, so the text never sits in the file under wider permissions.
    ArquivoPrivado::Restringe(arquivo, ArquivoPrivado::SoDono);
    // Lines end in CR LF whatever the file had before. The result of write() needs no check here,
    // since QSaveFile remembers a failed write and commit() then returns false, leaving the old
    // file in place.
    for (const QString& linha : linhas)
        arquivo.write(linha.toUtf8() + "\r\n");
    if (!arquivo.commit()) {
        throw ErroArquivo(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho_, arquivo.errorString()));
    }
}

QString IniFile::lerTexto(const QString& secao, const QString& chave, const QString& padrao) const
{
    QString valor;
    // A key that is present but empty gives the empty text, not the default.
    return ler().chave(secao, chave, &valor) >= 0 ? valor : padrao;
}

// "0x1F" and "$1F" both give 31 and " 42 " gives 42; "", "12a" and numbers beyond 64 bits give
// nullopt.
std::optional<qint64> IniFile::converterInteiro(const QString& texto)
{
    const QString t = texto.trimmed();
    bool ok = false;
    qint64 valor = 0;
    if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        valor = t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(u'$'))
        valor = t.mid(1).toLongLong(&ok, 16);
    else
        valor = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return valor;
}

int IniFile::lerInteiro(const QString& secao, const QString& chave, int padrao) const
{
    QString valor;
    if (ler().chave(secao, chave, &valor) < 0)
        return padrao;
    const auto numero = converterInteiro(valor);
    // Tested before the cast: "3000000000" fits qint64 but not int, so it yields the default
    // instead of a wrapped number.
    if (!numero || *numero < std::numeric_limits<int>::min() || *numero > std::numeric_limits<int>::max())
        return padrao;
    return static_cast<int>(*numero);
}

bool IniFile::lerBooleano(const QString& secao, const QString& chave, bool padrao) const
{
    QString valor;
    if (ler().chave(secao, chave, &valor) < 0)
        return padrao;
    const auto numero = converterInteiro(valor);
    // Any number but 0 is true, so "2" counts as true, while a word such as "true" is no number
    // and yields the default.
    return numero ? *numero != 0 : padrao;
}

bool IniFile::existeChave(const QString& secao, const QString& chave) const
{
    return ler().chave(secao, chave, nullptr) >= 0;
}

// Names come in file order, spelled as in the file and with duplicates kept; a missing section
// gives an empty list.
QStringList IniFile::chaves(const QString& secao) const
{
    const Linhas arquivo = ler();
    const auto [inicio, fim] = arquivo.secao(secao);
    QStringList resultado;
    for (qsizetype i = inicio; inicio >= 0 && i < fim; ++i) {
        QString c;
        if (ehChave(arquivo.linhas[i], &c, nullptr))
            resultado << c;
    }
    return resultado;
}

void IniFile::gravarTexto(const QString& secao, const QString& chave, const QString& valor)
{
    QString limpo = valor;
    // A line break inside the value would start a new line in the file, to be read back as another
    // key or section.
    limpo.replace(u'\r', u' ').replace(u'\n', u' ');
    Linhas arquivo = ler();
    const QString linhaNova = chave + u'=' + limpo;
    const qsizetype existente = arquivo.chave(secao, chave, nullptr);
    if (existente >= 0) {
        arquivo.linhas[existente] = linhaNova;
    } else {
        auto [inicio, fim] = arquivo.secao(secao);
        if (inicio < 0) {
            // A new section goes at the end, set off by a blank line unless the file is empty or
            // already ends in one.
            if (!arquivo.linhas.isEmpty() && !arquivo.linhas.last().trimmed().isEmpty())
                arquivo.linhas << QString();
            arquivo.linhas << u'[' + secao + u']' << linhaNova;
        } else {
            // After the section's last non-blank line, keeping blank separators.
            while (fim > inicio && arquivo.linhas[fim - 1].trimmed().isEmpty())
                --fim;
            arquivo.linhas.insert(fim, linhaNova);
        }
    }
    gravar(arquivo.linhas);
}

void IniFile::gravarInteiro(const QString& secao, const QString& chave, int valor)
{
    gravarTexto(secao, chave, QString::number(valor));
}

void IniFile::gravarBooleano(const QString& secao, const QString& chave, bool valor)
{
    gravarTexto(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}
