/*
 * Records a paper roll change for a clock picked from the list of active ones. Button1Click
 * confirms with the operator, places `qyColetores` on the selected row and passes its id with the
 * typed length to TrocaBobina. That function restarts the clock's receipt count and sets a new
 * limit from the roll's length.
 */
#include "operations/relogios/TfTrocaBobina.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/CadastroRelogios.h"
#include "core/ui/ColunasGrade.h"
#include "core/ui/GradeSelecao.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

// Both fields change in one edit, so the limit and the count always belong to the same roll. A
// roll of 300 metres gives 300 * 28 = 8400 receipts.
void TrocaBobina(TdmDados& dados, int idColetor, int metros)
{
    CadastroRelogios::EditaColetor(dados, idColetor, [metros](Dataset& t) {
        t.setCampo(QStringLiteral("qtdrecibo"), metros * RecibosPorMetro);
        t.setCampo(QStringLiteral("qtdreciboatual"), 0);
    });
}

// The message quotes the text as typed, so an empty box shows up as ''.
int MetrosDaBobina(const QString& texto)
{
    bool ok = false;
    const int metros = texto.toInt(&ok);
    if (!ok)
        throw ErroSistema(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return metros;
}

TfTrocaBobina::TfTrocaBobina(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QGuiApplication::applicationDisplayName());
    auto* cabecalho = CriaFaixaTitulo(QStringLiteral("Troca de bobina"), this).painel;

    qyColetores = new Dataset(QStringLiteral("qyColetores"), this);
    qyColetores->setConexao(dmDados->ConexaoBD.nome());
    qyColetores->setSql(QStringLiteral(
        "select idcoletor, descricao from tbcoletor with (nolock) where ativo = 'S' order by descricao"));
    DBGrid1 = CriaGradeSelecao(this);
    DBGrid1->setModel(new ColunasGrade({QStringLiteral("Coletor")}, {QStringLiteral("descricao")},
                                       qyColetores->modelo(), this));

    Edit1 = new QLineEdit(QStringLiteral("300"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(6);
    // Lets only digits in, at most six, which keeps the product by 28 within an int (999999 * 28 =
    // 27999972). The pattern also accepts an empty box, and that case is left to MetrosDaBobina.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
    Button1 = new QPushButton(QStringLiteral("Confirmar troca"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* tamanho = new QHBoxLayout;
    tamanho->addWidget(new QLabel(QStringLiteral("Tamanho da bobina:"), this));
    tamanho->addWidget(Edit1);
    tamanho->addWidget(new QLabel(QStringLiteral("metros"), this));
    tamanho->addStretch();
    tamanho->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cabecalho);
    layout->addWidget(new QLabel(QStringLiteral("Lista de coletores"), this));
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(tamanho);
    resize(420, 360);

    connect(Button1, &QPushButton::clicked, this, &TfTrocaBobina::Button1Click);
    qyColetores->abrir();
    if (!qyColetores->vazio())
        DBGrid1->selectRow(0);
}

void TfTrocaBobina::Button1Click()
{
    if (!Mensagens::pergunta(QStringLiteral("Confirma a troca da bobina?")) || qyColetores->vazio())
        return;
    // With no current row in the grid, the first clock is taken.
    const int linha = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    qyColetores->irPara(linha);
    try {
        // The length is converted before TrocaBobina is entered, so a bad text leaves the clock
        // untouched.
        TrocaBobina(*dmDados, qyColetores->inteiro(QStringLiteral("idcoletor")),
                    MetrosDaBobina(Edit1->text()));
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        return;
    }
    // Reached only when nothing was thrown.
    Mensagens::informacao(QStringLiteral("Troca da bobina confirmada!"));
}
