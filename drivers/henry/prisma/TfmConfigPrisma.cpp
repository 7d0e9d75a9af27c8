/*
 * Builds the settings pages of a Prisma clock and carries out its four exchanges, reading and
 * sending the settings and the employer. One table pairs the protocol keys with columns of
 * tbconfigprisma; it drives both the values sent and, with one read-only key added, the column map
 * given to the base dialog. The column names given to the fields in the constructor must agree
 * with that table. Each exchange goes through troca, which runs a modal driver window and hands
 * back its result and, when asked, its status lines.
 */
#include "drivers/henry/prisma/TfmConfigPrisma.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "drivers/henry/prisma/TfmPrisma.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// Key sent, column kept, in the order EC sends them.
const QList<QPair<const char*, const char*>>& Enviadas()
{
    // A new setting to be sent needs a pair here and a field with the same column in the
    // constructor; to be read as well, its key must also be in ChavesLidas. The position in the
    // list is the position in the EC data.
    static const QList<QPair<const char*, const char*>> chaves = {
        {"CORTE_PAPEL", "corte_papel"},
        {"VOLUME", "volume"},
        {"MSG_DISPLAY", "msg_display"},
        {"HAB_TECLADO", "hab_teclado"},
        {"BEEP_TECLADO", "beep_teclado"},
        {"GER_INTELIGENTE", "ger_inteligente"},
        {"SENHA_MENU", "senha_menu"},
        {"LAYOUT_TECLADO_USB", "layout_teclado_usb"},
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
        {"DSP_SENSIBILIDADE", "dsp_sensibilidade"},
        {"DSP_SEGURANCA", "dsp_seguranca"},
        {"DSP_QLDE_IMG", "dsp_qlde_img"},
        {"DSP_MODO_RAPIDO", "dsp_modo_rapido"},
        {"MIN_BIO_QUALITY", "min_bio_quality"},
        {"AUTO_ON", "auto_on"},
        {"1:N", "dig1_n"},
        {"LUMINOSIDADE", "luminosidade"},
    };
    return chaves;
}

// The pair shared by the on/off settings: the text shown first, then the letter stored.
TfmConfigREP::Opcoes habilitado()
{
    return {{QStringLiteral("Habilitado"), QStringLiteral("H")},
            {QStringLiteral("Desabilitado"), QStringLiteral("D")}};
}

// Digits 0 to `maior` shown, their character codes (48 on) stored.
TfmConfigREP::Opcoes digitosDSP(int maior)
{
    // The bound is inclusive, so digitosDSP(3) gives four options, "0" to "3", with the values 48
    // to 51. The sum of a character and an int is an int, so a number is stored and not a
    // character.
    TfmConfigREP::Opcoes opcoes;
    for (int i = 0; i <= maior; ++i)
        opcoes.append({QString::number(i), u'0' + i});
    return opcoes;
}

} // namespace

// The adjacent literals join into one string, so the "]" ending each piece but the last is what
// separates its last key from the first of the next piece. Some keys asked for, such as MODELO and
// STATUS_ON, have no column in colunas().
const QString TfmConfigPrisma::ChavesLidas = QStringLiteral(
    "NR_EQUIP]CORTE_PAPEL]VOLUME]STATUS_ON]EVENTO_ON]MSG_DISPLAY]HAB_TECLADO]MODELO]BEEP_TECLADO]"
    "GER_INTELIGENTE]SENHA_MENU]LAYOUT_TECLADO_USB]NR_REP]LEITOR_CARTAOLEITOR_BIOMETRIA]IP]MASC_SUBREDE]"
    "DNS]GATEWAY]MAC]PORTA_TCP]VEL_SERIAL]TIPO_COM]CON_SEGURA]IP_CON_SEGURA]DSP_SENSIBILIDADE]"
    "DSP_SEGURANCA]DSP_QLDE_IMG]DSP_MODO_RAPIDO]MIN_BIO_QUALITY]AUTO_ON]1:N]LUMINOSIDADE");

TfmConfigPrisma::TfmConfigPrisma(QWidget* parent)
    : TfmConfigREP(QStringLiteral("fmConfigPrisma"), QStringLiteral("Configurações Prisma"),
                   QStringLiteral("tbconfigprisma"), parent)
{
    QFormLayout* geral = novaAba(QStringLiteral("tsGeral"), QStringLiteral("Geral"));
    // The clock's own number is shown but cannot be edited, in line with NR_REP being mapped for
    // reading and left out of Enviadas().
    somenteLeitura(texto(geral, QStringLiteral("Número REP:"), QStringLiteral("nr_rep"), 17));
    lista(geral, QStringLiteral("Tipo de corte do papel"), QStringLiteral("corte_papel"),
          {{QStringLiteral("Total"), QStringLiteral("T")}, {QStringLiteral("Parcial"), QStringLiteral("P")}});
    // The volume is stored as a number from 1 to 9, unlike the lists that store letters.
    Opcoes volumes;
    for (int i = 1; i <= 9; ++i)
        volumes.append({QString::number(i), i});
    lista(geral, QStringLiteral("Volume"), QStringLiteral("volume"), volumes);
    texto(geral, QStringLiteral("Mensagem do display"), QStringLiteral("msg_display"), 16);
    lista(geral, QStringLiteral("Habilitar teclado"), QStringLiteral("hab_teclado"), habilitado());
    lista(geral, QStringLiteral("Som ao digitar"), QStringLiteral("beep_teclado"), habilitado());
    lista(geral, QStringLiteral("Gerenciamento inteligente"), QStringLiteral("ger_inteligente"),
          habilitado());
    // Digits are hidden while typed; the echo mode changes only the display, not the text held by
    // the field.
    numero(geral, QStringLiteral("Senha do menu"), QStringLiteral("senha_menu"), 6)
        ->setEchoMode(QLineEdit::Password);
    lista(geral, QStringLiteral("Layout do teclado usb"), QStringLiteral("layout_teclado_usb"),
          {{QStringLiteral("ABNT2"), QStringLiteral("A")}, {QStringLiteral("USA"), QStringLiteral("U")}});

    QFormLayout* comunicacao = novaAba(QStringLiteral("tsComunicacao"), QStringLiteral("Comunicação"));
    enderecoIP(comunicacao, QStringLiteral("IP"), QStringLiteral("ip"));
    enderecoIP(comunicacao, QStringLiteral("Máscara de subrede"), QStringLiteral("masc_subrede"));
    enderecoIP(comunicacao, QStringLiteral("DNS"), QStringLiteral("dns"));
    enderecoIP(comunicacao, QStringLiteral("Gateway"), QStringLiteral("gateway"));
    mac(comunicacao, QStringLiteral("MAC"), QStringLiteral("mac"));
    numero(comunicacao, QStringLiteral("Porta de comunicação TCP/IP"), QStringLiteral("porta_tcp"), 5);
    // Speeds are stored as text equal to what is shown, not as numbers.
    lista(comunicacao, QStringLiteral("Velocidade da serial"), QStringLiteral("vel_serial"),
          {{QStringLiteral("9600"), QStringLiteral("9600")},
           {QStringLiteral("19200"), QStringLiteral("19200")},
           {QStringLiteral("57600"), QStringLiteral("57600")},
           {QStringLiteral("115200"), QStringLiteral("115200")}});
    lista(comunicacao, QStringLiteral("Tipo de comunicação"), QStringLiteral("tipo_com"),
          {{QStringLiteral("Serial"), QStringLiteral("S")},
           {QStringLiteral("Serial 485"), QStringLiteral("Q")},
           {QStringLiteral("Tcp/IP"), QStringLiteral("T")},
           {QStringLiteral("Wi-fi"), QStringLiteral("W")},
           {QStringLiteral("GPRS"), QStringLiteral("G")}});
    lista(comunicacao, QStringLiteral("Conexão segura"), QStringLiteral("con_segura"), habilitado());
    enderecoIP(comunicacao, QStringLiteral("IP conexão segura"), QStringLiteral("ip_con_segura"));

    QFormLayout* biometria = novaAba(QStringLiteral("tsBiometria"), QStringLiteral("Biometria"));
    // The DSP lists store character codes: choosing "7" here stores 55. Comparing the column with
    // the digit shown would therefore fail.
    lista(biometria, QStringLiteral("Sensibilidade do DSP"), QStringLiteral("dsp_sensibilidade"),
          digitosDSP(7));
    lista(biometria, QStringLiteral("Segurança do DSP"), QStringLiteral("dsp_seguranca"), digitosDSP(7));
    lista(biometria, QStringLiteral("Qualidade da imagem"), QStringLiteral("dsp_qlde_img"), digitosDSP(3));
    lista(biometria, QStringLiteral("Modo rápido"), QStringLiteral("dsp_modo_rapido"), digitosDSP(7));
    numero(biometria, QStringLiteral("Qualidade mínima para cadastro (%)"), QStringLiteral("min_bio_quality"),
           3);
    lista(biometria, QStringLiteral("Autoon"), QStringLiteral("auto_on"), habilitado());
    lista(biometria, QStringLiteral("Verificação 1:N"), QStringLiteral("dig1_n"), habilitado());
    lista(
        biometria, QStringLiteral("Luminosidade"), QStringLiteral("luminosidade"),
        {{QStringLiteral("Interno"), QStringLiteral("I")}, {QStringLiteral("Externo"), QStringLiteral("E")}});
}

const ColunasConfiguracao& TfmConfigPrisma::colunas() const
{
    // Built by the lambda on the first call and kept for the life of the program, so the reference
    // returned stays valid and all dialogs of this class share one map.
    static const ColunasConfiguracao mapa = [] {
        QList<ColunasConfiguracao::Chave> chaves;
        for (const auto& [chave, coluna] : Enviadas())
            chaves.append(ColunasConfiguracao::Chave{chave, coluna});
        // Added here and not in Enviadas(), so that a reply can fill nr_rep while EC never sends
        // it.
        chaves.append(ColunasConfiguracao::Chave{"NR_REP", "nr_rep"});
        return ColunasConfiguracao(QStringLiteral("tbconfigprisma"), chaves);
    }();
    return mapa;
}

// Blocks until the exchange ends, since exec() is modal. The result is returned by value because
// the driver window it comes from is destroyed on leaving.
Retorno TfmConfigPrisma::troca(const QString& comando, const QString& dados, QStringList* linhas)
{
    TfmPrisma driver(this);
    // Must be set before exec(), during which the driver reads it. It is global, so each exchange
    // overwrites what the previous one left.
    Globais::DadosComando = dados;
    // A port that is not a number becomes 0 through toInt(), which TrocaPrisma rejects as outside
    // 1 to 65535, so the exchange ends with code -1 without a connection attempt.
    driver.AbreComunicacao(coletor().texto(QStringLiteral("ip")).trimmed(),
                           coletor().texto(QStringLiteral("portaip")).trimmed().toInt(), comando);
    driver.exec();
    // The lines are copied after a failed exchange too; the caller has to look at the Retorno
    // before relying on them.
    if (linhas)
        *linhas = driver.mmStatus();
    return driver.retorno();
}

Retorno TfmConfigPrisma::leConfiguracoes(QStringList& linhas)
{
    return troca(QStringLiteral("RC"), ChavesLidas, &linhas);
}

Retorno TfmConfigPrisma::enviaConfiguracoes()
{
    // NR_EQUIP is not in Enviadas() and has no field, so it is put in front with the fixed value
    // 1, in the key[value] form.
    const QString dados = QStringLiteral("NR_EQUIP[1]") + Prisma::DadosConfiguracoes(valores(Enviadas()));
    return troca(QStringLiteral("EC"), dados);
}

Retorno TfmConfigPrisma::leEmpregador(QStringList& linhas)
{
    // Empty data is passed on purpose: it clears whatever an earlier command left in DadosComando.
    return troca(QStringLiteral("RE"), {}, &linhas);
}

Retorno TfmConfigPrisma::enviaEmpregador(const Prisma::Empregador& empregador)
{
    return troca(QStringLiteral("EE"), Prisma::DadosEmpregador(empregador));
}
