/*
 * Builds the endpoint and JSON body of each clock request, sends it through posta and turns the
 * raw answer into a TRespostaControlid671 with the rule for that kind of call. AbreConexao has to
 * run first: it sets URLBase, which posta puts before every endpoint, and on success Sessao. Some
 * calls read Sessao themselves, while the writes, the user count and the AFD use the session
 * passed as an argument. The time limits, the certificate and the cancel go straight to the one
 * EnviaPost that all requests share.
 */
#include "drivers/vendor/controlid671/OperacoesID671.h"

#include "core/util/JsonOrdenado.h"
#include "platform/controlid671/EnviaPost.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Controlid671;

namespace {

// The body of reads that take no parameters, and of an AFD request without a starting NSR.
const QByteArray ObjetoVazio = QByteArrayLiteral("{}");

// The items must already be JSON text separated by commas, since only the brackets are added:
// "1,2" becomes the array [1,2] under the key.
QByteArray ComLista(const char* chave, const QByteArray& itens)
{
    return JsonOrdenado().valor(chave, '[' + itens + ']').objeto();
}

} // namespace

OperacoesID671::OperacoesID671() : post_(std::make_unique<EnviaPost>()) {}

OperacoesID671::~OperacoesID671() = default;

QString OperacoesID671::Endereco(const QString& ip, int porta)
{
    const QString endereco = ip.trimmed();
    // Port 8443 adds ":8443"; 443, 0 and negative ports add nothing, because an https URL already
    // implies 443.
    return porta <= 0 || porta == PortaHttps ? endereco : endereco + u':' + QString::number(porta);
}

void OperacoesID671::DefineCertificado(const QString& impressao)
{
    post_->definePino(impressao);
}

void OperacoesID671::DefineTempo(int milissegundos)
{
    post_->defineTempo(milissegundos);
}

void OperacoesID671::DefineTempoAFD(int milissegundos)
{
    post_->defineTempoLongo(milissegundos);
}

void OperacoesID671::DefineControleCancelamento(QWidget* controle)
{
    post_->defineControleCancelamento(controle);
}

void OperacoesID671::Cancela()
{
    post_->cancela();
}

void OperacoesID671::RenovaConexao()
{
    post_->renova();
}

// This and LoginFeito do nothing here, so the requests also work without a window; a subclass
// overrides them to show progress.
void OperacoesID671::MostraStatus(const QString&) {}

void OperacoesID671::LoginFeito() {}

RespostaPost OperacoesID671::posta(const QString& endpoint, const QString& sessao, const QByteArray& corpo,
                                   EnviaPost::Duracao duracao)
{
    // The session comes from the clock: encoded, it stays one query value.
    QString url = URLBase + endpoint;
    // Only an endpoint ending in "=" takes the session, so "login.fcgi" goes out without one. A
    // session "a+b" is sent as "a%2Bb".
    if (endpoint.endsWith(u'='))
        url += QString::fromLatin1(QUrl::toPercentEncoding(sessao));
    return post_->envia(url, corpo, duracao);
}

TRespostaControlid671 OperacoesID671::AbreConexao(const QString& ip, const QString& login,
                                                  const QString& senha)
{
    MostraStatus(QStringLiteral("Realizando login..."));
    // Set before the post because posta reads it, and it keeps the new address even when the login
    // fails. The address may already carry a port, as Endereco returns it.
    URLBase = QStringLiteral("https://") + ip.trimmed() + u'/';
    const QByteArray corpo = JsonOrdenado().texto("login", login).texto("password", senha).objeto();
    const TRespostaControlid671 resposta = RegraLogin(posta(QStringLiteral("login.fcgi"), {}, corpo));
    // A failed login leaves the previous Sessao in place. On success Mensagem is the session
    // itself, so it must not be shown or logged as a text.
    if (resposta.Sucesso) {
        Sessao = resposta.Mensagem;
        LoginFeito();
    }
    return resposta;
}

// The users come joined by commas and without brackets, which ComLista adds; AtualizaColaboradores
// takes them the same way.
TRespostaControlid671 OperacoesID671::EnviaColaboradores(const QByteArray& usuarios, const QString& sessao)
{
    return RegraEscrita(
        posta(QStringLiteral("add_users.fcgi?mode=671&session="), sessao, ComLista("users", usuarios)));
}

TRespostaControlid671 OperacoesID671::AtualizaColaboradores(const QByteArray& usuarios, const QString& sessao)
{
    return RegraEscrita(
        posta(QStringLiteral("update_users.fcgi?mode=671&session="), sessao, ComLista("users", usuarios)));
}

TRespostaControlid671 OperacoesID671::ExcluiColaboradores(const QString& sessao, qint64 id)
{
    // The list carries the bare number and not a user object: id 123 goes as [123].
    return RegraEscrita(posta(QStringLiteral("remove_users.fcgi?mode=671&session="), sessao,
                              ComLista("users", QByteArray::number(id))));
}

TRespostaControlid671 OperacoesID671::RecebeColaboradores(int deslocamento)
{
    // One page of at most 100 users, with their templates. The caller moves the offset (0, 100,
    // 200) and decides when to stop.
    const QByteArray corpo =
        JsonOrdenado().numero("limit", 100).numero("offset", deslocamento).logico("templates", true).objeto();
    return RegraLeitura(posta(QStringLiteral("load_users.fcgi?session="), Sessao, corpo));
}

TRespostaControlid671 OperacoesID671::ContaColaboradores(const QString& sessao)
{
    return RegraLeitura(posta(QStringLiteral("count_users.fcgi?session="), sessao, ObjetoVazio));
}

TRespostaControlid671 OperacoesID671::VerificaSessao()
{
    // This check posts an empty body, where the other reads send a JSON object.
    TRespostaControlid671 resposta =
        RegraLeitura(posta(QStringLiteral("session_is_valid.fcgi?session="), Sessao, QByteArray()));
    if (!resposta.Sucesso)
        return resposta;
    const QJsonValue valida = QJsonDocument::fromJson(resposta.Mensagem.toUtf8())
                                  .object()
                                  .value(QStringLiteral("session_is_valid"));
    // A missing or non-boolean field counts as not valid. Sucesso false with Codigo 0 therefore
    // means the clock answered that the session is not valid, while a request that failed returned
    // above with a code other than 0.
    resposta.Sucesso = valida.toBool(false);
    resposta.Codigo = 0;
    return resposta;
}

TRespostaControlid671 OperacoesID671::RecebeEmpregador()
{
    MostraStatus(QStringLiteral("Recebendo empregador"));
    return RegraLeitura(posta(QStringLiteral("load_company.fcgi?session="), Sessao, ObjetoVazio));
}

TRespostaControlid671 OperacoesID671::EnviaEmpregador(const QByteArray& empresa, const QString& sessao)
{
    // The company is inserted as ready JSON, so the caller must pass a complete object.
    return RegraEscrita(posta(QStringLiteral("edit_company.fcgi?mode=671&session="), sessao,
                              JsonOrdenado().valor("company", empresa).objeto()));
}

TRespostaControlid671 OperacoesID671::EnviaDataHora(const QByteArray& corpo, const QString& sessao)
{
    MostraStatus(QStringLiteral("Enviando data/hora"));
    // The body is sent exactly as received; the caller builds the whole object.
    return RegraEscrita(posta(QStringLiteral("set_system_date_time.fcgi?mode=671&session="), sessao, corpo));
}

TRespostaControlid671 OperacoesID671::RecebeDataHora()
{
    MostraStatus(QStringLiteral("Lendo data/hora..."));
    return RegraLeitura(posta(QStringLiteral("get_system_date_time.fcgi?session="), Sessao, ObjetoVazio));
}

TRespostaControlid671 OperacoesID671::LeInfoSistema()
{
    return RegraLeitura(posta(QStringLiteral("get_system_information.fcgi?session="), Sessao, ObjetoVazio));
}

TRespostaControlid671 OperacoesID671::LeInfoREP()
{
    MostraStatus(QStringLiteral("Obtendo informações do REP"));
    return RegraLeitura(posta(QStringLiteral("get_about.fcgi?session="), Sessao, ObjetoVazio));
}

TRespostaControlid671 OperacoesID671::RecebeAFD(const QString& nsrInicial, const QString& sessao)
{
    MostraStatus(QStringLiteral("Coletando AFD..."));
    QByteArray corpo = ObjetoVazio;
    if (!nsrInicial.isEmpty()) {
        bool numero = false;
        const qint64 nsr = nsrInicial.toLongLong(&numero);
        // "12a" and "-1" stop here with CodigoFalha and no request is made; "000000123" passes and
        // is sent as the number 123.
        if (!numero || nsr < 0)
            return {false, QStringLiteral("NSR inicial inválido: \"%1\".").arg(nsrInicial), CodigoFalha};
        corpo = JsonOrdenado().numero("initial_nsr", nsr).objeto();
    }
    // The long duration is for this answer alone, as the file can take far longer to arrive than
    // the other answers.
    return RegraAFD(
        posta(QStringLiteral("get_afd.fcgi?mode=671&session="), sessao, corpo, EnviaPost::Duracao::Longa));
}

QByteArray OperacoesID671::MontaColaboradorJSON(bool usaCpf, const QString& nome, qint64 documento,
                                                qint64 cartao, const QString& barras, qint64 codigo,
                                                const QString& senha, bool administrador,
                                                const QString& template1, const QString& template2)
{
    JsonOrdenado usuario;
    // The document goes under "cpf" or "pis", one of them only. As a number it loses leading
    // zeros: 01234567890 is sent as 1234567890.
    usuario.logico("admin", administrador)
        .texto("bars", barras)
        .numero("code", codigo)
        .texto("name", nome)
        .texto("password", senha)
        .numero(usaCpf ? "cpf" : "pis", documento)
        .numero("rfid", cartao);
    // An empty template is skipped and leaves no gap, so when only template2 is filled it becomes
    // the first item of the list.
    QList<QByteArray> templates;
    for (const QString& t : {template1, template2}) {
        if (!t.isEmpty())
            templates << JsonOrdenado::Texto(t);
    }
    if (!templates.isEmpty())
        usuario.valor("templates", JsonOrdenado::Lista(templates));
    return usuario.objeto();
}
