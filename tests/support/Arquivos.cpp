#include "tests/support/Arquivos.h"

#include <QDir>
#include <QFileInfo>

QString ArquivoReferencia(const char* fonte, const char* nome)
{
    const QFileInfo arquivoFonte(QDir(QStringLiteral(KYV_BUILD_DIR)), QString::fromUtf8(fonte));
    return arquivoFonte.absolutePath() + QStringLiteral("/golden/") + QString::fromUtf8(nome);
}
