/*
 * Builds a message from the full count of refused lines and at most the first 20 of them, ending
 * in "..." when some are left out.
 */
#include "core/ui/LinhasRecusadas.h"

namespace {

constexpr int RecusadasMostradas = 20;

} // namespace

QString TextoLinhasRecusadas(const QStringList& recusadas)
{
    QString texto = QStringLiteral("%1 linha(s) não foram importadas:\n").arg(recusadas.size()) +
                    recusadas.mid(0, RecusadasMostradas).join(u'\n');
    if (recusadas.size() > RecusadasMostradas)
        texto += QStringLiteral("\n...");
    return texto;
}
