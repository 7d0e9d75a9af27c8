/*
 * Prepares the database, the global settings and the data module for tests that drive the main
 * window, and supplies helpers for rows, operators and simulated clicks. SetUp clears the tables
 * and opens the data module; a test then adds its rows and builds the window through abreJanela,
 * which puts it on a simulated Kernel. The lookup and click helpers work on that window, so
 * abreJanela must have run before them, except for clicaNaBarra, which is handed its window.
 * TearDown takes things apart in reverse order.
 */
#include "tests/app/JanelaPrincipalTeste.h"

#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "core/schema/Esquema.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>

void JanelaPrincipalTeste::SetUp()
{
    ASSERT_TRUE(pasta.isValid());
    // The administrator login and the two named groups survive the clean-up, because
    // idAdministrador is read from that login next. Employees go before companies, since a
    // tbcolaborador row carries an idempresa.
    for (const char* sql :
         {"delete from tbcoletor", "delete from tbempresarep", "delete from tbempresapermisso",
          "delete from tbdigitais", "delete from tbcolaborador", "delete from tbempresa",
          "delete from tbpermisso where login <> 'ADMINISTRADOR'",
          "delete from tbgrupousuario where descricao not in ('ADMINISTRAÇÃO', 'OPERAÇÃO')"})
        banco().executar(QString::fromUtf8(sql));
    idAdministrador =
        valor(QStringLiteral("select idpermisso from tbpermisso where login = 'ADMINISTRADOR'")).toInt();

    e1 = insereEmpresa(QStringLiteral("EMPRESA UM"), QStringLiteral("11111111000191"));
    e2 = insereEmpresa(QStringLiteral("EMPRESA DOIS"), QStringLiteral("22222222000191"));
    // Needs idAdministrador, read above, because the permission row pairs it with the company. e2
    // gets no such row.
    permiteEmpresa(e1);

    // Globals outlive a single test, and operador changes TipoUsuarioAtual and IdPermissoAtual, so
    // the administrator's values are put back before each test.
    Globais::TipoBanco = TiposBanco::MySQL;
    Globais::SufixoNoLock.clear();
    Globais::AcessoTodasEmpresas = true;
    Globais::FiltraRelogiosEmpresa = false;
    Globais::TipoUsuarioAtual = QStringLiteral("A");
    Globais::IdPermissoAtual = idAdministrador;
    Globais::IdEmpresaAtual = 0;
    Globais::RotuloDepto = QStringLiteral("Departamento");
    Globais::RotuloCCusto = QStringLiteral("Centro de custo");

    dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_app"));
    dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
    dm->ConexaoBD.configura(banco().parametros());
    ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
    // Set once the connection is open. The global only borrows the module; dm owns it.
    dmDados = dm.get();
}

void JanelaPrincipalTeste::TearDown()
{
    // The window goes first, while dmDados still points to a live module, and the global is
    // cleared before dm frees the object behind it.
    janela.reset();
    dmDados = nullptr;
    dm.reset();
}

// Binds the fields a test can vary and fixes numrel, velocidade, modocom and telefone in the SQL
// text. Returns the generated key, which ligaEmpresa and the tests' own queries use. A failed
// insert marks the test as failed without stopping it.
int JanelaPrincipalTeste::insereColetor(const Coletor& c) const
{
    QSqlQuery q(conexao());
    q.prepare(QStringLiteral(
        "insert into tbcoletor (descricao, tipoequipamento, ativo, tipocomunicacao, ip, portaip, com, placa, "
        "catraca, recebeuconfig, ipdinamico, url, numrel, velocidade, modocom, telefone) values (:descricao, "
        ":tipo, :ativo, :tipocomunicacao, :ip, :portaip, :com, :placa, :catraca, :recebeuconfig, "
        ":ipdinamico, "
        ":url, '02', 1, '1', '5511')"));
    q.bindValue(QStringLiteral(":descricao"), c.descricao);
    q.bindValue(QStringLiteral(":tipo"), c.tipoequipamento);
    q.bindValue(QStringLiteral(":ativo"), c.ativo);
    q.bindValue(QStringLiteral(":tipocomunicacao"), c.tipocomunicacao);
    q.bindValue(QStringLiteral(":ip"), c.ip);
    q.bindValue(QStringLiteral(":portaip"), c.portaip);
    q.bindValue(QStringLiteral(":com"), c.com);
    q.bindValue(QStringLiteral(":placa"), c.placa);
    q.bindValue(QStringLiteral(":catraca"), c.catraca);
    q.bindValue(QStringLiteral(":recebeuconfig"), c.recebeuconfig);
    q.bindValue(QStringLiteral(":ipdinamico"), c.ipdinamico);
    q.bindValue(QStringLiteral(":url"), c.url);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q.lastInsertId().toInt();
}

// Creates the company row alone: its link to a clock comes from ligaEmpresa and the operator's
// permission from permiteEmpresa.
int JanelaPrincipalTeste::insereEmpresa(const QString& razaosocial, const QString& cpfcnpj) const
{
    QSqlQuery q(conexao());
    q.prepare(
        QStringLiteral("insert into tbempresa (razaosocial, cpfcnpj, tipopessoafj) values (:r, :c, 'J')"));
    q.bindValue(QStringLiteral(":r"), razaosocial);
    q.bindValue(QStringLiteral(":c"), cpfcnpj);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q.lastInsertId().toInt();
}

void JanelaPrincipalTeste::ligaEmpresa(int idempresa, int idcoletor) const
{
    banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                         .arg(idempresa)
                         .arg(idcoletor));
}

void JanelaPrincipalTeste::permiteEmpresa(int idempresa) const
{
    banco().executar(QStringLiteral("insert into tbempresapermisso (idempresa, idpermisso) values (%1, %2)")
                         .arg(idempresa)
                         .arg(idAdministrador));
}

// Reads the first column of the first row. A failed query or an empty result marks the test as
// failed and gives an empty string; a NULL also reads as empty text, but without a failure.
QString JanelaPrincipalTeste::valor(const QString& sql) const
{
    QSqlQuery q(conexao());
    EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.value(0).toString();
}

// Inserts the group first, because the operator row stores its id, then makes the new operator
// current through Globais. No company permission is granted here: permiteEmpresa writes its rows
// for idAdministrador.
void JanelaPrincipalTeste::operador(const QString& tipo, const QHash<QString, QString>& flags, Grupo grupo)
{
    // Stays an invalid QVariant for Grupo::Nenhum, which is bound as NULL.
    QVariant idGrupo;
    if (grupo != Grupo::Nenhum) {
        QStringList valores;
        // Follows the same column order as the insert's column list, so names and values line up.
        // A flag given as "N" yields 'N' in its place; a column absent from flags yields 'S'.
        for (const QString& coluna : Esquema::ColunasDePermissao())
            valores << QStringLiteral("'%1'").arg(flags.value(coluna, QStringLiteral("S")));
        QSqlQuery q(conexao());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into tbgrupousuario (descricao, %1) values ('GRUPO', %2)")
                               .arg(Esquema::ColunasDePermissao().join(u','), valores.join(u','))))
            << q.lastError().text().toStdString();
        idGrupo = q.lastInsertId();
    }
    QSqlQuery q(conexao());
    q.prepare(
        QStringLiteral("insert into tbpermisso (login, usuario, pontogeral, idgrupousuario, tipousuario) "
                       "values ('OPERADOR', 'OPERADOR', 'S', :grupo, :tipo)"));
    q.bindValue(QStringLiteral(":grupo"), idGrupo);
    q.bindValue(QStringLiteral(":tipo"), tipo);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    Globais::IdPermissoAtual = q.lastInsertId().toInt();
    Globais::TipoUsuarioAtual = tipo;
    // Comes last, because the operator insert above needs the group's id to store.
    if (grupo == Grupo::Excluido)
        banco().executar(
            QStringLiteral("delete from tbgrupousuario where idgrupousuario = %1").arg(idGrupo.toInt()));
}

TfmMain& JanelaPrincipalTeste::abreJanela(const QString& versaoKernel, bool mostra)
{
    // The factory hands ownership of the simulated component to its caller and keeps a plain
    // pointer in kernel. That pointer is set when the factory runs, so it is null before the first
    // abreJanela and must not be used once the window is gone.
    janela = std::make_unique<TfmMain>([this, versaoKernel] {
        auto k = std::make_unique<Kernel7xSimulado>();
        k->defineVersao(versaoKernel);
        kernel = k.get();
        return k;
    });
    if (mostra)
        janela->show();
    return *janela;
}

QAction* JanelaPrincipalTeste::acao(const QString& nome) const
{
    // Searches children at any depth; the result is null when no action has that object name.
    return janela->findChild<QAction*>(nome);
}

QStringList JanelaPrincipalTeste::captions() const
{
    QStringList lista;
    for (int i = 0; i < janela->lista()->quantidade(); ++i)
        lista << janela->lista()->caption(i);
    return lista;
}

void JanelaPrincipalTeste::cliqueDireito(const QString& caption) const
{
    const QAbstractItemView* vista = janela->lista()->vistaAtual();
    // An unknown caption has index -1, which makes an invalid model index with an empty rectangle,
    // so the assertion below stops the helper before it clicks anywhere.
    const QRect item = vista->visualRect(vista->model()->index(int(captions().indexOf(caption)), 0));
    ASSERT_FALSE(item.isEmpty()) << caption.toStdString();
    QWidget* viewport = vista->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, item.center());
    // QTest sends just the press and release, so the context-menu request has to be sent by hand.
    // sendEvent delivers it before returning, which lets the event live on the stack.
    QContextMenuEvent pedido(QContextMenuEvent::Mouse, item.center(), viewport->mapToGlobal(item.center()));
    QCoreApplication::sendEvent(viewport, &pedido);
}

void JanelaPrincipalTeste::comandoDoMenu(const QString& caption, const QString& nomeAcao) const
{
    cliqueDireito(caption);
    auto* pmOpcoes = janela->findChild<QMenu*>(QStringLiteral("pmOpcoes"));
    // The popup must still be open when cliqueDireito returns; a menu that blocked until closed
    // would never reach this check.
    ASSERT_TRUE(pmOpcoes->isVisible()) << caption.toStdString();
    QAction* item = acao(nomeAcao);
    ASSERT_TRUE(item && item->isVisible()) << nomeAcao.toStdString();
    QTest::mouseClick(pmOpcoes, Qt::LeftButton, {}, pmOpcoes->actionGeometry(item).center());
}

void JanelaPrincipalTeste::clicaNaBarra(QWidget* janela, const QString& nomeAcao)
{
    const auto* barra = janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_TRUE(barra);
    // An action that has no widget on this bar gives null, and the assertion then names it.
    QWidget* botao = barra->widgetForAction(janela->findChild<QAction*>(nomeAcao));
    ASSERT_TRUE(botao) << nomeAcao.toStdString();
    QTest::mouseClick(botao, Qt::LeftButton, {}, botao->rect().center());
}
