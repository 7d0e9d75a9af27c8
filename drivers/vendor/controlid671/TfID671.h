#pragma once

#include "drivers/afd/ColetaAFD.h"
#include "drivers/vendor/controlid671/OperacoesID671.h"

#include <QSqlDatabase>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The Control iD 671 driver window: a borderless status panel, always on top, that the
// caller shows (not modally) while it calls the operations one after another, copying
// each result into Resposta. lbStatus says what the driver is doing; Memo1 is a hidden
// memo for the caller's use; btCancelar, the one control that takes input while a
// request waits, ends it and fails the operations after it. The window shows no box:
// failures are returned.
class TfID671 : public QWidget, public OperacoesID671
{
    Q_OBJECT
public:
    explicit TfID671(QWidget* parent = nullptr);

    TRespostaControlid671 Resposta;

    // Waits after each status line (ms), so an operator can read it; tests set 0.
    static int& EsperaStatusMs();

    // Writes the AFD file of the collection in the 671 layout from every stored line of
    // the clock. Throws ErroSistema (ErroBanco, ErroArquivo) when it cannot.
    void GravaArquivoAFD(const QSqlDatabase& db, int idColetor, const ColetaAFD& coleta);

    void MostraStatus(const QString& texto) override;

    QLabel* lbStatus;
    QPlainTextEdit* Memo1;
    QPushButton* btCancelar;

protected:
    void LoginFeito() override;

private:
    void espera(int milissegundos);
};
