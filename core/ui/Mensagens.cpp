#include "core/ui/Mensagens.h"
#include "core/ui/DonoDaCaixa.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

#include <algorithm>

namespace Mensagens {

namespace {

QMessageBox::StandardButton botao(Resposta r)
{
    switch (r) {
    case Resposta::Sim:
        return QMessageBox::Yes;
    case Resposta::Nao:
        return QMessageBox::No;
    case Resposta::Cancelar:
        return QMessageBox::Cancel;
    case Resposta::Ok:
        return QMessageBox::Ok;
    }
    return QMessageBox::Ok;
}

// Qt sizes a box for its text and only 50 pixels beyond the title; the window
// manager draws the title in bold beside an icon and up to three buttons, and cuts
// it ("Tarvelo…") in a box that narrow. A spacer keeps the box as wide as that.
void cabeTitulo(QMessageBox& box)
{
    auto* grade = qobject_cast<QGridLayout*>(box.layout());
    if (!grade)
        return;
    QFont fonte = QApplication::font("QMdiSubWindowTitleBar");
    fonte.setBold(true);
    const QFontMetrics medidas(fonte);
    const int largura = medidas.horizontalAdvance(box.windowTitle()) + 8 * medidas.height();
    grade->addItem(new QSpacerItem(largura, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grade->rowCount(),
                   0, 1, grade->columnCount());
}

bool AlgumaJanelaNoTopo()
{
    const QWidgetList janelas = QApplication::topLevelWidgets();
    return std::any_of(janelas.cbegin(), janelas.cend(), [](const QWidget* janela) {
        return janela->isVisible() && janela->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

// True when `janela` is the window of `dono` or one it belongs to.
bool DaCadeiaDoDono(const QWidget* janela, const QWidget* dono)
{
    for (const QWidget* w = dono ? dono->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == janela)
            return true;
    }
    return false;
}

// The windows kept on top (a driver's status panel, whatever window manager stacks them)
// step aside while a box waits, so that none covers it and none takes a click meanwhile;
// they come back with the answer. The box's own window chain stays.
class PaineisAfastados
{
public:
    explicit PaineisAfastados(const QWidget* dono)
    {
        for (QWidget* janela : QApplication::topLevelWidgets()) {
            if (janela->isVisible() && janela->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                !DaCadeiaDoDono(janela, dono)) {
                janela->hide();
                paineis_.append(janela);
            }
        }
    }
    ~PaineisAfastados()
    {
        for (const QPointer<QWidget>& painel : paineis_) {
            if (painel)
                painel->show();
        }
    }
    PaineisAfastados(const PaineisAfastados&) = delete;
    PaineisAfastados& operator=(const PaineisAfastados&) = delete;

private:
    QList<QPointer<QWidget>> paineis_;
};

class CaixaReal : public Apresentador
{
public:
    Resposta mostrar(const Caixa& caixa) override
    {
        QMessageBox box(DonoDaCaixa());
        // Raised over a window kept on top, the box is kept on top too.
        if (AlgumaJanelaNoTopo())
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.setWindowTitle(caixa.titulo.isEmpty() ? QApplication::applicationName() : caixa.titulo);
        // Texts carry what clocks, files and the database say: never read as markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(caixa.texto);
        switch (caixa.tipo) {
        case Tipo::Informacao:
            box.setIcon(QMessageBox::Information);
            break;
        case Tipo::Aviso:
            box.setIcon(QMessageBox::Warning);
            break;
        case Tipo::Erro:
            box.setIcon(QMessageBox::Critical);
            break;
        case Tipo::Pergunta:
            box.setIcon(QMessageBox::Question);
            break;
        }
        if (caixa.tipo == Tipo::Pergunta) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No |
                                   (caixa.comCancelar ? QMessageBox::Cancel : QMessageBox::NoButton));
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        box.setDefaultButton(botao(caixa.padrao));
        cabeTitulo(box);
        const PaineisAfastados afastados(box.parentWidget());
        box.exec();
        switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes:
            return Resposta::Sim;
        case QMessageBox::No:
            return Resposta::Nao;
        case QMessageBox::Cancel:
            return Resposta::Cancelar;
        default:
            return caixa.tipo == Tipo::Pergunta ? Resposta::Cancelar : Resposta::Ok;
        }
    }
};

CaixaReal caixaReal;
Apresentador* atual = &caixaReal;

} // namespace

QWidget* DonoDaCaixa()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void definirApresentador(Apresentador* apresentador)
{
    atual = apresentador ? apresentador : &caixaReal;
}

void mostrar(const Caixa& caixa)
{
    atual->mostrar(caixa);
}

Caixa CaixaInformacao(const QString& texto, const QString& titulo)
{
    return {Tipo::Informacao, titulo, texto};
}

Caixa CaixaAviso(const QString& texto, const QString& titulo)
{
    return {Tipo::Aviso, titulo, texto};
}

Caixa CaixaErro(const QString& texto, const QString& titulo)
{
    return {Tipo::Erro, titulo, texto};
}

void informacao(const QString& texto, const QString& titulo)
{
    atual->mostrar(CaixaInformacao(texto, titulo));
}

void aviso(const QString& texto, const QString& titulo)
{
    atual->mostrar(CaixaAviso(texto, titulo));
}

void erro(const QString& texto, const QString& titulo)
{
    atual->mostrar(CaixaErro(texto, titulo));
}

bool pergunta(const QString& texto, const QString& titulo, bool padraoSim)
{
    return atual->mostrar({Tipo::Pergunta, titulo, texto, false,
                           padraoSim ? Resposta::Sim : Resposta::Nao}) == Resposta::Sim;
}

Resposta perguntaComCancelar(const QString& texto, const QString& titulo, Resposta padrao)
{
    return atual->mostrar({Tipo::Pergunta, titulo, texto, true, padrao});
}

} // namespace Mensagens
