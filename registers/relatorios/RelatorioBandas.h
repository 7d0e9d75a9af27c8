#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QWidget;

// A printed report laid out in bands: a page header, groups (a caption line, the column
// heads, the detail lines and an optional footer), a summary and a page footer.
struct Relatorio
{
    struct Campo
    {
        QString rotulo;
        QString valor; // printed in bold after the label
    };
    struct Coluna
    {
        QString titulo;
        int peso; // share of the line's width
    };
    struct Grupo
    {
        QList<Campo> legenda;
        QList<QStringList> linhas; // one text per column
        QString rodape;            // empty: no group footer
    };

    QString titulo;
    QStringList cabecalho; // lines under the title
    QList<Coluna> colunas;
    QList<Grupo> grupos;
    bool zebrado = false; // detail lines alternate white and light grey
    QString sumario;      // empty: no summary band
    QString empresa;      // beside the page number in the page footer
};

// "Emissão: " with the date and time of printing.
QString LinhaEmissao(const QDateTime& momento);

// Paints the report on the device's pages (a QPdfWriter or a printer).
void ImprimeRelatorio(const Relatorio& relatorio, QPagedPaintDevice& dispositivo);

// Writes the report as an A4 PDF file. Throws ErroSistema when the file cannot be written.
void GravaRelatorioPdf(const Relatorio& relatorio, const QString& arquivo);

// Shows the report in the modal print preview.
void VisualizaRelatorio(const Relatorio& relatorio, QWidget* pai);
