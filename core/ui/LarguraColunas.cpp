#include "core/ui/LarguraColunas.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStyle>

namespace LarguraColunas {

namespace {

// The room a cell takes beyond its text: the style's margins on both sides, plus a check
// box or an icon where the view shows one.
int Margem(const QHeaderView* cabecalho)
{
    const QWidget* vista = cabecalho->parentWidget() ? cabecalho->parentWidget() : cabecalho;
    return 2 * vista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 12;
}

void Alarga(QHeaderView* cabecalho, int coluna, int largura)
{
    if (cabecalho->sectionSize(coluna) < largura)
        cabecalho->resizeSection(coluna, largura);
}

int LarguraTexto(const QHeaderView* cabecalho, const QString& texto)
{
    const QWidget* vista = cabecalho->parentWidget() ? cabecalho->parentWidget() : cabecalho;
    return vista->fontMetrics().horizontalAdvance(texto) + Margem(cabecalho);
}

} // namespace

void CabecalhosInteiros(QHeaderView* cabecalho)
{
    for (int c = 0; c < cabecalho->count(); ++c)
        Alarga(cabecalho, c, cabecalho->sectionSizeHint(c));
}

void ParaDigitos(QHeaderView* cabecalho, int coluna, int digitos)
{
    Alarga(cabecalho, coluna, LarguraTexto(cabecalho, QString(digitos, u'0')));
}

void ParaTexto(QHeaderView* cabecalho, int coluna, const QString& texto)
{
    Alarga(cabecalho, coluna, LarguraTexto(cabecalho, texto));
}

} // namespace LarguraColunas
