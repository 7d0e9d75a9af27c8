/*
 * Lists companies in a dialog and exchanges the selected one with the clock on which tbColetor
 * stands. The constructor prepares the query, grid and actions, but the query first runs in
 * showEvent. Each action reads the clock afresh through RelogioEmpregadorDe, passes the exchange
 * to EnviaEmpregador or RecebeEmpresa and, once a link is stored, calls mostraEmpresa so that the
 * colours follow the database. CodigoColetor is not set here and is read at each action, so it
 * must be filled in before one runs.
 */
#include "operations/empresa/TfEnviaRecebeEmpresa.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/VinculoEmpresa.h"
#include "core/ui/ColunasGrade.h"
#include "core/ui/GradeSelecao.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace {

// The clock's id is tested in the join and not in a where clause, so a company without a link to
// this clock still gets a row, with idcoletor null.
const QString SqlListaEmpresas = QStringLiteral(
    "select e.idempresa, e.tipopessoafj, e.cpfcnpj, e.razaosocial, e.localtrabalho, e.cei, e.codigoempresa, "
    "r.idcoletor as idcoletor from tbempresa e with (nolock) left join tbempresarep r with (nolock) on "
    "r.idempresa = e.idempresa and r.idcoletor = :pidcoletor");
// Appended straight after the join, hence the leading space. Its two parameters exist only in the
// filtered statement.
const QString FiltroPermissao = QStringLiteral(
    " where (e.idempresa = :pidempresaatual or e.idempresa in (select idempresa from tbempresapermisso where "
    "idpermisso = :pidpermisso))");

// The list's columns; the clock's companies in white on blue.
class ColunasEmpresas : public ColunasGrade
{
public:
    ColunasEmpresas(Dataset& lista, int idColetor, QObject* pai)
        : ColunasGrade({QStringLiteral("F/J"), QStringLiteral("CPF/CNPJ"), QStringLiteral("Nome da empresa"),
                        QStringLiteral("Local de trabalho")},
                       {QStringLiteral("tipopessoafj"), QStringLiteral("cpfcnpj"),
                        QStringLiteral("razaosocial"), QStringLiteral("localtrabalho")},
                       lista.modelo(), pai),
          lista_(lista), idColetor_(idColetor)
    {
    }

    QVariant data(const QModelIndex& indice, int papel) const override
    {
        if (papel == Qt::TextAlignmentRole && indice.column() == 0)
            return int(Qt::AlignCenter);
        if (papel == Qt::BackgroundRole || papel == Qt::ForegroundRole) {
            // idcoletor is not one of the grid's columns, so it is read from the dataset by the
            // row number, which has to be the same in both. A null value converts to 0 and leaves
            // the row black on white for a clock whose id is not 0.
            const int coluna = int(lista_.campos().indexOf(QStringLiteral("idcoletor")));
            const bool doRelogio = lista_.valorEm(indice.row(), coluna).toInt() == idColetor_;
            if (papel == Qt::BackgroundRole)
                return QBrush(doRelogio ? QColor(0, 128, 255) : QColor(Qt::white));
            return QBrush(doRelogio ? QColor(Qt::white) : QColor(Qt::black));
        }
        return ColunasGrade::data(indice, papel);
    }

private:
    const Dataset& lista_;
    int idColetor_;
};

} // namespace

// The clock's id is kept from here on for the colours and the link, while the actions read
// tbColetor again. The table must therefore stay on the same clock as long as the dialog is in
// use.
TfEnviaRecebeEmpresa::TfEnviaRecebeEmpresa(TdmDados& dados, ContextoEmpregador contexto, QWidget* parent)
    : QDialog(parent), dados_(dados), contexto_(std::move(contexto)),
      idColetor_(dados.tbColetor->inteiro(QStringLiteral("idcoletor")))
{
    setObjectName(QStringLiteral("fEnviaRecebeEmpresa"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    // Only the dialog's own copy of the context changes. Without a window from the caller, the
    // drivers show over this dialog.
    if (!contexto_.pai)
        contexto_.pai = this;

    qyListaEmpresas = new Dataset(QStringLiteral("qyListaEmpresas"), this);
    qyListaEmpresas->setConexao(dados.ConexaoBD.nome());
    qyListaEmpresas->setSql(SqlListaEmpresas + (Globais::AcessoTodasEmpresas ? QString() : FiltroPermissao));
    qyListaEmpresas->setParametro(QStringLiteral("pidcoletor"), idColetor_);
    // Same condition as for the filter text above: the two parameters are set only when the
    // statement contains them.
    if (!Globais::AcessoTodasEmpresas) {
        qyListaEmpresas->setParametro(QStringLiteral("pidempresaatual"), Globais::IdEmpresaAtual);
        qyListaEmpresas->setParametro(QStringLiteral("pidpermisso"), Globais::IdPermissoAtual);
    }
    DBGrid1 = CriaGradeSelecao(this);
    DBGrid1->setModel(new ColunasEmpresas(*qyListaEmpresas, idColetor_, this));
    DBGrid1->setColumnWidth(0, 40);
    DBGrid1->setColumnWidth(1, 130);
    DBGrid1->setColumnWidth(2, 260);

    actEnviar = new QAction(QStringLiteral("&Enviar"), this);
    actEnviar->setObjectName(QStringLiteral("actEnviar"));
    actReceber = new QAction(QStringLiteral("&Receber"), this);
    actReceber->setObjectName(QStringLiteral("actReceber"));
    ActSair = new QAction(QStringLiteral("&Fechar"), this);
    ActSair->setObjectName(QStringLiteral("ActSair"));
    connect(actEnviar, &QAction::triggered, this, [this] { actEnviarExecute(); });
    connect(actReceber, &QAction::triggered, this, [this] { actReceberExecute(); });
    connect(ActSair, &QAction::triggered, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CriaFaixaTitulo(QStringLiteral("Empresas"), this).painel);
    layout->addWidget(BarraAcoes({actEnviar, actReceber, ActSair}, this));
    layout->addWidget(DBGrid1, 1);
    resize(720, 420);
}

void TfEnviaRecebeEmpresa::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    try {
        // Opened here and not in the constructor, so a database error appears as a box over a
        // dialog that is already built, and the selection below is skipped.
        qyListaEmpresas->abrir();
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    // Selecting the row also makes it the current one, which actEnviarExecute needs to find a
    // company.
    if (!qyListaEmpresas->vazio())
        DBGrid1->selectRow(0);
}

void TfEnviaRecebeEmpresa::mostraEmpresa(int idempresa)
{
    // Closing first makes the query run again, so idcoletor shows the link just stored. A company
    // that the permission filter leaves out is not found, and no row is selected for it.
    qyListaEmpresas->fechar();
    qyListaEmpresas->abrir();
    if (qyListaEmpresas->localizar(QStringLiteral("idempresa"), idempresa))
        DBGrid1->selectRow(qyListaEmpresas->posicao());
}

void TfEnviaRecebeEmpresa::actEnviarExecute()
{
    if (qyListaEmpresas->vazio() || !DBGrid1->currentIndex().isValid())
        return;
    // The dataset's cursor does not follow the grid by itself, so it is moved to the grid's row
    // before the fields are read.
    qyListaEmpresas->irPara(DBGrid1->currentIndex().row());
    const int idempresa = qyListaEmpresas->inteiro(QStringLiteral("idempresa"));
    const auto campo = [this](const char* nome) { return qyListaEmpresas->texto(QLatin1String(nome)); };
    const DadosEmpregador empresa{campo("razaosocial"), campo("tipopessoafj"), campo("cpfcnpj"), campo("cei"),
                                  campo("localtrabalho")};
    try {
        const ResultadoEnvio envio = EnviaEmpregador(
            dados_, RelogioEmpregadorDe(*dados_.tbColetor, CodigoColetor), empresa, contexto_);
        // The link is replaced only after the clock took the company, so a send that fails leaves
        // the stored link as it was.
        if (envio.vincula) {
            VinculoEmpresa::Substitui(dados_.banco(), idColetor_, idempresa);
            mostraEmpresa(idempresa);
        }
        if (envio.caixa)
            Mensagens::mostrar(*envio.caixa);
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}

void TfEnviaRecebeEmpresa::actReceberExecute()
{
    try {
        const ResultadoRecebimento recebimento =
            RecebeEmpresa(dados_, RelogioEmpregadorDe(*dados_.tbColetor, CodigoColetor), contexto_);
        // The id stays 0 in each result that carries a box, so the list is reopened only when a
        // company was linked.
        if (recebimento.idempresa > 0)
            mostraEmpresa(recebimento.idempresa);
        if (recebimento.caixa)
            Mensagens::mostrar(*recebimento.caixa);
    } catch (const OperacaoAbortada&) { // the data module has told the operator why
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
    }
}
