/*
 * Paints the clock and communication-type pictures at run time. Equipamento turns an index into an
 * Aparencia, draws it through desenhaRelogio on a 70-unit square and packs two sizes into one
 * icon; TipoCom draws straight on an 80-pixel square. Parts are painted back to front, so the
 * order of the calls decides what covers what. As QPixmap is used, a QGuiApplication must exist
 * first.
 */
#include "app/ImagensRelogio.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

// Also the side of the square in which the clock is laid out; the drawing coordinates assume 70
// whatever the output size.
constexpr int Grande = 70;
constexpr int Pequeno = 35;
constexpr int TamanhoTipoCom = 80;

enum class Acessorio
{
    Nenhum,
    Catraca,
    Impressora
};

// What desenhaRelogio needs to know about a picture; configurado adds a green badge with a tick,
// and inativo greys the body and adds a red badge with a stroke.
struct Aparencia
{
    QColor cor;
    const char* rotulo;
    Acessorio acessorio = Acessorio::Nenhum;
    bool configurado = false;
    bool inativo = false;
};

// The pictures in the order of the clock list's table: 7X (plain, turnstile, REP
// board, each without and with its settings sent), then each family active and not.
Aparencia aparencia(int indice)
{
    const QColor azul(0x2a, 0x6f, 0xb8);
    // Pairs of 7X pictures, the odd one configured: 3 is the turnstile with its tick. A negative
    // index also lands here and gives the plain 7X.
    if (indice < 6) {
        const Acessorio a = indice < 2   ? Acessorio::Nenhum
                            : indice < 4 ? Acessorio::Catraca
                                         : Acessorio::Impressora;
        return {azul, "7X", a, indice % 2 == 1};
    }
    struct Familia
    {
        QColor cor;
        const char* rotulo;
    };
    static const std::array<Familia, 7> familias = {{
        {QColor(0xe0, 0x7b, 0x1f), "PRIMME"},
        {QColor(0x1f, 0x8f, 0x8a), "REP ip"},
        {QColor(0x7b, 0x4f, 0xa8), "MD REP"},
        {QColor(0x2e, 0x7d, 0x32), "HEXA"},
        {QColor(0x8d, 0x5a, 0x3b), "MORV."},
        {QColor(0x45, 0x5a, 0x64), "iD"},
        {QColor(0xc6, 0x28, 0x28), "TOP D"},
    }};
    // Each family takes two places from 6 on: 9 gives posicao 3, so family 1 ("REP ip"), inactive
    // because odd. The table ends at 19; 20 would give family 7, and at() throws
    // std::out_of_range.
    const int posicao = indice - 6;
    const Familia& f = familias.at(static_cast<std::size_t>(posicao / 2));
    return {f.cor, f.rotulo, Acessorio::Nenhum, false, indice != 18 && posicao % 2 == 1};
}

void desenhaCatraca(QPainter& p)
{
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(58, 30), QPointF(58, 66));
    p.drawLine(QPointF(58, 36), QPointF(68, 30));
    p.drawLine(QPointF(58, 36), QPointF(48, 30));
    p.drawLine(QPointF(58, 36), QPointF(58, 24));
}

void desenhaPapel(QPainter& p)
{
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(24, 1, 20, 10));
    p.drawLine(QPointF(27, 4), QPointF(41, 4));
    p.drawLine(QPointF(27, 7), QPointF(38, 7));
}

// The badge covers the lower right corner of the picture; marca chooses a tick, otherwise a
// diagonal stroke is drawn.
void desenhaEmblema(QPainter& p, const QColor& cor, bool marca)
{
    const QRectF circulo(48, 48, 18, 18);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(cor);
    p.drawEllipse(circulo);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (marca) {
        QPainterPath v;
        v.moveTo(52.5, 57);
        v.lineTo(56, 61);
        v.lineTo(62, 53);
        p.setBrush(Qt::NoBrush);
        p.drawPath(v);
    } else {
        p.drawLine(QPointF(53, 61), QPointF(61, 53));
    }
}

void desenhaRelogio(QPainter& p, const Aparencia& a)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cor = a.inativo ? QColor(0x9e, 0x9e, 0x9e) : a.cor;
    const bool catraca = a.acessorio == Acessorio::Catraca;
    // With a turnstile the body is narrowed and moved left, its right edge going from 60 to 48, to
    // leave room for the post at x 58.
    const QRectF corpo = catraca ? QRectF(4, 8, 44, 56) : QRectF(10, 8, 50, 56);
    if (catraca)
        desenhaCatraca(p);
    // Painted before the body, which starts at y 8 and so hides the foot of the paper, drawn from
    // 1 to 11.
    if (a.acessorio == Acessorio::Impressora)
        desenhaPapel(p);

    QLinearGradient fundo(corpo.topLeft(), corpo.bottomLeft());
    fundo.setColorAt(0, cor.lighter(135));
    fundo.setColorAt(1, cor.darker(115));
    p.setPen(QPen(cor.darker(160), 1.2));
    p.setBrush(fundo);
    p.drawRoundedRect(corpo, 7, 7);

    const QRectF visor(corpo.left() + 5, corpo.top() + 5, corpo.width() - 10, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(a.inativo ? QColor(0x50, 0x50, 0x50) : QColor(0x17, 0x2a, 0x1a));
    p.drawRoundedRect(visor, 2, 2);
    QFont fonteVisor(QStringLiteral("DejaVu Sans Mono"));
    fonteVisor.setPixelSize(8);
    p.setFont(fonteVisor);
    p.setPen(a.inativo ? QColor(0xb0, 0xb0, 0xb0) : QColor(0x7c, 0xf0, 0x8c));
    p.drawText(visor, Qt::AlignCenter, QStringLiteral("08:00"));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 190));
    // Three keys and two gaps of 4 fill the display's width: 40 gives about 10.67 a key, the
    // turnstile's 34 gives 8.67.
    const qreal largura = (visor.width() - 8) / 3;
    // Rows start at y 30, 37 and 44, so the last ends at 49, where the label's box begins.
    for (int linha = 0; linha < 3; ++linha) {
        for (int coluna = 0; coluna < 3; ++coluna)
            p.drawRoundedRect(
                QRectF(visor.left() + coluna * (largura + 4), corpo.top() + 22 + linha * 7, largura, 5), 1.5,
                1.5);
    }

    QFont fonteRotulo(QStringLiteral("DejaVu Sans"));
    fonteRotulo.setPixelSize(9);
    fonteRotulo.setBold(true);
    p.setFont(fonteRotulo);
    p.setPen(Qt::white);
    p.drawText(QRectF(corpo.left(), corpo.bottom() - 15, corpo.width(), 13), Qt::AlignCenter,
               QString::fromLatin1(a.rotulo));

    if (a.configurado)
        desenhaEmblema(p, QColor(0x2e, 0x9d, 0x3c), true);
    if (a.inativo)
        desenhaEmblema(p, QColor(0xc6, 0x28, 0x28), false);
}

QPixmap relogio(int indice, int tamanho)
{
    QPixmap imagem(tamanho, tamanho);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    // Scales the drawing, not a finished bitmap: 35 gives a factor of 0.5, and lines and text are
    // rendered anew at that size.
    p.scale(qreal(tamanho) / Grande, qreal(tamanho) / Grande);
    desenhaRelogio(p, aparencia(indice));
    return imagem;
}

// indice must be 0 to 3. Any other value is drawn as USB by the default case, but the label lookup
// at the end then throws std::out_of_range.
void desenhaTipoCom(QPainter& p, int indice)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cor(0x3b, 0x5b, 0x8a);
    p.setPen(QPen(cor, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (indice) {
    case 0: { // TCP/IP: three linked stations
        const QPointF centro(40, 30), a(16, 14), b(64, 14), c(40, 54);
        // Lines first, so that the boxes and the hub painted afterwards cover their ends.
        p.drawLine(centro, a);
        p.drawLine(centro, b);
        p.drawLine(centro, c);
        p.setBrush(QColor(0xd6, 0xe4, 0xf5));
        for (const QPointF& no : {a, b, c})
            p.drawRect(QRectF(no.x() - 9, no.y() - 6, 18, 12));
        p.drawEllipse(centro, 6, 6);
        break;
    }
    case 1: { // serial: a nine-pin connector
        QPainterPath conector;
        conector.moveTo(12, 20);
        conector.lineTo(68, 20);
        conector.lineTo(62, 46);
        conector.lineTo(18, 46);
        conector.closeSubpath();
        p.setBrush(QColor(0xd6, 0xe4, 0xf5));
        p.drawPath(conector);
        p.setBrush(cor);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QPointF(22 + i * 9, 28), 2.5, 2.5);
        // Four pins set half a step (4.5) to the right of the five above, whose x runs 22, 31, 40,
        // 49, 58.
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(26.5 + i * 9, 38), 2.5, 2.5);
        break;
    }
    case 2: { // modem: a telephone handset
        QPainterPath fone;
        fone.moveTo(14, 40);
        fone.cubicTo(14, 10, 66, 10, 66, 40);
        p.setPen(QPen(cor, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(fone);
        p.setPen(Qt::NoPen);
        p.setBrush(cor);
        p.drawRoundedRect(QRectF(6, 36, 18, 12), 4, 4);
        p.drawRoundedRect(QRectF(56, 36, 18, 12), 4, 4);
        break;
    }
    default: { // USB: the trident
        p.drawLine(QPointF(40, 8), QPointF(40, 54));
        p.drawLine(QPointF(40, 40), QPointF(24, 28));
        p.drawLine(QPointF(40, 34), QPointF(56, 22));
        p.setBrush(cor);
        QPainterPath ponta;
        ponta.moveTo(40, 4);
        ponta.lineTo(35, 12);
        ponta.lineTo(45, 12);
        ponta.closeSubpath();
        p.drawPath(ponta);
        p.drawEllipse(QPointF(24, 26), 4, 4);
        p.drawRect(QRectF(53, 17, 7, 7));
        p.drawEllipse(QPointF(40, 56), 5, 5);
        break;
    }
    }
    static const std::array<const char*, 4> rotulos = {"TCP/IP", "Serial", "Modem", "USB"};
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPixelSize(12);
    fonte.setBold(true);
    p.setFont(fonte);
    p.setPen(cor);
    p.drawText(QRectF(0, 62, TamanhoTipoCom, 16), Qt::AlignCenter,
               QString::fromLatin1(rotulos.at(static_cast<std::size_t>(indice))));
}

} // namespace

namespace ImagensRelogio {

QIcon Equipamento(int indice)
{
    QIcon icone;
    // Both sizes are drawn so that QIcon can pick one instead of shrinking the large one for small
    // views.
    icone.addPixmap(relogio(indice, Grande));
    icone.addPixmap(relogio(indice, Pequeno));
    return icone;
}

QPixmap TipoCom(int indice)
{
    QPixmap imagem(TamanhoTipoCom, TamanhoTipoCom);
    // A new pixmap has undefined contents, so it is cleared before painting.
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    desenhaTipoCom(p, indice);
    return imagem;
}

} // namespace ImagensRelogio
