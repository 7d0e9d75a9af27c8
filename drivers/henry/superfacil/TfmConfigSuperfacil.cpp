/*
 * Builds the settings window of a Superfacil clock and runs its exchanges with the clock. The
 * widgets are bound by column name to the clock's tbconfigrepsup row. Every command goes through
 * troca, which leaves the data in a global, runs the driver window until it closes and then
 * collects its result. Reading the settings takes two steps that share one driver: leConfiguracoes
 * creates it and depoisDeReceber uses it again for the web page. Exportar and Importar pass the
 * REP number, MAC and company through a ".rep" file instead.
 */
#include "drivers/henry/superfacil/TfmConfigSuperfacil.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/ArquivoParaGravar.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "drivers/henry/superfacil/ArquivoREP.h"
#include "drivers/henry/superfacil/TfmSuperFacilREP.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The tables below give the stored value first and the shown text second; the list takes them the
// other way round. The text is decoded as UTF-8 and may have accents, while the value is read as
// Latin-1.
TfmConfigREP::Opcoes opcoes(std::initializer_list<std::pair<const char*, const char*>> itens)
{
    TfmConfigREP::Opcoes lista;
    for (const auto& [valor, texto] : itens)
        lista.append({QString::fromUtf8(texto), QString::fromLatin1(valor)});
    return lista;
}

} // namespace

// The keys asked of the clock, separated by "]". Each one also needs its entry in colunas(), which
// ties the key to a column; NR_REP is asked twice, so the 20 entries name 19 keys.
const QString TfmConfigSuperfacil::ChavesLidas =
    QStringLiteral("NR_REP]CORTE_PAPEL]TAM_BOB]SENHA_MENU]NR_REP]LEITOR_CARTAO]LEITOR_BIOMETRIA]DHCP]IP]"
                   "MASC_SUBREDE]DNS]GATEWAY]MAC]PORTA_TCP]VEL_SERIAL]TIPO_COM]CON_SEGURA]IP_CON_SEGURA]"
                   "IP_SERVIDOR]MODO");

// The last argument of each field is its column in tbconfigrepsup. The columns leitor_cartao,
// leitor_biometria, dhcp and ip_servidor are read from the clock but have no widget here.
TfmConfigSuperfacil::TfmConfigSuperfacil(QWidget* parent)
    : TfmConfigREP(QStringLiteral("fmConfigSuperfacil"), QStringLiteral("Configurações Superfacil"),
                   QStringLiteral("tbconfigrepsup"), parent)
{
    QFormLayout* geral = novaAba(QStringLiteral("tsGeral"), QStringLiteral("Geral"));
    // The operator cannot type the REP number: it comes from the clock, its web page or an
    // imported file.
    somenteLeitura(texto(geral, QStringLiteral("Número REP:"), QStringLiteral("nr_rep"), 17));
    // The letters are what the column holds, and enviaConfiguracoes sends this one to the clock as
    // it stands.
    lista(geral, QStringLiteral("Tipo de corte do papel"), QStringLiteral("corte_papel"),
          opcoes({{"T", "Total"}, {"P", "Parcial"}}));
    texto(geral, QStringLiteral("Tamanho da bobina"), QStringLiteral("tam_bob"), 10);
    numero(geral, QStringLiteral("Senha do menu"), QStringLiteral("senha_menu"), 6)
        ->setEchoMode(QLineEdit::Password);
    texto(geral, QStringLiteral("Login"), QStringLiteral("login"), 20);
    auto* botoes = new QHBoxLayout;
    auto* exportar = new QPushButton(QStringLiteral("Exportar"), geral->parentWidget());
    exportar->setObjectName(QStringLiteral("btnExportar"));
    auto* importar = new QPushButton(QStringLiteral("Importar"), geral->parentWidget());
    importar->setObjectName(QStringLiteral("btnImportar"));
    botoes->addWidget(exportar);
    botoes->addWidget(importar);
    botoes->addStretch(1);
    geral->addRow(botoes);
    // Both actions can throw, on a file or on the database, so they run inside protegido and not
    // directly in the slot.
    connect(exportar, &QPushButton::clicked, this, [this] { protegido([this] { Exportar(); }); });
    connect(importar, &QPushButton::clicked, this, [this] { protegido([this] { Importar(); }); });

    QFormLayout* comunicacao = novaAba(QStringLiteral("tsComunicacao"), QStringLiteral("Comunicação"));
    enderecoIP(comunicacao, QStringLiteral("IP"), QStringLiteral("ip"));
    enderecoIP(comunicacao, QStringLiteral("Máscara de subrede"), QStringLiteral("masc_subrede"));
    enderecoIP(comunicacao, QStringLiteral("DNS"), QStringLiteral("dns"));
    enderecoIP(comunicacao, QStringLiteral("Gateway"), QStringLiteral("gateway"));
    mac(comunicacao, QStringLiteral("MAC"), QStringLiteral("mac"));
    texto(comunicacao, QStringLiteral("Porta de comunicação TCP/IP"), QStringLiteral("porta_tcp"), 10);
    lista(comunicacao, QStringLiteral("Velocidade da serial"), QStringLiteral("vel_serial"),
          opcoes({{"9600", "9600"}, {"115200", "115200"}}));
    lista(comunicacao, QStringLiteral("Tipo de comunicação"), QStringLiteral("tipo_com"),
          opcoes({{"S", "Serial"}, {"T", "Tcp/IP"}}));
    lista(comunicacao, QStringLiteral("Conexão segura"), QStringLiteral("con_segura"),
          opcoes({{"H", "Habilitado"}, {"D", "Desabilitado"}}));
    enderecoIP(comunicacao, QStringLiteral("IP conexão segura"), QStringLiteral("ip_con_segura"));
    lista(comunicacao, QStringLiteral("Modo"), QStringLiteral("modo"),
          opcoes({{"C", "Cliente"}, {"S", "Servidor"}}));
}

// Defined here because deleting the driver held by driverRC_ needs the complete type
// TfmSuperFacilREP.
TfmConfigSuperfacil::~TfmConfigSuperfacil() = default;

// Decides which ini keys supply the login and whether a menu password is preset.
bool TfmConfigSuperfacil::modelo671() const
{
    return coletor().texto(QStringLiteral("tipoequipamento")).trimmed() == Modelo::REPSUP671;
}

QString TfmConfigSuperfacil::loginNovo() const
{
    return modelo671() ? ler(dmDados->ArquivoIni, Chaves::LoginConfigSuperfacil671)
                       : ler(dmDados->ArquivoIni, Chaves::LoginConfigSuperfacil);
}

// Empty for the plain model, which ArquivoREP::Importa stores as NULL.
QString TfmConfigSuperfacil::senhaMenuNova() const
{
    return modelo671() ? ler(dmDados->ArquivoIni, Chaves::SenhaMenuSuperfacil671) : QString();
}

// Initial values of a settings row that does not exist yet. On the plain model senha_menu is not
// touched at all, so the row keeps whatever it has there. Importar passes the same two values for
// a row it has to create.
void TfmConfigSuperfacil::novaLinha(Dataset& linha)
{
    linha.setCampo(QStringLiteral("login"), loginNovo());
    if (modelo671())
        linha.setCampo(QStringLiteral("senha_menu"), senhaMenuNova());
}

// Maps the clock's key names to columns. The login is not among them, since it is not asked of the
// clock. The map is built on the first call and lives until the program ends, so the returned
// reference stays valid.
const ColunasConfiguracao& TfmConfigSuperfacil::colunas() const
{
    static const ColunasConfiguracao mapa(QStringLiteral("tbconfigrepsup"),
                                          {
                                              {"NR_REP", "nr_rep"},
                                              {"CORTE_PAPEL", "corte_papel"},
                                              {"TAM_BOB", "tam_bob"},
                                              {"SENHA_MENU", "senha_menu"},
                                              {"LEITOR_CARTAO", "leitor_cartao"},
                                              {"LEITOR_BIOMETRIA", "leitor_biometria"},
                                              {"DHCP", "dhcp"},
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
                                              {"IP_SERVIDOR", "ip_servidor"},
                                              {"MODO", "modo"},
                                          });
    return mapa;
}

Retorno TfmConfigSuperfacil::troca(TfmSuperFacilREP& driver, const QString& comando, const QString& dados,
                                   QStringList* linhas)
{
    // The driver's command data travels in this global, so it is set before the exchange opens.
    // Each call overwrites it, also with an empty text, so no command sees the data of the one
    // before.
    Globais::DadosComando = dados;
    driver.AbreComunicacao(coletor().texto(QStringLiteral("ip")).trimmed(),
                           coletor().texto(QStringLiteral("portaip")).trimmed().toInt(), comando);
    // Blocks until the driver window closes; the lines and the result are read only after that.
    driver.exec();
    // Callers that send and expect no lines leave the pointer null.
    if (linhas)
        *linhas = driver.mmStatus();
    return driver.retorno();
}

Retorno TfmConfigSuperfacil::leConfiguracoes(QStringList& linhas)
{
    // Kept in a member, unlike the drivers of the other commands, because depoisDeReceber needs
    // the same object after this function has returned.
    driverRC_ = std::make_unique<TfmSuperFacilREP>(this);
    return troca(*driverRC_, QStringLiteral("RC"), ChavesLidas, &linhas);
}

void TfmConfigSuperfacil::depoisDeReceber(Dataset& linha)
{
    // Requires a leConfiguracoes before it, since driverRC_ is used without a test. Moving the
    // driver out empties the member and destroys the window at the end of this function, also when
    // something throws.
    const std::unique_ptr<TfmSuperFacilREP> driver = std::move(driverRC_);
    driver->btnEnviarClick(linha.texto(QStringLiteral("login")), linha.texto(QStringLiteral("senha_menu")));
    // The number found on the web page replaces the one received with the settings. If the page
    // was not read, the received one stays and the operator is told.
    if (driver->PaginaWebLida)
        linha.setCampo(QStringLiteral("nr_rep"), driver->NumeroREPWeb);
    else
        Mensagens::informacao(
            QStringLiteral("A página do equipamento não foi lida; o Número REP fica o recebido "
                           "nas configurações."));
}

// Sends only two settings, a fixed NR_EQUIP and the paper cut. The other fields of the window are
// not sent by this command.
Retorno TfmConfigSuperfacil::enviaConfiguracoes()
{
    TfmSuperFacilREP driver(this);
    return troca(driver, QStringLiteral("EC"),
                 Prisma::DadosConfiguracoes(
                     {{QStringLiteral("NR_EQUIP"), QStringLiteral("1")},
                      {QStringLiteral("CORTE_PAPEL"), tbConfig().texto(QStringLiteral("corte_papel"))}}));
}

Retorno TfmConfigSuperfacil::leEmpregador(QStringList& linhas)
{
    TfmSuperFacilREP driver(this);
    // The command takes no data; the empty text also clears what an earlier command left in the
    // global.
    return troca(driver, QStringLiteral("RE"), {}, &linhas);
}

Retorno TfmConfigSuperfacil::enviaEmpregador(const Prisma::Empregador& empregador)
{
    TfmSuperFacilREP driver(this);
    return troca(driver, QStringLiteral("EE"), Prisma::DadosEmpregador(empregador));
}

void TfmConfigSuperfacil::Exportar()
{
    const std::optional<QString> arquivo =
        EscolheArquivoNovoOuSubstituido(this, {QStringLiteral("Exportar"), {}, {QStringLiteral("*.rep")}, QStringLiteral("rep")});
    // The operator gave up the choice of a file; nothing is written and no message appears.
    if (!arquivo)
        return;
    // The content comes from the database rows, not from the widgets. Either call may throw, so
    // the message below appears only once the file is complete.
    ArquivoREP::Grava(*arquivo, ArquivoREP::DoRelogio(*dmDados, IdColetor()));
    Mensagens::informacao(QStringLiteral("Arquivo gerado com sucesso!"));
}

void TfmConfigSuperfacil::Importar()
{
    QFileDialog OpenDialog1(this, QStringLiteral("Importar"));
    OpenDialog1.setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1.setNameFilter(QStringLiteral("*.rep"));
    OpenDialog1.setFileMode(QFileDialog::ExistingFile);
    // ExistingFile allows a single choice, so the first selected file is the one the operator
    // meant.
    if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty())
        return;
    const QString arquivo = OpenDialog1.selectedFiles().constFirst();
    // Reading comes before any write: a refused file throws here, and neither the operator's edits
    // nor the database have changed.
    const ArquivoREP::Conteudo conteudo = ArquivoREP::Le(arquivo);
    // What the operator typed is kept: saved with the imported values, not read over.
    gravaEdicao();
    // The login and password count only if the clock still has no settings row.
    ArquivoREP::Importa(*dmDados, IdColetor(), conteudo, loginNovo(), senhaMenuNova());
    // Importa wrote straight to the tables, so the row held by the window is out of date and is
    // read again.
    releLinha();
    // The import may also have linked another company to the clock, so the employer shown is
    // renewed too.
    atualizaEmpregador();
}
