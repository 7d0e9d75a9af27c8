/*
 * Shows the status data of a serial REP, with its memory drawn as a pie of used and free space.
 * The constructor builds empty widgets, and Mostra fills them, so it is to be called before the
 * dialog is shown. Whether a description is given decides if the clock counts as registered, and
 * with it whether "Inserir" appears. The caller learns the choice from the dialog's result code.
 */
#include "operations/relogios/TfMostraInfoRel.h"

#include <QChart>
#include <QChartView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the slices and the legend squares, which must agree for the pie to be readable.
const QColor CorUsado = Qt::blue;
const QColor CorLivre = Qt::magenta; // fuchsia

// One legend line, a coloured square beside its text. The widget belongs to `pai` until a layout
// places it.
QWidget* Legenda(const QColor& cor, const QString& texto, QWidget* pai)
{
    auto* item = new QWidget(pai);
    auto* quadrado = new QLabel(item);
    quadrado->setFixedSize(12, 12);
    quadrado->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(cor.name()));
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(quadrado);
    layout->addWidget(new QLabel(texto, item));
    layout->addStretch();
    return item;
}

} // namespace

TfMostraInfoRel::TfMostraInfoRel(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Informações sobre o equipamento"));
    lbNomeColetor = new QLabel(this);
    lbNomeColetor->setObjectName(QStringLiteral("lbNomeColetor"));
    QFont destaque = lbNomeColetor->font();
    destaque.setBold(true);
    lbNomeColetor->setFont(destaque);
    lbDataHora = new QLabel(this);
    lbDataHora->setObjectName(QStringLiteral("lbDataHora"));
    lbNSR = new QLabel(this);
    lbNSR->setObjectName(QStringLiteral("lbNSR"));
    lbNumSerie = new QLabel(this);
    lbNumSerie->setObjectName(QStringLiteral("lbNumSerie"));
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data/Hora:"), lbDataHora);
    campos->addRow(QStringLiteral("NSR atual: "), lbNSR);
    campos->addRow(QStringLiteral("Nº de série:"), lbNumSerie);

    Series1 = new QPieSeries(this);
    auto* grafico = new QChart;
    // The chart takes ownership of the series; `Series1` remains a plain pointer that Mostra uses
    // to refill it.
    grafico->addSeries(Series1);
    grafico->setTitle(QStringLiteral("Memória"));
    // The slices are added without labels, so the built-in legend would have no text to show; the
    // two lines made by Legenda replace it.
    grafico->legend()->hide();
    auto* visao = new QChartView(grafico, this);
    visao->setObjectName(QStringLiteral("Chart1"));
    visao->setRenderHint(QPainter::Antialiasing);
    visao->setMinimumSize(260, 200);
    auto* legendas = new QVBoxLayout;
    legendas->addStretch();
    legendas->addWidget(Legenda(CorUsado, QStringLiteral("Espaço usado"), this));
    legendas->addWidget(Legenda(CorLivre, QStringLiteral("Espaço livre"), this));
    legendas->addStretch();
    auto* memoria = new QHBoxLayout;
    memoria->addWidget(visao, 1);
    memoria->addLayout(legendas);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    btInserir = new QPushButton(QStringLiteral("Inserir"), this);
    btInserir->setObjectName(QStringLiteral("btInserir"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btInserir);
    botoes->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbNomeColetor);
    layout->addLayout(campos);
    layout->addLayout(memoria);
    layout->addLayout(botoes);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Ends with 6, distinct from QDialog's Accepted (1) and Rejected (0), so the caller can tell
    // "Inserir" from "OK" and from closing.
    connect(btInserir, &QPushButton::clicked, this, [this] { done(ResultadoInserir); });
}

// An empty `descricao` switches two things together: the heading reads "NÃO CADASTRADO" and
// "Inserir" becomes visible.
void TfMostraInfoRel::Mostra(const InfoREP& info, const QString& descricao)
{
    lbNomeColetor->setText(descricao.isEmpty() ? QStringLiteral("NÃO CADASTRADO") : descricao);
    btInserir->setVisible(descricao.isEmpty());
    lbNumSerie->setText(info.numeroSerie);
    lbDataHora->setText(info.dataHora);
    lbNSR->setText(info.nsr);
    // Removes the slices of an earlier call; without it they would add up in the pie.
    Series1->clear();
    // The pie scales by the sum of its slices, so raw amounts are enough: 25 used and 75 free draw
    // a quarter and three quarters.
    Series1->append(QString(), double(info.espacoUsado()))->setBrush(CorUsado);
    Series1->append(QString(), double(info.espacoLivre()))->setBrush(CorLivre);
}
