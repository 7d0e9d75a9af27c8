#pragma once

#include "core/ui/Mensagens.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Dataset;
class QSqlDatabase;
class QVariant;
class TdmDados;
class TfIDClass;
class QWidget;

// The clock of the employee list window (iDClass or serial REP): tbcolabrep keys its rows
// by the REP number `codigoColetor`.
struct RelogioEnviaRecebe
{
    int idcoletor = 0;
    QString modelo;
    QString codigoColetor;
    int com = 0;      // serial REP: the port
    QString endereco; // iDClass: url when the address is dynamic, else ip
    int porta = 0;
    QString login;
    QString senha;

    bool serial() const;
    // The clock on which `tbColetor` stands; throws ErroSistema when it stands on none.
    static RelogioEnviaRecebe De(const Dataset& tbColetor);
};

struct FiltroEnviaRecebe
{
    QString pesquisa;
    int idDepto = 0;
    int idCCusto = 0;
    bool inclusao = true;
    bool edicao = true;
    bool exclusao = true;
};

// One employee row: the columns shown, the row's picture (0 idle, 1 sending, 2 done,
// 3 failed) and its check.
struct LinhaEnviaRecebe
{
    int idcolaborador = 0;
    QString nome;
    QString proximidade;
    QString pis;
    QString ibutton; // serial REP: codigo; iDClass: matricula
    QString acao;
    int imagem = 0;
    bool marcado = false;
};

// The PIS of a refresh in the procedure's batches: each PIS followed by ";", at most
// `porLote` to a batch.
QStringList LotesDePis(const QStringList& pis, int porLote = 10);

// The employees of one company against one iDClass or serial REP: the list with the
// operation each needs, the send of checked rows, the receive of the clock's list and,
// for the serial REP, the refresh of which PIS it holds. Drivers run in their windows
// over `pai`. A receive or refresh writes in one transaction, and only once the whole
// list has been read and checked: a bad serial line (ErroSistema naming it), a clock
// with no linked company or an engine without the procedures (Oracle) writes nothing.
// Database errors are thrown (ErroBanco); what the operator must be told is returned.
class ColaboradoresEnviaRecebe
{
public:
    using Caixa = Mensagens::Caixa;

    ColaboradoresEnviaRecebe(TdmDados& dados, RelogioEnviaRecebe relogio, int idEmpresa);

    QList<LinhaEnviaRecebe> MontaLista(const FiltroEnviaRecebe& filtro) const;
    // The clock holds the PIS (a tbcolabrep row).
    bool NoRelogio(const QString& pis) const;
    // Sends the checked rows in order; each row's picture, and on the serial REP its
    // action, follow the outcome (aoMudarLinha).
    std::optional<Caixa> Envia(QList<LinhaEnviaRecebe>& linhas);
    std::optional<Caixa> Recebe();
    std::optional<Caixa> AtualizaStatus();

    QWidget* pai = nullptr;
    std::function<void(int linha)> aoMudarLinha;
    // The wait panel: its text, position and maximum; an empty text hides it.
    std::function<void(const QString& texto, int posicao, int maximo)> aoProgresso;

private:
    std::optional<Caixa> verificaREP();
    std::optional<Caixa> podeGravar() const;
    // The received list file of the serial REP; nullopt with the message in `caixa`.
    std::optional<QStringList> listaREP(std::optional<Caixa>& caixa);
    void enviaREP(QList<LinhaEnviaRecebe>& linhas);
    std::optional<Caixa> enviaIDClass(QList<LinhaEnviaRecebe>& linhas);
    std::optional<Caixa> recebeREP();
    std::optional<Caixa> recebeIDClass();
    void anota(const QString& pis, bool noRelogio);
    void recebeColab(const QString& pis, const QString& ibutton, const QString& matricula,
                     const QString& nome, const QString& proximidade);
    void chama(const QString& procedimento, const QStringList& nomes, const QList<QVariant>& valores);
    void progresso(const QString& texto, int posicao = 0, int maximo = 0);
    QSqlDatabase banco() const;

    TdmDados& dados_;
    RelogioEnviaRecebe relogio_;
    int idEmpresa_;
    int empresaRecebida_ = 0;
};
