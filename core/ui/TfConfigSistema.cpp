/*
 * Asks for the database connection settings and tries them until they are applied or the operator
 * gives up. ConfiguraSistema makes a new dialog for each attempt, takes its values out, hands them
 * to ConfiguracaoInicial and, after a failure, puts them into the next dialog. The index in the
 * engine list serves as the engine number throughout, so the list's entries, the table of defaults
 * and the engine numbers must keep the same order.
 */
#include "core/ui/TfConfigSistema.h"
#include "core/ui/CampoSenha.h"

#include "core/Globais.h"
#include "core/db/ConexaoBD.h"
#include "core/db/MotorBanco.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/Mensagens.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* caixa(const char* nome, QWidget* pai)
{
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    return edit;
}

// An engine number for which para() gives no engine counts as having no configurable port, which
// leaves the port box disabled.
bool PortaConfiguravel(int tipoBanco)
{
    const MotorBanco* motor = MotorBanco::para(tipoBanco);
    return motor && motor->portaConfiguravel();
}

} // namespace

// `ini` is kept by reference and read again whenever the engine changes, so it must outlive the
// dialog.
TfConfigSistema::TfConfigSistema(const IniFile& ini, QWidget* pai) : QDialog(pai), ini_(ini)
{
    setObjectName(QStringLiteral("fConfigSistema"));
    setWindowTitle(QStringLiteral("Configurações iniciais"));

    edhost = caixa("edhost", this);
    edhost->setToolTip(
        QStringLiteral("Endereço IP do ser servidor de banco de dados. Pergunte ao seu administrador "
                       "de redes sobre essa informação."));
    edbase = caixa("edbase", this);
    edusuario = caixa("edusuario", this);
    edusuario->setToolTip(QStringLiteral("Usuário"));
    edSenha = caixa("edSenha", this);
    ConfiguraCampoSenha(edSenha);
    edSenha->setToolTip(QStringLiteral("Senha"));
    cbbanco = new QComboBox(this);
    cbbanco->setObjectName(QStringLiteral("cbbanco"));
    cbbanco->addItems({QStringLiteral("MySQL"), QStringLiteral("SQL Server"), QStringLiteral("Oracle")});
    cbbanco->setToolTip(QStringLiteral("Selecione se seu banco é Microsoft SQLSERVER ou MySQL"));
    Ed_Porta = caixa("Ed_Porta", this);

    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* titulo = new QLabel(QStringLiteral("Localizar Banco de Dados"), this);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    titulo->setFont(fonte);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Endereço IP do servidor:"), edhost);
    campos->addRow(QStringLiteral("Nome da base de dados:"), edbase);
    campos->addRow(QStringLiteral("Usuário"), edusuario);
    campos->addRow(QStringLiteral("Senha"), edSenha);
    campos->addRow(QStringLiteral("Tipo de banco de dados:"), cbbanco);
    campos->addRow(QStringLiteral("Porta:"), Ed_Porta);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(titulo);
    principal->addLayout(campos);
    principal->addLayout(botoes);
    // The dialog takes the size its contents need and cannot be resized by hand.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // A stored engine number outside the list, such as 3 with these three entries, selects
    // nothing, and BitBtn1Click then refuses to go on until one is chosen.
    cbbanco->setCurrentIndex(
        Globais::TipoBanco >= 0 && Globais::TipoBanco < cbbanco->count() ? Globais::TipoBanco : -1);
    // The user and password boxes are not filled from the process-wide values; they stay empty
    // here unless the engine's defaults are loaded below.
    edbase->setText(Globais::NomeBanco);
    edhost->setText(Globais::HostBanco);
    Ed_Porta->setText(QString::number(Globais::PortaBanco));
    Ed_Porta->setEnabled(PortaConfiguravel(cbbanco->currentIndex()));
    if (edhost->text().isEmpty())
        cbbancoChange(cbbanco->currentIndex());

    // Connected only after the boxes are filled: otherwise selecting the stored engine above would
    // already run cbbancoChange. The case of an empty host calls it directly instead.
    connect(cbbanco, &QComboBox::currentIndexChanged, this, &TfConfigSistema::cbbancoChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TfConfigSistema::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfConfigSistema::cbbancoChange(int indice)
{
    struct Padrao
    {
        const char* host;
        const char* base;
        const char* usuario;
        ChaveTexto senha;
        const char* porta;
    };
    // One row per engine, in the order of the list. The password column holds the settings key,
    // not the password, which is read when the row is applied.
    static const Padrao padroes[] = {
        {"localhost", "kyv", "root", Chaves::SenhaAdminMySQL, "3309"},
        {"localhost", "kyv", "sa", Chaves::SenhaAdminSqlServer, "0"},
        {"localhost", "localhost", "kyv", Chaves::SenhaAdminOracle, "0"},
    };
    // Done before the range check, so that the port box follows the engine even when no row
    // matches; the texts then stay as they are.
    Ed_Porta->setEnabled(PortaConfiguravel(indice));
    if (indice < 0 || indice >= int(std::size(padroes)))
        return;
    const Padrao& p = padroes[indice];
    edhost->setText(QString::fromLatin1(p.host));
    edbase->setText(QString::fromLatin1(p.base));
    edusuario->setText(QString::fromLatin1(p.usuario));
    edSenha->setText(ler(ini_, p.senha));
    // The port the settings file names (the installation's own server) before MySQL's usual one.
    const bool portaDaInstalacao = indice == TiposBanco::MySQL && Globais::PortaBanco > 0;
    // For MySQL, a process-wide port of 3307 is shown as 3307, while 0 falls back to the row's
    // 3309. Other engines take the port of their row.
    Ed_Porta->setText(portaDaInstalacao ? QString::number(Globais::PortaBanco) : QString::fromLatin1(p.porta));
}

void TfConfigSistema::BitBtn1Click()
{
    // Only the database, the host and the engine are required; an empty user, password or port is
    // passed on as typed.
    if (edbase->text().isEmpty() || edhost->text().isEmpty() || cbbanco->currentIndex() < 0) {
        Mensagens::informacao(QStringLiteral("Forneça a Configuração do Banco de Dados !"),
                              QStringLiteral("Aviso"));
        edhost->setFocus();
        return;
    }
    accept();
}

ValoresConfiguracao TfConfigSistema::valores() const
{
    // Filled by position: the engine number is followed by five strings in a row, so two of them
    // swapped would still compile.
    return {cbbanco->currentIndex(), edhost->text(),  edbase->text(),
            edusuario->text(),       edSenha->text(), Ed_Porta->text()};
}

void TfConfigSistema::preenche(const ValoresConfiguracao& v)
{
    // With the signals blocked, cbbancoChange does not run and load the engine's defaults, so the
    // port box has to be enabled or disabled by hand below.
    const QSignalBlocker bloqueio(cbbanco);
    cbbanco->setCurrentIndex(v.tipoBanco);
    Ed_Porta->setEnabled(PortaConfiguravel(v.tipoBanco));
    edhost->setText(v.host);
    edbase->setText(v.base);
    edusuario->setText(v.usuario);
    edSenha->setText(v.senha);
    Ed_Porta->setText(v.porta);
}

bool ConfiguraSistema(ConexaoBD& conexao, IniFile& ini, QWidget* pai)
{
    // One object serves all the attempts; the dialog is created anew in each round.
    ConfiguracaoInicial configuracao(conexao, ini);
    std::optional<ValoresConfiguracao> anteriores;
    for (;;) {
        TfConfigSistema dialogo(ini, pai);
        if (anteriores)
            dialogo.preenche(*anteriores);
        if (dialogo.exec() != QDialog::Accepted) {
            Mensagens::informacao(QStringLiteral("Não é possível continuar sem configurar o sistema"));
            return false;
        }
        // Copied out because the dialog is destroyed at the end of the round, while the next one
        // needs the values.
        anteriores = dialogo.valores();
        // Success of aplica() ends the loop, but the result is still whether the connection is
        // open. When it fails, the error is shown and the loop starts again.
        if (configuracao.aplica(*anteriores))
            return conexao.aberta();
        Mensagens::informacao(MensagemFalhaConexao + configuracao.erroConexao());
    }
}
