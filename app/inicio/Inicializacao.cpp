/*
 * Takes the program from its file path to a visible main window, one step after another. The steps
 * pass their results on through the Globais values and the data module: the folder locates the
 * settings file, the settings name the database, and the login must succeed before the schema
 * upgrade and the company search. The chosen company then names the window. A step that stops the
 * run has already closed everything and recorded the result, so the sequence simply returns it;
 * exceptions end the same way, after an error box.
 */
#include "app/inicio/Inicializacao.h"

#include "app/inicio/JanelaPrincipal.h"
#include "app/inicio/TFmSplash.h"
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/MotorBanco.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/Mensagens.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "core/ui/base/T_FPai.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"
#include "registers/tarvelon/IntegracaoTarvelon.h"

#include <QFileInfo>

Inicializacao::Inicializacao(FabricaJanela fabrica, const QString& nomeConexao)
    : fabrica_(std::move(fabrica)), dados_(std::make_unique<TdmDados>(nomeConexao))
{
    dmDados = dados_.get();
    // janela_ is read when the import runs, not now, so the import gets a null window until
    // CriaJanela has run.
    dados_->ImportaTarvelon = [this](TdmDados& dados) { IntegraColaboradoresTarvelon(dados, janela_.get()); };
    T_FPai::definirGravaLogSistema(
        [dados = dados_.get()](const QString& formulario, const QString& mensagem) {
            dados->GravaLogSistema(formulario, mensagem);
        });
}

// The window and picture go first, while the data module and dmDados are still valid. The globals
// are cleared only if they still point to this object's module, so those of a newer start-up
// object are left alone; the audit hook holds a raw pointer to the module and must not outlive it.
Inicializacao::~Inicializacao()
{
    janela_.reset();
    splash_.reset();
    if (dmDados == dados_.get()) {
        T_FPai::definirGravaLogSistema({});
        dmDados = nullptr;
    }
}

Inicializacao::Resultado Inicializacao::Executa(const QString& arquivoPrograma)
{
    try {
        DefinePastaSistema(arquivoPrograma);
        if (!VerificaConexaoFechada())
            return resultado_;
        DefineVersao();
        if (!RegistraDsm())
            return resultado_;
        LeConfiguracao();
        RemoveNoLock();
        MostraSplash();
        if (!Conecta())
            return resultado_;
        AtualizaBanco();
        if (!EscolheEmpresa())
            return resultado_;
        CriaJanela();
        AbrePermissao();
        Integra();
    } catch (const ErroSistema& e) {
        return falha(e.mensagem());
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    }
    // Set only after the last step, so an error in Integra still ends as Falhou and the window,
    // already created, is never shown.
    resultado_ = Resultado::Executando;
    janela_->show();
    return resultado_;
}

void Inicializacao::DefinePastaSistema(const QString& arquivoPrograma)
{
    QString pasta = QFileInfo(arquivoPrograma).absolutePath();
    // A root folder already ends in "/", so only the others get one: "/opt/app/prog" gives
    // "/opt/app/".
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    Globais::PastaSistema = pasta;
}

bool Inicializacao::VerificaConexaoFechada()
{
    if (!dados_->ConexaoBD.aberta())
        return true;
    Mensagens::informacao(QStringLiteral("Está conectado ao banco. Favor recompilar"));
    return encerra(Resultado::Abortado);
}

void Inicializacao::DefineVersao()
{
    Globais::VersaoSistema = Rotinas::VersaoExe();
}

bool Inicializacao::RegistraDsm()
{
    const QString motivo = registroDsm();
    // An empty text means success; anything else is shown and ends the start-up.
    if (motivo.isEmpty())
        return true;
    falha(QStringLiteral("Dsm.dll: ") + motivo);
    return false;
}

void Inicializacao::LeConfiguracao()
{
    // Needs PastaSistema, so DefinePastaSistema must have run.
    dados_->ArquivoIni = IniFile(Globais::PastaSistema + QStringLiteral("sistema.ini"));
    const IniFile& ini = dados_->ArquivoIni;
    Globais::ModoDebug = ler(ini, Chaves::Debug);
    Globais::ModoDebugCom = ler(ini, Chaves::DebugCom);
    SimulaComponentes = ler(ini, Chaves::SimulaComponentes);
    Globais::PortaCom = ler(ini, Chaves::PortaCom);
    Globais::RotuloDepto = ler(ini, Chaves::NomeDepto);
    Globais::RotuloCCusto = ler(ini, Chaves::NomeCCusto);
    Globais::HostBanco = ler(ini, Chaves::HostName);
    Globais::NomeBanco = ler(ini, Chaves::Database);
    Globais::PortaBanco = ler(ini, Chaves::Porta);
    Globais::TipoBanco = ler(ini, Chaves::QualBanco);
}

void Inicializacao::RemoveNoLock()
{
    dados_->RemoveNoLock(dados_.get());
}

void Inicializacao::MostraSplash()
{
    splash_ = std::make_unique<TFmSplash>();
    splash_->setTexto(Globais::VersaoSistema);
    splash_->show();
}

bool Inicializacao::Conecta()
{
    switch (dados_->ConectaBanco()) {
    case ResultadoLogin::Conectado:
        // A login reported as successful still ends the run if the connection is not open.
        return dados_->ConexaoBD.aberta() || encerra(Resultado::Encerrado);
    case ResultadoLogin::Cancelado:
        return encerra(Resultado::Encerrado);
    case ResultadoLogin::TentativasExcedidas:
        return encerra(Resultado::Abortado);
    }
    return encerra(Resultado::Falhou);
}

void Inicializacao::AtualizaBanco()
{
    if (splash_)
        splash_->setTexto(QStringLiteral("Verificando versão do banco de dados"));
    // An unknown engine is refused by the upgrade itself.
    const MotorBanco* motor = MotorBanco::para(Globais::TipoBanco);
    QStringList avisos;
    if (!motor || motor->esquemaPeloSistema())
        dados_->AtualizaVersaoBanco(&avisos);
    // Warnings are gathered during the upgrade and shown only once the picture is gone.
    splash_.reset();
    for (const QString& aviso : std::as_const(avisos))
        Mensagens::aviso(aviso, QStringLiteral("Atualização do banco de dados"));
}

ArgumentosPesquisa Inicializacao::PesquisaDeEmpresas()
{
    ArgumentosPesquisa a;
    a.Rotulos = {QStringLiteral("CPF/CNPJ"), QStringLiteral("Nome da Empresa")};
    // The order fixes the indexes read later from RetornoPesquisa: 1 is the name, 2 the id. The id
    // has no label.
    a.Campos = {QStringLiteral("cpfcnpj"), QStringLiteral("razaosocial"), QStringLiteral("idempresa")};
    a.Tabela = QStringLiteral("tbempresa");
    a.Titulo = QStringLiteral("Pesquisa de Empresas");
    a.Limite = QStringLiteral("200");
    if (!Globais::AcessoTodasEmpresas)
        a.Filtro =
            QStringLiteral("idempresa in (select idempresa from tbempresapermisso where idpermisso = %1)")
                .arg(Globais::IdPermissoAtual);
    return a;
}

bool Inicializacao::EscolheEmpresa()
{
    ArgumentosPesquisa a = PesquisaDeEmpresas();
    a.Conexao = dados_->ConexaoBD.nome();
    Globais::RetornoPesquisa = Rotinas::AbrePesquisa(a, dados_->ArquivoIni);
    const QVariant& cpfcnpj = Globais::RetornoPesquisa[0];
    // A null or empty first field means no company was chosen; the connection is closed before the
    // message appears.
    if (cpfcnpj.isNull() || cpfcnpj.toString().isEmpty()) {
        dados_->ConexaoBD.fecha();
        Mensagens::aviso(QStringLiteral("É preciso selecionar a empresa para continuar!"));
        return encerra(Resultado::Encerrado);
    }
    Globais::IdEmpresaAtual = Globais::RetornoPesquisa[2].toInt();
    return true;
}

void Inicializacao::CriaJanela()
{
    janela_ = fabrica_();
    // Uses the search result left by EscolheEmpresa, so no other search may run in between.
    janela_->MostraEmpresa(Globais::RetornoPesquisa[1].toString());
}

void Inicializacao::AbrePermissao()
{
    Dataset& q = *dados_->qyAchaPermisso;
    // Closed first, so that reopening runs the query with the new parameter.
    q.fechar();
    q.setParametro(QStringLiteral("pidpermisso"), Globais::IdPermissoAtual);
    q.abrir();
}

void Inicializacao::Integra()
{
    dados_->IntegraTarvelon();
}

// The constant false lets a step record its result, clean up and stop the sequence in one return
// statement.
bool Inicializacao::encerra(Resultado resultado)
{
    resultado_ = resultado;
    splash_.reset();
    janela_.reset();
    dados_->ConexaoBD.fecha();
    return false;
}

Inicializacao::Resultado Inicializacao::falha(const QString& texto)
{
    // The operator reads the error before the picture, window and connection are taken down.
    Mensagens::erro(texto, TituloAplicacao);
    encerra(Resultado::Falhou);
    return resultado_;
}
