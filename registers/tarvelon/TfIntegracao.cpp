/*
 * Lets the user choose the integration level and whether the window appears again. The constructor
 * fills the controls from the ini file, and okClick writes them back and closes the window. The
 * caller reads the settings from the same IniFile afterwards, so the choice travels through the
 * file and not through the dialog's result.
 */
#include "registers/tarvelon/TfIntegracao.h"

#include "core/settings/ChavesIni.h"
#include "core/ui/Mensagens.h"
#include "core/ui/MolduraJanela.h"
#include "core/util/Erros.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The ini object is kept by reference and must live as long as the dialog.
TfIntegracao::TfIntegracao(IniFile& ini, QWidget* pai) : QDialog(pai), ini_(ini)
{
    const QString titulo = QStringLiteral("Integração com Tarvelon RH");
    setObjectName(QStringLiteral("fIntegracao"));
    setWindowTitle(titulo);

    auto* texto = new QLabel(QStringLiteral("Foi encontrado o Tarvelon RH no mesmo servidor de banco de dados do KYV. "
                                            "Selecione uma das opções abaixo, para definir o nível e integração entre "
                                            "os dois sistemas:"),
                             this);
    texto->setWordWrap(true);

    auto* grupo = new QGroupBox(QStringLiteral("Nível de integração"), this);
    grupo->setObjectName(QStringLiteral("RadioGroup1"));
    rbSempre = new QRadioButton(QStringLiteral("Sempre integrar"), grupo);
    rbPergunte = new QRadioButton(QStringLiteral("Pergunte antes de integrar"), grupo);
    rbNunca = new QRadioButton(QStringLiteral("Nunca integrar"), grupo);
    auto* niveis = new QButtonGroup(this);
    auto* colunaNiveis = new QVBoxLayout(grupo);
    int indice = 0;
    for (QRadioButton* botao : {rbSempre, rbPergunte, rbNunca}) {
        // The ids 0, 1 and 2 follow the order of this list and are the very values stored as the
        // level, so reordering the buttons would change the meaning of saved settings.
        niveis->addButton(botao, indice++);
        colunaNiveis->addWidget(botao);
    }
    // A stored value outside 0 to 2, such as 7, finds no button, and the window opens with none
    // selected.
    if (QAbstractButton* atual = niveis->button(ler(ini_, Chaves::IntegraNivel)))
        atual->setChecked(true);

    CheckBox1 = new QCheckBox(QStringLiteral("Exibir essa mensagem ao iniciar"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(ler(ini_, Chaves::IntegraExibir));

    auto* acoes = new QDialogButtonBox(this);
    acoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    acoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancelar"));
    connect(acoes, &QDialogButtonBox::accepted, this, &TfIntegracao::okClick);
    connect(acoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 8, 10, 10);
    corpo->addWidget(texto);
    corpo->addWidget(grupo);
    corpo->addWidget(CheckBox1);
    corpo->addWidget(acoes);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CriaFaixaTitulo(titulo, this).painel);
    layout->addLayout(corpo, 1);
    resize(480, 300);
}

void TfIntegracao::okClick()
{
    // The same numbers as the button ids; -1 stands for no button selected.
    const int nivel = rbSempre->isChecked() ? 0 : rbPergunte->isChecked() ? 1 : rbNunca->isChecked() ? 2 : -1;
    try {
        // Without a selection the stored level stays as it was, and only the display option is
        // written.
        if (nivel >= 0)
            gravar(ini_, Chaves::IntegraNivel, nivel);
        gravar(ini_, Chaves::IntegraExibir, CheckBox1->isChecked());
    } catch (const ErroSistema& e) {
        Mensagens::erro(e.mensagem());
        // The dialog stays open after a failed write, so the user can try again or cancel.
        return;
    }
    accept();
}
