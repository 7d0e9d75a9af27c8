#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class MotorBanco;
class TdmDados;
class QWidget;

// A row of the general list ("lvEnvioGERAL"): one operation for one employee on one clock.
struct LinhaGeral
{
    QString coletor; // the clock's descricao
    int idcoletor = 0;
    QString nome;
    QString matricula;
    QString pis;
    QString operacao; // "Inclusão" or "Exclusão"
    QString statusOperacao;
    QString statusDigital;
    int imagem = 0; // 0 waiting, 1 sending, 2 sent, 3 failed
    int idcolaborador = 0;
};

// A punch read from a stored AFD line: its day and who punched, by PIS (1510 layout) or
// by CPF (671 layout), as the 12 characters of the line.
struct MarcacaoAFD
{
    QDate dia;
    QString chave;
    bool porCpf = false;
};

// The punch of an AFD line of type 3 (either layout) or 7 (671); nothing for any other
// line or one whose date cannot be read.
std::optional<MarcacaoAFD> MarcacaoDaLinha(const QString& linha);

// Brings the Prisma clocks up to date in one run: builds the list of operations and
// sends each one to its clock through the Prisma-line driver of the clock's model, shown
// modally over `pai`, the templates of every included employee following his row.
class EnvioPrismaGeral
{
public:
    explicit EnvioPrismaGeral(TdmDados& dados);

    int PausaMs = 1000; // before each attempt
    QWidget* pai = nullptr;
    std::function<void(int posicao, int maximo)> aoMontar; // while a list is built
    std::function<void(int linha)> aoMudarLinha;

    QList<LinhaGeral> Linhas;

    // For every active PRISMA clock, the employees to include and to delete: a dismissed
    // employee is deleted where the clock holds him and left out elsewhere; changes are
    // left out. Throws ErroBanco.
    void MontaListaGeral();
    // Every employee a clock holds (tbcolabrep) who has no punch there on or after the day
    // 45 days before `hoje`, to delete: the punches of a 7X clock are read in tbregistro,
    // those of the others in their AFD lines. Throws ErroBanco.
    void MontaSemPonto(const QDate& hoje);
    // Every employee of every clock's tbcolabrep rows, with the clock; the clock's key is
    // compared with codigocoletor as text.
    static QString SqlColaboradoresNosRelogios(const MotorBanco& motor);
    // Every row in order; dmDados->tbColetor stands on the row's clock.
    void Envia();

private:
    void enviaColaborador(int linha, const QString& modelo, const QString& ip, int porta);
    void enviaDigitais(int linha, const QString& modelo, const QString& ip, int porta);
    void muda(int linha, int imagem, const QString& status);
    void pausa() const;

    TdmDados& dados_;
};
