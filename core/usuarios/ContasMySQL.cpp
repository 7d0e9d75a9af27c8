/*
 * Runs the MySQL account statements for the program's operators. A public operation checks the
 * login, has abre connect with the administrative login, looks at what the server already holds,
 * and then sends one statement per configured host part. abre must come before conta or literal,
 * because the escaping depends on the sql_mode it reads. Failures leave as ErroSistema carrying
 * the step and the server's text, in which executa masks the password.
 */
#include "core/usuarios/ContasMySQL.h"

#include "core/Globais.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>

namespace {

// Used both to write the GRANT and to recognise it again in SHOW GRANTS. If an entry is added or
// removed, accounts granted earlier classify as Outros, and granting again or changing a password
// is refused for them.
const QStringList DireitosDoPrograma = {QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                        QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                        QStringLiteral("EXECUTE")};

// MySQL: "There is no such grant defined for user".
const QString CodigoSemConta = QStringLiteral("1141");

// Host names, addresses and the wildcards % and _.
void ExigeHostSeguro(const QString& host)
{
    static const QRegularExpression padrao(QStringLiteral("^[A-Za-z0-9_.%:-]{1,255}$"));
    if (!padrao.match(host).hasMatch())
        throw ErroSistema(
            QStringLiteral("Parte de host inválida para as contas do banco de dados: \"%1\"").arg(host));
}

// For messages only; statements need the quoted form from conta.
QString ContaLegivel(const QString& login, const QString& host)
{
    return login + u'@' + host;
}

} // namespace

QString ObjetoBancoMySQL(const QString& banco)
{
    ExigeIdentificadorSeguro(banco);
    QString escapado = banco;
    // GRANT reads a bare "_" in a database name as any single character, so a grant on meu_banco
    // would also cover meuxbanco. The result is `meu\_banco`.*, the spelling that
    // ClassificaDireitos compares with the server's list.
    escapado.replace(u'_', QStringLiteral("\\_"));
    return u'`' + escapado + QStringLiteral("`.*");
}

ConfiguracaoContas ConfiguracaoContasMySQL(const ParametrosConexao& conexao, const IniFile& ini)
{
    ConfiguracaoContas c;
    c.administrador = conexao;
    c.administrador.tipoBanco = TiposBanco::MySQL;
    c.administrador.banco.clear();
    c.administrador.usuario = ler(ini, Chaves::UsuarioAdminContas);
    c.administrador.senha = ler(ini, Chaves::SenhaAdminContas);
    c.banco = conexao.banco;
    // "localhost, 10.0.0.%, " yields two hosts, trimmed and without the blank piece. An empty
    // setting yields none, which abre later refuses.
    for (const QString& host : ler(ini, Chaves::HostsContas).split(u',', Qt::SkipEmptyParts))
        if (!host.trimmed().isEmpty())
            c.hosts << host.trimmed();
    return c;
}

ContasMySQL::ContasMySQL(ConfiguracaoContas configuracao)
    : configuracao_(std::move(configuracao)), conexao_([] {
          // Numbers the connections ConexaoRoot_0, ConexaoRoot_1 and so on, so that two objects
          // alive together don't share a name. The counter is atomic, so this also holds across
          // threads.
          static std::atomic<int> sequencia{0};
          return QStringLiteral("ConexaoRoot_%1").arg(sequencia.fetch_add(1));
      }())
{
}

ContasMySQL::~ContasMySQL() = default;

// Checks the configuration before connecting, so a bad host or database name is reported without
// reaching the server. Each public operation calls it; once the connection is open, only the
// checks are repeated.
void ContasMySQL::abre()
{
    if (configuracao_.hosts.isEmpty())
        throw ErroSistema(QStringLiteral("Nenhuma parte de host definida para as contas do banco de dados."));
    for (const QString& host : configuracao_.hosts)
        ExigeHostSeguro(host);
    // Called for its identifier check alone; the result is dropped.
    ObjetoBancoMySQL(configuracao_.banco);
    if (conexao_.aberta())
        return;
    conexao_.configura(configuracao_.administrador);
    if (!conexao_.abre())
        throw ErroSistema(MensagemFalhaConexao + conexao_.ultimoErro());
    QSqlQuery q(conexao_.banco());
    // literal has to escape the way this session parses strings, and NO_BACKSLASH_ESCAPES makes
    // the backslash an ordinary character.
    if (!q.exec(QStringLiteral("select @@session.sql_mode")) || !q.next())
        throw ErroSistema(QStringLiteral("sql_mode: ") + q.lastError().text());
    semBarraInvertida_ = q.value(0).toString().contains(QLatin1String("NO_BACKSLASH_ESCAPES"));
}

// Doubles quotes, and backslashes too unless the session takes them literally. The value a'b\c
// becomes 'a''b\\c' by default and 'a''b\c' under NO_BACKSLASH_ESCAPES; doubling the backslash
// there would store a different password.
QString ContasMySQL::literal(const QString& valor) const
{
    QString escapado = valor;
    if (!semBarraInvertida_)
        escapado.replace(u'\\', QStringLiteral("\\\\"));
    escapado.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escapado + u'\'';
}

// Quotes the two parts separately, as in 'ana'@'10.0.0.%'. Quoted as a whole, the text would be a
// user name containing "@".
QString ContasMySQL::conta(const QString& login, const QString& host) const
{
    return literal(login) + u'@' + literal(host);
}

void ContasMySQL::executa(const QString& sql, const QString& passo, const QString& segredo)
{
    QSqlQuery q(conexao_.banco());
    if (q.exec(sql))
        return;
    QString texto = q.lastError().databaseText();
    if (!segredo.isEmpty()) {
        // The server's error may quote the statement, where the password stands escaped: a'b
        // appears as a''b, which a search for the plain form would miss. mid drops the enclosing
        // quotes, and the escaped form is replaced first.
        const QString escapado = literal(segredo);
        for (const QString& forma : {escapado.mid(1, escapado.size() - 2), segredo})
            texto.replace(forma, QStringLiteral("*****"));
    }
    throw ErroSistema(passo + QStringLiteral(": ") + texto);
}

// Ignores the Host column, so an account of this name at a host outside the configured ones counts
// as well. The administrative login must be able to read mysql.user.
bool ContasMySQL::existeConta(const QString& login)
{
    QSqlQuery q(conexao_.banco());
    q.prepare(QStringLiteral("select count(*) from mysql.user where User = :login"));
    q.bindValue(QStringLiteral(":login"), login);
    if (!q.exec() || !q.next())
        throw ErroSistema(QStringLiteral("Contas do servidor: ") + q.lastError().databaseText());
    return q.value(0).toInt() > 0;
}

// Accepts at most one USAGE line on *.* and one line with the program's rights on objetoBanco;
// whatever else turns up gives Outros. The USAGE line alone gives Nenhum, both lines give
// DoPrograma, and an empty list gives Inexistente. Rights are compared as sets, so their order
// doesn't matter.
ContasMySQL::Direitos ContasMySQL::ClassificaDireitos(const QStringList& linhas, const QString& objetoBanco)
{
    static const QRegularExpression concessao(QStringLiteral("^GRANT (.+?) ON (\\S+) TO (\\S+)(.*)$"));
    const QSet<QString> doPrograma(DireitosDoPrograma.cbegin(), DireitosDoPrograma.cend());
    bool uso = false;
    bool programa = false;
    for (const QString& linha : linhas) {
        const QRegularExpressionMatch m = concessao.match(linha);
        // A role grant has no ON part and so doesn't match. The text after the account is
        // tolerated unless it holds GRANT OPTION, which would let the account pass its rights on.
        if (!m.hasMatch() || m.captured(4).contains(QLatin1String("GRANT OPTION"), Qt::CaseInsensitive))
            return Direitos::Outros;
        const QStringList lista = m.captured(1).split(QStringLiteral(", "));
        const QSet<QString> direitos(lista.cbegin(), lista.cend());
        if (m.captured(2) == QLatin1String("*.*") && direitos == QSet<QString>{QStringLiteral("USAGE")} &&
            !uso)
            uso = true;
        else if (m.captured(2) == objetoBanco && direitos == doPrograma && !programa)
            programa = true;
        else
            return Direitos::Outros;
    }
    // Without the USAGE line, even a correct program line isn't enough for DoPrograma.
    if (!uso)
        return linhas.isEmpty() ? Direitos::Inexistente : Direitos::Outros;
    return programa ? Direitos::DoPrograma : Direitos::Nenhum;
}

ContasMySQL::Direitos ContasMySQL::direitos(const QString& login, const QString& host)
{
    QSqlQuery q(conexao_.banco());
    if (!q.exec(QStringLiteral("show grants for ") + conta(login, host))) {
        // This error is an answer, not a failure; other errors are thrown.
        if (q.lastError().nativeErrorCode() == CodigoSemConta)
            return Direitos::Inexistente;
        throw ErroSistema(QStringLiteral("Direitos de %1: %2")
                              .arg(ContaLegivel(login, host), q.lastError().databaseText()));
    }
    QStringList linhas;
    while (q.next())
        linhas << q.value(0).toString();
    return ClassificaDireitos(linhas, ObjetoBancoMySQL(configuracao_.banco));
}

// Goes through the hosts before the caller changes one of them. Inexistente has its own message
// and is refused even if listed in aceitos.
void ContasMySQL::exigeDireitos(const QString& login, std::initializer_list<Direitos> aceitos)
{
    for (const QString& host : configuracao_.hosts) {
        const Direitos d = direitos(login, host);
        if (d == Direitos::Inexistente)
            throw ErroSistema(QStringLiteral("A conta %1 não existe no servidor de banco de dados.")
                                  .arg(ContaLegivel(login, host)));
        if (std::find(aceitos.begin(), aceitos.end(), d) == aceitos.end())
            throw ErroSistema(QStringLiteral("A conta %1 não é uma conta de usuário do sistema.")
                                  .arg(ContaLegivel(login, host)));
    }
}

void ContasMySQL::CriaUsuarioMySQL(const QString& login, const QString& senha)
{
    ExigeIdentificadorSeguro(login);
    if (senha.isEmpty())
        throw ErroSistema(QStringLiteral("A conta do banco de dados precisa de uma senha."));
    abre();
    // Must precede the first create user, so that the cleanup below deals only with a name that
    // was free.
    if (existeConta(login))
        throw ErroSistema(
            QStringLiteral("Já existe a conta \"%1\" no servidor de banco de dados.").arg(login));
    QStringList criadas;
    try {
        for (const QString& host : configuracao_.hosts) {
            executa(QStringLiteral("create user %1 identified by %2").arg(conta(login, host), literal(senha)),
                    QStringLiteral("Criação da conta ") + ContaLegivel(login, host), senha);
            // Noted only after success: if the second of three hosts fails, just the first is
            // dropped.
            criadas << host;
        }
    } catch (const ErroSistema& e) {
        QString mensagem = e.mensagem();
        for (const QString& host : criadas) {
            try {
                executa(QStringLiteral("drop user ") + conta(login, host),
                        QStringLiteral("Remoção da conta ") + ContaLegivel(login, host));
            } catch (const ErroSistema& remocao) {
                // A failed drop is added to the message and the remaining drops still run, so the
                // caller learns which accounts stayed behind.
                mensagem += u'\n' + remocao.mensagem();
            }
        }
        throw ErroSistema(mensagem);
    }
}

void ContasMySQL::ConcedePermissoesMySQL(const QString& login)
{
    ExigeIdentificadorSeguro(login);
    abre();
    // Nenhum is the state CriaUsuarioMySQL leaves. Accepting DoPrograma too lets the call be
    // repeated after a failure at a later host.
    exigeDireitos(login, {Direitos::Nenhum, Direitos::DoPrograma});
    for (const QString& host : configuracao_.hosts)
        executa(QStringLiteral("grant %1 on %2 to %3")
                    .arg(DireitosDoPrograma.join(QStringLiteral(", ")), ObjetoBancoMySQL(configuracao_.banco),
                         conta(login, host)),
                QStringLiteral("Permissões da conta ") + ContaLegivel(login, host));
}

void ContasMySQL::AlteraSenhaMySQL(const QString& login, const QString& senha)
{
    ExigeIdentificadorSeguro(login);
    if (senha.isEmpty())
        throw ErroSistema(QStringLiteral("A conta do banco de dados precisa de uma senha."));
    abre();
    // An account that was created but not yet granted its rights is refused here, so the grant
    // must come first.
    exigeDireitos(login, {Direitos::DoPrograma});
    for (const QString& host : configuracao_.hosts)
        executa(QStringLiteral("alter user %1 identified by %2").arg(conta(login, host), literal(senha)),
                QStringLiteral("Senha da conta ") + ContaLegivel(login, host), senha);
}
