/*
 * Prepares the database, the system folder, the data module and a simulated clock for each window
 * test, and puts the globals back afterwards. The steps of SetUp depend on each other: the module
 * needs the folder for its ini file and an open connection before tbColetor can be opened on the
 * inserted row.
 */
#include "tests/drivers/henry/7x/Janelas7xTeste.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QToolBar>

void Janelas7xTeste::SetUp()
{
    for (const char* tabela : {"tbsirene", "tbempresarep", "tbempresa", "tbcoletor"})
        banco().executar(QStringLiteral("delete from ") + QString::fromUtf8(tabela));
    ASSERT_TRUE(pasta.isValid());
    // PastaSistema is shared by the whole process, so its value is kept for TearDown to restore.
    pastaSistemaAnterior_ = Globais::PastaSistema;
    Globais::PastaSistema = pasta.path() + QLatin1Char('/');

    dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_7x"));
    dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
    dm->ConexaoBD.configura(banco().parametros());
    ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
    dmDados = dm.get();

    SComConfig ligacao;
    ligacao.tipoConexao = SComConfig::TcpIp;
    ligacao.tcpip = {QStringLiteral("10.0.0.7"), 3000};
    ASSERT_TRUE(kernel.RegistraEquipamento(ligacao, indice));
    relogio = kernel.relogio(indice);

    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "insert into tbcoletor (descricao, tipoequipamento, ip, portaip, tipocomunicacao, modocom, recebeuconfig, "
        "ativo) values ('RELOGIO 7X', '7X', '10.0.0.7', '3000', 'T', '1', 'N', 'S')")))
        << q.lastError().text().toStdString();
    // The id must be known before posiciona(), which passes it as the query parameter.
    idColetor = q.lastInsertId().toInt();
    posiciona();
}

void Janelas7xTeste::TearDown()
{
    dmDados = nullptr;
    dm.reset();
    Globais::PastaSistema = pastaSistemaAnterior_;
}

void Janelas7xTeste::posiciona()
{
    dm->tbColetor->setParametro(QStringLiteral("pidcoletor"), idColetor);
    dm->tbColetor->abrir();
}

void Janelas7xTeste::clica(QAction* acao)
{
    // The action's parent has to be the tool bar that shows it; with another parent no button is
    // found and the assertion reports the action's name.
    auto* barra = qobject_cast<QToolBar*>(acao->parent());
    QWidget* botao = barra ? barra->widgetForAction(acao) : nullptr;
    ASSERT_NE(botao, nullptr) << "no tool button for " << acao->objectName().toStdString();
    QTest::mouseClick(botao, Qt::LeftButton);
}

QStringList Janelas7xTeste::linhas(const QString& sql) const
{
    QSqlQuery q(conexao());
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    QStringList resultado;
    while (q.next()) {
        // A null appears as <null>, which keeps it apart from an empty text; other values lose
        // their outer spaces.
        QStringList colunas;
        for (int i = 0; i < q.record().count(); ++i)
            colunas << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString().trimmed());
        resultado << colunas.join(QLatin1Char('|'));
    }
    return resultado;
}
