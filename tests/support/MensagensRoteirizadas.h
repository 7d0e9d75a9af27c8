#pragma once

#include "core/ui/Mensagens.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// Test double of the message-box facade: while alive it records every box and
// answers from a script. A box that the script does not expect fails the test.
class MensagensRoteirizadas : public Mensagens::Apresentador
{
public:
    MensagensRoteirizadas();
    ~MensagensRoteirizadas() override;

    // Expects the next box to be of this kind with exactly this text, and answers it.
    MensagensRoteirizadas& espera(Mensagens::Tipo tipo, const QString& texto,
                                  Mensagens::Resposta resposta = Mensagens::Resposta::Ok);
    // Answers questions with `resposta` and accepts any other box, without a script.
    MensagensRoteirizadas& aceitaQualquer(Mensagens::Resposta resposta = Mensagens::Resposta::Sim);

    const QList<Mensagens::Caixa>& caixas() const { return caixas_; }
    QStringList textos() const;
    // The window each box would have belonged to (Mensagens::DonoDaCaixa), in order.
    const QList<QPointer<QWidget>>& donos() const { return donos_; }
    // Scripted boxes that were not shown yet.
    qsizetype pendentes() const { return roteiro_.size(); }

    Mensagens::Resposta mostrar(const Mensagens::Caixa& caixa) override;

private:
    struct Esperada
    {
        Mensagens::Tipo tipo;
        QString texto;
        Mensagens::Resposta resposta;
    };
    QList<Esperada> roteiro_;
    QList<Mensagens::Caixa> caixas_;
    QList<QPointer<QWidget>> donos_;
    bool livre_ = false;
    Mensagens::Resposta respostaLivre_ = Mensagens::Resposta::Sim;
};

const char* nomeTipo(Mensagens::Tipo tipo);
