#include "core/data/TdmDados.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/db/MotorBanco.h"
#include "core/login/ConfereSenha.h"
#include "core/login/TfmLogin.h"
#include "core/schema/AtualizaVersaoBanco.h"
#include "core/ui/Mensagens.h"
#include "core/util/SenhaHash.h"

namespace {

inline constexpr int TentativasDeLogin = 3;

// The operator's row is in tbpermisso and the typed password matches it; a clear
// password of an older version is replaced by its hash, once the upgrade has made
// room for the hash (the databases that are upgraded).
bool OperadorAceito(Dataset& tbpermisso, const QString& senhaDigitada, const QSqlDatabase& db)
{
    if (tbpermisso.vazio())
        return false;
    const QString campoSenha = QStringLiteral("senha");
    const ConferenciaSenha conferencia = ConfereSenha(senhaDigitada, tbpermisso.campo(campoSenha));
    if (conferencia == ConferenciaSenha::ConfereLegada) {
        if (MotorBanco::exige(Globais::TipoBanco).esquemaPeloSistema())
            AtualizaVersaoBanco(db, Globais::TipoBanco, VersaoSenhaLarga);
        tbpermisso.editar();
        tbpermisso.setCampo(campoSenha, SenhaHash::Gera(senhaDigitada));
        tbpermisso.gravar();
    }
    return conferencia != ConferenciaSenha::Invalida;
}

// The typed password is kept only while it is checked.
struct EsqueceSenha
{
    ~EsqueceSenha() { Globais::SenhaDigitada.clear(); }
};

void DefineOperador(const Dataset& tbpermisso)
{
    const QString sim = QStringLiteral("S");
    Globais::IdPermissoAtual = tbpermisso.inteiro(QStringLiteral("idpermisso"));
    Globais::AcessoTodasEmpresas = tbpermisso.texto(QStringLiteral("pontogeral")) == sim;
    Globais::FiltraRelogiosEmpresa = tbpermisso.texto(QStringLiteral("filtrarelogios")) == sim;
    Globais::TipoUsuarioAtual = tbpermisso.texto(QStringLiteral("tipousuario"));
}

} // namespace

ResultadoLogin TdmDados::ConectaBanco(QWidget* pai)
{
    // The built-in settings hold until the first-run dialog or a login replaces them.
    if (!QSqlDatabase::contains(ConexaoBD.nome()))
        ConexaoBD.configura(ParametrosEmbutidos(ArquivoIni));
    if ((Globais::HostBanco.isEmpty() || Globais::NomeBanco.isEmpty()) && !ConfiguraSistema(pai))
        return ResultadoLogin::Cancelado;

    TfmLogin dialogo(pai);
    int tentativas = 0;
    while (tentativas < TentativasDeLogin) {
        if (dialogo.exec() != QDialog::Accepted) {
            ConexaoBD.fecha();
            return ResultadoLogin::Cancelado;
        }
        const EsqueceSenha esquece;
        Globais::LoginUsuario = dialogo.login();
        Globais::SenhaDigitada = dialogo.senha();

        ConexaoBD.ConfiguraParaLogin(Globais::LoginUsuario, ArquivoIni);
        if (!ConexaoBD.abre()) {
            Mensagens::informacao(MensagemFalhaConexao + ConexaoBD.ultimoErro());
            continue;
        }

        tbpermisso->fechar();
        tbpermisso->setParametro(QStringLiteral("plogin"), Globais::LoginUsuario);
        tbpermisso->abrir();
        if (OperadorAceito(*tbpermisso, Globais::SenhaDigitada, banco())) {
            DefineOperador(*tbpermisso);
            return ResultadoLogin::Conectado;
        }
        Mensagens::aviso(QStringLiteral("Senha Inválida!"));
        ++tentativas;
    }

    ConexaoBD.fecha();
    Mensagens::informacao(QStringLiteral("Tentativas de login excedidas. O sistema será abortado"));
    return ResultadoLogin::TentativasExcedidas;
}
