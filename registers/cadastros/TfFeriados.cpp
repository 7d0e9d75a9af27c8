/*
 * Edits one dated holiday at a time and can add a whole year's national holidays in one go. The
 * dataset is selected by the date parameter pdia, which starts out null and is filled either by a
 * lookup or by geraFeriados. Saving goes through a date check on the typed text before the base
 * form takes over. Generation works directly on the database, so the form then reopens its dataset
 * to show a result.
 */
#include "registers/cadastros/TfFeriados.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/ui/base/FonteDados.h"
#include "core/util/Erros.h"
#include "registers/cadastros/EditorColuna.h"
#include "registers/cadastros/GeraFeriados.h"

#include <QDate>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfFeriados::TfFeriados(TdmDados& dados, QWidget* pai)
    : T_FPai(*dados.tbFeriado, pai), edDia(new QLineEdit(corpo())),
      edDescricao(
          EditorColuna("edDescricao", QStringLiteral("tbferiados"), QStringLiteral("descricao"), corpo())),
      btGerar(new QPushButton(QStringLiteral("Gerar feriados nacionais"), corpo())), dados_(dados)
{
    setObjectName(QStringLiteral("fFeriados"));
    Label1->setText(QStringLiteral("Feriados"));
    const QString chave = QStringLiteral("pdia");
    // The dataset belongs to the data module, not to this form, so it may arrive here already
    // open; it is closed before its parameter changes.
    dataset().fechar();
    dataset().setParametro(chave, QVariant()); // opens empty until a holiday is looked up

    edDia->setObjectName(QStringLiteral("edDia"));
    edDia->setMaxLength(10);
    edDia->setMaximumWidth(110);
    edDescricao->setMaximumWidth(240);
    edDia->setToolTip(QStringLiteral("Informe a data no formato dd/mm/aaaa"));
    btGerar->setObjectName(QStringLiteral("btGerar"));
    DtsPadrao->ligarData(edDia, QStringLiteral("dia"));
    DtsPadrao->ligar(edDescricao, QStringLiteral("descricao"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data"), edDia);
    campos->addRow(QStringLiteral("Descrição"), edDescricao);
    auto* layout = new QVBoxLayout(corpo());
    layout->addLayout(campos);
    layout->addWidget(btGerar, 0, Qt::AlignLeft);
    layout->addStretch();
    resize(520, 260);
    connect(btGerar, &QPushButton::clicked, this, &TfFeriados::geraFeriados);

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("Data"), QStringLiteral("Descrição")};
    pesquisa.Campos = {QStringLiteral("dia"), QStringLiteral("descricao")};
    pesquisa.Tabela = QStringLiteral("tbferiados");
    pesquisa.Titulo = QStringLiteral("Pesquisa de Feriados");
    // The 0 is the position of dia in Campos: here the date itself is the key that goes into pdia,
    // where other registers use an id column.
    setLocalizacao({pesquisa, 0, chave});
}

void TfFeriados::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    edDia->setFocus();
}

void TfFeriados::ActGravarExecute()
{
    const QString dia = edDia->text().trimmed();
    // An empty date is let through to the base save; only text that is present but not a real date
    // stops here. For example, 31/02/2024 has the right shape but no such day exists, so the save
    // is refused and the focus returns to the field.
    if (!dia.isEmpty() && !QDate::fromString(dia, QStringLiteral("dd/MM/yyyy")).isValid()) {
        Mensagens::aviso(
            QStringLiteral("\"%1\" não é uma data válida. Informe a data no formato dd/mm/aaaa").arg(dia));
        edDia->setFocus();
        return;
    }
    T_FPai::ActGravarExecute();
}

void TfFeriados::geraFeriados()
{
    QInputDialog pergunta(this);
    pergunta.setObjectName(QStringLiteral("InputQuery"));
    pergunta.setWindowTitle(QStringLiteral("Gerar feriados"));
    pergunta.setLabelText(QStringLiteral("Digite o ano a gerar"));
    const QString ano = pergunta.exec() == QDialog::Accepted ? pergunta.textValue() : QString();
    // Cancelling the dialog leaves ano empty and takes the same path as a typed year: nothing is
    // generated unless ErroAno returns an empty text.
    if (const QString erro = GeraFeriados::ErroAno(ano); !erro.isEmpty()) {
        Mensagens::informacao(erro);
        return;
    }
    try {
        GeraFeriados::Gera(dados_.banco(), ano.toInt());
    } catch (const ErroSistema& e) {
        Mensagens::erro(QStringLiteral("Não foi possível executar a operação. Mensagem do sistema:\r") +
                        e.mensagem());
        return;
    }
    // The year's first holiday shows at once, as if looked up.
    executar([this, &ano] {
        // The parameter is changed while the dataset is closed, and opening then selects by it:
        // for 2025 the row looked up is the one dated 01/01/2025.
        dataset().fechar();
        dataset().setParametro(QStringLiteral("pdia"), QDate(ano.toInt(), 1, 1));
        dataset().abrir();
    });
}
