#pragma once

#include <QDialog>

class IniFile;
class QCheckBox;
class QRadioButton;

// "Integração com Tarvelon RH": how far the start-up imports from the HR product
// ([INTEGRA] NIVEL) and whether it asks at every start ([INTEGRA] EXIBIR). "OK" writes
// both; "Cancelar" and Esc write nothing.
class TfIntegracao : public QDialog
{
    Q_OBJECT
public:
    explicit TfIntegracao(IniFile& ini, QWidget* pai = nullptr);

    QRadioButton* rbSempre;
    QRadioButton* rbPergunte;
    QRadioButton* rbNunca;
    QCheckBox* CheckBox1;

private:
    void okClick();

    IniFile& ini_;
};
