/*
 * Drives the operator and group windows through their named actions and editors, then checks the
 * result in the dataset, in the stored rows and in the accounts of the MySQL server. SetUp points
 * the globals and the settings file at the test server and removes rows left by earlier tests.
 * Message boxes and modal dialogs are scripted before the action that opens them, because that
 * action does not return until they are answered. Generated logins are noted in servidor first, so
 * that their accounts are dropped with the fixture.
 */
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/schema/Esquema.h"
#include "core/settings/ChavesIni.h"
#include "core/ui/pesquisa/TfPesquisa.h"
#include "core/usuarios/AbreUsuarios.h"
#include "core/usuarios/RegrasUsuarios.h"
#include "core/usuarios/TfmGrupoUsuario.h"
#include "core/usuarios/TfmUsuarios.h"
#include "core/util/SenhaHash.h"
#include "tests/core/data/DadosTeste.h"
#include "tests/core/usuarios/ContasTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"
#include "tests/support/RoteiroDialogos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using Mensagens::Tipo;

namespace {

const QString LoginRepetido = QStringLiteral("Já existe usuário com este login. Favor informar outro login.");
const QString SemGrupo = QStringLiteral("Selecione o grupo de usuário.");
// Only the start of the message: the cause of the failure follows it, so tests compare with
// startsWith.
const QString FalhaNaCriacao = QStringLiteral(
    "O usuário foi gravado, mas não foi possível criar a sua conta no banco de dados. Mensagem: ");

// Finds a child by type and objectName. ASSERT cannot be used in a function that returns a value,
// so a missing child is reported by name and the caller receives null.
template <class W> W* filho(QWidget* janela, const char* nome)
{
    W* w = janela->findChild<W*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// Replaces the editor's text through key presses, as an operator would. Calling setText instead
// would not emit textEdited, so code listening for typed input would not run. An empty text just
// leaves the editor cleared.
void digita(QWidget* janela, const char* editor, const QString& texto)
{
    QLineEdit* ed = filho<QLineEdit>(janela, editor);
    ed->clear();
    for (const QChar c : texto) { // keyClicks takes ASCII only
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(ed, &tecla);
    }
}

void aciona(QWidget* janela, const char* acao)
{
    filho<QAction>(janela, acao)->trigger();
}

// The operator and group registers on the suite's database, with the test server's
// administrator in the settings for the accounts.
class UsuariosTest : public DadosTeste
{
protected:
    // The base class goes first, since dm and the test database are used right after it. The
    // settings file receives the server's user twice: as the administrator who creates accounts
    // and as the credentials of the program's own connection.
    void SetUp() override
    {
        DadosTeste::SetUp();
        Globais::TipoBanco = TiposBanco::MySQL;
        Globais::PastaSistema = pasta.path() + u'/';
        const ServidorTeste& s = banco().servidor();
        Globais::HostBanco = s.host;
        Globais::NomeBanco = banco().nome();
        Globais::PortaBanco = s.porta;
        gravar(dm->ArquivoIni, Chaves::UsuarioAdminContas, s.usuario);
        gravar(dm->ArquivoIni, Chaves::SenhaAdminContas, s.senha);
        gravarCredenciais(dm->ArquivoIni, {s.usuario, s.senha});
        // Leaves the operator ADMINISTRADOR and two groups, which later checks count on, such as
        // the group list having exactly 2 items. The texts contain accents and need fromUtf8: read
        // as Latin-1, 'ADMINISTRAÇÃO' would match no row and that group would be deleted too.
        for (const char* sql :
             {"delete from tbpermisso where login <> 'ADMINISTRADOR'", "delete from tbempresapermisso",
              "delete from tbgrupousuario where descricao not in ('ADMINISTRAÇÃO', 'OPERAÇÃO')"})
            banco().executar(QString::fromUtf8(sql));
    }

    // The windows were built on dm, so they go before the base class tears down. The pointers are
    // QPointers: a window that was never opened, or is already destroyed, reads as null, and
    // deleting null does nothing. The database type is put back because one test changes this
    // global.
    void TearDown() override
    {
        delete usuarios.data();
        delete grupos.data();
        Globais::TipoBanco = TiposBanco::MySQL;
        DadosTeste::TearDown();
    }

    TfmUsuarios* abreUsuarios()
    {
        usuarios = new TfmUsuarios(*dm);
        // The iteration count belongs to the rules object of this window, so it has to be set
        // again for every window opened, before anything is saved.
        usuarios->regras().iteracoesHash = 1000;
        usuarios->show();
        return usuarios;
    }

    // A new operator of the first group saved through the window, which stays open on it.
    void novoOperador(const QString& login, const QString& senha,
                      const QString& nome = QStringLiteral("Fulano"))
    {
        aciona(usuarios, "ActIncluir");
        digita(usuarios, "edLogin", login);
        digita(usuarios, "edSenha", senha);
        digita(usuarios, "edUsuario", nome);
        // A new operator starts with no group selected, so one Down moves the index from -1 to 0.
        QTest::keyClick(filho<QComboBox>(usuarios, "cbGrupo"), Qt::Key_Down);
        aciona(usuarios, "ActGravar");
    }

    // Returns the first column of the first row. A query without rows counts as a failure, so
    // tests for an absent row ask for count(*) and compare it with 0.
    QVariant valor(const QString& sql) const
    {
        QSqlQuery q(conexao());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0);
    }
    QString senhaGravada(const QString& login) const
    {
        return valor(QStringLiteral("select senha from tbpermisso where login = '%1'").arg(login)).toString();
    }
    // Tab 0 depends on a saved operator being current: it is disabled in a window just opened and
    // during an insert, and enabled after a save or a lookup.
    bool tabHabilitada() const { return filho<QTabWidget>(usuarios, "PageControl1")->isTabEnabled(0); }

    // Destroyed after TearDown but before the base class part of the fixture, so the accounts are
    // dropped once the windows are gone.
    ContasDoServidor servidor{banco()};
    QPointer<TfmUsuarios> usuarios;
    QPointer<TfmGrupoUsuario> grupos;
};

TEST_F(UsuariosTest, NovoOperadorGravadoComHashEContaEntraPeloLogin)
{
    const QString login = servidor.anota(NovoLoginTeste());
    abreUsuarios();
    MensagensRoteirizadas caixas; // no box expected
    EXPECT_FALSE(tabHabilitada());
    aciona(usuarios, "ActIncluir");
    EXPECT_TRUE(filho<QCheckBox>(usuarios, "ckPontoGeral")->isChecked());
    EXPECT_FALSE(filho<QCheckBox>(usuarios, "ckFiltraRelogios")->isChecked());
    EXPECT_FALSE(tabHabilitada());
    digita(usuarios, "edLogin", login);
    digita(usuarios, "edSenha", QStringLiteral("Senha#1"));
    digita(usuarios, "edUsuario", QStringLiteral("Fulano de Tal"));
    EXPECT_EQ(filho<QLineEdit>(usuarios, "edSenha")->echoMode(), QLineEdit::Password);
    auto* grupo = filho<QComboBox>(usuarios, "cbGrupo");
    ASSERT_EQ(grupo->count(), 2); // ordered by name
    EXPECT_EQ(grupo->itemText(0), QStringLiteral("ADMINISTRAÇÃO"));
    // The index goes from -1 to 0 and then to 1, the second group by name.
    QTest::keyClick(grupo, Qt::Key_Down);
    QTest::keyClick(grupo, Qt::Key_Down);
    EXPECT_EQ(grupo->currentText(), QStringLiteral("OPERAÇÃO"));
    auto* tipo = filho<QComboBox>(usuarios, "cbTipo");
    QTest::keyClick(tipo, Qt::Key_Down);
    QTest::keyClick(tipo, Qt::Key_Down);
    aciona(usuarios, "ActGravar");
    EXPECT_EQ(caixas.caixas().size(), 0);

    EXPECT_EQ(dm->tbpermisso->estado(), Dataset::Estado::Navegando);
    EXPECT_TRUE(tabHabilitada());
    EXPECT_TRUE(filho<QLineEdit>(usuarios, "edSenha")->text().isEmpty());
    const int id = dm->tbpermisso->inteiro(QStringLiteral("idpermisso"));
    EXPECT_GT(id, 0);
    // Reads the row straight from the database and joins the group, so the chosen name is checked
    // and not just some id.
    QSqlQuery q(conexao());
    ASSERT_TRUE(
        q.exec(QStringLiteral("select p.usuario, p.pontogeral, p.filtrarelogios, p.tipousuario, g.descricao, "
                              "p.senha from tbpermisso p join tbgrupousuario g on g.idgrupousuario = "
                              "p.idgrupousuario where p.idpermisso = %1")
                   .arg(id)) &&
        q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Fulano de Tal"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("S"));
    EXPECT_TRUE(q.value(2).isNull()); // left unticked
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("U"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("OPERAÇÃO"));
    EXPECT_TRUE(SenhaHash::EhHash(q.value(5).toString()));
    EXPECT_TRUE(SenhaHash::Confere(QStringLiteral("Senha#1"), q.value(5).toString()));

    const QString objeto = ObjetoBancoMySQL(banco().nome());
    // MySQL treats the same user at 'localhost' and at '%' as two separate accounts, so the grants
    // are checked on each.
    for (const char* host : {"localhost", "%"})
        EXPECT_EQ(
            ContasMySQL::ClassificaDireitos(servidor.direitos(login, QString::fromLatin1(host)), objeto),
            ContasMySQL::Direitos::DoPrograma);
    // The account must accept the password as it was typed, not the hash stored in tbpermisso.
    SessaoConta conta(banco(), login, QStringLiteral("Senha#1"), banco().nome());
    EXPECT_TRUE(conta.aberta()) << conta.erro().toStdString();

    usuarios->close();
    // The answers to the login dialog are set up before ConectaBanco runs. Success here shows that
    // the stored hash, and not only the server account, accepts the password.
    RoteiroDialogos roteiro;
    roteiro.login(login, QStringLiteral("Senha#1"));
    EXPECT_EQ(dm->ConectaBanco(), ResultadoLogin::Conectado);
    EXPECT_EQ(Globais::IdPermissoAtual, id);
    EXPECT_EQ(Globais::TipoUsuarioAtual, QStringLiteral("U"));
}

TEST_F(UsuariosTest, SoUmaSenhaNovaMudaOHashEAConta)
{
    const QString login = servidor.anota(NovoLoginTeste());
    abreUsuarios();
    novoOperador(login, QStringLiteral("primeira"));
    // Baseline for the steps below: a save without a new password and a cancelled edit must both
    // leave exactly this string.
    const QString hash = senhaGravada(login);

    MensagensRoteirizadas caixas;
    aciona(usuarios, "ActAlterar");
    EXPECT_TRUE(filho<QLineEdit>(usuarios, "edSenha")->text().isEmpty()); // the hash is never shown
    digita(usuarios, "edUsuario", QStringLiteral("Outro Nome"));
    aciona(usuarios, "ActGravar");
    EXPECT_EQ(senhaGravada(login), hash);
    // No database name is given, so opening depends on the login and password alone.
    EXPECT_TRUE(SessaoConta(banco(), login, QStringLiteral("primeira")).aberta());

    aciona(usuarios, "ActAlterar");
    digita(usuarios, "edSenha", QStringLiteral("segunda"));
    // Cancelling must discard the typed password before it reaches the row.
    aciona(usuarios, "ActCancelar");
    EXPECT_EQ(senhaGravada(login), hash);

    aciona(usuarios, "ActAlterar");
    digita(usuarios, "edSenha", QStringLiteral("segunda"));
    aciona(usuarios, "ActGravar");
    EXPECT_TRUE(SenhaHash::Confere(QStringLiteral("segunda"), senhaGravada(login)));
    // The old password must stop working as well as the new one start: this shows the account's
    // password was replaced along with the hash.
    EXPECT_FALSE(SessaoConta(banco(), login, QStringLiteral("primeira")).aberta());
    EXPECT_TRUE(SessaoConta(banco(), login, QStringLiteral("segunda")).aberta());
    EXPECT_EQ(caixas.caixas().size(), 0);
}

TEST_F(UsuariosTest, LoginDeOutroOperadorERecusado)
{
    const QString login = servidor.anota(NovoLoginTeste());
    abreUsuarios();
    novoOperador(login, QStringLiteral("s1"));
    {
        MensagensRoteirizadas caixas; // saving the operator itself again is no repetition
        aciona(usuarios, "ActAlterar");
        aciona(usuarios, "ActGravar");
    }
    MensagensRoteirizadas caixas;
    // One refusal is expected for the insert and one for the rename further down; pendentes() at
    // the end proves that both appeared.
    caixas.espera(Tipo::Informacao, LoginRepetido).espera(Tipo::Informacao, LoginRepetido);
    aciona(usuarios, "ActIncluir");
    digita(usuarios, "edLogin", login.toUpper()); // the database compares logins without case
    aciona(usuarios, "ActGravar");
    EXPECT_EQ(dm->tbpermisso->estado(), Dataset::Estado::Inserindo);
    aciona(usuarios, "ActCancelar");

    // Written directly to the table, so the window has to find the clash in the database and not
    // among operators it saved itself.
    banco().executar(QStringLiteral("insert into tbpermisso (login, usuario) values ('outro', 'Outro')"));
    aciona(usuarios, "ActAlterar");
    digita(usuarios, "edLogin", QStringLiteral("outro"));
    aciona(usuarios, "ActGravar");
    EXPECT_EQ(dm->tbpermisso->estado(), Dataset::Estado::Editando);
    EXPECT_EQ(caixas.pendentes(), 0);
    // One row covers both refusals: a stored insert would make it 2, since the comparison ignores
    // case, and a stored rename would make it 0.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbpermisso where login = '%1'").arg(login)).toInt(),
              1);
}

TEST_F(UsuariosTest, OperadorSemGrupoOuDeGrupoExcluidoNaoEGravado)
{
    // Sorts after ADMINISTRAÇÃO and OPERAÇÃO, so it becomes the third item of the group list. It
    // has to exist before the window is opened.
    banco().executar(QStringLiteral("insert into tbgrupousuario (descricao) values ('TEMPORÁRIO')"));
    const QString login = servidor.anota(NovoLoginTeste());
    abreUsuarios();
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Informacao, SemGrupo);
    aciona(usuarios, "ActIncluir");
    digita(usuarios, "edLogin", login);
    digita(usuarios, "edSenha", QStringLiteral("s1"));
    digita(usuarios, "edUsuario", QStringLiteral("Sem Grupo"));
    aciona(usuarios, "ActGravar");
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(dm->tbpermisso->estado(), Dataset::Estado::Inserindo); // the typed values stay
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbpermisso where login = '%1'").arg(login)).toInt(),
              0);

    // In a group that is then deleted: the next save is refused too.
    auto* grupo = filho<QComboBox>(usuarios, "cbGrupo");
    // Nothing is selected yet, so three Downs lead from -1 to index 2. The insert refused above is
    // still open and is completed here.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(grupo, Qt::Key_Down);
    ASSERT_EQ(grupo->currentText(), QStringLiteral("TEMPORÁRIO"));
    aciona(usuarios, "ActGravar");
    ASSERT_EQ(dm->tbpermisso->estado(), Dataset::Estado::Navegando);
    // Deleted behind the window's back, while the operator saved in that group is still current.
    banco().executar(QStringLiteral("delete from tbgrupousuario where descricao = 'TEMPORÁRIO'"));
    caixas.espera(Tipo::Informacao, SemGrupo);
    aciona(usuarios, "ActAlterar");
    digita(usuarios, "edUsuario", QStringLiteral("Outro Nome"));
    aciona(usuarios, "ActGravar");
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(dm->tbpermisso->estado(), Dataset::Estado::Editando);
    // The refused save must not have written the new name either.
    EXPECT_EQ(
        valor(QStringLiteral("select usuario from tbpermisso where login = '%1'").arg(login)).toString(),
        QStringLiteral("Sem Grupo"));
}

TEST_F(UsuariosTest, FalhaDaContaEMostradaEOOperadorFicaGravado)
{
    const QString existente = servidor.anota(NovoLoginTeste());
    // Created at 'localhost' only and without grants, so that any change made to it by the program
    // can be noticed.
    banco().executar(QStringLiteral("create user '%1'@'localhost' identified by 'x'").arg(existente));
    // Each case must save the operator and then fail on the account for its own reason: an
    // accented login, an empty password, an account that already exists, root, and a wrong
    // administrator password. The last field is a fragment that the message must contain.
    struct
    {
        QString login;
        QString senha;
        QString senhaAdmin;
        QString trecho;
    } const casos[] = {
        {QStringLiteral("joão"), QStringLiteral("s"), banco().servidor().senha, QStringLiteral("joão")},
        {QStringLiteral("semsenha"), QString(), banco().servidor().senha, QStringLiteral("senha")},
        {existente, QStringLiteral("s"), banco().servidor().senha, existente},
        {QStringLiteral("root"), QStringLiteral("s"), banco().servidor().senha, QStringLiteral("root")},
        {servidor.anota(NovoLoginTeste()), QStringLiteral("s"), QStringLiteral("errada"),
         MensagemFalhaConexao},
    };
    abreUsuarios();
    for (const auto& caso : casos) {
        // Rewritten before each save, because the last case needs a wrong password. SetUp writes
        // the right one again for the next test.
        gravar(dm->ArquivoIni, Chaves::SenhaAdminContas, caso.senhaAdmin);
        MensagensRoteirizadas caixas;
        // The full text varies with the cause, so any box is accepted here, and its number, type
        // and wording are checked after the save.
        caixas.aceitaQualquer();
        novoOperador(caso.login, caso.senha);
        ASSERT_EQ(caixas.caixas().size(), 1) << caso.login.toStdString();
        EXPECT_EQ(caixas.caixas()[0].tipo, Tipo::Aviso);
        EXPECT_TRUE(caixas.caixas()[0].texto.startsWith(FalhaNaCriacao))
            << caixas.caixas()[0].texto.toStdString();
        EXPECT_TRUE(caixas.caixas()[0].texto.contains(caso.trecho)) << caixas.caixas()[0].texto.toStdString();
        // The dataset stays on the new row with a generated key, so the operator was kept although
        // the account failed.
        EXPECT_EQ(dm->tbpermisso->texto(QStringLiteral("login")), caso.login);
        EXPECT_GT(dm->tbpermisso->inteiro(QStringLiteral("idpermisso")), 0);
    }
    // The existing account is left as it was.
    EXPECT_EQ(servidor.quantas(existente), 1);
    EXPECT_EQ(ContasMySQL::ClassificaDireitos(servidor.direitos(existente, QStringLiteral("localhost")),
                                              ObjetoBancoMySQL(banco().nome())),
              ContasMySQL::Direitos::Nenhum);
}

TEST_F(UsuariosTest, ForaDoMySQLNaoHaContaDeBanco)
{
    // Only the program's setting changes; the connection still goes to the MySQL test server,
    // which is why the accounts can be counted at the end. It is set before the window is created.
    Globais::TipoBanco = TiposBanco::Oracle;
    const QString login = servidor.anota(NovoLoginTeste());
    abreUsuarios();
    MensagensRoteirizadas caixas;
    novoOperador(login, QStringLiteral("s1"));
    aciona(usuarios, "ActAlterar");
    digita(usuarios, "edSenha", QStringLiteral("s2"));
    aciona(usuarios, "ActGravar");
    EXPECT_EQ(caixas.caixas().size(), 0);
    EXPECT_TRUE(SenhaHash::Confere(QStringLiteral("s2"), senhaGravada(login)));
    EXPECT_EQ(servidor.quantas(login), 0);
}

TEST_F(UsuariosTest, EmpresasAutorizadasDoOperador)
{
    // Inserted in reverse order, so that finding ALFA first proves the search sorts by name.
    banco().executar(QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj) values "
                                    "('BETA', 'J', '2'), ('ALFA', 'J', '1')"));
    const int alfa =
        valor(QStringLiteral("select idempresa from tbempresa where razaosocial = 'ALFA'")).toInt();
    abreUsuarios();
    novoOperador(servidor.anota(NovoLoginTeste()), QStringLiteral("s"));
    const int id = dm->tbpermisso->inteiro(QStringLiteral("idpermisso"));
    auto* grade = filho<QTableView>(usuarios, "dbgEmpresas");
    // Captures grade by reference: once the window is reopened and grade is reassigned, the same
    // lambda reads the new grid.
    const auto lista = [&]() {
        QStringList nomes;
        for (int linha = 0; linha < grade->model()->rowCount(); ++linha)
            nomes << grade->model()->index(linha, 0).data().toString();
        return nomes;
    };
    // Picks the company that lies the given number of rows below the first: 0 is ALFA, 1 is BETA.
    // The handler is registered before the click, because click() returns only after the modal
    // search has closed.
    const auto adiciona = [&](int descidas) {
        aoAbrirModal<TfPesquisa>([descidas](TfPesquisa* f) {
            auto* busca = f->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
            for (int i = 0; i < descidas; ++i)
                QTest::keyClick(busca, Qt::Key_Down);
            QTest::keyClick(busca, Qt::Key_Return);
        });
        filho<QPushButton>(usuarios, "btAdicionar")->click();
    };
    EXPECT_EQ(grade->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Empresas"));
    adiciona(0); // ALFA
    adiciona(1); // BETA
    EXPECT_EQ(lista(), QStringList({"ALFA", "BETA"}));
    EXPECT_EQ(grade->currentIndex().row(), 1);
    adiciona(0); // ALFA again: nothing added, ALFA selected
    EXPECT_EQ(lista(), QStringList({"ALFA", "BETA"}));
    EXPECT_EQ(grade->currentIndex().row(), 0);
    // The repeated ALFA must not have left a third row in the table either, which the grid alone
    // would not show.
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from tbempresapermisso where idpermisso = %1").arg(id)).toInt(),
        2);

    // Acts on the selected row, which is ALFA because the repeated addition moved the selection
    // there.
    filho<QPushButton>(usuarios, "btRemover")->click(); // ALFA
    EXPECT_EQ(lista(), QStringList({"BETA"}));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbempresapermisso where idempresa = %1").arg(alfa))
                  .toInt(),
              0);

    // A new operator has no key yet: no companies, no tab.
    aciona(usuarios, "ActIncluir");
    EXPECT_FALSE(tabHabilitada());
    EXPECT_EQ(lista(), QStringList());
    // Cancelling returns to the operator saved before, so his tab and his remaining company must
    // come back.
    aciona(usuarios, "ActCancelar");
    EXPECT_TRUE(tabHabilitada());
    EXPECT_EQ(lista(), QStringList({"BETA"}));

    // Opened again: empty until the operator is looked up, then with his companies.
    usuarios->close();
    abreUsuarios();
    grade = filho<QTableView>(usuarios, "dbgEmpresas");
    EXPECT_FALSE(tabHabilitada());
    EXPECT_EQ(lista(), QStringList());
    QString titulo;
    // Registered before ActLocalizar, which opens the search modally. The title is only copied
    // here and compared after the dialog has closed.
    aoAbrirModal<TfPesquisa>([&titulo](TfPesquisa* f) {
        titulo = f->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        auto* busca = f->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
        QTest::keyClick(busca, Qt::Key_Down); // by name: ADMINISTRADOR, Fulano
        QTest::keyClick(busca, Qt::Key_Return);
    });
    aciona(usuarios, "ActLocalizar");
    EXPECT_EQ(titulo, QStringLiteral("Pesquisa de Usuários"));
    EXPECT_EQ(dm->tbpermisso->inteiro(QStringLiteral("idpermisso")), id);
    EXPECT_TRUE(tabHabilitada());
    EXPECT_EQ(lista(), QStringList({"BETA"}));
}

TEST_F(UsuariosTest, GrupoNovoTemTodasAsPermissoesEMarcarSoEmEdicao)
{
    grupos = new TfmGrupoUsuario(*dm);
    grupos->show();
    QList<QCheckBox*> caixas = grupos->findChildren<QCheckBox*>();
    ASSERT_EQ(caixas.size(), 36);
    EXPECT_EQ(caixas.first()->text(), QStringLiteral("Cadastro"));
    EXPECT_EQ(grupos->findChild<QCheckBox*>(QStringLiteral("ckM312"))->text(),
              QStringLiteral("Exportar texto para relógio"));

    // A new group starts with every permission granted, before anything is clicked.
    aciona(grupos, "ActIncluir");
    for (QCheckBox* caixa : caixas)
        EXPECT_TRUE(caixa->isChecked()) << caixa->objectName().toStdString();
    digita(grupos, "edDescricao", QStringLiteral("SUPORTE"));
    aciona(grupos, "ActGravar");
    const int id = dm->tbGrupoUsuario->inteiro(QStringLiteral("idgrupousuario"));
    // Joins the stored permission columns into one string in the order of ColunasDePermissao, so
    // character i belongs to column i. It queries the table, so unsaved ticks do not appear.
    const auto flags = [&]() {
        QSqlQuery q(conexao());
        q.exec(QStringLiteral("select %1 from tbgrupousuario where idgrupousuario = %2")
                   .arg(Esquema::ColunasDePermissao().join(u','))
                   .arg(id));
        EXPECT_TRUE(q.next());
        QString todas;
        for (int i = 0; i < Esquema::ColunasDePermissao().size(); ++i)
            todas += q.value(i).toString();
        return todas;
    };
    // One more than the 36 check boxes, so one permission has no box of its own and still has to
    // receive a value.
    ASSERT_EQ(Esquema::ColunasDePermissao().size(), 37);
    EXPECT_EQ(flags(), QString(37, u'S'));

    filho<QPushButton>(grupos, "btDesmarcarTodos")->click(); // only shown: nothing happens
    EXPECT_EQ(dm->tbGrupoUsuario->estado(), Dataset::Estado::Navegando);
    EXPECT_TRUE(caixas.first()->isChecked());

    aciona(grupos, "ActAlterar");
    filho<QPushButton>(grupos, "btDesmarcarTodos")->click();
    for (QCheckBox* caixa : caixas)
        EXPECT_FALSE(caixa->isChecked());
    grupos->findChild<QCheckBox*>(QStringLiteral("ckM14"))->click();
    aciona(grupos, "ActGravar");
    // All boxes were cleared and only ckM14 was clicked again, so the expected string is 36 times
    // N with a single S at the position of m14.
    QString esperado(37, u'N');
    esperado[Esquema::ColunasDePermissao().indexOf(QStringLiteral("m14"))] = u'S';
    EXPECT_EQ(flags(), esperado); // M25 included

    // Ticking every box and then cancelling must leave the stored permissions as they were.
    aciona(grupos, "ActAlterar");
    filho<QPushButton>(grupos, "btMarcarTodos")->click();
    aciona(grupos, "ActCancelar");
    EXPECT_EQ(flags(), esperado);
}

TEST_F(UsuariosTest, AberturaPeloMenuEsperaAJanelaFechar)
{
    // The functions under test take just a parent window, so the data module reaches them through
    // the global dmDados. The previous value is kept and put back after the loop, so that later
    // code does not find this test's module there.
    TdmDados* anterior = std::exchange(dmDados, dm.get());
    for (const auto& [abre, classe] :
         {std::pair{&AbreUsuarios, "TfmUsuarios"}, {&AbreGrupoUsuario, "TfmGrupoUsuario"}}) {
        QString vista;
        // Notes the class of the window that opens and closes it. If the function returned without
        // waiting for the window, vista would still be empty at the comparison.
        aoAbrirModal([&vista](QWidget* janela) {
            vista = QString::fromLatin1(janela->metaObject()->className());
            janela->close();
        });
        abre(nullptr);
        EXPECT_EQ(vista, QString::fromLatin1(classe));
    }
    dmDados = anterior;
    // Closing the window must also have closed the dataset it opened.
    EXPECT_FALSE(dm->tbpermisso->ativo());
}

} // namespace
