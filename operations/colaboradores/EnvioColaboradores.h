#pragma once

#include "operations/colaboradores/ListaColaboradores.h"

#include <QList>
#include <QString>

#include <functional>

class TdmDados;
class TfHexa;
class QWidget;

// The clock of a send: the columns of its tbcoletor row.
struct RelogioEnvio
{
    int idcoletor = 0;
    QString tipoequipamento;
    QString descricao;
    QString ip;
    QString portaip;
    QString loginhexa;
    QString senhahexa;
};

// The "&Enviar" action of the employee list: every checked row, with the operation of
// its "Operação" column, goes to every checked clock through the driver window of the
// clock's model (PRISMA, REPSUP, REPSUP671, HEXA, SFADV, COMPAC), shown modally over
// `pai`; a successful exchange is recorded in the database (status and tbcolabrep). Row
// states go to `aoMudarLinha`, the running history of the all-clocks mode to
// `aoHistorico`. The data module is dmDados: its tbColetor stands on each clock in turn.
class EnvioColaboradores
{
public:
    EnvioColaboradores(TdmDados& dados, QList<LinhaColaborador>& linhas, bool todosRelogios);

    bool EnviarDigitais = true; // CheckBox1
    int PausaMs = 1000;         // between attempts
    QWidget* pai = nullptr;
    std::function<void(int linha)> aoMudarLinha;
    std::function<void(const QString&)> aoHistorico;

    // The start checks (with their message boxes), the clocks in the order given and the
    // closing message. False when a check stopped it before any clock.
    bool Envia(const QList<int>& relogiosMarcados);

private:
    void enviaRelogio(const RelogioEnvio& relogio);
    void enviaPrismaOuSuperfacil(const RelogioEnvio& relogio, int porta);
    void enviaHexa(const RelogioEnvio& relogio, int porta);
    bool enviaColaboradorHexa(TfHexa& driver, int indice, bool cpf);
    void enviaDigitaisHexa(TfHexa& driver, int indice, bool porDedo);
    void EnviaDigitais(const RelogioEnvio& relogio, int porta, int indice);
    void gravaLinha(int indice, int idColetor, bool porPis, bool suspendeRegras);

    // Rows that go: checked and with an operation (a row without one is named in the
    // history only).
    QList<int> linhasParaEnviar();
    void defineLinha(int indice, int imagem, const QString& resultado);
    void defineDigital(int indice, const QString& texto);
    void historico(const QString& linha);
    void pausa() const;

    TdmDados& dados_;
    QList<LinhaColaborador>& linhas_;
    bool todosRelogios_;
};
