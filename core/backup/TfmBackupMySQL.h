#pragma once

#include "core/backup/GeraBackup.h"

#include <QDialog>
#include <QSqlDatabase>

class IniFile;
class QAction;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The backup of the connected MySQL database to a file the operator chooses in the
// folder "Backup" of the program folder, with the type of the three choices and the
// date format of [bkp] formatodata; the bars follow tables and rows.
class TfmBackupMySQL : public QDialog
{
    Q_OBJECT
public:
    TfmBackupMySQL(QSqlDatabase db, const IniFile& ini, QWidget* pai = nullptr);

    TipoBackup Tipo() const;
    // The folder "Backup" of the program folder, created when missing; throws
    // ErroArquivo when it cannot be created.
    static QString PastaBackup();

    QRadioButton* rbCompleto;
    QRadioButton* rbEstrutura;
    QRadioButton* rbDados;
    QLineEdit* edArquivo;
    QPushButton* btArquivo;
    QProgressBar* pbTabelas;
    QProgressBar* pbRegistros;
    QAction* actBackup;
    QAction* actFechar;

private:
    void montaTela();
    void btArquivoClick();
    void actBackupExecute();
    void Progresso(const ProgressoBackup& progresso);

    QSqlDatabase db_;
    QString formatoData_;
};
