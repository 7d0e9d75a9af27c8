/*
 * Asks the operator for a file to write and, when it exists, whether to replace it.
 * EscolheArquivoNovoOuSubstituido chains the two other functions, and an empty optional means that
 * nothing may be written. The file itself is neither opened nor created here, so that is left to
 * the caller.
 */
#include "core/ui/ArquivoParaGravar.h"

#include "core/ui/Mensagens.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

std::optional<QString> EscolheArquivoParaGravar(QWidget* pai, const DialogoGravacao& dialogo)
{
    QFileDialog SaveDialog1(pai, dialogo.titulo.isEmpty() ? QGuiApplication::applicationDisplayName() : dialogo.titulo,
                            dialogo.inicio);
    SaveDialog1.setObjectName(dialogo.nome);
    SaveDialog1.setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1.setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog1.setDefaultSuffix(dialogo.sufixo);
    // An empty list is not passed on, so the dialog keeps its own default filter.
    if (!dialogo.filtros.isEmpty())
        SaveDialog1.setNameFilters(dialogo.filtros);
    if (SaveDialog1.exec() != QDialog::Accepted || SaveDialog1.selectedFiles().isEmpty())
        return std::nullopt;
    return SaveDialog1.selectedFiles().constFirst();
}

bool PodeSubstituir(const QString& arquivo, const QString& pergunta)
{
    if (!QFileInfo::exists(arquivo))
        return true;
    return Mensagens::pergunta(
        pergunta.isEmpty() ? QStringLiteral("O arquivo %1 já existe. Substituir?").arg(arquivo) : pergunta, {}, false);
}

std::optional<QString> EscolheArquivoNovoOuSubstituido(QWidget* pai, const DialogoGravacao& dialogo,
                                                       const QString& pergunta)
{
    const std::optional<QString> arquivo = EscolheArquivoParaGravar(pai, dialogo);
    // The question comes only once a file was chosen. A refusal ends the call; the dialog does not
    // open again.
    if (!arquivo || !PodeSubstituir(*arquivo, pergunta))
        return std::nullopt;
    return arquivo;
}
