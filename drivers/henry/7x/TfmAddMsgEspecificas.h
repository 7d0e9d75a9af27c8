#pragma once

#include <QDateTime>
#include <QDialog>
#include <QVariantMap>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The dialog of one specific message: every day or a date, the style (its position in
// the list), the duration and the two lines. "&Gravar" closes with OK once the date
// reads as dd/mm/yyyy and the duration is a whole number from 0 to 255.
class TfmAddMsgEspecificas : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAddMsgEspecificas(QWidget* pai = nullptr);

    // The time of the samples; the computer's unless set. Call before Novo.
    void defineRelogio(std::function<QDateTime()> agora) { agora_ = std::move(agora); }
    // The new state: "Personalizado", today, duration "1".
    void Novo();
    // Shows a tbmsgespecificas row as it is stored.
    void Carrega(const QVariantMap& linha);
    // The columns tododia, data, estilo, duracao, linha1 and linha2 of the message.
    QVariantMap Linha() const;

    QCheckBox* cbTodosDias;
    QLineEdit* edData;
    QComboBox* cbEstilo;
    QLineEdit* edDuracao;
    QLineEdit* edLinha1;
    QLineEdit* edLinha2;
    QPushButton* btGravar;
    QPushButton* btCancelar;

private:
    void escolheEstilo();
    void btGravarClick();

    std::function<QDateTime()> agora_;
};
