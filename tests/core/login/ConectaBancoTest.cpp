/*
 * Exercises TdmDados::ConectaBanco, which asks for a login and password, connects to the database,
 * checks the operator in tbpermisso and fills the operator's globals. SetUp points the globals at
 * the test server and inserts one operator with a hashed password and one with a plain one. A test
 * scripts the answers to the dialogs and message boxes before the call, because ConectaBanco shows
 * them while it runs, and then checks the result, the connection and the globals. Those globals
 * are shared by the whole process, so they are set again before each test.
 */
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/login/TfmLogin.h"
#include "core/settings/ChavesIni.h"
#include "core/util/SenhaHash.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/RoteiroDialogos.h"

#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

using Mensagens::Tipo;

namespace {

// Expected for a wrong password and for an unknown login alike.
const QString SenhaInvalida = QStringLiteral("Senha Inválida!");

// A loopback port nobody listens on.
int PortaFechada()
{
    // The system picks a free port, and the listener closes when the function returns. The number
    // then refuses connections, as long as no other program takes it.
    QTcpServer servidor;
    servidor.listen(QHostAddress::LocalHost);
    return servidor.serverPort();
}

} // namespace

// Fixture with a TdmDados on its own connection name, an ini file in a temporary folder, and the
// operators OPERADOR and ANTIGO.
class ConectaBancoTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        const ServidorTeste& s = banco().servidor();
        Globais::HostBanco = s.host;
        Globais::NomeBanco = banco().nome();
        Globais::PortaBanco = s.porta;
        Globais::TipoBanco = TiposBanco::MySQL;
        Globais::LoginUsuario.clear();
        Globais::IdPermissoAtual = 0;
        // This and the next flag start as the opposite of what OPERADOR's row gives, so the login
        // test proves that both are really set.
        Globais::AcessoTodasEmpresas = true;
        Globais::FiltraRelogiosEmpresa = false;
        Globais::TipoUsuarioAtual.clear();

        dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_login"));
        dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
        // The ini file holds the user and password of the database server. The operator's own
        // login and password are typed in the dialog.
        gravarCredenciais(dm->ArquivoIni, {s.usuario, s.senha});

        // Removes what an earlier test left, so each login exists once.
        banco().executar(QStringLiteral("delete from tbpermisso where login in ('OPERADOR', 'ANTIGO')"));
        QSqlQuery q(conexao());
        // The :login value fills both the login and the usuario columns.
        q.prepare(QStringLiteral("insert into tbpermisso (login, senha, usuario, pontogeral, filtrarelogios, "
                                 "tipousuario) values (:login, :senha, :login, :geral, :filtra, :tipo)"));
        const auto insere = [&q](const char* login, const QString& senha, const char* geral,
                                 const char* filtra, const char* tipo) {
            q.bindValue(QStringLiteral(":login"), QString::fromLatin1(login));
            q.bindValue(QStringLiteral(":senha"), senha);
            q.bindValue(QStringLiteral(":geral"), QString::fromLatin1(geral));
            q.bindValue(QStringLiteral(":filtra"), QString::fromLatin1(filtra));
            q.bindValue(QStringLiteral(":tipo"), QString::fromLatin1(tipo));
            // An ASSERT leaves only the lambda; SetUp goes on with the failure recorded.
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        };
        insere("OPERADOR", SenhaHash::Gera(QStringLiteral("certa"), 1000), "s", "S", "U");
        // The password is stored as plain text, the legacy form that the first good login turns
        // into a hash.
        insere("ANTIGO", QStringLiteral("velha"), "S", "N", "A");
    }
    // TearDown runs before the fixture's destructors, so the object ends while the base class and
    // the temporary folder still exist.
    void TearDown() override { dm.reset(); }

    // Returns the first column of the first row. A query that fails or finds nothing is recorded
    // as a failure and gives an invalid value, which reads as 0 or as empty text.
    QVariant valor(const QString& sql) const
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0);
    }

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
};

TEST_F(ConectaBancoTest, TresSenhasErradasEncerram)
{
    MensagensRoteirizadas mensagens;
    // One warning for each refused login, then the notice that ends the loop, in this order.
    mensagens.espera(Tipo::Aviso, SenhaInvalida)
        .espera(Tipo::Aviso, SenhaInvalida)
        .espera(Tipo::Aviso, SenhaInvalida)
        .espera(Tipo::Informacao, QStringLiteral("Tentativas de login excedidas. O sistema será abortado"));
    RoteiroDialogos roteiro;
    // A wrong password, the right one in the wrong case and an unknown login each use up one
    // attempt.
    roteiro.login(QStringLiteral("OPERADOR"), QStringLiteral("errada"))
        .login(QStringLiteral("OPERADOR"), QStringLiteral("CERTA"))
        .login(QStringLiteral("NINGUEM"), QStringLiteral("certa"));

    EXPECT_EQ(dm->ConectaBanco(), ResultadoLogin::TentativasExcedidas);
    EXPECT_EQ(roteiro.mostrados("TfmLogin"), 3);
    EXPECT_EQ(mensagens.caixas()[0].titulo, QStringLiteral("Aviso"));
    // The server could be reached, yet the connection must not stay open after a refusal.
    EXPECT_FALSE(dm->ConexaoBD.aberta());
    // The typed password must not linger in the global once the call is over.
    EXPECT_TRUE(Globais::SenhaDigitada.isEmpty());
    EXPECT_EQ(Globais::IdPermissoAtual, 0);
}

TEST_F(ConectaBancoTest, DuasErradasEDepoisACertaEntraEDefineOOperador)
{
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Aviso, SenhaInvalida).espera(Tipo::Aviso, SenhaInvalida);
    RoteiroDialogos roteiro;
    roteiro.login(QStringLiteral("OPERADOR"), QStringLiteral("errada")).depois<TfmLogin>([](TfmLogin* d) {
        // The dialog comes back with what was typed last.
        EXPECT_EQ(d->login(), QStringLiteral("OPERADOR"));
        EXPECT_EQ(d->senha(), QStringLiteral("errada"));
        d->reject();
    });
    // Cancelling after one wrong password is reported as Cancelado, not as exceeded attempts.
    EXPECT_EQ(dm->ConectaBanco(), ResultadoLogin::Cancelado);
    EXPECT_FALSE(dm->ConexaoBD.aberta());

    // The second call takes new steps from the same script. Its one wrong password uses the second
    // warning scripted above.
    roteiro.login(QStringLiteral("OPERADOR"), QStringLiteral("errada"))
        .login(QStringLiteral("operador"),
               QStringLiteral("certa")); // the database compares logins without case
    EXPECT_EQ(dm->ConectaBanco(), ResultadoLogin::Conectado);
    EXPECT_TRUE(dm->ConexaoBD.aberta());
    // The global keeps the login as typed, in lower case, while the id below comes from the row
    // stored as OPERADOR.
    EXPECT_EQ(Globais::LoginUsuario, QStringLiteral("operador"));
    EXPECT_EQ(Globais::IdPermissoAtual,
              valor(QStringLiteral("select idpermisso from tbpermisso where login = 'OPERADOR'")).toInt());
    EXPECT_FALSE(Globais::AcessoTodasEmpresas); // "s" is not "S"
    EXPECT_TRUE(Globais::FiltraRelogiosEmpresa);
    EXPECT_EQ(Globais::TipoUsuarioAtual, QStringLiteral("U"));
    EXPECT_TRUE(Globais::SenhaDigitada.isEmpty());
}

TEST_F(ConectaBancoTest, ServidorInalcancavelNaoContaComoTentativa)
{
    // Kept before the global is overwritten, so the script can bring the real port back halfway
    // through.
    const int porta = banco().servidor().porta;
    Globais::PortaBanco = PortaFechada();
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    RoteiroDialogos roteiro;
    // Three failures are the limit for wrong passwords. If these counted, the loop would end here
    // and the later steps would not be reached.
    for (int i = 0; i < 3; ++i)
        roteiro.login(QStringLiteral("OPERADOR"), QStringLiteral("certa"));
    roteiro
        .depois<TfmLogin>([porta](TfmLogin* d) {
            // The port has to be back before accept, which lets ConectaBanco try to connect.
            Globais::PortaBanco = porta; // the server is back
            d->findChild<QLineEdit*>(QStringLiteral("edSenha"))->setText(QStringLiteral("errada"));
            d->accept();
        })
        .login(QStringLiteral("OPERADOR"), QStringLiteral("errada"))
        .login(QStringLiteral("OPERADOR"), QStringLiteral("certa"));

    EXPECT_EQ(dm->ConectaBanco(), ResultadoLogin::Conectado);
    const QStringList textos = mensagens.textos();
    // Six logins give five messages: three failed connections, two wrong passwords, and none for
    // the last one, which gets in.
    ASSERT_EQ(textos.size(), 5) << textos.join(u'|').toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(
            textos[i].startsWith(QStringLiteral("Não foi possível conectar ao servidor. \rMensagem: ")));
        // The fixed beginning is exactly 50 characters long, so anything longer has text after it.
        EXPECT_GT(textos[i].size(), 50) << "the driver's text follows";
        EXPECT_EQ(mensagens.caixas()[i].tipo, Tipo::Informacao);
    }
    EXPECT_EQ(textos[3], SenhaInvalida);
    EXPECT_EQ(textos[4], SenhaInvalida);
}

TEST_F(ConectaBancoTest, SenhaLegadaEntraUmaVezESeTornaHash)
{
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Aviso, SenhaInvalida);
    RoteiroDialogos roteiro;
    // A plain stored password is compared with its case too, so "VELHA" is refused.
    roteiro.login(QStringLiteral("ANTIGO"), QStringLiteral("VELHA"))
        .login(QStringLiteral("ANTIGO"), QStringLiteral("velha"));
    EXPECT_EQ(dm->ConectaBanco(), ResultadoLogin::Conectado);
    EXPECT_TRUE(Globais::AcessoTodasEmpresas);

    const QString guardada =
        valor(QStringLiteral("select senha from tbpermisso where login = 'ANTIGO'")).toString();
    EXPECT_TRUE(SenhaHash::EhHash(guardada)) << guardada.toStdString();
    EXPECT_TRUE(SenhaHash::Confere(QStringLiteral("velha"), guardada));

    // From now on the hash is what opens the program.
    roteiro.login(QStringLiteral("ANTIGO"), QStringLiteral("velha"));
    EXPECT_EQ(dm->ConectaBanco(), ResultadoLogin::Conectado);
    // The same text as before: a login against a hash does not write a new one.
    EXPECT_EQ(valor(QStringLiteral("select senha from tbpermisso where login = 'ANTIGO'")).toString(),
              guardada);
}

TEST_F(ConectaBancoTest, SemTabelaDeOperadoresOErroChegaAoChamador)
{
    // A database without tbpermisso. The connection works but the operator cannot be looked up,
    // and that must reach the caller as ErroBanco instead of passing for a wrong password.
    BancoTeste vazio(QStringLiteral("login_vazio"));
    Globais::NomeBanco = vazio.nome();
    RoteiroDialogos roteiro;
    roteiro.login(QStringLiteral("OPERADOR"), QStringLiteral("certa"));
    EXPECT_THROW(dm->ConectaBanco(), ErroBanco);
    // The password is cleared even when the call ends in an exception.
    EXPECT_TRUE(Globais::SenhaDigitada.isEmpty());
    // Closed here because vazio is a local and ends before TearDown destroys dm.
    dm->ConexaoBD.fecha();
}
