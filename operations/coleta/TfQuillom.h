#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;

// The dialog of a serial REP's AFD collection: an optional period and the file to write.
// The caller puts the proposed file into Edit1, runs exec() and, on Accepted, reads
// CheckBox1, edInicio, edFim and Edit1. `pastaInicial` is where the save dialog starts.
class TfQuillom : public QDialog
{
    Q_OBJECT
public:
    explicit TfQuillom(QString pastaInicial, QWidget* parent = nullptr);

    QCheckBox* CheckBox1;
    QDateEdit* edInicio;
    QDateEdit* edFim;
    QLineEdit* Edit1;
    QToolButton* SpeedButton1;
    QPushButton* Button1;
    QPushButton* Button2;

    void SpeedButton1Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QString pastaInicial_;
};
