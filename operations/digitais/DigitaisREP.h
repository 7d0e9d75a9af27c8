#pragma once

#include "operations/colaboradores/ServicosColaboradores.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Dataset;
class QWidget;
class TdmDados;

// Icons of the rows of the template window.
namespace ImagemDigital {
inline constexpr int Ocioso = 0;
inline constexpr int Feito = 1;
inline constexpr int Falhou = 2;
inline constexpr int EmAndamento = 3;
inline constexpr int NaoAutorizado = 5; // not registered, or not using biometrics
} // namespace ImagemDigital

// A row of one of the template window's lists.
struct LinhaDigital
{
    QString nome;    // the employee's name, or "NÃO CADASTRADO"
    QString chave;   // matricula; the PIS for "TOPD" and "CLASS"
    QString dedo;    // as shown; empty where there is none
    QString status;
    QString familia; // tbdigitais.tipoequipamento of a database row
    int id = 0;      // iddigital of a database row ("TOPD": idcolaborador)
    int idColaborador = 0; // the employee of a database row
    int imagem = ImagemDigital::Ocioso;
    bool marcado = false;
};

inline const QString NaoCadastrado = QStringLiteral("NÃO CADASTRADO");
// The status of a row whose template went through.
inline const QString Ok = QStringLiteral("OK");

// The status of a clock's template whose employee the database does not hold.
QString NaoCadastradoNoBanco(const QString& chave);

// The clock of the template window: its tbcoletor row.
struct RelogioDigitais : RelogioEnvio
{
    QString codigocoletor;
    QString host; // "CLASS" with ipdinamico "S": url; otherwise ip
};
RelogioDigitais RelogioDigitaisDe(const Dataset& tbColetor);

// An employee a clock names.
struct ColaboradorDigital
{
    int idcolaborador = 0;
    QString nome;
    bool usaDigital = false;
};

// The employee whose PIS is `pis`; nothing when there is none. Throws ErroBanco.
std::optional<ColaboradorDigital> ColaboradorPorPis(TdmDados& dados, const QString& pis);
// The id of the employee the clock `idColetor` names by `matricula` (padded as below),
// whose templates are to be written (Prisma::ColaboradorDaMatricula's rule). Throws ErroSistema with the reason when the
// matricula names nobody or no single employee (companies share matriculas).
int ColaboradorDasDigitais(TdmDados& dados, int idColetor, const QString& matricula);
// The employee the clock `idColetor` names by `matricula` (padded as above), where
// companies share matriculas (Prisma::ColaboradorNoRelogio). Throws ErroBanco.
std::optional<ColaboradorDigital> ColaboradorDoRelogio(TdmDados& dados, int idColetor,
                                                       const QString& matricula);

// A device row for the employee a clock names by `chave`: his name or "NÃO CADASTRADO",
// icon 5 unless he uses biometrics.
LinhaDigital LinhaEquipamento(const std::optional<ColaboradorDigital>& colaborador, const QString& chave,
                              const QString& dedo = {});

// The stored templates of the employees that use biometrics and are present in the clock,
// as rows of the database list ("TOPD": one row per employee having a "TOPD" template).
// `soQuemUsaDigital` false takes also those that do not use biometrics. Throws ErroBanco.
QList<LinhaDigital> DigitaisBanco(TdmDados& dados, const RelogioDigitais& relogio, bool soQuemUsaDigital = true);
// "CLASS": every employee of the company, by name.
QList<LinhaDigital> ColaboradoresDaEmpresa(TdmDados& dados, int idEmpresa);
// Whether the employee the clock `idColetor` names by `chave` has no stored template:
// the key is a matricula as the clock gives it (without the stored zeros on the left;
// the employee as ColaboradorDoRelogio picks him: true when it names nobody, false when
// no single one), or a PIS when `porPis` (every employee of that PIS). Throws ErroBanco.
bool SemDigitais(TdmDados& dados, int idColetor, const QString& chave, bool porPis = false);

// Stores one template over the row of (employee, finger, family), or appends it.
// Throws ErroSistema.
void GravaDigital(TdmDados& dados, int idColaborador, int dedo, const QString& familia, const QByteArray& texto);

// The transfers of templates between the database and one clock, by model. Each action
// reports each change of a row's icon or status to `aoMudarLinha` and its progress to
// `aoProgresso`; the refusals, confirmations and closing messages go through Mensagens.
// Driver windows are shown modally over `pai`. A database error ends the action
// (ErroSistema).
class TransferenciaDigitais
{
public:
    TransferenciaDigitais(TdmDados& dados, RelogioDigitais relogio);
    virtual ~TransferenciaDigitais() = default;

    // The transfers of the clock's model; nothing for a model without templates here.
    static std::unique_ptr<TransferenciaDigitais> Para(TdmDados& dados, const RelogioDigitais& relogio);

    int PausaMs = 1000; // before each try of a send or a delete
    QWidget* pai = nullptr;
    int IdEmpresa = 0; // the "CLASS" list's company
    std::function<void(int linha)> aoMudarLinha;
    std::function<void(int posicao, int maximo)> aoProgresso;

    // The device list: the clock's templates (the "CLASS" company list at show).
    virtual QList<LinhaDigital> ListaEquipamento() = 0;
    // Whether the device tab asks the clock when it is opened.
    virtual bool ListaAoAbrir() const { return true; }
    // Whether the device tab is refilled after a delete.
    virtual bool RelistaAposExcluir() const { return true; }

    // The window's actions: refusal when no row is ticked, confirmation, row resets, then
    // the model's work. False when refused or not confirmed.
    bool Envia(QList<LinhaDigital>& banco);
    bool Recebe(QList<LinhaDigital>& equipamento);
    bool Exclui(QList<LinhaDigital>& equipamento);

protected:
    virtual void envia(QList<LinhaDigital>& banco) = 0;
    virtual void recebe(QList<LinhaDigital>& equipamento) = 0;
    virtual void exclui(QList<LinhaDigital>& equipamento) = 0;

    void define(QList<LinhaDigital>& lista, int i, int imagem, const QString& status);
    void defineImagem(QList<LinhaDigital>& lista, int i, int imagem);
    // The row's group: the consecutive rows with its key.
    static QList<int> Grupo(const QList<LinhaDigital>& lista, int i);
    void defineGrupo(QList<LinhaDigital>& lista, int i, int imagem, const QString& status);
    // The progress bar: a new maximum at position 0, then one step.
    void iniciaProgresso(int maximo);
    void avanca();
    void pausa() const;
    int porta() const;

    TdmDados& dados_;
    RelogioDigitais relogio_;

private:
    int posicao_ = 0;
    int maximo_ = 0;
};
