/*
 * Draws the state icon of a list row from the window's own style.
 */
#include "operations/colaboradores/ImagensLinha.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

QIcon ImagemDaLinha(const QWidget& janela, int imagem)
{
    // The state number is the index, so the order of the figures is fixed.
    static constexpr QStyle::StandardPixmap figuras[] = {QStyle::SP_FileIcon, QStyle::SP_BrowserReload,
                                                         QStyle::SP_DialogApplyButton,
                                                         QStyle::SP_DialogCancelButton};
    return janela.style()->standardIcon(figuras[std::clamp(imagem, 0, 3)]);
}
