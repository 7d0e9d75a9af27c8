#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QLineEdit;
class QPushButton;
class TdmDados;

// "Importar colaboradores": employees of a fixed-width text file into the register,
// the columns set by the operator and kept in sistema.ini [IMPORTA].
class TfmImporta : public QDialog
{
    Q_OBJECT
public:
    explicit TfmImporta(TdmDados& dados, QWidget* pai = nullptr);

    QLineEdit* edArquivo;
    QPushButton* btArquivo; // "..."
    // Position and width of name, registration number, PIS and CPF.
    QLineEdit* edPN;
    QLineEdit* edTN;
    QLineEdit* edPM;
    QLineEdit* edTM;
    QLineEdit* edPP;
    QLineEdit* edTP;
    QLineEdit* edPC;
    QLineEdit* edTC;
    QAction* actImportar;
    QAction* actFechar;

    void btArquivoClick();
    void actImportarExecute();

private:
    void gravaConfiguracao();
    // The import of the file; why each refused line was refused. Throws ErroSistema.
    QStringList importa();

    TdmDados& dados_;
};
