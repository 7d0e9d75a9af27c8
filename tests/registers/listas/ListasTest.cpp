/*
 * Drives the company, department, clock and employee lists against real rows, partly by calling
 * Timer1Timer directly and partly as modal windows fed with simulated keys and clicks. The fixture
 * opens a TdmDados, publishes it through the global dmDados and sets the Globais values that
 * decide what an operator may see; the dialogs are built after that. A refill then fills
 * qyPesquisa, which the tests read through valores or through the grid's model. Modal tests hand
 * their script to aoAbrirModal before exec(), because exec() does not return until the window
 * closes. The Globais values outlive a test, so SetUp assigns them afresh.
 */
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "registers/listas/ResultadosLista.h"
#include "registers/listas/TfmListaColaboradores.h"
#include "registers/listas/TfmListaColetores.h"
#include "registers/listas/TfmListaDeptos.h"
#include "registers/listas/TfmListaEmpresas.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/MensagensRoteirizadas.h"
#include "tests/support/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The names double as search cases: the apostrophe would end an SQL literal and the percent sign
// is a LIKE wildcard. In name order the rows come out as algodao, acme, obrien, zeta, since the
// digit sorts before the letters.
const QString acme = QStringLiteral("ACME LTDA");
const QString obrien = QStringLiteral("O'BRIEN & FILHOS");
const QString algodao = QStringLiteral("100% ALGODAO");
const QString zeta = QStringLiteral("ZETA");
// Used both as Globais::IdPermissoAtual and in the tbempresapermisso row for the cotton company;
// the two must be equal or the restricted operator loses that company.
constexpr int idPermissoRestrito = 77;

// Four companies; clock 1 has ACME and O'BRIEN, clock 2 none, clock 3 (inactive)
// the cotton one. The restricted operator works with ACME and may see the cotton
// company too.
class ListasTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // tbempresa goes last because the other tables hold idempresa values that point at it;
        // with foreign keys enforced, deleting it earlier would be refused.
        for (const char* tabela :
             {"tbcolaborador", "tbdepto", "tbempresarep", "tbempresapermisso", "tbcoletor", "tbempresa"})
            banco().executar(QStringLiteral("delete from ") + QString::fromUtf8(tabela));
        // The document numbers run in another order than the names: by cpfcnpj the rows are acme,
        // zeta, algodao, obrien. This lets a test tell the two sort orders apart.
        eAcme = insere(QStringLiteral("insert into tbempresa (razaosocial, cpfcnpj, cei) values (?, ?, ?)"),
                       {acme, QStringLiteral("11111111000191"), QStringLiteral("1")});
        eObrien = insere(QStringLiteral("insert into tbempresa (razaosocial, cpfcnpj, cei) values (?, ?, ?)"),
                         {obrien, QStringLiteral("44444444000191"), QStringLiteral("2")});
        eAlgodao =
            insere(QStringLiteral("insert into tbempresa (razaosocial, cpfcnpj, cei) values (?, ?, ?)"),
                   {algodao, QStringLiteral("33333333000191"), QStringLiteral("3")});
        insere(QStringLiteral("insert into tbempresa (razaosocial, cpfcnpj, cei) values (?, ?, ?)"),
               {zeta, QStringLiteral("22222222000191"), QStringLiteral("4")});
        // ativo differs for the third clock so that a list that dropped inactive clocks would be
        // noticed.
        const QString coletor = QStringLiteral("insert into tbcoletor (descricao, ativo) values (?, ?)");
        c1 = insere(coletor, {QStringLiteral("PORTARIA"), QStringLiteral("S")});
        c2 = insere(coletor, {QStringLiteral("SEM EMPRESA"), QStringLiteral("S")});
        c3 = insere(coletor, {QStringLiteral("FABRICA"), QStringLiteral("N")});
        // These links decide two things: which companies a list limited to a clock shows, and
        // which clocks a restricted operator sees. Clock 2 is left without a link on purpose, as
        // the empty case for both.
        const QString liga = QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (?, ?)");
        insere(liga, {eAcme, c1});
        insere(liga, {eObrien, c1});
        insere(liga, {eAlgodao, c3});
        insere(QStringLiteral("insert into tbempresapermisso (idempresa, idpermisso) values (?, ?)"),
               {eAlgodao, idPermissoRestrito});

        // Set for each test, since the values are process-wide and some tests below change
        // TipoBanco or AcessoTodasEmpresas without putting them back themselves.
        Globais::TipoBanco = TiposBanco::MySQL;
        Globais::SufixoNoLock.clear();
        Globais::AcessoTodasEmpresas = true;
        // Has no effect while AcessoTodasEmpresas is true; it is set here so that a test can
        // restrict the operator by changing that one flag.
        Globais::IdPermissoAtual = idPermissoRestrito;
        Globais::IdEmpresaAtual = eAcme;

        // The dialogs get a connection of their own, opened with the same parameters as the one
        // that insere writes through, so both work on the same schema.
        dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_listas"));
        dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
        dm->ConexaoBD.configura(banco().parametros());
        ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
        // dmDados is a plain pointer to what dm owns, set only once the connection is open.
        dmDados = dm.get();
    }

    void TearDown() override
    {
        // One test leaves an unknown engine number here, so it is put back before the objects
        // below go away.
        Globais::TipoBanco = TiposBanco::MySQL;
        // Cleared before dm is destroyed, so the global does not point at a dead object in
        // between.
        dmDados = nullptr;
        dm.reset();
    }

    // Runs one insert with its `?` marks bound in list order and returns the generated key. It
    // uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
    // insert the test goes on, with the failure recorded. Callers that insert several rows at once
    // ignore the returned key.
    int insere(const QString& sql, const QVariantList& valores) const
    {
        QSqlQuery q(conexao());
        q.prepare(sql);
        for (const QVariant& v : valores)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toInt();
    }

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    // Generated keys, known only after SetUp has inserted the rows; test tables that name a clock
    // or company must therefore be built inside the test.
    int eAcme = 0, eObrien = 0, eAlgodao = 0;
    int c1 = 0, c2 = 0, c3 = 0;
};

// Finds a descendant by its object name and type. A missing one throws, so the test fails with the
// name in the message instead of going on with a null pointer.
template <class W> W* filho(QWidget* janela, const char* nome)
{
    W* w = janela->findChild<W*>(QString::fromUtf8(nome));
    if (!w)
        throw std::runtime_error(std::string("no child ") + nome);
    return w;
}

// A field of every row of the list, in order.
QStringList valores(const TfmLista& lista, const char* campo)
{
    QStringList v;
    Dataset* q = lista.qyPesquisa();
    // The field is looked up by name once and read by column number after that. A list without
    // rows gives an empty QStringList, which is what the cases with `{}` compare with.
    const int coluna = static_cast<int>(q->campos().indexOf(QString::fromUtf8(campo)));
    for (int i = 0; i < q->registros(); ++i)
        v << q->valorEm(i, coluna).toString().trimmed();
    return v;
}

// Lets Timer1 run out now.
void venceTimer(QWidget* lista)
{
    // Emits the timeout signal by hand, which spares the wait and makes the moment of the refill
    // exact. The emission does not stop the timer itself; that is left to the slot. The ASSERT
    // returns from this helper alone, so the calling test continues after a failure.
    QTimer* timer = filho<QTimer>(lista, "Timer1");
    ASSERT_TRUE(timer->isActive());
    QMetaObject::invokeMethod(timer, "timeout");
}

TEST_F(ListasTest, EmpresasDoOperadorOuDoColetor)
{
    struct Caso
    {
        const char* nome;
        // An index into `coletores` below, not a database key, because the keys are generated at
        // run time.
        int coletor; // 0, or clock 1 to 3
        bool todas;
        QStringList esperadas;
    };
    // The restricted cases start from acme, the current company, and algodao, granted by
    // permission. With clock 1, which has acme and obrien, the two limits are combined and acme
    // alone is left.
    const Caso casos[] = {
        {"todas", 0, true, {algodao, acme, obrien, zeta}},
        {"coletor_com_duas", 1, true, {acme, obrien}},
        {"coletor_sem_empresa", 2, true, {}},
        {"restrito", 0, false, {algodao, acme}},
        {"restrito_no_coletor", 1, false, {acme}},
    };
    // Index 0 maps to key 0, which stands for no clock: the list then takes its rows from the
    // companies themselves.
    const int coletores[] = {0, c1, c2, c3};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Globais::AcessoTodasEmpresas = caso.todas;
        TfmListaEmpresas lista(nullptr);
        EXPECT_FALSE(lista.qyPesquisa()->ativo()); // filled when shown or asked
        // Set before the refill, as the key is read when the statement is built.
        lista.IdColetor = coletores[caso.coletor];
        lista.Timer1Timer();
        EXPECT_EQ(valores(lista, "razaosocial"), caso.esperadas);
        // After a fill the cursor stands on the first row, or at -1 when there is none.
        EXPECT_EQ(lista.qyPesquisa()->posicao(), caso.esperadas.isEmpty() ? -1 : 0);
    }

    // The second half checks the columns the user sees, in the default name order: row 0 is
    // algodao, so row 1 must show acme with its document and its CEI.
    TfmListaEmpresas lista(nullptr);
    lista.Timer1Timer();
    const QAbstractItemModel* grade = filho<QTableView>(&lista, "DBGrid1")->model();
    ASSERT_EQ(grade->columnCount(), 3);
    EXPECT_EQ(grade->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CNPJ/CPF"));
    EXPECT_EQ(grade->headerData(2, Qt::Horizontal).toString(), QStringLiteral("CEI"));
    EXPECT_EQ(grade->index(1, 0).data().toString(), QStringLiteral("11111111000191"));
    EXPECT_EQ(grade->index(1, 1).data().toString(), acme);
    EXPECT_EQ(grade->index(1, 2).data().toString(), QStringLiteral("1"));
}

TEST_F(ListasTest, TeclasEDuploCliqueEncerramComOResultadoDoMembro)
{
    enum Acao
    {
        Tecla,
        DuploClique
    };
    struct Caso
    {
        const char* nome;
        std::function<TfmLista*()> cria;
        Acao acao;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
        int resultado;
    };
    // The factories return a bare pointer that the unique_ptr in the loop takes over, giving each
    // case a fresh dialog.
    const auto empresas = [] { return new TfmListaEmpresas(nullptr); };
    const auto deptos = [] { return new TfmListaDeptos(nullptr); };
    const auto coletores = [] { return new TfmListaColetores(nullptr); };
    const auto colaboradores = [] { return new TfmListaColaboradores(nullptr); };
    // The department and employee lists fill themselves when created, so their rows must exist
    // first. Two rows are the least that lets Down move to row 1.
    insere(QStringLiteral("insert into tbdepto (nomedepto, idempresa) values (?, ?), (?, ?)"),
           {QStringLiteral("VENDAS"), eAcme, QStringLiteral("COMPRAS"), eAcme});
    insere(
        QStringLiteral("insert into tbcolaborador (matricula, nome, idempresa) values (?, ?, ?), (?, ?, ?)"),
        {QStringLiteral("1"), QStringLiteral("ANA"), eAcme, QStringLiteral("2"), QStringLiteral("BIA"),
         eAcme});
    // Shift+Enter gives ResultadoSim in the company and department lists but plain Accepted in the
    // other two. The keypad flag makes no difference, while Ctrl added to Shift turns the key back
    // into an ordinary Enter. Shift held during a double click is ignored.
    const Caso casos[] = {
        {"empresas_enter", empresas, Tecla, Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
        {"empresas_shift_enter", empresas, Tecla, Qt::Key_Return, Qt::ShiftModifier, ResultadoSim},
        {"empresas_shift_enter_teclado_numerico", empresas, Tecla, Qt::Key_Enter,
         Qt::ShiftModifier | Qt::KeypadModifier, ResultadoSim},
        {"empresas_ctrl_shift_enter", empresas, Tecla, Qt::Key_Return,
         Qt::ControlModifier | Qt::ShiftModifier, QDialog::Accepted},
        {"empresas_esc", empresas, Tecla, Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected},
        {"empresas_duplo_clique", empresas, DuploClique, Qt::Key_unknown, Qt::ShiftModifier,
         QDialog::Accepted},
        {"deptos_shift_enter", deptos, Tecla, Qt::Key_Return, Qt::ShiftModifier, ResultadoSim},
        {"coletores_shift_enter", coletores, Tecla, Qt::Key_Return, Qt::ShiftModifier, QDialog::Accepted},
        {"colaboradores_shift_enter", colaboradores, Tecla, Qt::Key_Return, Qt::ShiftModifier,
         QDialog::Accepted},
        {"colaboradores_esc_no_botao", colaboradores, Tecla, Qt::Key_Escape, Qt::NoModifier,
         QDialog::Rejected},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::unique_ptr<TfmLista> lista(caso.cria());
        // The script must be registered before exec() and runs while exec() is waiting, hence
        // `caso` by reference is still alive.
        aoAbrirModal([&caso](QWidget* janela) {
            auto* busca = filho<QLineEdit>(janela, "Edit1");
            EXPECT_EQ(janela->focusWidget(), busca);
            // Starting on row 0, Up must stay there: if it wrapped to the end or cleared the row,
            // the following Down would not land on row 1.
            QTest::keyClick(busca, Qt::Key_Up); // Up and Down in the search box move the grid's row
            QTest::keyClick(busca, Qt::Key_Down);
            auto* grade = filho<QTableView>(janela, "DBGrid1");
            EXPECT_EQ(grade->currentIndex().row(), 1);
            if (caso.acao == DuploClique) {
                // visualRect answers in viewport coordinates, so the click is sent to the viewport
                // and not to the table.
                const QRect linha = grade->visualRect(grade->model()->index(1, 0));
                QTest::mouseDClick(grade->viewport(), Qt::LeftButton, caso.modificadores, linha.center());
            } else if (QWidget* botao = janela->findChild<QWidget*>(QStringLiteral("BtnFechar"))) {
                QTest::keyClick(botao, caso.tecla, caso.modificadores); // the window sees the keys first
            } else {
                QTest::keyClick(busca, caso.tecla, caso.modificadores);
            }
            // A window left open would keep exec() from returning and hang the run. The value -1
            // is no case's expected result, so the comparison below fails as well.
            if (janela->isVisible()) {
                ADD_FAILURE() << "the list is still open";
                static_cast<QDialog*>(janela)->done(-1);
            }
        });
        EXPECT_EQ(lista->exec(), caso.resultado);
        Dataset* q = lista->qyPesquisa();
        // The cursor must still be on the chosen row after the window closes, since that is where
        // a caller reads the record from.
        EXPECT_EQ(q->posicao(), 1);
        EXPECT_GT(q->campo(q->campos().value(0)).toInt(), 0); // the key comes first in each table
    }
}

TEST_F(ListasTest, ListaVaziaNaoAceita)
{
    TfmListaEmpresas lista(nullptr);
    // Clock 2 has no company, so the grid opens empty and there is no record to accept.
    lista.IdColetor = c2;
    aoAbrirModal([](QWidget* janela) {
        auto* grade = filho<QTableView>(janela, "DBGrid1");
        EXPECT_EQ(grade->model()->rowCount(), 0);
        QTest::keyClick(filho<QLineEdit>(janela, "Edit1"), Qt::Key_Return);
        QTest::keyClick(filho<QLineEdit>(janela, "Edit1"), Qt::Key_Return, Qt::ShiftModifier);
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton);
        EXPECT_TRUE(janela->isVisible());
        // Space presses the focused button, which ends exec() with Rejected. Had one of the three
        // earlier actions closed the window, the result would be different.
        filho<QWidget>(janela, "BtnFechar")->setFocus();
        QTest::keyClick(filho<QWidget>(janela, "BtnFechar"), Qt::Key_Space);
    });
    EXPECT_EQ(lista.exec(), QDialog::Rejected);
}

TEST_F(ListasTest, TextoComAspasECuringasEhProcuradoLiteralmente)
{
    TfmListaEmpresas lista(nullptr);
    auto* busca = filho<QLineEdit>(&lista, "Edit1");
    // "0%" shows the point: taken as a wildcard it would match all four companies, since each
    // document number contains a 0, but taken literally it matches "100% ALGODAO" alone. Likewise
    // "_" would match any character, and a lone backslash must not disturb the pattern. "4444" is
    // found in the document number, not in the name.
    const struct
    {
        QString texto;
        QStringList esperadas;
    } casos[] = {
        {QStringLiteral("o'brien"), {obrien}},
        {QStringLiteral("0%"), {algodao}},
        {QStringLiteral("_"), {}},
        {QStringLiteral("\\"), {}},
        {QStringLiteral("4444"), {obrien}},
    };
    for (const auto& caso : casos) {
        // Setting the text by program arms the timer just as typing does; venceTimer checks this
        // first.
        busca->setText(caso.texto);
        venceTimer(&lista);
        EXPECT_EQ(valores(lista, "razaosocial"), caso.esperadas) << caso.texto.toStdString();
    }
}

TEST_F(ListasTest, DigitarReprogramaOTimerEPreencheUmaVez)
{
    TfmListaEmpresas lista(nullptr);
    int aberturas = 0;
    // Adds one whenever the dataset enters Navegando, that is, once per completed fill.
    QObject::connect(lista.qyPesquisa(), &Dataset::estadoMudou,
                     [&aberturas](Dataset::Estado e) { aberturas += e == Dataset::Estado::Navegando; });
    lista.Timer1Timer();
    ASSERT_EQ(aberturas, 1);
    auto* busca = filho<QLineEdit>(&lista, "Edit1");
    QTimer* timer = filho<QTimer>(&lista, "Timer1");
    EXPECT_EQ(timer->interval(), 200);

    // Three keys in two bursts must end in a single query; the old four rows stay in the list
    // until the timer runs out.
    QTest::keyClicks(busca, QStringLiteral("o'"));
    EXPECT_TRUE(timer->isActive());
    QTest::keyClicks(busca, QStringLiteral("b"));
    EXPECT_EQ(aberturas, 1); // nothing ran while typing
    EXPECT_EQ(valores(lista, "razaosocial").size(), 4);
    venceTimer(&lista);
    // The signal was emitted by hand, so the timer is inactive only because the slot stopped it;
    // otherwise it would fire again and repeat the query.
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(aberturas, 2);
    EXPECT_EQ(valores(lista, "razaosocial"), QStringList{obrien});
}

TEST_F(ListasTest, OrdemPeloItemOuPeloTituloDaColuna)
{
    TfmListaEmpresas lista(nullptr);
    int aberturas = 0;
    QObject::connect(lista.qyPesquisa(), &Dataset::estadoMudou,
                     [&aberturas](Dataset::Estado e) { aberturas += e == Dataset::Estado::Navegando; });
    lista.Timer1Timer();
    auto* ordem = filho<QComboBox>(&lista, "ComboBox1");
    QHeaderView* titulos = filho<QTableView>(&lista, "DBGrid1")->horizontalHeader();
    EXPECT_EQ(ordem->currentIndex(), 0);
    EXPECT_EQ(valores(lista, "razaosocial"), QStringList({algodao, acme, obrien, zeta}));

    // The header signal is emitted directly, so the window need not be shown. The combo box must
    // follow the header, and the order becomes 1111 acme, 2222 zeta, 3333 algodao, 4444 obrien.
    Q_EMIT titulos->sectionClicked(0); // "CNPJ/CPF"
    EXPECT_EQ(ordem->currentIndex(), 1);
    EXPECT_EQ(valores(lista, "razaosocial"), QStringList({acme, zeta, algodao, obrien}));
    EXPECT_EQ(aberturas, 2);
    Q_EMIT titulos->sectionClicked(0); // the order in force: nothing
    Q_EMIT titulos->sectionClicked(2); // "CEI" has no order
    EXPECT_EQ(aberturas, 2);

    // setCurrentIndex does not emit `activated`, which Qt reserves for a choice by the user, so it
    // is emitted here. The count going from 2 to 3 shows that the pair causes one refill, not two.
    ordem->setCurrentIndex(0);
    Q_EMIT ordem->activated(0);
    EXPECT_EQ(aberturas, 3);
    EXPECT_EQ(valores(lista, "razaosocial").first(), algodao);
}

TEST_F(ListasTest, ColaboradoresNoMaximo200EPorEmpresa)
{
    QStringList linhas;
    // Padding to five digits makes text order equal number order: 00001 comes before 00010. With
    // 205 rows here and two below, the limit of 200 has something to cut.
    for (int i = 1; i <= 205; ++i)
        linhas << QStringLiteral("('%1', 'COLABORADOR %1', %2)").arg(i, 5, 10, QChar(u'0')).arg(eAcme);
    // The apostrophe is doubled because these rows are written as SQL text rather than bound.
    linhas << QStringLiteral("('90001', 'D''AVILA', %1)").arg(eObrien)
           << QStringLiteral("('90002', 'DANTAS', %1)").arg(eObrien);
    banco().executar(QStringLiteral("insert into tbcolaborador (matricula, nome, idempresa) values ") +
                     linhas.join(u','));
    // The dialog takes its initial company in cbEmpresa from the record open here, so this comes
    // before the dialog is created.
    dm->tbEmpresa->setParametro(QStringLiteral("pidempresa"), eObrien);
    dm->tbEmpresa->abrir();

    TfmListaColaboradores lista(nullptr);
    EXPECT_EQ(lista.qyPesquisa()->registros(), 200); // filled when created
    EXPECT_EQ(valores(lista, "matricula").first(), QStringLiteral("00001"));
    EXPECT_EQ(filho<QComboBox>(&lista, "cbEmpresa")->currentText(), obrien);

    // The click refills at once, without the timer, and limits the rows to the company shown in
    // cbEmpresa.
    filho<QCheckBox>(&lista, "ckFiltraEmpresa")->click();
    EXPECT_EQ(valores(lista, "nome"), QStringList({QStringLiteral("D'AVILA"), QStringLiteral("DANTAS")}));
    filho<QLineEdit>(&lista, "Edit1")->setText(QStringLiteral("d'a"));
    venceTimer(&lista);
    EXPECT_EQ(valores(lista, "nome"), QStringList{QStringLiteral("D'AVILA")});

    // The filter still asks for obrien, which this operator may not see. Both conditions apply
    // together, so the result is empty instead of falling back to permitted companies.
    Globais::AcessoTodasEmpresas = false; // ACME and the cotton company only
    lista.Timer1Timer();
    EXPECT_EQ(lista.qyPesquisa()->registros(), 0);
}

TEST_F(ListasTest, DeptosSoDaEmpresaAtual)
{
    // "VENDAS EXTERNAS" belongs to obrien and also matches the search for "vend" below; it must
    // stay out because the current company is acme.
    insere(
        QStringLiteral("insert into tbdepto (nomedepto, codigoexporta, idempresa) values (?, ?, ?), (?, ?, "
                       "?), (?, ?, ?)"),
        {QStringLiteral("VENDAS"), QStringLiteral("20"), eAcme, QStringLiteral("COMPRAS"),
         QStringLiteral("10"), eAcme, QStringLiteral("VENDAS EXTERNAS"), QStringLiteral("30"), eObrien});
    TfmListaDeptos lista(nullptr);
    EXPECT_EQ(valores(lista, "nomedepto"),
              QStringList({QStringLiteral("COMPRAS"), QStringLiteral("VENDAS")}));
    Q_EMIT filho<QTableView>(&lista, "DBGrid1")
        ->horizontalHeader()
        ->sectionClicked(0); // "Código para exportação"
    EXPECT_EQ(valores(lista, "codigoexporta"), QStringList({QStringLiteral("10"), QStringLiteral("20")}));
    filho<QLineEdit>(&lista, "Edit1")->setText(QStringLiteral("vend"));
    venceTimer(&lista);
    EXPECT_EQ(valores(lista, "nomedepto"), QStringList{QStringLiteral("VENDAS")});
}

TEST_F(ListasTest, ColetoresCondicaoExtraPermissaoEErro)
{
    TfmListaColetores lista(nullptr);
    EXPECT_EQ(valores(lista, "descricao"), QStringList({QStringLiteral("FABRICA"), QStringLiteral("PORTARIA"),
                                                        QStringLiteral("SEM EMPRESA")}));

    // Holds the key of one clock to leave out. Assigning it does not query again, so the three
    // rows remain until Timer1Timer runs.
    lista.CondicaoExtra = c1;
    EXPECT_EQ(valores(lista, "descricao").size(), 3); // from the next refill on
    lista.Timer1Timer();
    EXPECT_EQ(valores(lista, "descricao"),
              QStringList({QStringLiteral("FABRICA"), QStringLiteral("SEM EMPRESA")}));
    // The new value replaces the old one: PORTARIA returns when FABRICA is excluded.
    lista.CondicaoExtra = c3;
    lista.Timer1Timer();
    EXPECT_EQ(valores(lista, "descricao"),
              QStringList({QStringLiteral("PORTARIA"), QStringLiteral("SEM EMPRESA")}));

    // A clock is now listed through its linked companies: PORTARIA by acme and FABRICA by algodao.
    // SEM EMPRESA has no link and drops out.
    Globais::AcessoTodasEmpresas = false;
    lista.CondicaoExtra.reset();
    lista.Timer1Timer();
    EXPECT_EQ(valores(lista, "descricao"),
              QStringList({QStringLiteral("FABRICA"), QStringLiteral("PORTARIA")}));

    // Must exist before the failing refill, as it answers the message box that would otherwise
    // wait for a user.
    MensagensRoteirizadas caixas;
    caixas.aceitaQualquer();
    Globais::TipoBanco = 99; // an engine the statement cannot be written for
    lista.Timer1Timer();
    ASSERT_EQ(caixas.caixas().size(), 1);
    EXPECT_EQ(caixas.caixas()[0].tipo, Mensagens::Tipo::Erro);
    // The failure closes the dataset, so the rows of the previous search do not stay in the grid
    // as if they were the answer.
    EXPECT_FALSE(lista.qyPesquisa()->ativo());
    EXPECT_EQ(filho<QTableView>(&lista, "DBGrid1")->model()->rowCount(), 0);
}

} // namespace
