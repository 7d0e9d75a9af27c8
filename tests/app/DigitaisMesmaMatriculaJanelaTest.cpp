#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "operations/digitais/TfmDigitalPrisma.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/drivers/henry/TemposCurtos.h"
#include "tests/fakes/hexa/RelogioHexaFake.h"
#include "tests/fakes/prisma/RelogioPrismaFake.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// "Digitais no Equipamento" of a clock whose templates' matricula two companies use.
class DigitaisMesmaMatriculaJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        banco().executar(QStringLiteral("delete from tbdigitais"));
        banco().executar(QStringLiteral("delete from tbcolabrep"));
        pastaAnterior_ = Globais::PastaSistema;
        Globais::PastaSistema = pasta.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        JanelaPrincipalTeste::TearDown();
        banco().executar(QStringLiteral("delete from tbdigitais"));
        banco().executar(QStringLiteral("delete from tbcolabrep"));
        Globais::PastaSistema = pastaAnterior_;
    }

    // The device tab's captions of the clock named `relogio`, opened by a click on it.
    QStringList nomesNoEquipamento(const QString& relogio)
    {
        janela->lista()->seleciona(int(captions().indexOf(relogio)));
        QStringList nomes;
        aoAbrirModal<TfmDigitalPrisma>([&](TfmDigitalPrisma* w) {
            QTabBar* abas = w->PageControl1->tabBar();
            QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
            for (int i = 0; i < w->lvDigitaisEquipamento->topLevelItemCount(); ++i)
                nomes << w->lvDigitaisEquipamento->topLevelItem(i)->text(0);
            for (QToolBar* barra : w->findChildren<QToolBar*>())
                if (QWidget* fechar = barra->widgetForAction(w->actFechar))
                    QTest::mouseClick(fechar, Qt::LeftButton);
        });
        acao(QStringLiteral("Digitais1"))->trigger();
        return nomes;
    }

private:
    QString pastaAnterior_;
    TemposCurtos tempos_;
    TemposCurtosHexa temposHexa_;
};

} // namespace

// The clock's company has an employee of matricula 2, registered after the other
// company's: the clock's templates are his.
TEST_F(DigitaisMesmaMatriculaJanelaTest, MostraOColaboradorDaEmpresaDoRelogio)
{
    QSqlQuery q(conexao());
    for (const auto& [nome, empresa, pis] :
         {std::tuple{"OUTRO BRUNO", e2, "10000000032"}, std::tuple{"BRUNO", e1, "10000000024"}})
        ASSERT_TRUE(
            q.exec(QStringLiteral("insert into tbcolaborador (matricula, nome, usadigital, pis, idempresa) "
                                  "values ('00000000000000000002', '%1', 'S', '%2', %3)")
                       .arg(QLatin1String(nome), QLatin1String(pis))
                       .arg(empresa)));
    RelogioPrismaFake prisma;
    prisma.memoria.digitais.insert(QStringLiteral("2"), {QByteArray(384, 'a'), QByteArray(384, 'b')});
    RelogioHexaFake hexa;
    hexa.memoria.digitais.insert(QStringLiteral("2"), {QByteArray(384, 'a')});
    Coletor p{QStringLiteral("PRIMME"), QStringLiteral("PRISMA")};
    p.ip = QStringLiteral("127.0.0.1");
    p.portaip = QString::number(prisma.porta());
    ligaEmpresa(e1, insereColetor(p));
    Coletor h{QStringLiteral("HEXA"), QStringLiteral("HEXA")};
    h.ip = QStringLiteral("127.0.0.1");
    h.portaip = QString::number(hexa.porta());
    const int idHexa = insereColetor(h);
    ligaEmpresa(e1, idHexa);
    ASSERT_TRUE(q.exec(
        QStringLiteral("update tbcoletor set loginhexa = 'rep', senhahexa = '1234' where idcoletor = %1")
            .arg(idHexa)));
    abreJanela();

    EXPECT_EQ(nomesNoEquipamento(QStringLiteral("PRIMME")),
              (QStringList{QStringLiteral("BRUNO"), QStringLiteral("BRUNO")}));
    EXPECT_EQ(nomesNoEquipamento(QStringLiteral("HEXA")), QStringList{QStringLiteral("BRUNO")});
}
