#pragma once

#include <QDialog>
#include <QList>

class QWidget;

// The finger chooser: two hands with ten finger shapes (1-5 right thumb to little
// finger, 6-10 left), red, or lime for the fingers given as enrolled. Releasing the
// mouse on a shape sets Dedo and accepts.
class TfmSelecionaDedo : public QDialog
{
    Q_OBJECT

public:
    explicit TfmSelecionaDedo(QWidget* pai = nullptr);

    // Paints lime the shapes of these fingers.
    void PintaCadastrados(const QList<int>& dedos);
    // The centre of a finger's shape in the hands picture's coordinates.
    static QPoint CentroDedo(int dedo);
    bool cadastrado(int dedo) const { return cadastrados_.contains(dedo); }

    QWidget* imgMaos;
    int Dedo = 0;

private:
    QList<int> cadastrados_;
};
