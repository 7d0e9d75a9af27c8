#pragma once

#include <QDialog>

class Dataset;
class TdmDados;
class QLineEdit;
class QPushButton;
class QTableView;

// Receipts a paper roll prints per metre.
inline constexpr int RecibosPorMetro = 28;

// The roll's length typed in metres. Throws ErroSistema when it is not a whole number
// (an empty box included).
int MetrosDaBobina(const QString& texto);

// A new paper roll in a clock: its receipt limit becomes `metros` times 28 and the
// receipts printed since the change 0, through dmDados.tbColetor, which stays on the
// clock. Throws ErroBanco.
void TrocaBobina(TdmDados& dados, int idColetor, int metros);

// "Troca de bobina": the active clocks, the roll's length in metres, "Confirmar troca".
class TfTrocaBobina : public QDialog
{
    Q_OBJECT
public:
    explicit TfTrocaBobina(QWidget* parent = nullptr);

    QTableView* DBGrid1;
    QLineEdit* Edit1;
    QPushButton* Button1;

    void Button1Click();

private:
    Dataset* qyColetores;
};
