/*
 * Drives the employee register and its dialogs by mouse and keyboard from the main window: saving
 * and refusing fields, suspending employees on clocks, enrolling a fingerprint, and reading
 * iButton and proximity badges. A test prepares rows in the database and, for an existing
 * employee, sets pidcolaborador to his id before the register opens. The handlers given to
 * aoAbrirModal run while a window is open, and nested ones serve the dialogs opened from it; each
 * is armed before the click that opens its window. Fingerprint and iButton readers are simulated,
 * and the proximity reader is a pseudo-terminal.
 */
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "registers/bloqueios/TfAddBloqueioColab.h"
#include "registers/bloqueios/TfAddListaBloqueioColab.h"
#include "platform/tmex/Tmex.h"
#include "platform/unifinger/UniFinger.h"
#include "registers/colaboradores/TfLerProximidade.h"
#include "registers/colaboradores/TfmCadastraDig.h"
#include "registers/colaboradores/TfmColaboradores.h"
#include "registers/colaboradores/TfmLerIbutton.h"
#include "registers/colaboradores/TfmSelecionaDedo.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

using Mensagens::Resposta;
using Mensagens::Tipo;

namespace {

// Passes the CPF check, which saving needs: the weighted sums are 295 and 347, leaving 9 and 6
// modulo 11, and 11-9=2 and 11-6=5 are its last two digits. The employees inserted by the fixture
// all share it.
const QString Cpf = QStringLiteral("52998224725");

class CadastroColaboradoresTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        for (const char* tabela : {"tbcolabrep", "tbcolabcoletor", "tbcolabcoletorbloq", "tbdigitais", "tbreferencia",
                                   "tbregistro", "tbafd"})
            banco().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        // Starts null for the tests that include a new employee; those that need an existing one
        // set his id afterwards.
        dm->tbcolaborador->setParametro(QStringLiteral("pidcolaborador"), QVariant());
    }
    // An employee, shown by the register when it opens.
    int colaborador(const QString& matricula, const QString& nome, const QString& pis) const
    {
        // The matricula is stored as the register stores it, padded to 20 digits: "7" becomes
        // nineteen zeros and a 7. Unpadded, it would not equal a typed 7 once the field has padded
        // that.
        banco().executar(QStringLiteral("insert into tbcolaborador (matricula, nome, pis, cpf, usadigital, "
                                        "verificainatividade) values ('%1', '%2', '%3', '%4', 'S', 'S')")
                             .arg(matricula.rightJustified(20, u'0'), nome, pis, Cpf));
        // The insert gives no id, so the row just added is the one with the highest.
        return valor(QStringLiteral("select max(idcolaborador) from tbcolaborador")).toInt();
    }
    static void clica(QWidget* janela, QAction* acao)
    {
        // Goes through the toolbar button rather than triggering the action, so the click passes
        // the same way as the operator's. The result is null for an action that has no button
        // there.
        QWidget* botao = janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->widgetForAction(acao);
        // Returns from this helper only; the calling test goes on after the failure.
        ASSERT_NE(botao, nullptr);
        QTest::mouseClick(botao, Qt::LeftButton);
    }
    static void digita(QLineEdit* campo, const QString& texto)
    {
        // Focus changes reach the fields of the active window only.
        QApplication::setActiveWindow(campo->window());
        campo->setFocus();
        // Selects the old text so that the keys replace it. With an empty text no key follows: the
        // field is focused and selected but keeps what it had.
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, texto);
    }
    // Leaves the field the way the operator does.
    static void sai(QLineEdit* campo)
    {
        QTest::keyClick(campo, Qt::Key_Tab);
        // Handles the events that leaving the field has queued, so the caller reads the text as it
        // is after them.
        QApplication::processEvents();
    }
    static QAction* acaoDe(QWidget* janela, const char* nome)
    {
        return janela->findChild<QAction*>(QLatin1String(nome));
    }
    // The index counts from 0: tab 3 has the clocks the employee was sent to, tab 4 his
    // suspensions.
    static void abreAba(TfmColaboradores* w, int aba)
    {
        QTabBar* barra = w->pcAbas->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(aba).center());
    }
};

} // namespace

// A new employee from "Colaboradores": the PIS is padded on leaving its field, an empty
// CPF and an invalid PIS are refused, and the CPF-based PIS saves.
TEST_F(CadastroColaboradoresTest, NovoColaboradorPadronizaPisEExigeCpf)
{
    abreJanela();
    QString pisAoSair;
    bool gravado = false;
    MensagensRoteirizadas caixas;
    // The boxes belong to the first two clicks on "ActGravar", in this order; the third click must
    // show none.
    caixas.espera(Tipo::Aviso, QStringLiteral("Informe o CPF para o colaborador"));
    caixas.espera(Tipo::Informacao, QStringLiteral("Campo PIS inválido"));
    aoAbrirModal<TfmColaboradores>([&](TfmColaboradores* w) {
        clica(w, acaoDe(w, "ActIncluir"));
        digita(w->edMatricula, QStringLiteral("1"));
        sai(w->edMatricula);
        // Eleven digits, which get one zero in front. The number is wrong on purpose: its first
        // ten digits give a weighted sum of 231, a multiple of 11, which calls for the check digit
        // 0, and it ends in 1.
        digita(w->edPis, QStringLiteral("12345678901"));
        sai(w->edPis);
        pisAoSair = w->edPis->text();
        digita(w->edNome, QStringLiteral("ANA"));
        clica(w, acaoDe(w, "ActGravar")); // no CPF
        digita(w->edCpf, Cpf);
        clica(w, acaoDe(w, "ActGravar")); // 012345678901 fails the PIS check
        // Saved without leaving the field first, so the text must reach the record from a field
        // that still has the focus.
        digita(w->edPis, QStringLiteral("912345678901"));
        clica(w, acaoDe(w, "ActGravar"));
        // Back to browsing means the record was written; a refused save would leave the dataset in
        // edition.
        gravado = w->dataset().estado() == Dataset::Estado::Navegando;
        clica(w, acaoDe(w, "ActSair"));
    });
    acao(QStringLiteral("m14"))->trigger();
    EXPECT_EQ(pisAoSair, QStringLiteral("012345678901"));
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_TRUE(gravado);
    EXPECT_EQ(valor(QStringLiteral("select concat(matricula, ' ', pis, ' ', cpf, ' ', nome) from tbcolaborador")),
              QStringLiteral("00000000000000000001 912345678901 ") + Cpf + QStringLiteral(" ANA"));
}

// A new employee's matricula left empty, by Tab, stays empty (no "0" padding) and no box
// shows; a typed one is padded as before.
TEST_F(CadastroColaboradoresTest, MatriculaVaziaContinuaVaziaAoSair)
{
    abreJanela();
    // A text the field cannot give, so an empty value at the end proves that it was read.
    QString vazia = QStringLiteral("não lida");
    QString digitada;
    MensagensRoteirizadas caixas;
    aoAbrirModal<TfmColaboradores>([&](TfmColaboradores* w) {
        clica(w, acaoDe(w, "ActIncluir"));
        // Types nothing: the field of a new record is already empty, and this just puts the focus
        // there for the Tab.
        digita(w->edMatricula, QString());
        sai(w->edMatricula);
        vazia = w->edMatricula->text();
        digita(w->edMatricula, QStringLiteral("87"));
        sai(w->edMatricula);
        digitada = w->edMatricula->text();
        // Cancelled without saving, so the register can be closed with no question about the
        // record.
        clica(w, acaoDe(w, "ActCancelar"));
        clica(w, acaoDe(w, "ActSair"));
    });
    acao(QStringLiteral("m14"))->trigger();
    EXPECT_EQ(vazia, QString());
    EXPECT_EQ(digitada, QStringLiteral("00000000000000000087"));
    EXPECT_TRUE(caixas.caixas().isEmpty()) << caixas.textos().join(u'|').toStdString();
}

// A matricula another employee has is refused on leaving the field, by Tab or by a
// click on another control, and focus returns to it with the refused text selected: the
// keys typed next replace it (the padded text fills the field), the click that left it
// does nothing (the company list stays closed, to take neither keys nor the next click),
// and one click on "Cancelar" cancels.
TEST_F(CadastroColaboradoresTest, MatriculaDeOutroColaboradorERecusadaAoSair)
{
    // Stored as twenty digits; the 7 typed below is padded to the same text on leaving the field
    // and so collides with it.
    colaborador(QStringLiteral("7"), QStringLiteral("BETO"), QStringLiteral("020000000005"));
    abreJanela();
    const QString recusa = QStringLiteral("Já existe colaborador cadastrado com essa matrícula");
    bool focoVoltou = false, focoVoltouDoClique = false, listaAberta = true, cancelado = false;
    QString aposTab, aposClique;
    MensagensRoteirizadas caixas;
    // One refusal for the Tab and one for the click. A third box, for instance on cancelling,
    // would also be caught by the count of boxes at the end.
    caixas.espera(Tipo::Aviso, recusa).espera(Tipo::Aviso, recusa);
    // Keys where the operator's keys go: the focus.
    const auto tecla = [](const QString& texto) {
        // Sends the keys to whatever has the focus, not to the field, so a focus that did not come
        // back shows as missing text.
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        QTest::keyClicks(foco, texto);
    };
    aoAbrirModal<TfmColaboradores>([&](TfmColaboradores* w) {
        clica(w, acaoDe(w, "ActIncluir"));
        digita(w->edMatricula, QStringLiteral("7"));
        sai(w->edMatricula);
        // The focus may come back only after the box has closed and further events have run, hence
        // the wait.
        focoVoltou = QTest::qWaitFor([w] { return w->edMatricula->hasFocus(); }, 2000);
        tecla(QStringLiteral("8"));
        // The field is full with twenty digits, so the 8 can enter only by replacing a selected
        // text; "8" alone proves the selection.
        aposTab = w->edMatricula->text();

        digita(w->edMatricula, QStringLiteral("7"));
        auto* cbEmpresa = w->findChild<QComboBox*>(QStringLiteral("cbEmpresa"));
        // Leaves the field by the mouse: the refusal must also stop this click from opening the
        // list.
        QTest::mouseClick(cbEmpresa, Qt::LeftButton, {}, cbEmpresa->rect().center());
        focoVoltouDoClique = QTest::qWaitFor([w] { return w->edMatricula->hasFocus(); }, 2000);
        listaAberta = cbEmpresa->view()->isVisible();
        tecla(QStringLiteral("9"));
        aposClique = w->edMatricula->text();
        // If the list did open, closing it here keeps it from taking the click on "ActCancelar",
        // so the failure stays with the check of the list.
        cbEmpresa->hidePopup();

        clica(w, acaoDe(w, "ActCancelar"));
        cancelado = w->dataset().estado() == Dataset::Estado::Navegando;
        clica(w, acaoDe(w, "ActSair"));
    });
    // Opens the register through the button bm3 of the main window, where the other tests use the
    // action m14.
    QTest::mouseClick(janela->findChild<QWidget*>(QStringLiteral("bm3")), Qt::LeftButton);
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(caixas.caixas().size(), 2);
    EXPECT_TRUE(focoVoltou);
    EXPECT_EQ(aposTab, QStringLiteral("8"));
    EXPECT_TRUE(focoVoltouDoClique);
    EXPECT_FALSE(listaAberta);
    EXPECT_EQ(aposClique, QStringLiteral("9"));
    EXPECT_TRUE(cancelado);
}

// An operator of type "U" has no Incluir nor Excluir, and still edits: a new name
// marks the clocks holding the PIS for resending.
TEST_F(CadastroColaboradoresTest, UsuarioComumAlteraNomeEMarcaReenvio)
{
    // The PIS has to be valid, as the record is saved below: 2 times the weight 3 is 6, and 11-6
    // gives the final 5.
    const int id = colaborador(QStringLiteral("3"), QStringLiteral("CARLA"), QStringLiteral("020000000005"));
    // The second row has another PIS and must keep its 'N': the marking goes by PIS, not by clock,
    // since both are on clock 1.
    banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor, reenviar) values "
                                    "('020000000005', '1', 'N'), ('030000000002', '1', 'N')"));
    // Set before the main window opens, so that the window is built for an operator of this type.
    operador(QStringLiteral("U"));
    dm->tbcolaborador->setParametro(QStringLiteral("pidcolaborador"), id);
    abreJanela();
    // Start as true, so the false expected below can come only from the actions having been read.
    bool incluir = true, excluir = true;
    aoAbrirModal<TfmColaboradores>([&](TfmColaboradores* w) {
        incluir = acaoDe(w, "ActIncluir")->isVisible();
        excluir = acaoDe(w, "ActExcluir")->isVisible();
        clica(w, acaoDe(w, "ActAlterar"));
        digita(w->edNome, QStringLiteral("CARLA SOUZA"));
        clica(w, acaoDe(w, "ActGravar"));
        clica(w, acaoDe(w, "ActSair"));
    });
    acao(QStringLiteral("m14"))->trigger();
    EXPECT_FALSE(incluir);
    EXPECT_FALSE(excluir);
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(pis, ' ', reenviar) from tbcolabrep order by pis")),
              QStringList({"020000000005 S", "030000000002 N"}));
    EXPECT_EQ(valor(QStringLiteral("select nome from tbcolaborador")), QStringLiteral("CARLA SOUZA"));
}

// "Adicionar todos já enviados" suspends the employee on the CLASS clock that holds his
// PIS under its REP number, with the reason typed; a second run adds nothing.
TEST_F(CadastroColaboradoresTest, SuspensaoEmTodosJaEnviados)
{
    const int id = colaborador(QStringLiteral("4"), QStringLiteral("DORA"), QStringLiteral("020000000005"));
    Coletor classe{QStringLiteral("CLASSE"), QStringLiteral("CLASS")};
    const int idClasse = insereColetor(classe);
    insereColetor({QStringLiteral("OUTRO"), QStringLiteral("PRISMA")});
    // The clock is known by this REP number in tbcolabrep, inserted next with the same value; with
    // a different one the clock would not count as holding the PIS.
    banco().executar(QStringLiteral("update tbcoletor set codigocoletor = '00004003650000123' where idcoletor = %1")
                         .arg(idClasse));
    banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values "
                                    "('020000000005', '00004003650000123')"));
    dm->tbcolaborador->setParametro(QStringLiteral("pidcolaborador"), id);
    abreJanela();
    QList<int> linhas;
    QString enviado;
    MensagensRoteirizadas caixas;
    const QString pergunta =
        QStringLiteral("Você tem certeza que deseja ADICIONAR SUPENSÃO DE TODOS OS RELÓGIOS para este colaborador?");
    // Asked once in each of the two runs and answered yes both times.
    caixas.espera(Tipo::Pergunta, pergunta, Resposta::Sim);
    caixas.espera(Tipo::Pergunta, pergunta, Resposta::Sim);
    aoAbrirModal<TfmColaboradores>([&](TfmColaboradores* w) {
        abreAba(w, 3);
        // item(0) is null in an empty list, so the count is looked at first; an empty text then
        // fails the comparison below.
        enviado = w->grEnviados->count() ? w->grEnviados->item(0)->text() : QString();
        abreAba(w, 4);
        // The second reason must not appear anywhere: the suspension already there keeps "ferias".
        for (const QString& motivo : {QStringLiteral("ferias"), QStringLiteral("outra vez")}) {
            aoAbrirModal<TfAddBloqueioColab>([&](TfAddBloqueioColab* d) {
                // The clocks come from the list of those already sent, so the dialog does not
                // offer a choice of clocks.
                EXPECT_TRUE(d->gbColetores->isHidden());
                QTest::keyClicks(d->edMotivo, motivo);
                d->findChild<QAction*>(QStringLiteral("btOK"))->trigger();
            });
            QTest::mouseClick(w->btSuspenderEnviados, Qt::LeftButton);
            // Counted after each run: 1 and 1, where a repeated suspension would give 1 and 2.
            linhas << w->grSuspensos->topLevelItemCount();
        }
        clica(w, acaoDe(w, "ActSair"));
    });
    acao(QStringLiteral("m14"))->trigger();
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(enviado, QStringLiteral("CLASSE"));
    EXPECT_EQ(linhas, QList<int>({1, 1}));
    // A single row also shows that the clock "OUTRO", which does not hold the PIS, was left alone.
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(idcoletor, ' ', motivo) from tbcolabcoletorbloq")),
              QStringList({QString::number(idClasse) + QStringLiteral(" ferias")}));
}

// The inactivity check from the menu: the days box takes digits only, and an empty one
// is refused and reset; the list shows the employees without punches; Shift-click from line 5 to
// line 2 inverts lines 2 to 5; the ticked lines are suspended with the reason.
TEST_F(CadastroColaboradoresTest, InatividadeMarcaComShiftESuspende)
{
    const int idColetor = insereColetor({QStringLiteral("PRIMME"), QStringLiteral("PRISMA")});
    QList<int> ids;
    for (int i = 1; i <= 6; ++i) {
        // The number is padded to two digits, so 1 gives 010000000001 and 6 gives 010000000006, a
        // different PIS for each employee.
        const QString pis = QStringLiteral("0100000000%1").arg(i, 2, 10, QLatin1Char('0'));
        ids << colaborador(QString::number(i), QStringLiteral("NOME %1").arg(i), pis);
        // Sent 100 days ago, well past the 45 days the filter uses below, and with no punches in
        // the table. This clock is named by its id, not by a REP number.
        banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor, datahora) values ('%1', '%2', "
                                        "date_sub(now(), interval 100 day))")
                             .arg(pis)
                             .arg(idColetor));
    }
    abreJanela();
    QString digitados, diasDepois;
    QStringList nomes;
    QList<bool> marcados;
    MensagensRoteirizadas caixas;
    // In order: leaving the days empty, suspending without a reason, and the suspension that goes
    // through.
    caixas.espera(Tipo::Aviso, QStringLiteral("Valor inválido para o campo Quantidade de Dias sem Ponto!"));
    caixas.espera(Tipo::Aviso, QStringLiteral("Informe um motivo da suspensão!"));
    caixas.espera(Tipo::Informacao, QStringLiteral("Processo concluído!"));
    aoAbrirModal<TfAddListaBloqueioColab>([&](TfAddListaBloqueioColab* w) {
        QApplication::setActiveWindow(w);
        w->edDias->setFocus();
        QTest::keyClick(w->edDias, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->edDias, QStringLiteral("4a"));
        digitados = w->edDias->text(); // letters are not taken
        // Removes the 4, the one character that got in, and the Tab then leaves an empty field,
        // which is refused and set back to 45.
        QTest::keyClick(w->edDias, Qt::Key_Backspace);
        QTest::keyClick(w->edDias, Qt::Key_Tab); // empty
        diasDepois = w->edDias->text();
        QTest::mouseClick(w->btFiltrar, Qt::LeftButton);
        QTreeWidget* lista = w->lvColaboradores;
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            nomes << lista->topLevelItem(i)->text(1);
        const auto linha = [lista](int i) {
            // The rectangle spans the whole row, so this point is far from the check box and the
            // click does not tick the line by itself.
            return lista->visualItemRect(lista->topLevelItem(i)).center() + QPoint(20, 0);
        };
        lista->topLevelItem(2)->setCheckState(0, Qt::Checked); // line 3 ticked before
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, linha(4));
        // Shift is sent as a key and also as the modifier of the click, so the list learns of it
        // either way.
        QTest::keyPress(lista, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::ShiftModifier, linha(1));
        QTest::keyRelease(lista, Qt::Key_Shift);
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            marcados << (lista->topLevelItem(i)->checkState(0) == Qt::Checked);
        QTest::mouseClick(w->btSuspender, Qt::LeftButton); // no reason
        QTest::keyClicks(w->edMotivo, QStringLiteral("sem ponto"));
        QTest::mouseClick(w->btSuspender, Qt::LeftButton);
        w->findChild<QAction*>(QStringLiteral("btFechar"))->trigger();
    });
    acao(QStringLiteral("m38"))->trigger();
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(digitados, QStringLiteral("4"));
    EXPECT_EQ(diasDepois, QStringLiteral("45"));
    EXPECT_EQ(nomes, QStringList({"NOME 1", "NOME 2", "NOME 3", "NOME 4", "NOME 5", "NOME 6"}));
    EXPECT_EQ(marcados, QList<bool>({false, true, false, true, true, false}));
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(idcolaborador, ' ', motivo) from tbcolabcoletorbloq order "
                                            "by idcolaborador")),
              QStringList({QString::number(ids[1]) + QStringLiteral(" sem ponto"),
                           QString::number(ids[3]) + QStringLiteral(" sem ponto"),
                           QString::number(ids[4]) + QStringLiteral(" sem ponto")}));
}

// Enrolling finger 2 from the register: the chooser shows the enrolled fingers in lime,
// the enrolment replaces the finger's "PRISMA" template, keeps the "7X" one and queues
// the templates for the clocks holding the PIS.
TEST_F(CadastroColaboradoresTest, CadastroDeDigitalSubstituiOPrisma)
{
    const int id = colaborador(QStringLiteral("5"), QStringLiteral("EVA"), QStringLiteral("020000000005"));
    // Two templates of the same finger for different equipment; the enrolment may touch just the
    // first.
    banco().executar(QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) values "
                                    "(%1, 2, 'PRISMA', 'AAAA'), (%1, 2, '7X', 'BBBB')")
                         .arg(id));
    // The ids are kept to show at the end that the PRISMA row was updated in place: a deletion and
    // a new insert would change its id.
    const QString prisma = valor(QStringLiteral("select iddigital from tbdigitais where tipoequipamento = 'PRISMA'"));
    const QString sete = valor(QStringLiteral("select iddigital from tbdigitais where tipoequipamento = '7X'"));
    banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values ('020000000005', '1')"));
    // The cast is to a reference, so it throws when the current reader is not the simulated one,
    // and the test ends there.
    auto& uf = dynamic_cast<UniFingerSimulado&>(UniFingerAtual());
    // 384 bytes in all. The first four differ from the rest, so a template cut or shifted on its
    // way to the table would not compare equal.
    const QByteArray modelo = QByteArray(4, '\x11') + QByteArray(380, '\x22');
    uf.capturas = {{93, modelo, false}, {95, modelo, false}};
    dm->tbcolaborador->setParametro(QStringLiteral("pidcolaborador"), id);
    abreJanela();
    bool limaNo2 = false, vermelhoNo3 = true, concluido = false;
    QStringList dedos;
    // Three windows deep: the register opens the chooser of fingers and the chooser opens the
    // enrolment. Each click blocks until its own window is done, which is why the handlers are
    // nested.
    aoAbrirModal<TfmColaboradores>([&](TfmColaboradores* w) {
        aoAbrirModal<TfmSelecionaDedo>([&](TfmSelecionaDedo* s) {
            limaNo2 = s->cadastrado(2);
            vermelhoNo3 = !s->cadastrado(3);
            aoAbrirModal<TfmCadastraDig>([&](TfmCadastraDig* d) {
                // The enrolment moves forward by these timers; at one millisecond each it ends
                // well within the wait below.
                for (QTimer* t : {d->tmPreparaBio, d->Timer1, d->Timer2, d->Timer3})
                    t->setInterval(1);
                concluido = QTest::qWaitFor([d] { return d->btOK->isEnabled(); }, 5000);
                QTest::mouseClick(d->btOK, Qt::LeftButton);
            });
            // Chooses the finger by clicking the picture of the hands at the centre the form
            // itself gives for finger 2.
            QTest::mouseClick(s->imgMaos, Qt::LeftButton, {}, TfmSelecionaDedo::CentroDedo(2));
        });
        QTest::mouseClick(w->btCadastrarDigital, Qt::LeftButton);
        for (int i = 0; i < w->lvDigitais->count(); ++i)
            dedos << w->lvDigitais->item(i)->text();
        clica(w, acaoDe(w, "ActSair"));
    });
    acao(QStringLiteral("m14"))->trigger();
    EXPECT_TRUE(limaNo2);
    EXPECT_TRUE(vermelhoNo3);
    EXPECT_TRUE(concluido);
    // One line per template, not per finger: the same finger appears twice, for PRISMA and 7X. A
    // third line would mean the old template was kept beside the new one.
    EXPECT_EQ(dedos, QStringList({"Indicador Direito", "Indicador Direito"}));
    // The template is stored as upper-case hexadecimal, so its 384 bytes become 768 characters; 7X
    // sorts before PRISMA.
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(iddigital, ' ', dedo, ' ', tipoequipamento, ' ', digital) "
                                            "from tbdigitais order by tipoequipamento")),
              QStringList({QStringLiteral("%1 2 7X BBBB").arg(sete),
                           QStringLiteral("%1 2 PRISMA ").arg(prisma) + QString::fromLatin1(modelo.toHex().toUpper())}));
    EXPECT_EQ(valor(QStringLiteral("select concat(acaobiometria, ' ', reenviadigital) from tbcolabrep")),
              QStringLiteral("ENVIAR S"));
}

// The iButton button reads the code of the badge on the line into "Ibutton:"; a reader
// set to the whole serial number gives a code the MySQL column cannot hold, which is
// refused; a device of family 81 gives none, and OK then leaves the code as it was.
TEST_F(CadastroColaboradoresTest, IbuttonLidoEntraNoCodigo)
{
    const int id = colaborador(QStringLiteral("6"), QStringLiteral("FABIO"), QStringLiteral("020000000005"));
    // Throws if the current reader is not the simulated one, as the cast is to a reference.
    auto& tmex = dynamic_cast<TmexSimulado&>(TmexAtual());
    tmex.dispositivo = TmexSimulado::RomDe(0x01, QStringLiteral("00000A1B2C3D"));
    dm->tbcolaborador->setParametro(QStringLiteral("pidcolaborador"), id);
    abreJanela();
    QStringList lidos;
    QStringList codigos;
    MensagensRoteirizadas caixas;
    caixas.espera(Tipo::Aviso,
                  QStringLiteral("O código lido (00000A1B2C3D) tem 12 caracteres; o campo aceita no máximo 6."));
    // One reading: opens the dialog, reads, confirms, and notes both the code shown in the dialog
    // and what the register's field has afterwards. The two differ when a code is refused or none
    // is read.
    const auto le = [&](TfmColaboradores* w) {
        aoAbrirModal<TfmLerIbutton>([&](TfmLerIbutton* d) {
            d->LeIdentificador();
            lidos << d->lbCodigo->text();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btOK")), Qt::LeftButton);
        });
        QTest::mouseClick(w->btLerIbutton, Qt::LeftButton);
        codigos << w->edCodigo->text();
    };
    aoAbrirModal<TfmColaboradores>([&](TfmColaboradores* w) {
        clica(w, acaoDe(w, "ActAlterar"));
        // With no setting for the position, the code is the last six characters of the serial:
        // 00000A1B2C3D gives 1B2C3D.
        le(w);
        // From character 1, twelve long, which is the whole serial. The settings are changed while
        // the register stays open, so they must be read at each reading and not once at its
        // opening.
        dm->ArquivoIni.gravarInteiro(QStringLiteral("DS9"), QStringLiteral("INICIO"), 1);
        dm->ArquivoIni.gravarInteiro(QStringLiteral("DS9"), QStringLiteral("TAMANHO"), 12);
        le(w);
        tmex.dispositivo = TmexSimulado::RomDe(0x81, QStringLiteral("000000999999"));
        le(w);
        clica(w, acaoDe(w, "ActGravar"));
        clica(w, acaoDe(w, "ActSair"));
    });
    acao(QStringLiteral("m14"))->trigger();
    EXPECT_EQ(caixas.pendentes(), 0);
    EXPECT_EQ(lidos, QStringList({"1B2C3D", "00000A1B2C3D", ""}));
    // The field keeps the first code through the refused reading and the empty one; the database
    // below must agree with it after saving.
    EXPECT_EQ(codigos, QStringList({"1B2C3D", "1B2C3D", "1B2C3D"}));
    EXPECT_EQ(valor(QStringLiteral("select codigo from tbcolaborador")), QStringLiteral("1B2C3D"));
    // The session with the reader must have been closed, or it would stay taken after the dialog.
    EXPECT_TRUE(tmex.chamadas().contains(QStringLiteral("TMClose")));
}

// The proximity button reads the card from the port [LEITOR] PORTAPROX names through
// [PORTAS] (a pseudo-terminal): only hexadecimal digits reach the card label, and the
// register keeps its last 6. A port that cannot be opened is named in the error.
TEST_F(CadastroColaboradoresTest, ProximidadeLidaDaPortaSerial)
{
    int mestre = -1, escravo = -1;
    char nome[128] = {};
    // Fills nome with the path of the slave end, which the dialog opens as if it were the serial
    // port; the test plays the reader by writing to the master end.
    ASSERT_EQ(openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
    dm->ArquivoIni.gravarTexto(QStringLiteral("PORTAS"), QStringLiteral("COM5"), QString::fromLatin1(nome));
    // A path inside the temporary folder where nothing exists, so opening it must fail.
    dm->ArquivoIni.gravarTexto(QStringLiteral("PORTAS"), QStringLiteral("COM9"), pasta.filePath("sem-porta"));
    // The 5 stands for COM5, which [PORTAS] in turn maps to the pseudo-terminal.
    dm->ArquivoIni.gravarTexto(QStringLiteral("LEITOR"), QStringLiteral("PORTAPROX"), QStringLiteral("5"));
    const int id = colaborador(QStringLiteral("8"), QStringLiteral("GIL"), QStringLiteral("020000000005"));
    dm->tbcolaborador->setParametro(QStringLiteral("pidcolaborador"), id);
    abreJanela();
    QString cartao, proximidade;
    MensagensRoteirizadas caixas;
    // The error text is not known in full beforehand, so any box is accepted and the one shown is
    // examined at the end.
    caixas.aceitaQualquer();
    aoAbrirModal<TfmColaboradores>([&](TfmColaboradores* w) {
        clica(w, acaoDe(w, "ActAlterar"));
        aoAbrirModal<TfLerProximidade>([&](TfLerProximidade* d) {
            // Confirming without a card must leave the dialog open.
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btOK")), Qt::LeftButton); // nothing read
            EXPECT_TRUE(d->isVisible());
            // The first part has nine bytes, of which the control byte and the line end must be
            // dropped and six digits remain. The literal is split in two because \x02 would
            // otherwise take the digits after it into the escape.
            for (const QByteArray& parte : {QByteArray("\x02" "12AB34\r\n"), QByteArray("56CD78")}) {
                const QString antes = d->lbCartao->text();
                ASSERT_EQ(::write(mestre, parte.constData(), size_t(parte.size())), parte.size());
                // Each part adds six digits to the label: 0 to 6, then 6 to 12. Waiting for the
                // first before writing the second makes them arrive as two separate readings.
                EXPECT_TRUE(QTest::qWaitFor([&] { return d->lbCartao->text().size() == antes.size() + 6; }, 3000));
            }
            cartao = d->lbCartao->text();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btOK")), Qt::LeftButton);
        });
        QTest::mouseClick(w->btLerProximidade, Qt::LeftButton);
        proximidade = w->edProximidade->text();

        // Now the setting leads to COM9, whose path cannot be opened. The dialog still appears and
        // is cancelled, so the code read before stays in the field.
        dm->ArquivoIni.gravarTexto(QStringLiteral("LEITOR"), QStringLiteral("PORTAPROX"), QStringLiteral("9"));
        aoAbrirModal<TfLerProximidade>([&](TfLerProximidade* d) {
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btCancelar")), Qt::LeftButton);
        });
        QTest::mouseClick(w->btLerProximidade, Qt::LeftButton);
        clica(w, acaoDe(w, "ActGravar"));
        clica(w, acaoDe(w, "ActSair"));
    });
    acao(QStringLiteral("m14"))->trigger();
    ::close(mestre);
    ::close(escravo);
    EXPECT_EQ(cartao, QStringLiteral("12AB3456CD78"));
    // The last six of the twelve digits on the label.
    EXPECT_EQ(proximidade, QStringLiteral("56CD78"));
    EXPECT_EQ(valor(QStringLiteral("select proximidade from tbcolaborador")), QStringLiteral("56CD78"));
    // Exactly one box, from the port that failed: the earlier click on OK with nothing read must
    // not have shown any.
    ASSERT_EQ(caixas.caixas().size(), 1);
    EXPECT_EQ(caixas.caixas().at(0).tipo, Tipo::Erro);
    EXPECT_TRUE(caixas.textos().at(0).contains(QStringLiteral("COM9"))) << caixas.textos().at(0).toStdString();
}
