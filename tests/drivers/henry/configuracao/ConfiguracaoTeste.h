/*
 * Gives the settings tests a fresh data module, rows to work on and ways to drive a dialog as a
 * user would. SetUp empties the tables, opens the module and publishes it through the global
 * dmDados; TearDown takes it back. A test then calls insereColetor, which selects the clock that
 * dialogs and vinculadas work with, and adds companies and links as needed. The window helpers
 * find widgets by object name and send real mouse clicks.
 */
#pragma once

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "tests/support/EsquemaTeste.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// A data module on the suite's database with a sistema.ini of the test's own, the
// company, link and settings tables emptied, and dmDados->tbColetor standing on a clock
// the test makes.
class ConfiguracaoTeste : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // Some tests count rows or select without a filter, so rows left by an earlier test would
        // change their results.
        for (const char* tabela : {"tbcoletor", "tbempresa", "tbempresarep", "tbconfigprisma", "tbconfighexa",
                                   "tbconfigrepsup", "tbagendamonitora"})
            banco().executar(QStringLiteral("delete from ") + QLatin1String(tabela));
        // These globals outlive a single test, so they are set again here and not taken as the
        // last test left them.
        Globais::TipoBanco = TiposBanco::MySQL;
        Globais::SufixoNoLock.clear();
        Globais::DadosComando.clear();
        dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_config"));
        dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
        dm->ConexaoBD.configura(banco().parametros());
        ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
        // Published only once the connection is open, so code that reads the global finds a usable
        // module.
        dmDados = dm.get();
    }

    void TearDown() override
    {
        // The global is cleared before the module is destroyed, so it never points at a dead
        // object.
        dmDados = nullptr;
        dm.reset();
        Globais::DadosComando.clear();
    }

    // A clock, on which dmDados->tbColetor then stands.
    int insereColetor(const QString& tipo, quint16 porta, const QString& portaip = {})
    {
        QSqlQuery q(dm->banco());
        q.prepare(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip, loginhexa, "
                                 "senhahexa) values (:d, :t, '127.0.0.1', :p, 'rep', '1234')"));
        q.bindValue(QStringLiteral(":d"), QStringLiteral("RELOGIO ") + tipo);
        q.bindValue(QStringLiteral(":t"), tipo);
        // A portaip that is given wins over porta and is stored as it stands, which lets a test
        // save a port that is no number, such as 30x0.
        q.bindValue(QStringLiteral(":p"), portaip.isEmpty() ? QString::number(porta) : portaip);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        idColetor = q.lastInsertId().toInt();
        // The dataset is closed and opened again so that it runs with the new id; otherwise it
        // would stay on the clock of an earlier call.
        dm->tbColetor->fechar();
        dm->tbColetor->setParametro(QStringLiteral("pidcoletor"), idColetor);
        dm->tbColetor->abrir();
        return idColetor;
    }

    // Returns the new id, which the caller passes to liga; the company is not linked to a clock by
    // this call.
    int insereEmpresa(const QString& razao, const QString& cpfcnpj, const QString& tipo = QStringLiteral("J"),
                      const QString& cei = {}, const QString& local = {}) const
    {
        QSqlQuery q(dm->banco());
        q.prepare(
            QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, cei, localtrabalho) "
                           "values (:r, :t, :c, :cei, :l)"));
        q.bindValue(QStringLiteral(":r"), razao);
        q.bindValue(QStringLiteral(":t"), tipo);
        q.bindValue(QStringLiteral(":c"), cpfcnpj);
        q.bindValue(QStringLiteral(":cei"), cei);
        q.bindValue(QStringLiteral(":l"), local);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toInt();
    }

    void liga(int idEmpresa, int coletor) const
    {
        banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                             .arg(idEmpresa)
                             .arg(coletor));
    }

    // The companies linked to the clock, by name.
    QStringList vinculadas() const
    {
        // Follows idColetor, hence the clock inserted last. The sort makes the list comparable
        // without regard to the order of linking.
        return banco().linhas(QStringLiteral("select e.razaosocial from tbempresarep r join tbempresa e on "
                                             "e.idempresa = r.idempresa where r.idcoletor = %1 order by 1")
                                  .arg(idColetor));
    }

    // The first line of the result, or an empty string when the query finds no row.
    QString valor(const QString& sql) const { return banco().linhas(sql).value(0); }

    // What the operator does on a settings dialog.
    static void mostraAba(QWidget& janela, const QString& titulo)
    {
        auto* abas = janela.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        QTabBar* barra = abas->tabBar();
        for (int i = 0; i < barra->count(); ++i) {
            if (barra->tabText(i) == titulo)
                QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(i).center());
        }
        // An unknown title gets no click and is caught here. The assertion leaves only this
        // helper, so the calling test goes on.
        ASSERT_EQ(abas->tabText(abas->currentIndex()), titulo);
    }
    static QTableView* grade(QWidget& janela)
    {
        return janela.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    }
    // The grid row of the company.
    static QModelIndex empresa(QWidget& janela, const QString& razao)
    {
        // The name is looked up in column 0. A missing company records a failure and gives an
        // invalid index, so the caller continues with no row.
        QAbstractItemModel* modelo = grade(janela)->model();
        for (int i = 0; i < modelo->rowCount(); ++i) {
            if (modelo->index(i, 0).data().toString() == razao)
                return modelo->index(i, 0);
        }
        ADD_FAILURE() << "no row " << razao.toStdString();
        return {};
    }
    static void clicaEmpresa(QWidget& janela, const QString& razao)
    {
        QTableView* g = grade(janela);
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the table view itself.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(empresa(janela, razao)).center());
    }
    static QAction* acao(QWidget& janela, const char* nome)
    {
        return janela.findChild<QAction*>(QString::fromLatin1(nome));
    }

    // Declared before dm, so it is destroyed after it: the folder holding sistema.ini outlasts the
    // module that uses it.
    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    // Stays 0 until insereColetor runs; vinculadas finds nothing before that.
    int idColetor = 0;
};
