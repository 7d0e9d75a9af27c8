/*
 * Edits a unit's description and the schedule it follows. The schedules are read from the database
 * once, while the form is built, and offered in a combo box bound to the unit's idescala. The unit
 * itself is looked up by id through pidunidade.
 */
#include "registers/cadastros/TfmUnidades.h"

#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/ui/base/FonteDados.h"
#include "registers/cadastros/EditorColuna.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

TfmUnidades::TfmUnidades(TdmDados& dados, QWidget* pai)
    : T_FPai(*dados.tbUnidade, pai),
      edDescricao(EditorColuna("edDescricao", QStringLiteral("tbunidade"), QStringLiteral("descricao"), corpo())),
      cbEscala(new QComboBox(corpo()))
{
    setObjectName(QStringLiteral("fmUnidades"));
    Label1->setText(QStringLiteral("Unidades"));
    const QString chave = QStringLiteral("pidunidade");
    dataset().setParametro(chave, QVariant()); // opens empty until a unit is looked up

    cbEscala->setObjectName(QStringLiteral("cbEscala"));
    // Filled before the combo box is bound below, so the items exist by then. A schedule
    // registered while this form is open does not appear in its list. The description is the
    // visible text and the id travels as item data.
    executar([&] {
        QSqlQuery q(dados.banco());
        if (!q.exec(QStringLiteral("select idescala, descricao from tbescala order by descricao")))
            throw ErroBanco(QStringLiteral("Lendo as escalas"), q.lastError());
        while (q.next())
            cbEscala->addItem(q.value(1).toString(), q.value(0));
    });
    DtsPadrao->ligar(edDescricao, QStringLiteral("descricao"));
    DtsPadrao->ligar(cbEscala, QStringLiteral("idescala"));

    auto* campos = new QFormLayout(corpo());
    campos->addRow(QStringLiteral("Descrição"), edDescricao);
    campos->addRow(QStringLiteral("Escala"), cbEscala);
    resize(520, 240);

    ArgumentosPesquisa pesquisa;
    pesquisa.Rotulos = {QStringLiteral("Descrição")};
    pesquisa.Campos = {QStringLiteral("descricao"), QStringLiteral("idunidade")};
    pesquisa.Tabela = QStringLiteral("tbunidade");
    pesquisa.Titulo = QStringLiteral("Pesquisa de Unidades");
    pesquisa.Limite = QStringLiteral("200");
    // The 1 is the position of idunidade in Campos, the key for pidunidade.
    setLocalizacao({pesquisa, 1, chave});
}

void TfmUnidades::ActIncluirExecute()
{
    T_FPai::ActIncluirExecute();
    edDescricao->setFocus();
}
