/*
 * Prepares a database, a folder and a clock for the collection tests, and drives the collection
 * window as an operator would. Setup empties the tables, points the globals at the test's own
 * folder and opens a data module; teardown puts the globals back. A test inserts a clock, links it
 * to the company and runs a collection, which stands tbColetor on that clock before the window
 * opens. What reached the tables and the refused-record file is then read back for comparison.
 */
#include "tests/operations/coleta/ColetaREPTeste.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

void ColetaREPTeste::SetUp()
{
    // tbempresarep is emptied before tbempresa and tbcoletor, whose keys its rows hold, so no link
    // is left pointing at a deleted row.
    for (const char* tabela : {"tbafd", "tblogcoleta", "tbbackupafd", "tbempresarep", "tbempresa",
                               "tbconfigprisma", "tbconfigrepsup", "tbconfighexa", "tbcoletor"})
        banco().executar(QStringLiteral("delete from ") + QString::fromUtf8(tabela));
    ASSERT_TRUE(pasta.isValid());
    // PastaSistema is global and outlives the test, so its value is kept for TearDown to restore.
    pastaSistemaAnterior_ = Globais::PastaSistema;
    Globais::PastaSistema = pasta.path() + QLatin1Char('/');
    Globais::DadosComando.clear();

    dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_coleta"));
    dm->ArquivoIni = IniFile(caminho(QStringLiteral("sistema.ini")));
    dm->ConexaoBD.configura(banco().parametros());
    ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
    // The global is a plain pointer to the module that `dm` owns; code under test reaches the
    // module through it.
    dmDados = dm.get();

    QSqlQuery q(conexao());
    ASSERT_TRUE(
        q.exec(QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, cei) values "
                              "('EMPRESA COLETA LTDA', 'J', '12345678000199', '')")))
        << q.lastError().text().toStdString();
    idEmpresa = q.lastInsertId().toInt();
}

void ColetaREPTeste::TearDown()
{
    // Cleared before the module is destroyed, so the global never points at a deleted object.
    dmDados = nullptr;
    dm.reset();
    Globais::DadosComando.clear();
    Globais::PastaSistema = pastaSistemaAnterior_;
}

int ColetaREPTeste::insereRelogio(const QString& modelo, const QString& ip, int porta,
                                  const QString& codigoColetor)
{
    QSqlQuery q(conexao());
    q.prepare(QStringLiteral(
        "insert into tbcoletor (descricao, tipoequipamento, ip, portaip, loginhexa, senhahexa, "
        "codigocoletor) values (:pdescricao, :pmodelo, :pip, :pporta, 'rep', '1234', :pcodigo)"));
    q.bindValue(QStringLiteral(":pdescricao"), modelo + QStringLiteral(" TESTE"));
    q.bindValue(QStringLiteral(":pmodelo"), modelo);
    q.bindValue(QStringLiteral(":pip"), ip);
    q.bindValue(QStringLiteral(":pporta"), QString::number(porta));
    q.bindValue(QStringLiteral(":pcodigo"), codigoColetor);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method must
    // return the key.
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q.lastInsertId().toInt();
}

void ColetaREPTeste::vinculaEmpresa(int idColetor, const QString& tabelaConfig, const QString& numeroRep)
{
    QSqlQuery q(conexao());
    q.prepare(
        QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (:pidempresa, :pidcoletor)"));
    q.bindValue(QStringLiteral(":pidempresa"), idEmpresa);
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    if (tabelaConfig.isEmpty())
        return;
    // A table name cannot be bound as a parameter, so it is put into the text; the values are
    // still bound.
    q.prepare(
        QStringLiteral("insert into %1 (idcoletor, nr_rep) values (:pidcoletor, :pnrrep)").arg(tabelaConfig));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    q.bindValue(QStringLiteral(":pnrrep"), numeroRep);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

void ColetaREPTeste::posiciona(int idColetor)
{
    dm->tbColetor->setParametro(QStringLiteral("pidcoletor"), idColetor);
    dm->tbColetor->abrir();
}

bool ColetaREPTeste::abre(TfmColetaREP& janela, int idColetor)
{
    // tbColetor must stand on the clock before the window is shown, since the window works on that
    // row.
    posiciona(idColetor);
    janela.IdColetor = idColetor;
    janela.show();
    // The employer query opens once the window is on screen (a queued call).
    QCoreApplication::processEvents();
    return janela.isVisible();
}

QStringList ColetaREPTeste::coletaPelaJanela(int idColetor)
{
    // Created before the window, so that a box raised while it opens is answered too.
    MensagensRoteirizadas mensagens;
    mensagens.aceitaQualquer();
    TfmColetaREP janela(nullptr);
    EXPECT_TRUE(abre(janela, idColetor));
    const QString arquivo = caminho(QStringLiteral("AFD%1.TXT").arg(idColetor));
    // Checked before the click, because the collection itself may create the file.
    const bool existia = QFile::exists(arquivo);
    janela.Edit1->setText(arquivo);
    auto* barra = janela.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    // The click goes to the toolbar's real button, not to the action; a missing toolbar or button
    // gives null and fails the test without a crash.
    auto* coletar = barra ? qobject_cast<QToolButton*>(barra->widgetForAction(janela.actColetar)) : nullptr;
    EXPECT_TRUE(coletar);
    if (coletar)
        QTest::mouseClick(coletar, Qt::LeftButton, {}, coletar->rect().center());
    QStringList textos = mensagens.textos();
    // The file of the clock's previous collection is replaced once the operator says "Sim".
    if (existia) {
        // value(0) gives an empty text when no box appeared. The question is removed only when it
        // matches, so another message in its place stays in the returned list.
        EXPECT_EQ(textos.value(0), PerguntaSubstituir(arquivo));
        if (textos.value(0) == PerguntaSubstituir(arquivo))
            textos.removeFirst();
    }
    return textos;
}

QString ColetaREPTeste::diferencas(int idColetor, const QMap<int, QByteArray>& esperados)
{
    QMap<int, QByteArray> linhas;
    for (const QString& linha :
         banco().linhas(QStringLiteral("select concat(nsr, '|', conteudo) from tbafd where idcoletor = %1")
                            .arg(idColetor))) {
        // Only the first bar separates, as an NSR has none: "12|ab|c" gives NSR 12 and content
        // "ab|c".
        const qsizetype barra = linha.indexOf(u'|');
        linhas.insert(linha.left(barra).toInt(), linha.mid(barra + 1).toLatin1());
    }
    QStringList faltam, sobram, outras;
    for (auto it = esperados.cbegin(); it != esperados.cend(); ++it) {
        if (!linhas.contains(it.key()))
            faltam << QString::number(it.key());
        else if (linhas.value(it.key()) != it.value())
            outras << QString::number(it.key());
    }
    for (auto it = linhas.cbegin(); it != linhas.cend(); ++it) {
        if (!esperados.contains(it.key()))
            sobram << QString::number(it.key());
    }
    QStringList partes;
    // For expected NSRs 1, 2 and 3 and stored 1, 3 (other bytes) and 4, the result is "1 missing
    // (2); 1 extra (4); 1 not the clock's (3)".
    if (!faltam.isEmpty())
        partes << QStringLiteral("%1 missing (%2)").arg(faltam.size()).arg(faltam.join(u' '));
    if (!sobram.isEmpty())
        partes << QStringLiteral("%1 extra (%2)").arg(sobram.size()).arg(sobram.join(u' '));
    if (!outras.isEmpty())
        partes << QStringLiteral("%1 not the clock's (%2)").arg(outras.size()).arg(outras.join(u' '));
    return partes.join(QStringLiteral("; "));
}

QString ColetaREPTeste::recusados(int idColetor)
{
    // Each row becomes "first-last", so a single refused NSR 55 reads "55-55" and a run of 91 to
    // 105 reads "91-105"; the ordering keeps the text the same whatever order the rows were
    // written in.
    return banco()
        .linhas(
            QStringLiteral("select group_concat(concat_ws('-', nsrinicial, nsrfinal) order by nsrinicial) "
                           "from tbafdrecusado where idcoletor = %1")
                .arg(idColetor))
        .value(0);
}

QByteArray ColetaREPTeste::arquivoRecusados(int idColetor) const
{
    return LeArquivo(caminho(QStringLiteral("recusados%1.err").arg(idColetor)));
}
