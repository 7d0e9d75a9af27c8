#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class TdmDados;
class QWidget;

// A row of the employee list of the replacement ("lvColaboradoresRep").
struct LinhaTroca
{
    QString nome;
    QString matricula;
    QString proximidade; // display form
    QString pis;
    QString verificaDigital; // "Sim" or "Não"
    QString operacao;        // "Inclusão" or "Edição"
    QString resultado;
    int imagem = 0; // 0 waiting, 1 sending, 2 sent, 3 failed
    int idcolaborador = 0;
};

// A row of the template list of the replacement ("lvDigitaisBanco").
struct LinhaDigitalTroca
{
    QString nome;
    QString matricula;
    int dedo = 0;
    QString resultado;
    int imagem = 0; // 0 waiting, 3 sending, 1 sent, 2 failed
    int idcolaborador = 0;
};

// Replaces the old clock's associations on the new one: its authorised employees, clock
// groups, suspensions and departments are deleted and the old clock's copied, all in one
// transaction, so that a refused statement leaves the new clock as it was. The old
// clock's rows stay. Throws ErroBanco.
void CopiaAssociacoes(const QSqlDatabase& banco, int idAntigo, int idNovo);

// Sends a replacement clock what it must hold: the employees it must include or change
// (dismissed ones never), then every template of the employees it holds, through the
// Prisma-line driver of its model shown modally over `pai`. An employee the clock
// accepted is recorded (status "BROWSE" for an inclusion, its tbcolabrep row); the rows
// carry each outcome. The employee dataset's record rules are suspended for the run and
// restored on every way out. dmDados->tbColetor stands on the clock.
class TrocaRelogio
{
public:
    explicit TrocaRelogio(TdmDados& dados);

    int PausaMs = 1000; // before each attempt
    QWidget* pai = nullptr;
    std::function<void()> aoListarColaboradores;
    std::function<void()> aoListarDigitais;
    std::function<void(int linha)> aoMudarColaborador;
    std::function<void(int linha)> aoMudarDigital;
    std::function<void(int posicao, int maximo)> aoProgresso;

    QList<LinhaTroca> Colaboradores;
    QList<LinhaDigitalTroca> Digitais;

    // The copy, then the sends to the new clock. Throws ErroSistema (the copy or the
    // clock's port).
    void Substitui(int idAntigo, int idNovo);
    // The sends to the clock of dmDados->tbColetor. Throws ErroSistema.
    void EnviaColaboradores();

private:
    void enviaColaboradores(const QString& modelo, const QString& ip, int porta, int idColetor);
    void enviaDigitais(const QString& modelo, const QString& ip, int porta);
    void listaDigitais(int idColetor);
    void mudaColaborador(int linha, int imagem, const QString& resultado);
    void mudaDigitais(int primeira, int ultima, int imagem, const QString& resultado);
    void pausa() const;

    TdmDados& dados_;
};
