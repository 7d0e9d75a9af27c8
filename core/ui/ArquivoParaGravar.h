#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The one way a window asks where to write a file. The dialog adds the suffix to a name
// without one before it answers, so the name asked about is the name written; Qt's own
// question is off: a file that exists is replaced only after the operator's "Sim" to
// the message box, whose default is "Não".
struct DialogoGravacao
{
    QString titulo;  // empty: the program's name
    QString inicio;  // the folder it starts in, or a file it proposes there
    QStringList filtros;
    QString sufixo = QStringLiteral("txt");
    QString nome = QStringLiteral("SaveDialog1"); // the dialog's object name
};

// The save dialog: the chosen file, with the suffix; none when cancelled.
std::optional<QString> EscolheArquivoParaGravar(QWidget* pai, const DialogoGravacao& dialogo);

// Whether `arquivo` may be written: it does not exist, or the operator said "Sim" to
// `pergunta` (empty: "O arquivo <arquivo> já existe. Substituir?").
bool PodeSubstituir(const QString& arquivo, const QString& pergunta = {});

// The dialog, then the question for a file that exists: the file to write; none when
// the dialog was cancelled or the answer was "Não".
std::optional<QString> EscolheArquivoNovoOuSubstituido(QWidget* pai, const DialogoGravacao& dialogo,
                                                       const QString& pergunta = {});
