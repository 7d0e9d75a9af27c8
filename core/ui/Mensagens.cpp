#include "core/ui/Mensagens.h"

#include <QApplication>
#include <QMessageBox>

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

class CaixaReal : public Apresentador
{
public:
    Resposta mostrar(const Caixa& caixa) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(caixa.titulo.isEmpty() ? QApplication::applicationName() : caixa.titulo);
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

void definirApresentador(Apresentador* apresentador)
{
    atual = apresentador ? apresentador : &caixaReal;
}

void informacao(const QString& texto, const QString& titulo)
{
    atual->mostrar({Tipo::Informacao, titulo, texto});
}

void aviso(const QString& texto, const QString& titulo)
{
    atual->mostrar({Tipo::Aviso, titulo, texto});
}

void erro(const QString& texto, const QString& titulo)
{
    atual->mostrar({Tipo::Erro, titulo, texto});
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
