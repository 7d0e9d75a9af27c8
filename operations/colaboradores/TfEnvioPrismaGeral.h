#pragma once

#include <QDialog>

#include <memory>

class EnvioPrismaGeral;
class QAction;
class QFrame;
class QProgressBar;
class QTreeWidget;

// "Envio de lista geral": the operations that bring every Prisma clock up to date
// ("Inclusões/Exclusões"), or the deletion of the employees without a recent punch
// ("Sem ponto a 45 dias"), and their sending ("&Enviar"); the lists and the sends are
// EnvioPrismaGeral's.
class TfEnvioPrismaGeral : public QDialog
{
    Q_OBJECT
public:
    explicit TfEnvioPrismaGeral(QWidget* pai = nullptr);
    ~TfEnvioPrismaGeral() override;

    int PausaMs = 1000; // before each attempt of a send

    QTreeWidget* lvEnvioGERAL;
    QFrame* pnMontando;
    QProgressBar* pbMontando;
    QProgressBar* ProgressBar1;
    QAction* actIncluiExclui;
    QAction* actEnviar;
    QAction* act45Dias;
    QAction* ActSair;

private:
    void montaTela();
    void monta(bool semPonto);
    void enviar();
    void preenche();
    void mostraLinha(int linha);

    std::unique_ptr<EnvioPrismaGeral> envio_;
};
