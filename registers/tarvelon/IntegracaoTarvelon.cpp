/*
 * Takes employees from the HR databases at start-up, as far as the ini settings allow. The
 * settings window may run first; then level and form are read, the central database is opened and
 * its company list is loaded. From there one of two paths is taken: an import company by company
 * through a second connection, or one call of a stored procedure. Each stage turns its own
 * ErroSistema into a message, and a guard object closes both connections.
 */
#include "registers/tarvelon/IntegracaoTarvelon.h"

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "core/db/MotorBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/schema/Procedimentos.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "registers/tarvelon/ImportacaoColaboradoresTarvelon.h"
#include "registers/tarvelon/TFmImportTarvelon.h"
#include "registers/tarvelon/TfIntegracao.h"

namespace {

// The HR connections are closed on every way out.
struct ConexoesTarvelon
{
    // Held by reference, so the data module must outlive the guard.
    TdmDados& dados;
    ~ConexoesTarvelon()
    {
        dados.ConexaoEmpTarv.fecha();
        dados.ConexaoTarvelon.fecha();
    }
};

bool Conecta(TdmDados& dados)
{
    // ConectaTarvelon fails in two ways, by returning false or by throwing; both end in the same
    // message.
    QString erro;
    try {
        if (dados.ConectaTarvelon())
            return true;
        erro = dados.ConexaoTarvelon.ultimoErro();
    } catch (const ErroSistema& e) {
        erro = e.mensagem();
    }
    Mensagens::informacao(QStringLiteral("Não foi possível conectar ao banco de dados. Mensagem: ") + erro);
    return false;
}

void Sincroniza(TdmDados& dados, const MotorBanco& motor)
{
    // An empty creation text means this engine has no such procedure; nothing is called or shown.
    if (Procedimentos::TextoCriacao(Procedimentos::SincronizaKyv, motor.tipo()).isEmpty())
        return;
    try {
        ExecutaSQL(dados.banco(), QStringLiteral("sincronização com o Tarvelon"),
                   QStringLiteral("call spSincronizaKyv(:multiemp)"),
                   {{"multiemp", ler(dados.ArquivoIni, Chaves::IntegraMultiEmp)}});
    } catch (const ErroSistema& e) {
        Mensagens::aviso(
            QStringLiteral("Ocorreu uma falha ao sincronizar dados com o Tarvelon. Favor verificar. Mensagem: ") +
            e.mensagem());
    }
}

void Importa(TdmDados& dados, const MotorBanco& motor, const QList<EmpresaTarvelon>& empresas, QWidget* pai)
{
    const IniFile& ini = dados.ArquivoIni;
    ImportacaoColaboradoresTarvelon::Parametros p;
    p.prefixoBancoEmpresa = ler(ini, Chaves::NomeBancoEmp);
    p.bancoProprio = dados.ConexaoBD.parametros().banco;
    p.usuarioTarvelon = lerCredenciaisTarvelon(ini).usuario;
    // "S" and "s" switch it on; any other text, "Sim" included, leaves it off.
    p.multiEmpresa = ler(ini, Chaves::IntegraMultiEmp).compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0;
    p.validaPis = [&dados](const QString& pis) { return dados.ValidaPIS(pis); };
    ImportacaoColaboradoresTarvelon importacao(
        dados.banco(), motor, p, [&dados](const QString& banco) -> std::optional<QString> {
            // One connection serves the companies in turn, so the previous database is closed
            // before the next opens. An empty result means success, a text is the error.
            dados.ConexaoEmpTarv.fecha();
            if (dados.ConectaEmpTarv(banco))
                return std::nullopt;
            return dados.ConexaoEmpTarv.ultimoErro();
        });
    // Kept until the end, so that what was gathered before the failure is still shown, with the
    // error last.
    QString falha;
    try {
        importacao.importa(empresas);
    } catch (const ErroSistema& e) {
        falha = e.mensagem();
    }
    for (const QString& mensagem : importacao.mensagens())
        Mensagens::informacao(mensagem);
    for (const ResumoEmpresaTarvelon& resumo : importacao.resumos()) {
        if (resumo.temAlgo())
            (new TFmImportTarvelon(resumo, pai))->show();
    }
    if (!falha.isEmpty())
        Mensagens::erro(falha);
}

} // namespace

void IntegraColaboradoresTarvelon(TdmDados& dados, QWidget* pai)
{
    IniFile& ini = dados.ArquivoIni;
    // Must come before the level is read: a choice confirmed here already counts for this start.
    if (ler(ini, Chaves::IntegraExibir)) {
        TfIntegracao janela(ini, pai);
        janela.exec();
    }
    const int nivel = ler(ini, Chaves::IntegraNivel);
    // Level 2 leaves without a question, level 1 leaves on a "no".
    if (nivel == 2 || (nivel == 1 && !Mensagens::pergunta(QStringLiteral(
                                         "Banco de dados do Tarvelon RH foi encontrado. Deseja importar "
                                         "colaboradores do Tarvelon?"))))
        return;
    const int forma = ler(ini, Chaves::IntegraFormaImp);
    if (forma != 0 && forma != 1)
        return;
    const MotorBanco* motor = MotorBanco::para(Globais::TipoBanco);
    if (!motor)
        return;
    // Declared before connecting, so a failed attempt is closed too.
    const ConexoesTarvelon conexoes{dados};
    if (!Conecta(dados))
        return;
    QList<EmpresaTarvelon> empresas;
    try {
        // Read for both forms: an error here also keeps the procedure from being called.
        empresas = LeEmpresasTarvelon(dados.ConexaoTarvelon.banco(), *motor);
    } catch (const ErroSistema& e) {
        Mensagens::informacao(QStringLiteral("Não foi possível abrir o cadastro de empresas do Tarvelon. Favor entrar "
                                             "em contato com o suporte técnico. Mensagem") +
                              e.mensagem());
        return;
    }
    if (forma == 0)
        Importa(dados, *motor, empresas, pai);
    else
        Sincroniza(dados, *motor);
}
