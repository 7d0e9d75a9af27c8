/*
 * Lets the operator pick an employee, adding a company filter to the bottom row of the shared
 * lookup window. The window asks comando for the statement on a refill, and comando reads the
 * check box and the current row of dmDados->tbEmpresa at that moment. A change of either control
 * therefore only has to start a refill with Timer1Timer.
 */
#include "registers/listas/TfmListaColaboradores.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

DefinicaoLista definicaoColaboradores()
{
    DefinicaoLista d;
    d.nome = QStringLiteral("fmListaColaboradores");
    d.titulo = QStringLiteral("Procura ");
    d.cabecalho = QStringLiteral("Pesquisa de Colaboradores");
    d.rotulo = QStringLiteral("Digite o nome ou matrícula:");
    // The last value of a column is an index into d.ordens below, so 0 is Matrícula and 1 is Nome;
    // keep both lists in step.
    d.colunas = {{QStringLiteral("Matrícula"), QStringLiteral("matricula"), 0},
                 {QStringLiteral("Nome"), QStringLiteral("nome"), 1}};
    d.ordens = {{QStringLiteral("Matrícula"), QStringLiteral("matricula")},
                {QStringLiteral("Nome"), QStringLiteral("nome")}};
    d.chave = QStringLiteral("idcolaborador");
    d.campoChave = true;
    return d;
}

} // namespace

TfmListaColaboradores::TfmListaColaboradores(QWidget* pai) : TfmLista(definicaoColaboradores(), pai)
{
    ckFiltraEmpresa = new QCheckBox(QStringLiteral("Filtrar por empresa"), this);
    ckFiltraEmpresa->setObjectName(QStringLiteral("ckFiltraEmpresa"));
    cbEmpresa = new QComboBox(this);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    cbEmpresa->setMinimumContentsLength(30);
    // The rows of the data module's company dataset; choosing one makes it current.
    Dataset* empresa = dmDados->tbEmpresa;
    const int razaosocial = static_cast<int>(empresa->campos().indexOf(QStringLiteral("razaosocial")));
    // Item i of the box stands for row i of the dataset, which is why the chosen index can go
    // straight to irPara.
    for (int i = 0; i < empresa->registros(); ++i)
        cbEmpresa->addItem(empresa->valorEm(i, razaosocial).toString());
    cbEmpresa->setCurrentIndex(empresa->posicao());
    adicionaAoRodape(ckFiltraEmpresa);
    adicionaAoRodape(cbEmpresa);
    connect(ckFiltraEmpresa, &QCheckBox::clicked, this, &TfmLista::Timer1Timer);
    // The row moves before the refill, because comando takes idempresa from the current row. The
    // dataset belongs to the data module, so the move outlasts this window.
    connect(cbEmpresa, &QComboBox::activated, this, [this, empresa](int linha) {
        empresa->irPara(linha);
        Timer1Timer();
    });
    // Comes last, since comando reads ckFiltraEmpresa.
    Timer1Timer();
}

ComandoLista TfmListaColaboradores::comando(const QString& texto, const QString& campoOrdem) const
{
    // A null QVariant stands for no company filter.
    const QVariant idEmpresa = ckFiltraEmpresa->isChecked()
                                   ? QVariant(dmDados->tbEmpresa->campo(QStringLiteral("idempresa")).toInt())
                                   : QVariant();
    return SqlListas::colaboradores(SessaoLista::atual(), texto, campoOrdem, idEmpresa);
}
