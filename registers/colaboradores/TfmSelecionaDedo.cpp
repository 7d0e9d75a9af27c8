/*
 * Draws two hands and turns a mouse release into a finger number from 1 to 10. Painting and hit
 * testing take their centres from the same function and share one radius, so the circle seen is
 * the area that reacts. The picture keeps no state of its own: it asks the dialog which fingers
 * are enrolled and writes the choice back to it.
 */
#include "registers/colaboradores/TfmSelecionaDedo.h"

#include "core/ui/MolduraJanela.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int RaioDedo = 13;

// The hands picture; it paints what the chooser knows and reports releases on shapes.
class Maos : public QWidget
{
public:
    explicit Maos(TfmSelecionaDedo* dialogo) : QWidget(dialogo), dialogo_(dialogo)
    {
        setObjectName(QStringLiteral("imgMaos"));
        // The width of 440 is also the one CentroDedo mirrors the left hand in, so the two must
        // change together.
        setFixedSize(440, 230);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(120, 90, 60), 2));
        p.setBrush(QColor(245, 222, 196));
        // Palms: the right hand on the left of the picture, as seen from the back.
        p.drawRoundedRect(QRect(40, 110, 140, 100), 30, 30);
        p.drawRoundedRect(QRect(260, 110, 140, 100), 30, 30);
        for (int dedo = 1; dedo <= 10; ++dedo) {
            const QPoint c = TfmSelecionaDedo::CentroDedo(dedo);
            p.setBrush(dialogo_->cadastrado(dedo) ? QColor(Qt::green) : QColor(Qt::red));
            p.drawEllipse(c, RaioDedo, RaioDedo);
        }
        p.setPen(Qt::black);
        for (int dedo = 1; dedo <= 10; ++dedo) {
            const QPoint c = TfmSelecionaDedo::CentroDedo(dedo);
            // Both hands are numbered 1 to 5 from the thumb: finger 7 gives (7 - 1) % 5 + 1 = 2.
            p.drawText(QRect(c.x() - 10, 212, 20, 16), Qt::AlignCenter, QString::number((dedo - 1) % 5 + 1));
        }
    }
    void mouseReleaseEvent(QMouseEvent* evento) override
    {
        for (int dedo = 1; dedo <= 10; ++dedo) {
            const QPoint d = evento->position().toPoint() - TfmSelecionaDedo::CentroDedo(dedo);
            // Compares squared distances, edge included: a release 5 across and 12 down from the
            // centre gives 25 + 144 = 169 = 13 * 13 and still counts.
            if (d.x() * d.x() + d.y() * d.y() <= RaioDedo * RaioDedo) {
                // Set before accept(), so the number is in place when the dialog reports its
                // result.
                dialogo_->Dedo = dedo;
                dialogo_->accept();
                return;
            }
        }
    }

private:
    TfmSelecionaDedo* dialogo_;
};

} // namespace

TfmSelecionaDedo::TfmSelecionaDedo(QWidget* pai) : QDialog(pai), imgMaos(new Maos(this))
{
    setObjectName(QStringLiteral("fmSelecionaDedo"));
    setWindowTitle(QStringLiteral("Escolha o dedo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Escolha o dedo"), this).painel);
    layout->addWidget(imgMaos, 0, Qt::AlignHCenter);
}

void TfmSelecionaDedo::PintaCadastrados(const QList<int>& dedos)
{
    cadastrados_ = dedos;
    // Schedules a repaint, which reads the new list through cadastrado().
    imgMaos->update();
}

QPoint TfmSelecionaDedo::CentroDedo(int dedo)
{
    // Right hand (1 thumb ... 5 little finger) from its thumb on the inside, the left
    // hand mirrored beside it.
    static const QPoint direita[] = {{195, 120}, {160, 60}, {125, 45}, {90, 55}, {55, 80}};
    if (dedo >= 1 && dedo <= 5)
        return direita[dedo - 1];
    if (dedo >= 6 && dedo <= 10) {
        const QPoint p = direita[dedo - 6];
        // Finger 6 takes the right thumb's point (195, 120) and becomes (245, 120).
        return {440 - p.x(), p.y()};
    }
    // A number outside 1 to 10 gives the point (0, 0).
    return {};
}
