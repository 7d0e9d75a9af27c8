/*
 * Runs the clock list's status, collection and set-time commands for a REP on a serial port, with
 * a fake device answering in its place. SetUp registers the clock, links it to the company and
 * selects it, so a test only has to trigger a menu action. Commands that open a window go through
 * naJanela, which works the window from a timer, and the others are judged by their message boxes.
 * Results are read from the database, the written file and the fake's memory.
 */
#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "core/settings/ChavesIni.h"
#include "drivers/vendor/serialrep/TrocaREP.h"
#include "operations/coleta/TfQuillom.h"
#include "operations/relogios/TfMostraInfoRel.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/fakes/serialrep/RelogioSerialFake.h"
#include "tests/support/Modal.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using Mensagens::Tipo;

namespace {

// The serial REP's commands of the clock list, against the fake REP at [PORTAS] COM7.
class REPSerialTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        // The interval is shared by the whole program and reached by reference. exchange shortens
        // it to 100 ms and returns the old value, which TearDown must write back.
        intervalo_ = std::exchange(TrocaREP::IntervaloPadraoMs(), 100);
        // The clock below is registered with com "7", and this entry leads COM7 to the fake's
        // device.
        dm->ArquivoIni.gravarTexto(QStringLiteral("PORTAS"), QStringLiteral("COM7"), rep.dispositivo());
        gravar(dm->ArquivoIni, Chaves::VerAfd, false);
        gravar(dm->ArquivoIni, Chaves::AfdFolder, pasta.path());
        Coletor c{QStringLiteral("REP SERIAL"), QStringLiteral("REPIP")};
        c.com = QStringLiteral("7");
        c.tipocomunicacao = QStringLiteral("2");
        id = insereColetor(c);
        // The clock is inserted and linked before the window opens, since it is looked up among
        // the captions right afterwards.
        ligaEmpresa(e1, id);
        abreJanela();
        janela->lista()->seleciona(int(captions().indexOf(QStringLiteral("REP SERIAL"))));
    }
    void TearDown() override
    {
        TrocaREP::IntervaloPadraoMs() = intervalo_;
        JanelaPrincipalTeste::TearDown();
    }
    // Sets the REP number held in the registration, which the set-time command compares with the
    // number the connected device reports.
    void codigo(const QString& numero)
    {
        QSqlQuery q(conexao());
        q.prepare(QStringLiteral("update tbcoletor set codigocoletor = :c where idcoletor = :id"));
        q.bindValue(QStringLiteral(":c"), numero);
        q.bindValue(QStringLiteral(":id"), id);
        ASSERT_TRUE(q.exec());
    }
    // Runs `acao` on the first modal window of type Janela while the command runs.
    template <class Janela> void naJanela(const QString& comando, std::function<void(Janela*)> acao)
    {
        // trigger() does not return while a modal window is open, but timers still fire in that
        // window's event loop, so the search runs every 10 ms from there.
        bool vista = false;
        QTimer procura;
        procura.setInterval(10);
        QObject::connect(&procura, &QTimer::timeout, [&] {
            if (auto* j = qobject_cast<Janela*>(QApplication::activeModalWidget()); j && !vista) {
                // Set before the callback runs, because the callback may open another modal window
                // and keep the timer ticking. The flag stops it from being run twice.
                vista = true;
                acao(j);
            }
        });
        procura.start();
        // The parameter hides the fixture's method of the same name, so this-> is needed to reach
        // the menu action.
        this->acao(comando)->trigger();
        // Without this check, a command that opened no window would skip the callback, and the
        // expectations inside it, unnoticed.
        EXPECT_TRUE(vista);
    }

    RelogioSerialFake rep;
    int id = 0;

private:
    int intervalo_ = 0;
};

} // namespace

// The lookup goes by the number the device reports, not by the selected row. The first status
// finds no clock with that number and inserts one. The second, run from the same "REP SERIAL" row,
// shows the name of the inserted clock.
TEST_F(REPSerialTest, StatusDeUmREPDesconhecidoOfereceInserirERegistraOREPIP)
{
    QString nome;
    naJanela<TfMostraInfoRel>(QStringLiteral("Status1"), [&](TfMostraInfoRel* info) {
        nome = info->lbNomeColetor->text();
        EXPECT_EQ(info->lbNumSerie->text(), QStringLiteral("00004000000000123"));
        QTest::mouseClick(info->btInserir, Qt::LeftButton, {}, info->btInserir->rect().center());
    });
    EXPECT_EQ(nome, QStringLiteral("NÃO CADASTRADO"));
    const QString novo =
        valor(QStringLiteral("select idcoletor from tbcoletor where codigocoletor = "
                             "'00004000000000123' and tipoequipamento = 'REPIP' and com = '7'"));
    // The id goes into the next query, so the test stops here if no row was inserted.
    ASSERT_FALSE(novo.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("select idempresa from tbempresarep where idcoletor = %1").arg(novo)),
              QString::number(Globais::IdEmpresaAtual));
    EXPECT_TRUE(captions().contains(QStringLiteral("00004000000000123")));

    // Now known: its name, no "Inserir".
    janela->lista()->seleciona(int(captions().indexOf(QStringLiteral("REP SERIAL"))));
    // Starts as true so that the final check fails if the callback never runs. Visibility must be
    // read inside it, while the window is still open.
    bool inserir = true;
    naJanela<TfMostraInfoRel>(QStringLiteral("Status1"), [&](TfMostraInfoRel* info) {
        nome = info->lbNomeColetor->text();
        inserir = info->btInserir->isVisible();
        info->accept();
    });
    EXPECT_EQ(nome, QStringLiteral("00004000000000123"));
    EXPECT_FALSE(inserir);
}

TEST_F(REPSerialTest, ColetaGravaOArquivoEFechaOLog)
{
    // One record of 34 characters with its CR LF is all the fake has to deliver.
    rep.memoria.cache = QByteArray("0000000013150120251000012345678901\r\n");
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Coleta realizada com sucesso!"));
    QString arquivo;
    naJanela<TfQuillom>(QStringLiteral("Coletarregistros1"), [&](TfQuillom* dialogo) {
        // The suggested path is copied while the dialog exists, because it is compared after the
        // dialog has closed.
        arquivo = dialogo->Edit1->text();
        QTest::mouseClick(dialogo->Button1, Qt::LeftButton, {}, dialogo->Button1->rect().center());
    });
    EXPECT_EQ(mensagens.pendentes(), 0);
    EXPECT_TRUE(arquivo.startsWith(pasta.path() + QStringLiteral("/AFD"))) << arquivo.toStdString();
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(valor(QStringLiteral("select sucesso from tblogcoleta where idcoletor = %1").arg(id)), "S");

    // A silent REP: no answer, the log row stays "N".
    rep.falha(RelogioSerialFake::Falha::Silencio, RelogioSerialFake::Sempre);
    mensagens.espera(Tipo::Informacao, QStringLiteral("Não houve resposta do terminal"));
    naJanela<TfQuillom>(QStringLiteral("Coletarregistros1"), [&](TfQuillom* dialogo) {
        dialogo->Edit1->setText(pasta.filePath(QStringLiteral("outro.txt")));
        QTest::mouseClick(dialogo->Button1, Qt::LeftButton, {}, dialogo->Button1->rect().center());
    });
    EXPECT_EQ(mensagens.pendentes(), 0);
    // Exactly one "N" row: the failed collection has a log row of its own, and the successful one
    // before it kept its "S".
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tblogcoleta where idcoletor = %1 and sucesso = 'N'")
                        .arg(id)),
              "1");
}

// The file name starts in AFDFOLDER; its save box in [QUILLOM] INITIALDIR.
TEST_F(REPSerialTest, CaixaDeSalvarComecaEmInitialDir)
{
    // A second folder, different from AFDFOLDER, so that mixing up the two settings would show.
    QTemporaryDir inicial;
    gravar(dm->ArquivoIni, Chaves::QuillomInitialDir, inicial.path());
    QString arquivo;
    QString pastaDaCaixa;
    naJanela<TfQuillom>(QStringLiteral("Coletarregistros1"), [&](TfQuillom* dialogo) {
        arquivo = dialogo->Edit1->text();
        // Armed before the click that opens the save box, which is modal inside the dialog. Both
        // are rejected, so nothing is collected.
        aoAbrirModal<QFileDialog>([&](QFileDialog* caixa) {
            pastaDaCaixa = caixa->directory().absolutePath();
            caixa->reject();
        });
        QTest::mouseClick(dialogo->SpeedButton1, Qt::LeftButton, {}, dialogo->SpeedButton1->rect().center());
        dialogo->reject();
    });
    EXPECT_TRUE(arquivo.startsWith(pasta.path() + QStringLiteral("/AFD"))) << arquivo.toStdString();
    EXPECT_EQ(pastaDaCaixa, QDir(inicial.path()).absolutePath());
}

TEST_F(REPSerialTest, AtualRecusaOutroREPNaPortaEAcertaOCerto)
{
    // The registration says ...999 while the fake reports ...123, so the time must not be sent and
    // the message names the connected device. With the matching number, the same command succeeds.
    codigo(QStringLiteral("00004000000000999"));
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao,
                     QStringLiteral("O coletor selecionado é diferente do que está ligado.\n"
                                    "Código do REP ligado a serial: 00004000000000123"));
    acao(QStringLiteral("Atual1"))->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);

    codigo(QStringLiteral("00004000000000123"));
    mensagens.espera(Tipo::Informacao, QStringLiteral("Data/Hora enviados!"));
    acao(QStringLiteral("Atual1"))->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
}

TEST_F(REPSerialTest, AtualEnviaAHoraDoEnvioNaoADoInicio)
{
    codigo(QStringLiteral("00004000000000123"));
    // The status read waits out four silent tries: more than a second.
    TrocaREP::IntervaloPadraoMs() = 300;
    rep.falha(RelogioSerialFake::Falha::Silencio, 4);
    MensagensRoteirizadas mensagens;
    mensagens.espera(Tipo::Informacao, QStringLiteral("Data/Hora enviados!"));
    const QDateTime inicio = QDateTime::currentDateTime();
    acao(QStringLiteral("Atual1"))->trigger();
    EXPECT_EQ(mensagens.pendentes(), 0);
    // The REP keeps whole seconds: the time sent is at least the second after the start.
    const QDateTime segundoSeguinte = inicio.addSecs(1).addMSecs(-inicio.time().msec());
    // With a start at 10:00:00.400, the limit is 10:00:01.400 less 400 ms, or 10:00:01.000. A time
    // taken at the start would be kept as 10:00:00 and fail. One taken after the 1.2 s wait is
    // 10:00:01 or later.
    EXPECT_GE(rep.memoria.relogio, segundoSeguinte)
        << rep.memoria.relogio.toString(Qt::ISODateWithMs).toStdString() << " "
        << inicio.toString(Qt::ISODateWithMs).toStdString();
}
