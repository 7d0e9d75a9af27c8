#include "registers/exporta/ArquivoDestino.h"

#include "core/Globais.h"
#include "registers/afd/ReemissaoAFD.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

std::optional<QString> EscolheArquivoDestino(QWidget* pai, const QStringList& filtros, const QString& pastaInicial)
{
    // A folder that does not exist would be taken for a file name to propose.
    QFileDialog SaveDialog1(pai, QGuiApplication::applicationDisplayName(),
                            QFileInfo(pastaInicial).isDir() ? pastaInicial : Globais::PastaSistema);
    SaveDialog1.setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1.setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
    // The question about an existing file is the caller's.
    SaveDialog1.setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog1.setNameFilters(filtros);
    if (SaveDialog1.exec() != QDialog::Accepted || SaveDialog1.selectedFiles().isEmpty())
        return std::nullopt;
    return ReemissaoAFD::NomeDoArquivo(SaveDialog1.selectedFiles().constFirst());
}
