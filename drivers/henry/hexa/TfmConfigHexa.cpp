/*
 * Builds a two-page settings form over a tbconfighexa row and turns its four operations, reading
 * and sending the settings or the employer, into one request text each. troca carries that text
 * through a driver window made by criaDriver and returns the window's outcome, with the reply
 * lines when the caller wants them. The column map decides which keys a settings read asks for,
 * while the keys sent are one fixed list. The Morvenza dialog reuses all of this with its own map,
 * biometric options and driver.
 */
#include "drivers/henry/hexa/TfmConfigHexa.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"
#include "drivers/henry/hexa/ComandosHexa.h"
#include "drivers/henry/hexa/TfHexa.h"
#include "drivers/henry/hexa/TfMorvenza.h"
#include "drivers/henry/hexa/TfSFAdvance.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// Keys read, in the order RC asks for them, and their columns.
QList<ColunasConfiguracao::Chave> lidas(bool comVersao)
{
    QList<ColunasConfiguracao::Chave> chaves = {
        {"LEITOR_VER_DIG", "leitor_ver_dig"},
        {"TAM_BOB", "tam_bob"},
        {"EVENTO_ON", "evento_on"},
        {"NR_REP", "nr_rep"},
        {"LEITOR_CARTAO", "leitor_cartao"},
        {"LEITOR_BIOMETRIA", "leitor_biometria"},
        {"MODELO", "modelo"},
        {"ID_SOFTWARE", "id_software"},
        {"VERSAO_PRODUTO", "versao_produto"},
        {"IP", "ip"},
        {"MASC_SUBREDE", "masc_subrede"},
        {"DNS", "dns"},
        {"GATEWAY", "gateway"},
        {"MAC", "mac"},
        {"PORTA_TCP", "porta_tcp"},
        {"VEL_SERIAL", "vel_serial"},
        {"TIPO_COM", "tipo_com"},
        {"CON_SEGURA", "con_segura"},
        {"IP_CON_SEGURA", "ip_con_segura"},
        {"DHCP", "dhcp"},
        {"MODE", "mode"},
        {"IP_SERVER", "ip_server"},
        {"SERVER_PORT", "server_port"},
        {"HOSTNAME", "hostname"},
    };
    // Both maps come from the one list above, so a key added there is asked of Hexa and Morvenza
    // clocks alike; only VERSAO_PRODUTO is taken out. qstrcmp compares the text, where == between
    // plain C strings would compare addresses.
    if (!comVersao)
        chaves.removeIf(
            [](const ColunasConfiguracao::Chave& c) { return qstrcmp(c.chave, "VERSAO_PRODUTO") == 0; });
    return chaves;
}

const ColunasConfiguracao& colunasHexa()
{
    // Built on the first call and kept until the program ends, which is what lets a dialog hold a
    // reference to it in colunas_.
    static const ColunasConfiguracao mapa(QStringLiteral("tbconfighexa"), lidas(true));
    return mapa;
}

const ColunasConfiguracao& colunasMorvenza()
{
    static const ColunasConfiguracao mapa(QStringLiteral("tbconfighexa"), lidas(false));
    return mapa;
}

// Keys sent, in the order EC sends them, and their columns.
const QList<QPair<const char*, const char*>>& EnviadasHexa()
{
    // Of the 24 keys in the full read list, these 13 go back to the clock. The columns shown
    // read-only in the form, such as nr_rep and modelo, are left out, so sending does not try to
    // change them. A new editable field needs an entry here as well as in lidas, or its value
    // stays in the database.
    static const QList<QPair<const char*, const char*>> chaves = {
        {"LEITOR_VER_DIG", "leitor_ver_dig"},
        {"TAM_BOB", "tam_bob"},
        {"EVENTO_ON", "evento_on"},
        {"IP", "ip"},
        {"MASC_SUBREDE", "masc_subrede"},
        {"DNS", "dns"},
        {"GATEWAY", "gateway"},
        {"MAC", "mac"},
        {"PORTA_TCP", "porta_tcp"},
        {"VEL_SERIAL", "vel_serial"},
        {"TIPO_COM", "tipo_com"},
        {"CON_SEGURA", "con_segura"},
        {"IP_CON_SEGURA", "ip_con_segura"},
    };
    return chaves;
}

TfmConfigREP::Opcoes opcoes(std::initializer_list<std::pair<const char*, const char*>> itens)
{
    TfmConfigREP::Opcoes lista;
    // Items are written value first, but an option takes its text first, so the two swap places:
    // {"M", "Suprema"} becomes (Suprema, M). The texts hold accents and are decoded as UTF-8; the
    // values are plain ASCII, for which Latin-1 is enough.
    for (const auto& [valor, texto] : itens)
        lista.append({QString::fromUtf8(texto), QString::fromLatin1(valor)});
    return lista;
}

} // namespace

TfmConfigHexa::TfmConfigHexa(QWidget* parent)
    : TfmConfigHexa(QStringLiteral("fmConfigHexa"), QStringLiteral("Configurações Hexa"), colunasHexa(),
                    opcoes({{"M", "Suprema"}, {"D", "Desabilitado"}, {"B", "B"}, {"H", "Verde"}}), parent)
{
}

// Common to both dialogs. colunas_ is a reference, so the map passed in has to outlive the dialog;
// the two public constructors pass function statics.
TfmConfigHexa::TfmConfigHexa(const QString& nome, const QString& caption, const ColunasConfiguracao& colunas,
                             const Opcoes& leitoresBiometria, QWidget* parent)
    : TfmConfigREP(nome, caption, QStringLiteral("tbconfighexa"), parent), colunas_(colunas)
{
    QFormLayout* geral = novaAba(QStringLiteral("tsGeral"), QStringLiteral("Geral"));
    somenteLeitura(texto(geral, QStringLiteral("Número REP:"), QStringLiteral("nr_rep"), 17));
    somenteLeitura(lista(geral, QStringLiteral("Leitora de cartão:"), QStringLiteral("leitor_cartao"),
                         opcoes({{"R", "Barras, Proximidade e Mifare"},
                                 {"O", "Barras e Mifare"},
                                 {"B", "Código de Barras"},
                                 {"W", "Proximidade"},
                                 {"M", "Mifare"},
                                 {"N", "Nenhum"},
                                 {"H", "Proximidade e barras"}})));
    somenteLeitura(lista(geral, QStringLiteral("Leitora de biometria:"), QStringLiteral("leitor_biometria"),
                         leitoresBiometria));
    somenteLeitura(texto(geral, QStringLiteral("Modelo:"), QStringLiteral("modelo"), 20));
    somenteLeitura(
        texto(geral, QStringLiteral("Identificador do software:"), QStringLiteral("id_software"), 20));
    // Neither key list has this column, so the RC and EC requests do not name it.
    somenteLeitura(texto(geral, QStringLiteral("Chave pública:"), QStringLiteral("chave_publica"), 100));
    texto(geral, QStringLiteral("Tamanho da bobina"), QStringLiteral("tam_bob"), 5);
    marca(geral, QStringLiteral("Leitoras verificam digital"), QStringLiteral("leitor_ver_dig"),
          QStringLiteral("H"), QStringLiteral("D"));

    QFormLayout* comunicacao = novaAba(QStringLiteral("tsComunicacao"), QStringLiteral("Comunicação"));
    enderecoIP(comunicacao, QStringLiteral("IP"), QStringLiteral("ip"));
    enderecoIP(comunicacao, QStringLiteral("Máscara de subrede"), QStringLiteral("masc_subrede"));
    enderecoIP(comunicacao, QStringLiteral("DNS"), QStringLiteral("dns"));
    enderecoIP(comunicacao, QStringLiteral("Gateway"), QStringLiteral("gateway"));
    mac(comunicacao, QStringLiteral("MAC"), QStringLiteral("mac"));
    texto(comunicacao, QStringLiteral("Porta de comunicação TCP/IP"), QStringLiteral("porta_tcp"), 5);
    lista(comunicacao, QStringLiteral("Velocidade da serial"), QStringLiteral("vel_serial"),
          opcoes({{"9600", "9600"}, {"115200", "115200"}}));
    lista(comunicacao, QStringLiteral("Tipo de comunicação"), QStringLiteral("tipo_com"),
          opcoes({{"S", "Serial"}, {"T", "Tcp/IP"}}));
    lista(comunicacao, QStringLiteral("Conexão segura"), QStringLiteral("con_segura"),
          opcoes({{"H", "Habilitado"}, {"D", "Desabilitado"}}));
    enderecoIP(comunicacao, QStringLiteral("IP conexão segura"), QStringLiteral("ip_con_segura"));
}

void TfmConfigHexa::novaLinha(Dataset& linha)
{
    linha.setCampo(QStringLiteral("login"), ler(dmDados->ArquivoIni, Chaves::LoginConfigHexa));
}

std::unique_ptr<TfHexa> TfmConfigHexa::criaDriver()
{
    // Only an exact SFADV, after trimming, gets the SF Advance window; any other type, an empty
    // one included, falls through to plain Hexa.
    if (coletor().texto(QStringLiteral("tipoequipamento")).trimmed() == Modelo::SFADV)
        return std::make_unique<TfSFAdvance>(this);
    return std::make_unique<TfHexa>(this);
}

// Runs one request from start to end with the connection data of the clock's row. `linhas` stays
// null for the sending operations, which need only the outcome.
Retorno TfmConfigHexa::troca(const QString& requisicao, QStringList* linhas)
{
    const Dataset& relogio = coletor();
    bool ok = false;
    // toInt clears ok for empty text, for letters and for a number too big for int: " 3000 " gives
    // 3000, "3000a" is refused. The check comes first, so a refusal creates no driver and leaves
    // Globais::DadosComando as it was.
    const int porta = relogio.texto(QStringLiteral("portaip")).trimmed().toInt(&ok);
    if (!ok)
        throw ErroSistema(QStringLiteral("A porta do relógio não é um número inteiro; nada foi enviado."));
    const std::unique_ptr<TfHexa> driver = criaDriver();
    // The request is handed over through this global and not as an argument, so it has to be set
    // before exec(). A second request started in between would replace it.
    Globais::DadosComando = requisicao;
    driver->ConfiguraConexao(relogio.texto(QStringLiteral("ip")).trimmed(), porta,
                             relogio.texto(QStringLiteral("loginhexa")),
                             relogio.texto(QStringLiteral("senhahexa")));
    driver->exec();
    // The lines and the outcome are taken from the driver while it still exists; it is destroyed
    // when this method returns.
    if (linhas)
        *linhas = driver->mmRetorno();
    return driver->retorno();
}

Retorno TfmConfigHexa::leConfiguracoes(QStringList& linhas)
{
    // The keys come from the dialog's own map, so a Morvenza clock is asked for one key fewer
    // without overriding this method.
    return troca(Hexa::RequisicaoLeConfiguracoes(colunas_.chaves()), &linhas);
}

Retorno TfmConfigHexa::enviaConfiguracoes()
{
    // Unlike the read, the list here does not depend on the model: Hexa, SF Advance and Morvenza
    // clocks are sent the same keys, with the values that valores gathers for their columns.
    return troca(Hexa::RequisicaoConfiguracoes(valores(EnviadasHexa())));
}

Retorno TfmConfigHexa::leEmpregador(QStringList& linhas)
{
    return troca(Hexa::RequisicaoLeEmpregador(), &linhas);
}

Retorno TfmConfigHexa::enviaEmpregador(const Prisma::Empregador& empregador)
{
    return troca(Hexa::RequisicaoEmpregador(empregador));
}

TfmConfigMorvenza::TfmConfigMorvenza(QWidget* parent)
    : TfmConfigHexa(QStringLiteral("fmConfigMorvenza"), QStringLiteral("Configurações Morvenza"),
                    colunasMorvenza(), opcoes({{"M", "Módulo biométrico"}, {"D", "Desabilitado"}}), parent)
{
}

// Reached through troca, once the dialog is fully built. A call from the base constructor would
// still get the Hexa version, since virtual calls there do not reach derived classes.
std::unique_ptr<TfHexa> TfmConfigMorvenza::criaDriver()
{
    return std::make_unique<TfMorvenza>(this);
}
