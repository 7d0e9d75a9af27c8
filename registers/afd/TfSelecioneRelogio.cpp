/*
 * Offers one radio button per clock model and gives back the code of the checked one. The
 * constructor builds the buttons from a constant table in table order, and Modelo goes back from a
 * button's position to its table row, so list and table must stay in step.
 */
#include "registers/afd/TfSelecioneRelogio.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct BotaoModelo
{
    const char* texto;
    const char* modelo;
};

// The first row is the choice on opening and also the fallback in Modelo. The source text is taken
// as UTF-8 for the captions, while the codes are plain ASCII and double as object names.
constexpr BotaoModelo Botoes[] = {
    {"Relógio 7x", "7X"},   {"Primme", "PRISMA"},      {"REPip", "REPIP"},
    {"Superfácil", "REPSUP"}, {"MD REP", "MDREP"},       {"Hexa", "HEXA"},
    {"Morvenza", "COMPAC"}, {"ID Class", "CLASS"},     {"Prisma SF Adv", "SFADV"},
};

} // namespace

TfSelecioneRelogio::TfSelecioneRelogio(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("fSelecioneRelogio"));
    setWindowTitle(QStringLiteral("Selecione o modelo do relógio"));
    auto* grupo = new QGroupBox(QStringLiteral("Selecione o modelo de equipamento"), this);
    grupo->setObjectName(QStringLiteral("RadioGroup1"));
    auto* colunaBotoes = new QVBoxLayout(grupo);
    for (const BotaoModelo& b : Botoes) {
        auto* botao = new QRadioButton(QString::fromUtf8(b.texto), grupo);
        botao->setObjectName(QString::fromLatin1(b.modelo));
        colunaBotoes->addWidget(botao);
        botoes_.append(botao);
    }
    // Radio buttons of one parent exclude each other, so from here on one stays checked.
    botoes_.constFirst()->setChecked(true);

    auto* acoes = new QDialogButtonBox(this);
    acoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("BitBtn1"));
    acoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BitBtn2"));
    connect(acoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(acoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    layout->addWidget(acoes);
    setMinimumWidth(360); // the caption shows whole
}

QString TfSelecioneRelogio::Modelo() const
{
    // The same index serves both lists: the fourth button, at i = 3, gives "REPSUP".
    for (qsizetype i = 0; i < botoes_.size(); ++i) {
        if (botoes_.at(i)->isChecked())
            return QString::fromLatin1(Botoes[i].modelo);
    }
    return QString::fromLatin1(Botoes[0].modelo);
}
