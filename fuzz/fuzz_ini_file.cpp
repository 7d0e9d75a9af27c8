// The settings file: any file content reads without a crash; a value written under a
// section and key the format can hold reads back unchanged, and every other key keeps
// its value.
#include "core/settings/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Puts one random file and five random texts through IniFile: the raw content is written to disk,
// what will be compared is read first, one value is written, and the reads are repeated. The
// predicates decide whether section, key and value can survive that round trip; input that fails
// them ends after the read-only part. A broken expectation aborts, which the fuzzer records as a
// crash.
void Verifica(bool condicao)
{
    if (!condicao)
        std::abort();
}

QString Texto(FuzzedDataProvider& dados, size_t maximo)
{
    const std::string bruto = dados.ConsumeRandomLengthString(maximo);
    return QString::fromUtf8(bruto.data(), static_cast<qsizetype>(bruto.size()));
}

bool SemQuebra(const QString& texto)
{
    return !texto.contains(u'\n') && !texto.contains(u'\r');
}

// A name the file keeps as it is: no surrounding blanks or line breaks.
bool NomeGuardavel(const QString& nome)
{
    return nome == nome.trimmed() && SemQuebra(nome);
}

bool SecaoGuardavel(const QString& secao)
{
    return NomeGuardavel(secao) && !secao.contains(u']');
}

// An empty key is refused although an empty section passes. "=" is barred anywhere, ";" and "["
// only in front: "a;b" passes, ";a" does not.
bool ChaveGuardavel(const QString& chave)
{
    return NomeGuardavel(chave) && !chave.isEmpty() && !chave.contains(u'=') && !chave.startsWith(u';') &&
           !chave.startsWith(u'[');
}

// The limit counts UTF-16 units, not input bytes.
bool ValorGuardavel(const QString& valor)
{
    return valor == valor.trimmed() && SemQuebra(valor) && valor.size() <= 2047;
}

bool MesmoNome(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("sistema.ini"));

    FuzzedDataProvider dados(data, size);
    const std::string conteudo = dados.ConsumeRandomLengthString(8192);
    const QString secao = Texto(dados, 64);
    const QString chave = Texto(dados, 64);
    const QString valor = Texto(dados, 4096);
    const QString outraSecao = Texto(dados, 64);
    const QString outraChave = Texto(dados, 64);

    QFile arquivo(caminho);
    Verifica(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(conteudo.data(), static_cast<qint64>(conteudo.size()));
    // Closing flushes the content to disk before IniFile reads the path.
    arquivo.close();

    IniFile ini(caminho);
    // A line break as default tells an absent key from one stored empty, so a write that wrongly
    // created this entry would show.
    const QString outroAntes = ini.lerTexto(outraSecao, outraChave, QStringLiteral("\n"));
    const QStringList chavesAntes = ini.chaves(secao);
    QStringList valoresAntes;
    for (const QString& c : chavesAntes)
        valoresAntes << ini.lerTexto(secao, c);
    ini.lerInteiro(secao, chave, 0);
    ini.lerBooleano(secao, chave, false);
    IniFile::converterInteiro(valor);

    if (!SecaoGuardavel(secao) || !ChaveGuardavel(chave) || !ValorGuardavel(valor))
        return 0;
    ini.gravarTexto(secao, chave, valor);
    Verifica(ini.lerTexto(secao, chave) == valor);
    // Either name differing is enough to make it another entry.
    if (!MesmoNome(secao, outraSecao) || !MesmoNome(chave, outraChave))
        Verifica(ini.lerTexto(outraSecao, outraChave, QStringLiteral("\n")) == outroAntes);
    for (qsizetype i = 0; i < chavesAntes.size(); ++i) {
        if (!MesmoNome(chavesAntes[i], chave))
            Verifica(ini.lerTexto(secao, chavesAntes[i]) == valoresAntes[i]);
    }
    return 0;
}
