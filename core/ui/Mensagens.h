#pragma once

#include <QString>

class QWidget;

// The one way the system shows message boxes. Tests install an Apresentador that
// records every box and answers from a script.
namespace Mensagens {

enum class Tipo
{
    Informacao,
    Aviso,
    Erro,
    Pergunta
};
enum class Resposta
{
    Sim,
    Nao,
    Cancelar,
    Ok
};

struct Caixa
{
    Tipo tipo;
    QString titulo;
    QString texto;
    bool comCancelar = false;       // questions: Yes/No/Cancel instead of Yes/No
    Resposta padrao = Resposta::Ok; // the default button
};

class Apresentador
{
public:
    virtual ~Apresentador() = default;
    virtual Resposta mostrar(const Caixa& caixa) = 0;
};

// nullptr restores the real boxes.
void definirApresentador(Apresentador* apresentador);

// Boxes a plain class builds to tell the operator something; a window shows them.
Caixa CaixaInformacao(const QString& texto, const QString& titulo = {});
Caixa CaixaAviso(const QString& texto, const QString& titulo = QStringLiteral("Aviso"));
Caixa CaixaErro(const QString& texto, const QString& titulo = {});

// A box made elsewhere (a plain class that decides what to tell the operator).
void mostrar(const Caixa& caixa);
void informacao(const QString& texto, const QString& titulo = {});
void aviso(const QString& texto, const QString& titulo = QStringLiteral("Aviso"));
void erro(const QString& texto, const QString& titulo = {});
// Yes/No question; true for Yes.
bool pergunta(const QString& texto, const QString& titulo = {}, bool padraoSim = true);
// Yes/No/Cancel question.
Resposta perguntaComCancelar(const QString& texto, const QString& titulo = {},
                             Resposta padrao = Resposta::Sim);

} // namespace Mensagens
