#pragma once

#include "registers/exporta/ArquivosUSB.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TdmDados;

// "Exportar Arquivo Texto para Relógio": the marked employees, and their templates, in
// the files of the chosen clock model, for the clock to load from a USB stick. The rows
// come from LeColaboradoresUSB, the files from MontaArquivosUSB and GravaArquivosUSB.
class TfExportaTxtREP : public QDialog
{
    Q_OBJECT
public:
    explicit TfExportaTxtREP(TdmDados& dados, QWidget* pai = nullptr);

    // Refills the list; every row marked.
    void AtualizaLista();
    void Exportar();

    bool ShiftPressionado = false;
    int UltimaLinha = 0;

    QLineEdit* edSalvarEm;
    QPushButton* btSalvarEm;
    QComboBox* cbModelo;
    QLineEdit* edPesquisa;
    QLineEdit* edDepto;
    QPushButton* btDepto;
    QLineEdit* edCCusto;
    QPushButton* btCCusto;
    QTreeWidget* lvColaboradoresRep;
    QPushButton* btExportar;
    QPushButton* btCancelar;
    QMenu* pmColaboradores;
    QTimer* tmPesquisa;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaTela();
    void montaMenu();
    void escolheDepto();
    void escolheCCusto();
    void limpa(QLineEdit* campo);
    void clique(QTreeWidgetItem* item);
    void aplicaOperacao(const QString& comando);
    void aplicaVerifica(bool sim);
    bool relogioTemPis(const QString& pis) const;
    QList<ColaboradorUSB> marcados() const;
    bool substitui(const QStringList& caminhos, const FormatoUSB& formato) const;

    TdmDados& dados_;
    QList<ColaboradorUSB> linhas_;
    int iddepto_ = 0;
    int idccusto_ = 0;
};
