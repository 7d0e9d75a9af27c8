/*
 * Paints the start-up picture once, when the window is built, and keeps it in a label that fills
 * the window. A second label over it holds the one text that changes, and setTexto is the way to
 * change it. The picture's clicks come back to the window through an event filter, which closes
 * it.
 */
#include "app/inicio/TFmSplash.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

inline constexpr QSize Tamanho{499, 350};

QPixmap Figura()
{
    // A new pixmap has undefined contents, so the gradient must cover the whole rectangle before
    // anything else is drawn.
    QPixmap figura(Tamanho);
    QPainter p(&figura);
    QLinearGradient fundo(0, 0, Tamanho.width(), Tamanho.height());
    fundo.setColorAt(0, QColor(0x0b, 0x2e, 0x59));
    fundo.setColorAt(1, QColor(0x1f, 0x6f, 0xa8));
    p.fillRect(figura.rect(), fundo);
    p.setPen(Qt::white);
    QFont fonte = p.font();
    fonte.setPointSize(22);
    fonte.setBold(true);
    p.setFont(fonte);
    p.drawText(QRect(18, 60, Tamanho.width() - 36, 80), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               QStringLiteral("Tarvelon Configurador REP"));
    p.fillRect(QRect(18, 142, Tamanho.width() - 36, 2), QColor(255, 255, 255, 160));
    return figura;
}

} // namespace

TFmSplash::TFmSplash(QWidget* pai) : QWidget(pai, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FmSplash"));
    setFixedSize(Tamanho);
    setWindowOpacity(230.0 / 255.0);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(Figura());
    Image1->installEventFilter(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Label1->move(18, 154);
    Label1->resize(Tamanho.width() - 36, Label1->fontMetrics().height() + 4);

    // Without a screen the window keeps its default position. On a free area of 1920 x 1040 at the
    // origin the centres are (959, 519) and (249, 174), so it moves to (710, 345).
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TFmSplash::setTexto(const QString& texto)
{
    Label1->setText(texto);
    // setText only schedules a paint; repaint draws at once, so the text shows even while the
    // caller keeps the event loop waiting.
    Label1->repaint();
}

QString TFmSplash::texto() const
{
    return Label1->text();
}

bool TFmSplash::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == Image1 && evento->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}
