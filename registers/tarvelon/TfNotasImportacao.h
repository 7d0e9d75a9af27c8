#pragma once

#include "core/data/Tarvelon.h"
#include "registers/tarvelon/VerificacaoAFDTarvelon.h"

#include <QDialog>

class ConexaoBD;
class QProgressBar;
class QPushButton;
class QTextEdit;

// "Importação de AFD": the notes of the check of an AFD file, and "Importar", which
// hands the file's punches to the HR company database of ConexaoEmpTarv. The caller
// sets Arquivo, the progress bar's maximum, the state of "Importar" and the
// connection before showing it.
class TfNotasImportacao : public QDialog
{
    Q_OBJECT
public:
    explicit TfNotasImportacao(QWidget* pai = nullptr);

    QString Arquivo;
    SessaoTarvelon Sessao; // the last hand-over's stamp
    const ConexaoBD* ConexaoEmpTarv = nullptr;

    // Appends a line of `tamanho` points in `cor`, bold or plain.
    void AdicionaNota(const QString& texto, const QColor& cor, bool negrito, int tamanho);
    void AdicionaNota(const NotaImportacao& nota)
    {
        AdicionaNota(nota.texto, nota.cor, nota.negrito, nota.tamanho);
    }
    // "Importar": the file's punch lines into importaafd and the procedure, in one
    // transaction; an error is shown and nothing stays.
    void SpeedButton1Click();
    // "Cancelar" / "Fechar".
    void SpeedButton2Click();

    QTextEdit* RichEdit1;
    QProgressBar* ProgressBar1;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
};
