#include "registers/exporta/ArquivoDestino.h"

#include "core/Globais.h"
#include "core/ui/ArquivoParaGravar.h"

#include <QFileInfo>

std::optional<QString> EscolheArquivoDestino(QWidget* pai, const QStringList& filtros, const QString& pastaInicial,
                                             const QString& pergunta)
{
    // A folder that does not exist would be taken for a file name to propose.
    DialogoGravacao dialogo;
    dialogo.inicio = QFileInfo(pastaInicial).isDir() ? pastaInicial : Globais::PastaSistema;
    dialogo.filtros = filtros;
    return EscolheArquivoNovoOuSubstituido(pai, dialogo, pergunta);
}
