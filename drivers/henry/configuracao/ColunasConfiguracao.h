#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Dataset;

// The settings a clock reports as reply lines (key "[" value "]") and the columns of
// its settings table that keep them. Only the keys of the fixed map are ever stored,
// each in its own column; a key the map does not name is skipped.
class ColunasConfiguracao
{
public:
    struct Chave
    {
        const char* chave;  // as the clock writes it
        const char* coluna; // of `tabela`
    };
    // The columns' widths and types are those the schema gives `tabela`.
    ColunasConfiguracao(QString tabela, QList<Chave> mapa);

    // Key and value of a reply line: the key is the text before the first "[" less a
    // leading "+", the value the text after it less its last character (the "]").
    // Nothing for a line without "[".
    static std::optional<QPair<QString, QString>> LeLinha(const QString& linha);

    struct Valor
    {
        QString coluna;
        QVariant valor; // an empty value of an integer column is null
    };
    // The columns the lines fill, in the lines' order. Throws ErroSistema naming the key
    // when a value does not fit its column (longer than it; not a whole number for an
    // integer column).
    QList<Valor> Colunas(const QStringList& linhas) const;
    // Every value checked first, then written into the dataset's current row, which is
    // put into editing; a refused line leaves the row as it was.
    void Aplica(Dataset& dataset, const QStringList& linhas) const;

    const QString& tabela() const { return tabela_; }
    QStringList chaves() const;

private:
    struct Destino
    {
        QString chave;
        QString coluna;
        bool inteiro = false;
        int tamanho = 0; // characters of a text column
    };
    const Destino* destino(const QString& chave) const;

    QString tabela_;
    QList<Destino> destinos_;
};
