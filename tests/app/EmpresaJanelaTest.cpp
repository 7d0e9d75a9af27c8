/*
 * Runs the company window for five clock models, each against a fake or simulated clock, and
 * checks three places after each exchange: the grid, the clock's memory and the links in
 * tbempresarep. SetUp writes one clock per model, all linked to company e1, and opens the main
 * window. The helper empresas() opens the company window for a model and runs the test's steps
 * inside it, and empregador() sets beforehand what the clock will answer. One fixture serves all
 * models within a test, so each round must leave the links and companies as the next one expects
 * them.
 */
#include "app/ListaEquipamentos.h"
#include "core/Globais.h"
#include "core/settings/ChavesIni.h"
#include "drivers/vendor/ServicosDriver.h"
#include "drivers/vendor/controlid671/TfID671.h"
#include "drivers/vendor/serialrep/TrocaREP.h"
#include "operations/empresa/TfEnviaRecebeEmpresa.h"
#include "platform/innerrepplus/InnerRepPlusSimulado.h"
#include "platform/repcid/RepCidSimulado.h"
#include "platform/watchcomm/WatchCommSimulado.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/fakes/controlid/RelogioControlidFake.h"
#include "tests/fakes/serialrep/RelogioSerialFake.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QAction>
#include <QBrush>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <utility>

using Mensagens::Tipo;

namespace {

const QString ModelosComNumeroREP[] = {QStringLiteral("CI671"), QStringLiteral("TOPD"), QStringLiteral("CLASS"),
                           QStringLiteral("MDREP"), QStringLiteral("REPIP")};
// Written as the number of all five clocks. The serial fake reports this same number by itself, as
// the message about another REP in the last test shows, so the two must stay equal.
const QString NumeroREP = QStringLiteral("00004000000000123");

// "Enviar/Receber Empresa" of the clock list for each model, against its fake or
// simulated clock: one clock per model, named after it, linked to EMPRESA UM.
class EmpresaJanelaTest : public JanelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        JanelaPrincipalTeste::SetUp();
        // The simulated clocks are reached through static calls and outlive the fixture, so they
        // are cleared both here and in TearDown.
        InnerRepPlusSimulado::limpa();
        RepCidSimulado::limpa();
        WatchCommSimulado::limpa();
        // Points the port name COM7 at the fake's device; the clocks are stored with port "7" and
        // the serial one reaches the fake this way.
        dm->ArquivoIni.gravarTexto(QStringLiteral("PORTAS"), QStringLiteral("COM7"), rep.dispositivo());
        gravar(dm->ArquivoIni, Chaves::CPFResponsavel, QStringLiteral("12345678901"));
        // The same login and password go into each clock's row below. They have to agree, or the
        // fake refuses the login, which the failure test brings about by changing this side.
        cid.login = QStringLiteral("52998224725");
        cid.senha = QStringLiteral("1234");
        for (const QString& modelo : ModelosComNumeroREP) {
            Coletor c{modelo, modelo};
            // The Control iD fake is a real local server, while the others are told apart by
            // address. The last number comes from the count of clocks already inserted: TOPD is
            // second, so it gets 1 + 2 = 3, and CLASS gets 4.
            c.ip = modelo == u"CI671" ? QStringLiteral("127.0.0.1") : QStringLiteral("10.0.0.%1").arg(ids_.size() + 2);
            if (modelo == u"CI671") // as the wizard stores it: the address and its port apart
                c.portaip = QString::number(cid.porta());
            c.com = QStringLiteral("7");
            const int id = insereColetor(c);
            QSqlQuery q(conexao());
            q.prepare(QStringLiteral(
                "update tbcoletor set loginhexa = '52998224725', senhahexa = '1234', "
                "codigocoletor = :codigo, impressaocertificado = :impressao where idcoletor = :id"));
            q.bindValue(QStringLiteral(":codigo"), NumeroREP);
            // The fingerprint comes from the running fake, so the stored value agrees with the
            // certificate it presents.
            q.bindValue(QStringLiteral(":impressao"), cid.impressao());
            q.bindValue(QStringLiteral(":id"), id);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
            // The starting state of each test: each clock is linked to e1 and to no other company.
            ligaEmpresa(e1, id);
            ids_.insert(modelo, id);
            ips_.insert(modelo, c.ip);
        }
        // The quotes in the name are there to show that it reaches the clock unharmed; the place
        // is checked too.
        banco().executar(
            QStringLiteral("update tbempresa set razaosocial = 'EMPRESA \"DOIS\"', localtrabalho = "
                           "'RUA 2' where idempresa = %1")
                .arg(e2));
        abreJanela();
    }
    void TearDown() override
    {
        // The window is destroyed before the simulated clocks are cleared, so nothing in it can
        // still use them.
        janela.reset();
        InnerRepPlusSimulado::limpa();
        RepCidSimulado::limpa();
        WatchCommSimulado::limpa();
        JanelaPrincipalTeste::TearDown();
    }

    // Opens the window of the model's clock from its popup item and runs `acao` on it.
    void empresas(const QString& modelo, const std::function<void(TfEnviaRecebeEmpresa*)>& acao)
    {
        // Needs the main window open and the caption equal to the model's name. The parameter
        // hides the fixture's method of the same name, hence the this-> below.
        janela->lista()->seleciona(int(captions().indexOf(modelo)));
        bool aberta = false;
        aoAbrirModal<TfEnviaRecebeEmpresa>([&](TfEnviaRecebeEmpresa* j) {
            aberta = true;
            // Holds while the clock's row keeps the common number; a test that changes it has to
            // open the window by itself.
            EXPECT_EQ(j->CodigoColetor, NumeroREP);
            acao(j);
            // Ends the modal loop, so that trigger() returns and the caller can read the database.
            j->close();
        });
        this->acao(QStringLiteral("EnviarReceberEmpresa1"))->trigger();
        EXPECT_TRUE(aberta) << modelo.toStdString();
    }
    // The grid row of the company with the document; -1 when none.
    static int linha(TfEnviaRecebeEmpresa* j, const QString& cpfcnpj)
    {
        const QAbstractItemModel* m = j->DBGrid1->model();
        // The comparison is with the stored text, zeros included: "12345000190" does not find the
        // row of "00012345000190".
        for (int i = 0; i < m->rowCount(); ++i) {
            if (m->index(i, 1).data().toString() == cpfcnpj)
                return i;
        }
        return -1;
    }
    static bool azul(TfEnviaRecebeEmpresa* j, int linha)
    {
        // Blue is the background of a company linked to the clock; column 2 is taken as the sample
        // for the row.
        return j->DBGrid1->model()->index(linha, 2).data(Qt::BackgroundRole).value<QBrush>().color() ==
               QColor(0, 128, 255);
    }
    static void escolhe(TfEnviaRecebeEmpresa* j, const QString& cpfcnpj)
    {
        // A company that is not in the grid stops here rather than sending the click to an invalid
        // cell. The ASSERT leaves the helper, not the test.
        const int i = linha(j, cpfcnpj);
        ASSERT_GE(i, 0) << cpfcnpj.toStdString();
        // visualRect is in viewport coordinates, so the click goes to the viewport; it makes the
        // row the current one, which is the company that "Enviar" sends.
        const QRect area = j->DBGrid1->visualRect(j->DBGrid1->model()->index(i, 2));
        QTest::mouseClick(j->DBGrid1->viewport(), Qt::LeftButton, {}, area.center());
    }
    static void clica(TfEnviaRecebeEmpresa* j, QAction* acao)
    {
        QWidget* botao = j->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->widgetForAction(acao);
        ASSERT_NE(botao, nullptr);
        QTest::mouseClick(botao, Qt::LeftButton);
    }

    // The companies linked to the model's clock.
    QStringList vinculos(const QString& modelo) const
    {
        // Read from the table and not from the grid. A list with one id proves that the clock is
        // linked to that company alone.
        QSqlQuery q(conexao());
        q.exec(QStringLiteral("select idempresa from tbempresarep where idcoletor = %1 order by idempresa")
                   .arg(ids_.value(modelo)));
        QStringList l;
        while (q.next())
            l << q.value(0).toString();
        return l;
    }
    // Every company, "tipo|documento|nome".
    QStringList todas() const
    {
        QSqlQuery q(conexao());
        // Ordered by id so that a company just created comes last, which the receive test relies
        // on.
        q.exec(QStringLiteral("select tipopessoafj, cpfcnpj, razaosocial from tbempresa order by idempresa"));
        QStringList l;
        while (q.next())
            l << QStringLiteral("%1|%2|%3")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return l;
    }

    // The employer the model's clock holds: `tipo` 1 CNPJ, 2 CPF.
    void empregador(const QString& modelo, int tipo, const QString& documento, const QString& nome)
    {
        // An empty document stands for a clock without employer, and each model stores it in its
        // own form.
        const QString local = QStringLiteral("PATIO");
        const QString ip = ips_.value(modelo);
        if (modelo == u"CI671") {
            // This clock keeps the document as a number, so leading zeros are lost and an empty
            // text becomes 0. A 14-digit value still fits a double exactly.
            cid.empresa = {{QStringLiteral("tipo_doc"), tipo},
                           {QStringLiteral("cpf_cnpj"), double(documento.toLongLong())},
                           {QStringLiteral("cei"), 0},
                           {QStringLiteral("name"), nome},
                           {QStringLiteral("address"), local}};
        } else if (modelo == u"TOPD") {
            // This model has separate fields for the two documents; the one that does not apply to
            // `tipo` stays empty.
            InnerRepPlusSimulado::relogio(ip, 3000).empregador = EmpregadorInner{
                nome, local, tipo == 1 ? documento : QString(), tipo == 2 ? documento : QString(), {}};
        } else if (modelo == u"CLASS") {
            RepCidSimulado::relogio(ip, 3000).empregador =
                EmpregadorRepCid{documento, tipo, {}, nome, local, 0};
        } else if (modelo == u"MDREP") {
            WatchCommSimulado::relogio(ip, 3000).empregador =
                EmpregadorWatch{nome, documento, {}, local, tipo};
        } else {
            rep.memoria.tipoEmpregador = tipo == 1 ? '1' : '2';
            // The serial record has a fixed width: "12345000190" is kept as "00012345000190", and
            // an empty document becomes fourteen zeros. The name is filled with spaces to 150.
            rep.memoria.cpfCnpj = documento.rightJustified(14, u'0').toLatin1();
            rep.memoria.razaoSocial = nome.toLatin1().leftJustified(150, ' ');
        }
    }
    // The document of the employer the model's clock holds.
    QString documentoNoRelogio(const QString& modelo) const
    {
        // Gives each model's own form, so callers pad to 14 digits before comparing. For TOPD the
        // CNPJ field alone is read, so this suits companies and not persons.
        const QString ip = ips_.value(modelo);
        if (modelo == u"CI671")
            return QString::number(cid.empresa.value(QStringLiteral("cpf_cnpj")).toInteger());
        if (modelo == u"TOPD")
            return InnerRepPlusSimulado::relogio(ip, 3000).empregador.cnpj;
        if (modelo == u"CLASS") {
            const auto& e = RepCidSimulado::relogio(ip, 3000).empregador;
            return e ? e->documento : QString();
        }
        if (modelo == u"MDREP")
            return WatchCommSimulado::relogio(ip, 3000).empregador.documento;
        return QString::fromLatin1(rep.memoria.cpfCnpj);
    }

    RelogioControlidFake cid;
    RelogioSerialFake rep;
    QHash<QString, int> ids_;
    QHash<QString, QString> ips_;

private:
    // The waits are global, so each is replaced while the fixture is built, before SetUp opens a
    // window, and its old value is kept here.
    int esperaID671_ = std::exchange(TfID671::EsperaStatusMs(), 0);
    int escala_ = std::exchange(EscalaEsperas, 0);
    int intervalo_ = std::exchange(TrocaREP::IntervaloPadraoMs(), 100);

public:
    ~EmpresaJanelaTest() override
    {
        // Restored in the destructor rather than in TearDown, to match the members'
        // initialisation: TearDown still runs with the short waits.
        TfID671::EsperaStatusMs() = esperaID671_;
        EscalaEsperas = escala_;
        TrocaREP::IntervaloPadraoMs() = intervalo_;
    }
};

} // namespace

// The company under the cursor goes to the clock; Top Data, iDClass and the serial REP
// are then linked to it alone (its row turns blue), Control iD and Dimep keep their links.
TEST_F(EmpresaJanelaTest, EnviarLevaAEmpresaEReligaOsModelosQueReligam)
{
    const QString dois = QString::number(e2);
    const QString um = QString::number(e1);
    struct Caso
    {
        QString modelo;
        QString mensagem; // empty: none
        QStringList vinculos;
    };
    // The last column tells the two behaviours apart: {dois} where sending moves the link to the
    // company sent, {um} where the link of SetUp stays.
    const Caso casos[] = {
        {QStringLiteral("CI671"), QStringLiteral("Empresa enviada com sucesso!"), {um}},
        {QStringLiteral("TOPD"), {}, {dois}},
        {QStringLiteral("CLASS"), {}, {dois}},
        {QStringLiteral("MDREP"), QStringLiteral("Empresa enviada!"), {um}},
        {QStringLiteral("REPIP"), {}, {dois}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo.toStdString());
        MensagensRoteirizadas mensagens;
        if (!c.mensagem.isEmpty())
            mensagens.espera(Tipo::Informacao, c.mensagem);
        empresas(c.modelo, [&](TfEnviaRecebeEmpresa* j) {
            EXPECT_TRUE(azul(j, linha(j, QStringLiteral("11111111000191"))));
            EXPECT_FALSE(azul(j, linha(j, QStringLiteral("22222222000191"))));
            escolhe(j, QStringLiteral("22222222000191"));
            clica(j, j->actEnviar);
            // The expected colour follows from the expected links: the row turns blue, with the
            // window still open, just for the models that relink.
            EXPECT_EQ(azul(j, linha(j, QStringLiteral("22222222000191"))), c.vinculos == QStringList{dois});
        });
        EXPECT_EQ(mensagens.pendentes(), 0);
        EXPECT_EQ(vinculos(c.modelo), c.vinculos);
        // Padding makes the forms comparable; 22222222000191 already has 14 digits, so the number
        // from Control iD and the text from the others read the same.
        EXPECT_EQ(documentoNoRelogio(c.modelo).rightJustified(14, u'0'), QStringLiteral("22222222000191"));
    }
    // The name with its quotes, the place, the responsible CPF, as the clock read them.
    EXPECT_EQ(cid.empresa.value(QStringLiteral("name")).toString(), QStringLiteral("EMPRESA \"DOIS\""));
    EXPECT_EQ(cid.empresa.value(QStringLiteral("address")).toString(), QStringLiteral("RUA 2"));
    // The responsible person's CPF comes from the settings file, not from the company, and arrives
    // as a number.
    EXPECT_EQ(cid.empresa.value(QStringLiteral("cpf")).toInteger(), 12345678901);
    EXPECT_EQ(cid.empresa.value(QStringLiteral("tipo_doc")).toInt(), 1);
}

// Per model: a document the clock gives without the stored zeros finds the company; a
// clock without employer, or an operator who may not see the company, changes nothing;
// an unknown document becomes a new company, "F" for a CPF, the clock's only one.
TEST_F(EmpresaJanelaTest, ReceberEncontraOuCriaAEmpresaEmCadaModelo)
{
    // The clocks will give 12345000190, without the three zeros stored here, and must still find
    // this company.
    const int zeros = insereEmpresa(QStringLiteral("COM ZEROS"), QStringLiteral("00012345000190"));
    struct Caso
    {
        QString modelo;
        // The serial record pads to 14 digits, so the CPF 98765432100 is stored as 00098765432100
        // for that model; the others give its 11 digits.
        QString novoDocumento;
    };
    const Caso casos[] = {
        {QStringLiteral("CI671"), QStringLiteral("98765432100")},
        {QStringLiteral("TOPD"), QStringLiteral("98765432100")},
        {QStringLiteral("CLASS"), QStringLiteral("98765432100")},
        {QStringLiteral("MDREP"), QStringLiteral("98765432100")},
        {QStringLiteral("REPIP"), QStringLiteral("00098765432100")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo.toStdString());
        const auto receber = [&] {
            empresas(c.modelo, [&](TfEnviaRecebeEmpresa* j) { clica(j, j->actReceber); });
        };
        MensagensRoteirizadas mensagens;
        // Taken anew for each model, after the previous round has removed the company it created.
        const QStringList antes = todas();

        empregador(c.modelo, 2, QString(), QStringLiteral("SEM"));
        mensagens.espera(Tipo::Informacao, TextoSemEmpregador);
        receber();
        EXPECT_EQ(vinculos(c.modelo), QStringList{QString::number(e1)});

        empregador(c.modelo, 1, QStringLiteral("12345000190"), QStringLiteral("DO RELOGIO"));
        // The operator is confined to company e1 while the clock names "COM ZEROS", so the receive
        // finds the company but may not use it.
        Globais::AcessoTodasEmpresas = false;
        Globais::IdEmpresaAtual = e1;
        mensagens.espera(Tipo::Informacao, TextoSemPrivilegio);
        receber();
        EXPECT_EQ(vinculos(c.modelo), QStringList{QString::number(e1)});
        EXPECT_EQ(todas(), antes);
        // Both refusals have shown their boxes by now; the two receives that follow are expected
        // to show none.
        EXPECT_EQ(mensagens.pendentes(), 0);

        // Must be lifted again before the same document is received a second time, now with
        // success.
        Globais::AcessoTodasEmpresas = true;
        empresas(c.modelo, [&](TfEnviaRecebeEmpresa* j) {
            clica(j, j->actReceber);
            const int i = linha(j, QStringLiteral("00012345000190"));
            EXPECT_TRUE(azul(j, i));
            EXPECT_EQ(j->DBGrid1->currentIndex().row(), i);
        });
        // Unlike a send, a receive moves the link for all five models: e1 is gone from the list,
        // and no company was created.
        EXPECT_EQ(vinculos(c.modelo), QStringList{QString::number(zeros)});
        EXPECT_EQ(todas(), antes);

        empregador(c.modelo, 2, QStringLiteral("98765432100"), QStringLiteral("PESSOA NOVA"));
        receber();
        // Fatal, because the next line takes the last company for the new one.
        ASSERT_EQ(todas().size(), antes.size() + 1);
        EXPECT_EQ(todas().constLast(), QStringLiteral("F|%1|PESSOA NOVA").arg(c.novoDocumento));
        const QString nova =
            valor(QStringLiteral("select max(idempresa) from tbempresa where razaosocial = 'PESSOA NOVA'"));
        EXPECT_EQ(vinculos(c.modelo), QStringList{nova});
        // Two boxes in the whole round, the two refusals: finding and creating a company are
        // silent.
        EXPECT_TRUE(mensagens.caixas().size() == 2) << mensagens.textos().join(u'\n').toStdString();
        // Puts back the starting state for the next model. The links go before the company they
        // point to, then e1 is linked again and "COM ZEROS" loses any link it still has.
        banco().executar(QStringLiteral("delete from tbempresarep where idempresa = %1").arg(nova));
        banco().executar(QStringLiteral("delete from tbempresa where idempresa = %1").arg(nova));
        ligaEmpresa(e1, ids_.value(c.modelo));
        banco().executar(QStringLiteral("delete from tbempresarep where idempresa = %1").arg(zeros));
    }
}

// A failed exchange shows why and writes nothing.
TEST_F(EmpresaJanelaTest, FalhasNaoGravamNada)
{
    const QStringList antes = todas();
    const auto nadaMudou = [&](const QString& modelo) {
        EXPECT_EQ(vinculos(modelo), QStringList{QString::number(e1)});
        EXPECT_EQ(todas(), antes);
    };
    // Sends and receives in a single opening of the window, so each failure needs two scripted
    // boxes, in that order.
    const auto ambos = [&](const QString& modelo) {
        empresas(modelo, [&](TfEnviaRecebeEmpresa* j) {
            escolhe(j, QStringLiteral("22222222000191"));
            clica(j, j->actEnviar);
            clica(j, j->actReceber);
        });
        nadaMudou(modelo);
    };
    MensagensRoteirizadas mensagens;

    // relogio() gives access to the live simulated clock, so the refusal takes effect although the
    // main window is already open.
    RepCidSimulado::relogio(ips_.value(QStringLiteral("CLASS")), 3000).recusaConexao = true;
    mensagens.espera(Tipo::Aviso, QStringLiteral("Falha ao conectar com o REP"));
    mensagens.espera(Tipo::Aviso, QStringLiteral("Falha ao conectar com o REP"));
    ambos(QStringLiteral("CLASS"));

    // The same state makes the send and the receive fail with different texts, so this pair also
    // checks which of them ran.
    InnerRepPlusSimulado::relogio(ips_.value(QStringLiteral("TOPD")), 3000).estadoLotes = 1;
    mensagens.espera(Tipo::Erro, QStringLiteral("Falha ao enviar empresa: Erro"));
    mensagens.espera(Tipo::Erro, QStringLiteral("Falha: Erro"));
    ambos(QStringLiteral("TOPD"));

    // Changes the password on the clock's side while the table keeps the old one, so the login
    // itself is refused.
    cid.senha = QStringLiteral("outra");
    mensagens.espera(Tipo::Informacao,
                     QStringLiteral("Falha ao realizar login. \nUsuário ou senha inválidos"));
    mensagens.espera(Tipo::Informacao,
                     QStringLiteral("Falha ao realizar login. \nUsuário ou senha inválidos"));
    ambos(QStringLiteral("CI671"));
    // A CPF of the responsible person that is not one stops the send before the login.
    cid.esqueceRequisicoes();
    gravar(dm->ArquivoIni, Chaves::CPFResponsavel, QStringLiteral("123.456.789-01"));
    mensagens.espera(Tipo::Aviso,
                     QStringLiteral("O CPF do responsável (sistema.ini, [CONFIG] CPFResponsavel) deve "
                                    "ter 11 dígitos, apenas números."));
    empresas(QStringLiteral("CI671"), [&](TfEnviaRecebeEmpresa* j) { clica(j, j->actEnviar); });
    // The list was emptied just before, so a single request, even the login, would show here.
    EXPECT_TRUE(cid.requisicoes().isEmpty());

    // Another REP on the line: neither written nor read.
    const QString outro = QStringLiteral("O coletor selecionado é diferente do que está ligado.\n"
                                         "Código do REP ligado a serial: 00004000000000123");
    // The table now says ...999 while the fake still reports ...123. The window is opened by hand
    // below because empresas() expects the common number.
    banco().executar(
        QStringLiteral("update tbcoletor set codigocoletor = '00004000000000999' where idcoletor = %1")
            .arg(ids_.value(QStringLiteral("REPIP"))));
    // Kept to prove after the refused send that the clock's employer was not written.
    const QByteArray documento = rep.memoria.cpfCnpj;
    janela->lista()->seleciona(int(captions().indexOf(QStringLiteral("REPIP"))));
    bool aberta = false;
    mensagens.espera(Tipo::Informacao, outro);
    mensagens.espera(Tipo::Informacao, outro);
    aoAbrirModal<TfEnviaRecebeEmpresa>([&](TfEnviaRecebeEmpresa* j) {
        aberta = true;
        escolhe(j, QStringLiteral("22222222000191"));
        clica(j, j->actEnviar);
        clica(j, j->actReceber);
        j->close();
    });
    acao(QStringLiteral("EnviarReceberEmpresa1"))->trigger();
    EXPECT_TRUE(aberta);
    nadaMudou(QStringLiteral("REPIP"));
    EXPECT_EQ(rep.memoria.cpfCnpj, documento);
    // One script serves the whole test, so this covers each box expected above.
    EXPECT_EQ(mensagens.pendentes(), 0);
}
