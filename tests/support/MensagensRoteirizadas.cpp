/*
 * Stands in for the user at the application's message boxes. Construction registers the object as
 * presenter, so each box arrives at mostrar, which records it with its owner window and picks an
 * answer: the next scripted entry first, then the free answer, and otherwise a failure.
 * Destruction unregisters it and reports the entries still waiting.
 */
#include "tests/support/MensagensRoteirizadas.h"

#include "core/ui/DonoDaCaixa.h"

#include <gtest/gtest.h>

const char* nomeTipo(Mensagens::Tipo tipo)
{
    switch (tipo) {
    case Mensagens::Tipo::Informacao:
        return "informacao";
    case Mensagens::Tipo::Aviso:
        return "aviso";
    case Mensagens::Tipo::Erro:
        return "erro";
    case Mensagens::Tipo::Pergunta:
        return "pergunta";
    }
    return "?";
}

MensagensRoteirizadas::MensagensRoteirizadas()
{
    Mensagens::definirApresentador(this);
}

MensagensRoteirizadas::~MensagensRoteirizadas()
{
    Mensagens::definirApresentador(nullptr);
    for (const Esperada& e : roteiro_)
        ADD_FAILURE() << "message box expected but not shown: " << nomeTipo(e.tipo) << " \""
                      << e.texto.toStdString() << "\"";
}

MensagensRoteirizadas& MensagensRoteirizadas::espera(Mensagens::Tipo tipo, const QString& texto,
                                                     Mensagens::Resposta resposta)
{
    roteiro_.append({tipo, texto, resposta});
    return *this;
}

MensagensRoteirizadas& MensagensRoteirizadas::aceitaQualquer(Mensagens::Resposta resposta)
{
    livre_ = true;
    respostaLivre_ = resposta;
    return *this;
}

QStringList MensagensRoteirizadas::textos() const
{
    QStringList t;
    for (const auto& c : caixas_)
        t << c.texto;
    return t;
}

Mensagens::Resposta MensagensRoteirizadas::mostrar(const Mensagens::Caixa& caixa)
{
    caixas_.append(caixa);
    donos_.append(Mensagens::DonoDaCaixa());
    if (!roteiro_.isEmpty()) {
        const Esperada e = roteiro_.takeFirst();
        // nomeTipo returns a char pointer; making one side a std::string compares the characters,
        // not the addresses. A mismatch fails the test, but the scripted answer is still given so
        // the caller can go on.
        EXPECT_EQ(nomeTipo(e.tipo), std::string(nomeTipo(caixa.tipo))) << caixa.texto.toStdString();
        EXPECT_EQ(e.texto.toStdString(), caixa.texto.toStdString());
        return e.resposta;
    }
    // Reached only with the script used up, so scripted boxes and aceitaQualquer can be combined.
    if (livre_)
        return caixa.tipo == Mensagens::Tipo::Pergunta ? respostaLivre_ : Mensagens::Resposta::Ok;
    ADD_FAILURE() << "unexpected message box: " << nomeTipo(caixa.tipo) << " \"" << caixa.texto.toStdString()
                  << "\"";
    return caixa.tipo == Mensagens::Tipo::Pergunta ? Mensagens::Resposta::Nao : Mensagens::Resposta::Ok;
}
