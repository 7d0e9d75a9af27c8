#pragma once

#include "core/data/Tarvelon.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QIODevice;

// One line of the import notes: text, colour, bold or plain, size in points.
struct NotaImportacao
{
    QString texto;
    QColor cor = Qt::black;
    bool negrito = false;
    int tamanho = 10;

    bool operator==(const NotaImportacao&) const = default;
};

namespace CoresNota {
inline const QColor Vermelho{0xFF, 0x00, 0x00};
inline const QColor Verde{0x00, 0x80, 0x00};
inline const QColor Azul{0x00, 0x00, 0xFF};
inline const QColor Laranja{0xFF, 0x80, 0x00};
inline const QColor Preto{0x00, 0x00, 0x00};
} // namespace CoresNota

// The check of an AFD file against the HR product's companies before its punches are
// handed over. Completa: the main window's check, with notes on every divergence,
// company and employee change. Coleta: the collection window's shorter form (a
// 671 header, no CEI comparison, type-2 and type-5 lines only counted, unreadable
// lines skipped, reading ends at the first line that starts with nine "9").
class VerificacaoAFDTarvelon
{
public:
    enum class Forma
    {
        Completa,
        Coleta
    };

    VerificacaoAFDTarvelon(QList<EmpresaTarvelon> empresas, Forma forma,
                           std::function<bool(const QString&)> validaPIS);

    // Reads the file line by line from where it stands.
    void verifica(QIODevice& arquivo);

    const QList<NotaImportacao>& notas() const { return notas_; }
    // Lines of type 2 to 5 counted.
    int contador(int tipo) const { return contadores_.at(static_cast<std::size_t>(tipo - 2)); }
    int linhasLidas() const { return linhasLidas_; }
    bool importavel() const { return importavel_; }
    // The company of the header's CNPJ.
    const std::optional<EmpresaTarvelon>& empresa() const { return empresa_; }

private:
    // False when reading stops.
    bool linha(const QString& texto);
    void trailer(const QString& texto);
    void cabecalho(const QString& texto);
    void colaborador(const QString& texto);
    void nota(const QString& texto, const QColor& cor, bool negrito, int tamanho);
    void branco();
    void divergencia(const QString& titulo, const QStringList& textos);

    QList<EmpresaTarvelon> empresas_;
    Forma forma_;
    std::function<bool(const QString&)> validaPIS_;
    QList<NotaImportacao> notas_;
    std::array<int, 4> contadores_{};
    int linhasLidas_ = 0;
    bool cabecalhoLido_ = false;
    bool registroPontoLido_ = false;
    bool trailerLido_ = false;
    bool importavel_ = false;
    std::optional<EmpresaTarvelon> empresa_;
};

// What the hand-over takes from an AFD file: its punch lines (type 3), the clock's
// 17-character number from the header, the header's layout, and the lines handled.
struct AFDParaEntrega
{
    QStringList linhas;
    QString rep;
    bool layout671 = false;
    int linhasTratadas = 0;
};
// Reads from where the file stands; lines whose position 10 is not a digit are
// skipped, a type-9 line ends the reading.
AFDParaEntrega LeAFDParaEntrega(QIODevice& arquivo);
