/*
 * Lays out a Relatorio as pages of bands and sends them to a PDF file, a printer or the print
 * preview. The three outputs share one painting path: the device gets its page size and margins,
 * then ImprimeRelatorio runs a fresh Pintor over it. Pintor walks down the page with y_, and
 * reserva decides before a band is drawn whether it needs a new page. The page setup has to come
 * first, because Pintor takes the width and height once, when it is constructed.
 */
#include "registers/relatorios/RelatorioBandas.h"

#include "core/ui/Mensagens.h"
#include "core/util/ArquivoPrivado.h"
#include "core/util/Erros.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

namespace {

const QColor Zebra(0xE5, 0xE5, 0xE5);

// The margins leave a printable width of 190 mm on A4 (210 - 2 * 10), and that area is what Pintor
// sees as the device's width and height.
void PreparaPagina(QPagedPaintDevice& dispositivo)
{
    dispositivo.setPageSize(QPageSize(QPageSize::A4));
    dispositivo.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

// Paints one report; positions are device units, measured down from the top margin.
class Pintor
{
public:
    // Converts the device's resolution to units per millimetre, so 254 dpi gives 10. Fonts are
    // measured against the device as well, which keeps the layout in proportion on a PDF, a
    // printer or the preview.
    Pintor(const Relatorio& relatorio, QPagedPaintDevice& dispositivo)
        : r_(relatorio), d_(dispositivo), largura_(dispositivo.width()), altura_(dispositivo.height()),
          mm_(dispositivo.logicalDpiY() / 25.4)
    {
        normal_.setFamily(QStringLiteral("Sans Serif"));
        normal_.setPointSizeF(9);
        negrito_ = normal_;
        negrito_.setBold(true);
        titulo_ = negrito_;
        titulo_.setPointSizeF(13);
        // The height of a text line comes from the normal font, so it can only be computed once
        // that font is set. Bands are reserved in multiples of it.
        linha_ = QFontMetricsF(normal_, &d_).height() * 1.35;
        if (!p_.begin(&d_))
            throw ErroSistema(QStringLiteral("Não foi possível imprimir o relatório."));
    }

    void pinta()
    {
        cabecalhoPagina();
        for (const Relatorio::Grupo& grupo : r_.grupos) {
            // Three lines are the legend, the column titles and the first detail line, so a
            // group's heading is not left alone at the foot of a page.
            reserva(3 * linha_);
            cabecalhoGrupo(grupo);
            for (int i = 0; i < grupo.linhas.size(); ++i) {
                // After a page break the group's legend and titles are repeated above the line
                // that did not fit.
                if (reserva(linha_))
                    cabecalhoGrupo(grupo);
                detalhe(grupo.linhas[i], r_.zebrado && i % 2 == 1);
            }
            if (!grupo.rodape.isEmpty()) {
                reserva(linha_);
                texto(0, largura_, grupo.rodape, negrito_);
                y_ += linha_;
            }
            y_ += linha_ / 2;
        }
        if (!r_.sumario.isEmpty()) {
            reserva(linha_);
            p_.setPen(Qt::black);
            p_.drawLine(QPointF(0, y_), QPointF(largura_, y_));
            texto(0, largura_, r_.sumario, negrito_);
            y_ += linha_;
        }
        rodapePagina();
        p_.end();
    }

private:
    // The footer takes one line; the extra half keeps a gap between it and the last band.
    double rodapeAltura() const { return linha_ * 1.5; }

    // Starts a new page when `altura` does not fit above the page footer; true when it did.
    bool reserva(double altura)
    {
        // With linha_ 10 and altura_ 1000 the limit is 985: a line at y_ 975 still fits, one at
        // 976 goes to the next page.
        if (y_ + altura <= altura_ - rodapeAltura())
            return false;
        // The old page gets its footer before newPage, while pagina_ still holds its number. The
        // new header then resets y_.
        rodapePagina();
        d_.newPage();
        ++pagina_;
        cabecalhoPagina();
        return true;
    }

    // Draws on the current line without moving y_, so that several texts can share a line; the
    // caller advances. Text wider than `largura` is cut and ends in an ellipsis.
    void texto(double x, double largura, const QString& valor, const QFont& fonte)
    {
        p_.setFont(fonte);
        p_.setPen(Qt::black);
        const QFontMetricsF medida(fonte, &d_);
        p_.drawText(QRectF(x, y_, largura, linha_), Qt::AlignLeft | Qt::AlignVCenter,
                    medida.elidedText(valor, Qt::ElideRight, largura));
    }

    void cabecalhoPagina()
    {
        y_ = 0;
        p_.setFont(titulo_);
        const double alturaTitulo = QFontMetricsF(titulo_, &d_).height() * 1.4;
        p_.drawText(QRectF(0, y_, largura_, alturaTitulo), Qt::AlignLeft | Qt::AlignVCenter, r_.titulo);
        y_ += alturaTitulo;
        for (const QString& linha : r_.cabecalho) {
            texto(0, largura_, linha, normal_);
            y_ += linha_;
        }
        p_.setPen(QPen(Qt::black, 0.3 * mm_));
        p_.drawLine(QPointF(0, y_ + mm_), QPointF(largura_, y_ + mm_));
        // The rule lies 1 mm below the header lines, which leaves 2 mm between it and the first
        // band.
        y_ += 3 * mm_;
    }

    void rodapePagina()
    {
        const double y = altura_ - linha_;
        p_.setPen(QPen(Qt::black, 0.3 * mm_));
        p_.drawLine(QPointF(0, y), QPointF(largura_, y));
        p_.setFont(normal_);
        const QRectF faixa(0, y, largura_, linha_);
        p_.drawText(faixa, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Página %1").arg(pagina_));
        p_.drawText(faixa, Qt::AlignRight | Qt::AlignVCenter, r_.empresa);
    }

    void cabecalhoGrupo(const Relatorio::Grupo& grupo)
    {
        double x = 0;
        for (const Relatorio::Campo& campo : grupo.legenda) {
            if (!campo.rotulo.isEmpty()) {
                texto(x, largura_ - x, campo.rotulo, normal_);
                // The measured width includes a space, which separates the label from its bold
                // value; 8 mm then separate one field from the next.
                x += QFontMetricsF(normal_, &d_).horizontalAdvance(campo.rotulo + u' ');
            }
            texto(x, largura_ - x, campo.valor, negrito_);
            x += QFontMetricsF(negrito_, &d_).horizontalAdvance(campo.valor) + 8 * mm_;
        }
        y_ += linha_;
        QStringList titulos;
        for (const Relatorio::Coluna& coluna : r_.colunas)
            titulos << coluna.titulo;
        celulas(titulos, negrito_);
        p_.setPen(QPen(Qt::black, 0.2 * mm_));
        p_.drawLine(QPointF(0, y_), QPointF(largura_, y_));
    }

    void detalhe(const QStringList& valores, bool cinza)
    {
        if (cinza)
            p_.fillRect(QRectF(0, y_, largura_, linha_), Zebra);
        celulas(valores, normal_);
    }

    // Shares the line's width by weight and moves y_ down one line. Weights 2, 2, 5 and 5 add up
    // to 14, so on 190 mm the columns are about 27, 27, 68 and 68 mm wide. A row with fewer values
    // than columns leaves the remaining cells blank.
    void celulas(const QStringList& valores, const QFont& fonte)
    {
        int pesos = 0;
        for (const Relatorio::Coluna& coluna : r_.colunas)
            pesos += coluna.peso;
        double x = 0;
        for (int c = 0; c < r_.colunas.size(); ++c) {
            const double largura = largura_ * r_.colunas[c].peso / pesos;
            texto(x + mm_, largura - 2 * mm_, c < valores.size() ? valores[c] : QString(), fonte);
            x += largura;
        }
        y_ += linha_;
    }

    const Relatorio& r_;
    QPagedPaintDevice& d_;
    QPainter p_;
    QFont normal_;
    QFont negrito_;
    QFont titulo_;
    const double largura_;
    const double altura_;
    const double mm_;
    double linha_ = 0;
    double y_ = 0;
    int pagina_ = 1;
};

} // namespace

QString LinhaEmissao(const QDateTime& momento)
{
    return QStringLiteral("Emissão: ") + momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

void ImprimeRelatorio(const Relatorio& relatorio, QPagedPaintDevice& dispositivo)
{
    Pintor(relatorio, dispositivo).pinta();
}

void GravaRelatorioPdf(const Relatorio& relatorio, const QString& arquivo)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an exception
    // on the way leaves an existing file as it was.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        throw ErroArquivo(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo +
                          QStringLiteral(": ") + saida.errorString());
    // Done before the first byte of the report is written.
    ArquivoPrivado::Restringe(saida, ArquivoPrivado::DonoEGrupo);
    {
        QPdfWriter pdf(&saida);
        pdf.setTitle(relatorio.titulo);
        PreparaPagina(pdf);
        ImprimeRelatorio(relatorio, pdf);
    }
    if (!saida.commit())
        throw ErroArquivo(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo +
                          QStringLiteral(": ") + saida.errorString());
}

void VisualizaRelatorio(const Relatorio& relatorio, QWidget* pai)
{
    QPrinter impressora(QPrinter::HighResolution);
    PreparaPagina(impressora);
    QPrintPreviewDialog previa(&impressora, pai);
    previa.setObjectName(QStringLiteral("previaRelatorio"));
    previa.setWindowTitle(relatorio.titulo);
    previa.resize(900, 700);
    // The preview may ask for the pages more than once, and each request paints the whole report
    // anew. The reference to the report stays valid because exec blocks until the dialog closes.
    // Errors are shown here so that they do not pass through Qt's signal handling.
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [&relatorio](QPrinter* destino) {
        try {
            ImprimeRelatorio(relatorio, *destino);
        } catch (const ErroSistema& e) {
            Mensagens::erro(e.mensagem());
        }
    });
    previa.exec();
}
