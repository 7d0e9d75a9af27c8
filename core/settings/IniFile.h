#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The Windows profile format of sistema.ini: sections and keys compared without
// regard to case, file order kept, integers decimal or hexadecimal ("0x", "$"),
// booleans written "1"/"0". Every read goes to the file, so a value written by one
// reader is seen by the next. A missing file reads as empty; a file that exists but
// cannot be read makes every read and write throw ErroArquivo with the file name.
// The file is written atomically with mode 0600.
class IniFile
{
public:
    explicit IniFile(QString caminho);

    const QString& caminho() const { return caminho_; }

    QString lerTexto(const QString& secao, const QString& chave, const QString& padrao = {}) const;
    int lerInteiro(const QString& secao, const QString& chave, int padrao) const;
    bool lerBooleano(const QString& secao, const QString& chave, bool padrao) const;
    bool existeChave(const QString& secao, const QString& chave) const;
    QStringList chaves(const QString& secao) const;

    // Throws ErroArquivo with the file name when the file cannot be written.
    void gravarTexto(const QString& secao, const QString& chave, const QString& valor);
    void gravarInteiro(const QString& secao, const QString& chave, int valor);
    void gravarBooleano(const QString& secao, const QString& chave, bool valor);

    // Integer text as the profile reads it; nullopt when it is not a number.
    static std::optional<qint64> converterInteiro(const QString& texto);

private:
    struct Linhas;
    Linhas ler() const;
    void gravar(const QStringList& linhas) const;

    QString caminho_;
};
