/*
 * Tests the exchange of employees between a company's records and two kinds of time clock, a
 * serial REP and an iDClass. The free rule functions are checked first on plain strings; then
 * ColaboradoresEnviaRecebe lists, receives, sends and synchronizes over the suite's database and
 * simulated clocks; last, the window is driven by mouse and key events. The fixture empties the
 * tables and registers one company with both clocks, and its helpers add employees and clock
 * links. Outcomes are read back from the tables, from the clocks' memories and from the returned
 * message box, where std::nullopt means the operation went through.
 */
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/relogios/CadastroRelogios.h"
#include "core/util/Erros.h"
#include "operations/colaboradores/ColaboradoresEnviaRecebe.h"
#include "operations/colaboradores/RegrasEnviaRecebe.h"
#include "operations/colaboradores/TfEnviaRecebeColaborador.h"
#include "platform/repcid/RepCidSimulado.h"
#include "tests/drivers/vendor/serialrep/LinhaREPTeste.h"
#include "tests/support/EsquemaTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace RegrasEnviaRecebe;
using Mensagens::Tipo;

// An employee of the simulated iDClass.
RelogioRepCid::Colaborador NoIDClass(qint64 pis, const QString& nome, qint64 ibutton, qint32 proximidade)
{
    // The iDClass holds numbers where the database holds padded text: a PIS of 22 corresponds to
    // 000000000022, and ibutton carries the matrícula, so 00000000000000000001 becomes 1.
    RelogioRepCid::Colaborador c;
    c.pis = pis;
    c.nome = nome;
    c.ibutton = ibutton;
    c.proximidade = proximidade;
    return c;
}

// The operations are compared as accented text throughout: the same strings are the list's action
// column, the popup's item texts and the results of the rules, so a change of spelling has to
// reach all three.
const QString I = QStringLiteral("Inclusão"), E = QStringLiteral("Edição"), X = QStringLiteral("Exclusão");

// The badge conversion splits eight decimal digits into three and five and writes each part in
// hexadecimal: 20040000 gives 200 = C8 and 40000 = 9C40, hence C89C40. The way back reads the same
// two parts out of an eight-character field.
TEST(RegrasEnviaRecebe, CrachaDoREPIdaEVolta)
{
    // Just eight decimal digits are converted. Text of seven or nine characters, text with a
    // letter and empty text come back unchanged, so a value that is no badge number is passed on
    // as it is.
    const struct
    {
        const char* proximidade;
        const char* enviado;
    } envios[] = {{"20040000", "C89C40"},
                  {"00100001", "010001"},
                  {"2004000", "2004000"},
                  {"2004000A", "2004000A"},
                  {"", ""},
                  {"123456789", "123456789"}};
    for (const auto& c : envios)
        EXPECT_EQ(CrachaREP(QLatin1String(c.proximidade)), QLatin1String(c.enviado)) << c.proximidade;

    // The first two characters of the field are filler and are not examined, which is why ZZ010001
    // is accepted as well: 01 gives 001 and 0001 gives 00001.
    EXPECT_EQ(MatriculaDoCracha(QStringLiteral("00C89C40")), QStringLiteral("20040000"));
    EXPECT_EQ(MatriculaDoCracha(QStringLiteral("ZZ010001")), QStringLiteral("00100001"));
    // A bad digit or a wrong length yields std::nullopt instead of a number. The minus sign
    // matters because a plain signed hexadecimal parse would accept "-C40" as a negative value.
    EXPECT_EQ(MatriculaDoCracha(QStringLiteral("00C89G40")), std::nullopt);
    EXPECT_EQ(MatriculaDoCracha(QStringLiteral("00C8-C40")), std::nullopt);
    EXPECT_EQ(MatriculaDoCracha(QStringLiteral("00C89C4")), std::nullopt);

    // Here the six hexadecimal digits are read as one number, not as two parts: C89C40 is 200 *
    // 65536 + 40000 = 13147200.
    EXPECT_EQ(ProximidadeIDClass(QStringLiteral("C89C40")), QStringLiteral("13147200"));
    // In a longer text the last six digits count: 00001A is 26, and the leading F digits have no
    // effect.
    EXPECT_EQ(ProximidadeIDClass(QStringLiteral("FFFFFFFFFFFFFF00001A")), QStringLiteral("26"));
    // Empty and unreadable text are told apart by their result, "0" for the first and eight zeros
    // for the second.
    EXPECT_EQ(ProximidadeIDClass(QString()), QStringLiteral("0"));
    EXPECT_EQ(ProximidadeIDClass(QStringLiteral("12345Z")), QStringLiteral("00000000"));
}

// A line of the serial REP has fixed columns: 6 characters of code, 8 of badge, 12 of PIS, and the
// name from position 26 on. A line of the iDClass is split at its semicolons into PIS, code, name
// and card.
TEST(RegrasEnviaRecebe, LinhasRecebidas)
{
    // The second argument is the line's number in the list, used for the error text. Semicolons
    // inside the name are dropped, and the badge 00C89C40 is already turned into the matrícula
    // 20040000.
    const ColaboradorREP c = LeLinhaREP(QStringLiteral("00012300C89C40012345678901JOSE; DA SILVA;"), 3);
    EXPECT_EQ(c.codigo, QStringLiteral("000123"));
    EXPECT_EQ(c.matricula, QStringLiteral("20040000"));
    EXPECT_EQ(c.pis, QStringLiteral("012345678901"));
    EXPECT_EQ(c.nome, QStringLiteral("JOSE DA SILVA"));

    // The first line ends after 9 of the 12 PIS digits, the second has an X among the hexadecimal
    // digits of the badge. Both must throw, since a half-read employee would otherwise reach the
    // database.
    for (const char* ruim : {"00012300C89C40012345678", "00012300C8XC40012345678901JOSE"}) {
        try {
            LeLinhaREP(QLatin1String(ruim), 7);
            ADD_FAILURE() << ruim;
        } catch (const ErroSistema& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("A linha 7 "))) << e.mensagem().toStdString();
            // The message identifies the line by number and must not quote its content, because
            // that contains a personal document number.
            EXPECT_FALSE(e.mensagem().contains(QStringLiteral("012345678"))) << "no PIS in the message";
        }
    }

    const ColaboradorIDClass d = LeLinhaIDClass(QStringLiteral("012345678901;42;ANA;7788"));
    EXPECT_EQ(d.pis, QStringLiteral("012345678901"));
    // The code is padded on the left to 20 digits, the width that matrículas have in the table, so
    // 42 can be compared with the stored text.
    EXPECT_EQ(d.codigo, QStringLiteral("00000000000000000042"));
    EXPECT_EQ(d.nome, QStringLiteral("ANA"));
    EXPECT_EQ(d.cartao, QStringLiteral("7788"));
}

// Covers the choice of operation from the database's point of view, the choice made through the
// popup menu, the window caption and the splitting of PIS numbers into batches.
TEST(RegrasEnviaRecebe, OperacoesSelecaoELotes)
{
    // The order of the checks shows in the first row: without a PIS the link to the clock is
    // ignored and the employee is included. A dismissal on either side turns a linked employee
    // into an exclusion, and a dismissed one who is not in the clock gets an empty operation.
    const struct
    {
        const char* pis;
        bool noRelogio;
        const char* demitidoRelogio;
        const char* demitido;
        QString esperada;
    } casos[] = {
        {"", true, "N", "N", I},     {"", false, "", "S", {}},   {"012", false, "", "N", I},
        {"012", false, "", "S", {}}, {"012", true, "S", "N", X}, {"012", true, "N", "S", X},
        {"012", true, "N", "N", E},  {"012", true, "", "", E},
    };
    for (const auto& c : casos)
        EXPECT_EQ(OperacaoNoRelogio(QLatin1String(c.pis), c.noRelogio, QLatin1String(c.demitidoRelogio),
                                    QLatin1String(c.demitido)),
                  c.esperada)
            << c.pis << c.noRelogio << c.demitidoRelogio << c.demitido;

    // An employee the clock does not hold can be neither edited nor excluded, so whatever the
    // operator picks becomes an inclusion.
    for (const QString& comando : {I, E, X})
        EXPECT_EQ(OperacaoDoMenu(comando, false), I);
    // The reverse case: including someone already in the clock becomes an edit, while an exclusion
    // stays as chosen.
    EXPECT_EQ(OperacaoDoMenu(I, true), E);
    EXPECT_EQ(OperacaoDoMenu(E, true), E);
    EXPECT_EQ(OperacaoDoMenu(X, true), X);

    // With nothing checked the caption is the bare title; the count and its separator appear from
    // one checked row on.
    EXPECT_EQ(TituloSelecao(QStringLiteral("kyv"), 0, 5), QStringLiteral("kyv"));
    EXPECT_EQ(TituloSelecao(QStringLiteral("kyv"), 2, 5),
              QStringLiteral("kyv  -  2/5 colaboradores selecionados"));

    // 25 numbers make batches of 10, 10 and 5. Each number is followed by a semicolon, the last
    // one too, so a full batch takes 10 * 13 = 130 characters and stays under the limit of 200
    // checked below.
    QStringList pis;
    for (int i = 1; i <= 25; ++i)
        pis << QString::number(i).rightJustified(12, u'0');
    const QStringList lotes = LotesDePis(pis);
    ASSERT_EQ(lotes.size(), 3);
    EXPECT_EQ(lotes[0].count(u';'), 10);
    EXPECT_EQ(lotes[1].count(u';'), 10);
    EXPECT_EQ(lotes[2], pis.mid(20).join(u';') + u';');
    EXPECT_LE(lotes[0].size(), 200);
    // No PIS numbers must give no batch at all, not one empty batch that would still be processed.
    EXPECT_TRUE(LotesDePis({}).isEmpty());
}

// The fake serial REP on COM7 (REP number 00004000000000123) and the simulated iDClass
// at 127.0.0.1:4370, each linked to the company EMPRESA, over the suite's database.
class EnviaRecebeTest : public TesteComEsquema, public LinhaREPTeste
{
protected:
    // Links in tbcolabrep are keyed by these REP numbers, not by the clock's id in tbcoletor, so
    // the helpers that add or read links take one of them.
    static inline const QString NumeroSerial = QStringLiteral("00004000000000123");
    static inline const QString NumeroClass = QStringLiteral("00004004330054321");

    void SetUp() override
    {
        // The tables are shared by the whole suite, so rows left by an earlier test are removed
        // before the new company and clocks go in.
        for (const char* tabela : {"tbcolabrep", "tbempresarep", "tbcolaborador", "tbempresa", "tbcoletor"})
            banco().executar(QStringLiteral("delete from ") + QLatin1String(tabela));
        preparaDados(QStringLiteral("ConexaoBD_enviarecebe"));
        dm->ConexaoBD.configura(banco().parametros());
        ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
        // The window is constructed without arguments, so the data module has to be reachable
        // through this global before abre() is called; TearDown clears it again.
        dmDados = dm.get();
        // Files of an operation go to the test's temporary folder, where the receive test looks
        // for leftovers. The trailing slash is part of the setting.
        pastaAnterior_ = std::exchange(Globais::PastaSistema, pasta.path() + u'/');
        RepCidSimulado::limpa();

        idEmpresa =
            insereId(QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj) values "
                                    "('EMPRESA', 'J', '12345678000195')"));
        idSerial =
            insereId(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, com, codigocoletor, "
                                    "ativo) values ('SERIAL', 'REPIP', '7', '%1', 'S')")
                         .arg(NumeroSerial));
        idClass = insereId(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip, "
                                          "codigocoletor, ativo) values ('CLASS', 'CLASS', '127.0.0.1', "
                                          "'4370', '%1', 'S')")
                               .arg(NumeroClass));
        // Both clocks are tied to the company, because Recebe refuses a clock without one; the
        // test of that refusal deletes these rows.
        for (const int id : {idSerial, idClass})
            vincula(id);
    }

    void TearDown() override
    {
        dmDados = nullptr;
        Globais::PastaSistema = pastaAnterior_;
        // One test switches this global to Oracle and contains ASSERT checks that can leave it
        // early, so the value is put back here as well.
        Globais::TipoBanco = TiposBanco::MySQL;
        RepCidSimulado::limpa();
    }

    int insereId(const QString& sql)
    {
        QSqlQuery q(conexao());
        // EXPECT and not ASSERT, since a fatal GoogleTest assertion cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        return q.lastInsertId().toInt();
    }

    void vincula(int idColetor)
    {
        banco().executar(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (%1, %2)")
                             .arg(idEmpresa)
                             .arg(idColetor));
    }

    void colaborador(const QString& nome, const QString& pis, const QString& extra = {},
                     const QString& valores = {})
    {
        // extra names additional columns and valores gives their SQL values in the same order,
        // quotes included; the two go together. Matrículas are numbered in order of insertion, so
        // the first employee of a test is 00000000000000000001. The dismissal flag starts as 'N',
        // and tests that need a dismissed employee update the row afterwards.
        banco().executar(
            QStringLiteral("insert into tbcolaborador (matricula, nome, pis, idempresa, demitido%1) "
                           "values ('%2', '%3', '%4', %5, 'N'%6)")
                .arg(extra.isEmpty() ? QString() : u',' + extra)
                .arg(QString::number(++matriculas_).rightJustified(20, u'0'), nome, pis)
                .arg(idEmpresa)
                .arg(valores.isEmpty() ? QString() : u',' + valores));
    }

    void noRelogio(const QString& pis, const QString& rep, const QString& demitido = QStringLiteral("N"))
    {
        // Adds a link that says the clock holds this PIS. No employee with that PIS needs to
        // exist, which the tests use to plant links that a synchronization should remove.
        banco().executar(QStringLiteral("insert into tbcolabrep (pis, codigocoletor, demitido) values "
                                        "('%1', '%2', '%3')")
                             .arg(pis, rep, demitido));
    }

    QStringList colabRep(const QString& rep) const
    {
        // A null dismissal flag is shown as nothing after the bar, so "012345678901|" is a link
        // written by an operation and "012345678901|N" one planted by noRelogio.
        return banco().linhas(
            QStringLiteral(
                "select concat(pis, '|', ifnull(demitido, '')) from tbcolabrep where codigocoletor = "
                "'%1' order by pis")
                .arg(rep));
    }

    QStringList colaboradores() const
    {
        // ifnull is needed because concat_ws skips null arguments, which would shift the remaining
        // fields. It also tells a null code, shown as "-", from an empty one.
        return banco().linhas(QStringLiteral("select concat_ws('|', idempresa, matricula, nome, pis, "
                                             "ifnull(codigo, '-'), ifnull(proximidade, '-')) "
                                             "from tbcolaborador order by pis"));
    }

    ColaboradoresEnviaRecebe operacao(int idColetor)
    {
        // The clock's settings are read from the current record of tbColetor, so the table has to
        // be positioned before RelogioEnviaRecebe::De looks at it.
        CadastroRelogios::PosicionaColetor(*dm, idColetor);
        return ColaboradoresEnviaRecebe(*dm, RelogioEnviaRecebe::De(*dm->tbColetor), idEmpresa);
    }

    int idEmpresa = 0;
    int idSerial = 0;
    int idClass = 0;

private:
    // GoogleTest builds a new fixture object for each test, so the numbering restarts at 1 and the
    // expected matrículas can be written out.
    int matriculas_ = 0;
    QString pastaAnterior_;
};

// Builds one employee for each outcome of the operation rule and reads the list for both clocks.
// The links differ per REP number, so the same people get different operations.
TEST_F(EnviaRecebeTest, ListaDaEmpresaComAOperacaoDeCadaUm)
{
    colaborador(QStringLiteral("ANA"), QStringLiteral("012345678901"), QStringLiteral("proximidade, codigo"),
                QStringLiteral("'20040000', '000123'"));
    colaborador(QStringLiteral("BIA"), QStringLiteral("012345678902"));
    noRelogio(QStringLiteral("012345678902"), NumeroSerial);
    colaborador(QStringLiteral("CAIO"), QStringLiteral("012345678903"));
    noRelogio(QStringLiteral("012345678903"), NumeroSerial, QStringLiteral("S"));
    colaborador(QStringLiteral("DANI"), QStringLiteral("012345678904"));
    // DANI is dismissed and in neither clock: there is nothing to send or remove, so she appears
    // in neither list.
    banco().executar(QStringLiteral("update tbcolaborador set demitido = 'S' where nome = 'DANI'"));
    // EDU has no PIS and a card in the proximidades column. The serial list leaves that column
    // out, while the iDClass list converts C89C40 to 13147200.
    colaborador(QStringLiteral("EDU"), QString(), QStringLiteral("proximidades"), QStringLiteral("'C89C40'"));
    colaborador(QStringLiteral("FABIO_X"), QStringLiteral("012345678906"));
    noRelogio(QStringLiteral("012345678901"), NumeroClass);
    // An employee of another company must not appear, whatever her operation would be.
    banco().executar(QStringLiteral("insert into tbcolaborador (nome, pis, idempresa) values ('OUTRA', "
                                    "'099999999999', %1)")
                         .arg(idEmpresa + 1));

    ColaboradoresEnviaRecebe serial = operacao(idSerial);
    const auto resumo = [](const QList<LinhaEnviaRecebe>& linhas) {
        QStringList r;
        for (const LinhaEnviaRecebe& l : linhas)
            r << QStringList{l.nome, l.proximidade, l.ibutton, l.acao}.join(u'|');
        return r;
    };
    EXPECT_EQ(resumo(serial.MontaLista({})),
              (QStringList{QStringLiteral("ANA|20040000|000123|Inclusão"), QStringLiteral("BIA|||Edição"),
                           QStringLiteral("CAIO|||Exclusão"), QStringLiteral("EDU|||Inclusão"),
                           QStringLiteral("FABIO_X|||Inclusão")}));
    FiltroEnviaRecebe soExclusao;
    // The three operations are switched on by default. Switching all of them off, as in the filter
    // after this one, gives an empty list, not an unfiltered one.
    soExclusao.inclusao = soExclusao.edicao = false;
    EXPECT_EQ(resumo(serial.MontaLista(soExclusao)), QStringList{QStringLiteral("CAIO|||Exclusão")});
    FiltroEnviaRecebe nenhuma = soExclusao;
    nenhuma.exclusao = false;
    EXPECT_TRUE(serial.MontaLista(nenhuma).isEmpty());
    // The search text is matched literally: "_" is no wildcard.
    FiltroEnviaRecebe pesquisa;
    pesquisa.pesquisa = QStringLiteral("FABIO_");
    EXPECT_EQ(resumo(serial.MontaLista(pesquisa)), QStringList{QStringLiteral("FABIO_X|||Inclusão")});
    // As an SQL pattern FAB_O would match FABIO; an empty result shows that the underscore is
    // compared as a character.
    pesquisa.pesquisa = QStringLiteral("FAB_O");
    EXPECT_TRUE(serial.MontaLista(pesquisa).isEmpty());
    // "0001" occurs in ANA's code 000123 and at the end of her matrícula, and in no field of the
    // other employees.
    pesquisa.pesquisa = QStringLiteral("0001");
    EXPECT_EQ(resumo(serial.MontaLista(pesquisa)),
              QStringList{QStringLiteral("ANA|20040000|000123|Inclusão")});

    // The local variable hides the fixture member of the same name from its own declaration on, so
    // the id has to be written as this->idClass.
    ColaboradoresEnviaRecebe idClass = operacao(this->idClass);
    const QList<LinhaEnviaRecebe> linhas = idClass.MontaLista({});
    ASSERT_EQ(linhas.size(), 5);
    // For this clock the third field is the matrícula instead of the ibutton code, and ANA is an
    // edit through her link under the iDClass's number. Her card shows 0, as her proximidades
    // column is not filled.
    EXPECT_EQ(resumo(linhas.mid(0, 1)), QStringList{QStringLiteral("ANA|0|00000000000000000001|Edição")});
    EXPECT_EQ(resumo(linhas.mid(3, 1)),
              QStringList{QStringLiteral("EDU|13147200|00000000000000000005|Inclusão")});
}

// A serial receive updates the employee whose PIS is known and inserts the one whose PIS is new.
// Links are added to those already there; this operation removes none.
TEST_F(EnviaRecebeTest, RecebeDoREPSerialComUmaTransacao)
{
    colaborador(QStringLiteral("ANTIGO"), QStringLiteral("012345678901"), QStringLiteral("codigo"),
                QStringLiteral("'999999'"));
    noRelogio(QStringLiteral("077777777777"), NumeroSerial);
    // The blank line in the middle is skipped without an error.
    relogio.memoria.listaMT = {"00012300C89C40012345678901JOSE; SILVA", "   ",
                               "00045600010001012345678902MARIA"};
    ColaboradoresEnviaRecebe serial = operacao(idSerial);
    EXPECT_EQ(serial.Recebe(), std::nullopt);
    EXPECT_EQ(
        colaboradores(),
        (QStringList{
            QStringLiteral("%1|00000000000000000001|JOSE SILVA|012345678901|000123|000123").arg(idEmpresa),
            QStringLiteral("%1|00100001|MARIA|012345678902|000456|000456").arg(idEmpresa)}));
    // The planted link 077777777777 survives although the clock did not list it; removing such
    // links is the work of AtualizaStatus.
    EXPECT_EQ(colabRep(NumeroSerial),
              (QStringList{QStringLiteral("012345678901|"), QStringLiteral("012345678902|"),
                           QStringLiteral("077777777777|N")}));
    EXPECT_TRUE(QDir(pasta.path()).entryList({QStringLiteral("rcolab*")}).isEmpty())
        << "the list file is deleted";
}

// Two ways to stop without a trace in the tables: a bad line at the end of an otherwise good list,
// and a clock that has no company.
TEST_F(EnviaRecebeTest, LinhaRuimOuColetorSemEmpresaNaoGravamNada)
{
    colaborador(QStringLiteral("ANTIGO"), QStringLiteral("012345678901"));
    const QStringList antes = colaboradores();
    // Six good lines come before the bad one, so anything written line by line would show up in
    // the comparison. The seventh line breaks off after 6 digits of the PIS.
    for (int i = 1; i <= 6; ++i)
        relogio.memoria.listaMT << "00012300C89C40" + QByteArray::number(i).rightJustified(12, '0') + "NOME";
    relogio.memoria.listaMT << "00012300C89C40012345";
    ColaboradoresEnviaRecebe serial = operacao(idSerial);
    try {
        serial.Recebe();
        ADD_FAILURE() << "a bad line must stop the receive";
    } catch (const ErroSistema& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("A linha 7 "))) << e.mensagem().toStdString();
    }
    EXPECT_THROW(serial.AtualizaStatus(), ErroSistema);
    EXPECT_EQ(colaboradores(), antes);
    EXPECT_TRUE(colabRep(NumeroSerial).isEmpty());

    banco().executar(QStringLiteral("delete from tbempresarep"));
    // This link would disappear if the iDClass receive cleared the clock's links before checking
    // for the company.
    noRelogio(QStringLiteral("012345678901"), NumeroClass);
    RepCidSimulado::relogio(QStringLiteral("127.0.0.1"), 4370).colaboradores = {
        NoIDClass(22, QStringLiteral("NOVO"), 0, 5)};
    // The failed operations above already talked to the serial clock, so its command count is
    // compared with this value and not with zero.
    const std::size_t comandos = relogio.comandos().size();
    for (const int id : {idSerial, idClass}) {
        const std::optional<Mensagens::Caixa> caixa = operacao(id).Recebe();
        ASSERT_TRUE(caixa);
        EXPECT_EQ(caixa->texto, QStringLiteral("Receba a empresa deste coletor, antes de continuar"));
    }
    EXPECT_EQ(std::size_t(relogio.comandos().size()), comandos) << "the clock is not asked";
    EXPECT_TRUE(RepCidSimulado::relogio(QStringLiteral("127.0.0.1"), 4370).chamadas.isEmpty());
    EXPECT_EQ(colaboradores(), antes);
    EXPECT_EQ(colabRep(NumeroClass), QStringList{QStringLiteral("012345678901|N")});
}

// After the synchronization the links of this REP are exactly the PIS numbers in the clock's list:
// missing ones are added, outdated ones deleted.
TEST_F(EnviaRecebeTest, AtualizaStatusDeixaSoOsPisDoRelogio)
{
    QStringList esperados;
    for (int i = 1; i <= 25; ++i) {
        const QByteArray pis = QByteArray::number(i).rightJustified(12, '0');
        relogio.memoria.listaMT << "00012300C89C40" + pis + "NOME";
        // Number 3 already has a link marked 'S'. Being found in the clock sets it back to 'N',
        // while newly inserted links have a null flag.
        esperados << QString::fromLatin1(pis) + (i == 3 ? QStringLiteral("|N") : QStringLiteral("|"));
    }
    noRelogio(QStringLiteral("000000000003"), NumeroSerial, QStringLiteral("S"));
    noRelogio(QStringLiteral("088888888888"), NumeroSerial);
    // The same outdated PIS is planted under the other REP number to show that the deletion is
    // limited to the clock being synchronized.
    noRelogio(QStringLiteral("088888888888"), NumeroClass);
    ColaboradoresEnviaRecebe serial = operacao(idSerial);
    QList<int> posicoes;
    serial.aoProgresso = [&posicoes](const QString& texto, int posicao, int) {
        if (texto.startsWith(QStringLiteral("Verificando ")))
            posicoes << posicao;
    };
    EXPECT_EQ(serial.AtualizaStatus(), std::nullopt);
    // Progress is reported after each batch of PIS numbers, at 10, 20 and finally 25 for the
    // incomplete one.
    EXPECT_EQ(posicoes, (QList<int>{10, 20, 25}));
    EXPECT_EQ(colabRep(NumeroSerial), esperados);
    EXPECT_EQ(colabRep(NumeroClass), QStringList{QStringLiteral("088888888888|N")});
}

// Both operations that read from the serial REP must give up with a message box and write nothing,
// first because another REP answers on the port, then because of the database type.
TEST_F(EnviaRecebeTest, OutroREPNaSerialOuOracleNaoGravam)
{
    relogio.memoria.serie = "00004000000000999";
    relogio.memoria.listaMT = {"00012300C89C40012345678901JOSE"};
    noRelogio(QStringLiteral("012345678901"), NumeroSerial);
    ColaboradoresEnviaRecebe serial = operacao(idSerial);
    // The two methods have the same signature, so a list of member pointers runs the identical
    // checks on each.
    for (const auto& comando :
         {&ColaboradoresEnviaRecebe::Recebe, &ColaboradoresEnviaRecebe::AtualizaStatus}) {
        const std::optional<Mensagens::Caixa> caixa = (serial.*comando)();
        ASSERT_TRUE(caixa);
        EXPECT_EQ(caixa->texto, QStringLiteral("O coletor selecionado é diferente do que está ligado.\n"
                                               "Código do REP ligado a serial: 00004000000000999"));
    }
    // The serial number is compared before the list is requested; no list command reached the
    // clock.
    EXPECT_EQ(relogio.recebidos().count("LMT"), 0);

    Globais::TipoBanco = TiposBanco::Oracle;
    for (const auto& comando :
         {&ColaboradoresEnviaRecebe::Recebe, &ColaboradoresEnviaRecebe::AtualizaStatus}) {
        const std::optional<Mensagens::Caixa> caixa = (serial.*comando)();
        ASSERT_TRUE(caixa);
        EXPECT_EQ(caixa->tipo, Tipo::Aviso);
    }
    Globais::TipoBanco = TiposBanco::MySQL;
    EXPECT_TRUE(colaboradores().isEmpty());
    EXPECT_EQ(colabRep(NumeroSerial), QStringList{QStringLiteral("012345678901|N")});
}

// The iDClass receive replaces the clock's links instead of adding to them, and keeps a code that
// the database already has.
TEST_F(EnviaRecebeTest, RecebeDoIDClassLimpaOREPEGuardaOCodigo)
{
    colaborador(QStringLiteral("ANTIGO"), QStringLiteral("000000000022"), QStringLiteral("codigo"),
                QStringLiteral("'445566'"));
    noRelogio(QStringLiteral("000000000022"), NumeroClass, QStringLiteral("S"));
    noRelogio(QStringLiteral("000000000099"), NumeroClass);
    noRelogio(QStringLiteral("000000000099"), NumeroSerial);
    // Neither employee has a matrícula on the clock, as ibutton is 0. The known one keeps his, and
    // the new one gets 2, following ANTIGO's 1.
    RepCidSimulado::relogio(QStringLiteral("127.0.0.1"), 4370).colaboradores = {
        NoIDClass(22, QStringLiteral("NOVO NOME"), 0, 5566), NoIDClass(33, QStringLiteral("OUTRO"), 0, 7)};
    ColaboradoresEnviaRecebe idClass = operacao(this->idClass);
    EXPECT_EQ(idClass.Recebe(), std::nullopt);
    EXPECT_EQ(colaboradores(),
              (QStringList{
                  QStringLiteral("%1|00000000000000000001|NOVO NOME|000000000022|445566|5566").arg(idEmpresa),
                  QStringLiteral("%1|00000000000000000002|OUTRO|000000000033||7").arg(idEmpresa)}));
    EXPECT_EQ(colabRep(NumeroClass),
              (QStringList{QStringLiteral("000000000022|"), QStringLiteral("000000000033|")}));
    // PIS 99 was planted under both clocks and disappears just from the iDClass, whose links were
    // rebuilt.
    EXPECT_EQ(colabRep(NumeroSerial), QStringList{QStringLiteral("000000000099|N")});

    // With the connection refused, the two links written above must remain: they may not be
    // cleared before the clock has been reached.
    RepCidSimulado::relogio(QStringLiteral("127.0.0.1"), 4370).recusaConexao = true;
    const std::optional<Mensagens::Caixa> caixa = idClass.Recebe();
    ASSERT_TRUE(caixa);
    EXPECT_EQ(caixa->texto, QStringLiteral("Falha ao conectar com o REP"));
    EXPECT_EQ(colabRep(NumeroClass).size(), 2);
}

TEST_F(EnviaRecebeTest, EnviaAoIDClassIncluiEExclui)
{
    colaborador(QStringLiteral("ANA"), QStringLiteral("000000000022"), QStringLiteral("proximidades"),
                QStringLiteral("'00001A'"));
    colaborador(QStringLiteral("BIA"), QStringLiteral("000000000033"));
    banco().executar(QStringLiteral("update tbcolaborador set demitido = 'S' where nome = 'BIA'"));
    noRelogio(QStringLiteral("000000000033"), NumeroClass);
    colaborador(QStringLiteral("CAIO"), QStringLiteral("000000000044"));
    RelogioRepCid& clock = RepCidSimulado::relogio(QStringLiteral("127.0.0.1"), 4370);
    clock.colaboradores = {NoIDClass(33, QStringLiteral("BIA"), 2, 0)};
    ColaboradoresEnviaRecebe idClass = operacao(this->idClass);
    QList<LinhaEnviaRecebe> linhas = idClass.MontaLista({});
    ASSERT_EQ(linhas.size(), 3);
    // ANA is a new inclusion and BIA, dismissed but linked, an exclusion. CAIO stays unmarked and
    // must be left alone in the rows and in the clock.
    linhas[0].marcado = linhas[1].marcado = true;
    EXPECT_EQ(idClass.Envia(linhas), std::nullopt);
    // Envia writes the outcome into the rows passed to it: image 2 for a success, 0 for a row that
    // was not sent.
    EXPECT_EQ(linhas[0].imagem, 2);
    EXPECT_EQ(linhas[1].imagem, 2);
    EXPECT_EQ(linhas[2].imagem, 0);
    EXPECT_EQ(linhas[1].acao, X) << "the action column stays";
    ASSERT_EQ(clock.colaboradores.size(), 1);
    // The clock ends up with ANA alone: matrícula 1, and card 00001A converted to 26. BIA is gone
    // from the clock, and her link from the table.
    EXPECT_EQ(clock.colaboradores[0].pis, 22);
    EXPECT_EQ(clock.colaboradores[0].ibutton, 1);
    EXPECT_EQ(clock.colaboradores[0].proximidade, 26);
    EXPECT_EQ(colabRep(NumeroClass), QStringList{QStringLiteral("000000000022|")});
}

// The window over the serial REP, driven as the operator does.
class TfEnviaRecebeColaboradorTest : public EnviaRecebeTest
{
protected:
    std::unique_ptr<TfEnviaRecebeColaborador> abre(int idColetor, const QString& codigo)
    {
        CadastroRelogios::PosicionaColetor(*dm, idColetor);
        auto janela = std::make_unique<TfEnviaRecebeColaborador>();
        // The company and the REP number are set before show(), since the list is built once the
        // window is open. The wait ends when the first construction is done, so callers can rely
        // on the rows.
        janela->IdEmpresa = idEmpresa;
        janela->CodigoColetor = codigo;
        janela->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return janela->Construcoes() == 1; }, 3000));
        return janela;
    }

    static QPoint centro(TfEnviaRecebeColaborador& j, int linha)
    {
        // Clicks are aimed at the middle of the first column's cell, which selects a row without
        // touching its check box.
        return j.lvFuncs->visualRect(j.lvFuncs->model()->index(linha, 0)).center();
    }

    static void clica(TfEnviaRecebeColaborador& j, int linha, bool caixa = false)
    {
        QPoint p = centro(j, linha);
        // The check box sits at the left edge of the cell, so 8 pixels from it hit the box instead
        // of the text.
        if (caixa)
            p.setX(j.lvFuncs->visualRect(j.lvFuncs->model()->index(linha, 0)).left() + 8);
        QTest::mouseClick(j.lvFuncs->viewport(), Qt::LeftButton, {}, p);
    }

    static void popup(TfEnviaRecebeColaborador& j, int linha, const QString& texto)
    {
        // The row is clicked first because the menu's action works on the selection. The event is
        // then sent directly to the viewport, and the menu must be open as soon as the call
        // returns.
        clica(j, linha);
        const QPoint local = centro(j, linha);
        QContextMenuEvent evento(QContextMenuEvent::Mouse, local, j.lvFuncs->viewport()->mapToGlobal(local));
        QApplication::sendEvent(j.lvFuncs->viewport(), &evento);
        ASSERT_TRUE(j.pmAcao->isVisible());
        for (QAction* a : j.pmAcao->actions()) {
            QMenu* sub = a->menu();
            // Items are searched in the menu itself and one submenu level below. The menu is
            // hidden before the trigger, so no popup remains open while the action runs.
            for (QAction* b : sub ? sub->actions() : QList<QAction*>{a})
                if (b->text() == texto) {
                    j.pmAcao->hide();
                    b->trigger();
                    return;
                }
        }
        FAIL() << "sem item " << texto.toStdString();
    }

    static QString acao(TfEnviaRecebeColaborador& j, int linha)
    {
        // Column 4 shows the operation that the next send would carry out.
        return j.lvFuncs->topLevelItem(linha)->text(4);
    }
};

// Follows ANA through a full cycle on the serial REP, from inclusion through edit to exclusion and
// back to inclusion, with BIA unchecked as the row that must not be sent.
TEST_F(TfEnviaRecebeColaboradorTest, IncluiDepoisExcluiNoREPSerial)
{
    colaborador(QStringLiteral("ANA"), QStringLiteral("012345678901"), QStringLiteral("proximidade, codigo"),
                QStringLiteral("'20040000', '000123'"));
    colaborador(QStringLiteral("BIA"), QStringLiteral("012345678902"));
    std::unique_ptr<TfEnviaRecebeColaborador> j = abre(idSerial, NumeroSerial);
    ASSERT_EQ(j->lvFuncs->topLevelItemCount(), 2);
    EXPECT_EQ(j->lvFuncs->headerItem()->text(3), QStringLiteral("Ibutton"));
    EXPECT_TRUE(j->actAtualizaStatus->isVisible());
    for (int i = 0; i < 2; ++i) {
        // On opening, all rows are checked and tinted; unchecking one turns its background white
        // and adjusts the caption.
        EXPECT_EQ(j->lvFuncs->topLevelItem(i)->checkState(0), Qt::Checked);
        EXPECT_EQ(j->lvFuncs->topLevelItem(i)->background(2).color(), QColor(225, 245, 255));
    }
    clica(*j, 1, true);
    EXPECT_EQ(j->lvFuncs->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(j->lvFuncs->topLevelItem(1)->background(2).color(), QColor(Qt::white));
    EXPECT_TRUE(j->windowTitle().endsWith(QStringLiteral("  -  1/2 colaboradores selecionados")));

    MensagensRoteirizadas mensagens;
    const QString pergunta =
        QStringLiteral("Você tem certeza que deseja enviar a lista dos colaboradores para o REP?");
    mensagens.espera(Tipo::Pergunta, pergunta, Mensagens::Resposta::Sim);
    j->actEnviar->trigger();
    EXPECT_EQ(acao(*j, 0), E);
    ASSERT_EQ(relogio.funcionarios().size(), 1);
    // The record is the letter N, code 000123, filler 00 with badge C89C40, the PIS, and the name
    // closed by a semicolon.
    EXPECT_TRUE(relogio.funcionarios()[0].startsWith("N00012300C89C40012345678901ANA;"))
        << relogio.funcionarios()[0].toStdString();
    EXPECT_EQ(colabRep(NumeroSerial), QStringList{QStringLiteral("012345678901|")});

    popup(*j, 0, X);
    EXPECT_EQ(acao(*j, 0), X);
    popup(*j, 1, X);
    EXPECT_EQ(acao(*j, 1), I) << "the clock does not hold BIA";
    // The question is scripted again because each answer serves a single box; pendentes() at the
    // end confirms that both were asked.
    mensagens.espera(Tipo::Pergunta, pergunta, Mensagens::Resposta::Sim);
    j->actEnviar->trigger();
    EXPECT_EQ(acao(*j, 0), I);
    ASSERT_EQ(relogio.funcionarios().size(), 2);
    // In the clock's record E marks the removal and is not the list's Edição. The log of records
    // grows with each send, so this is the second entry, and its being the last shows that BIA was
    // never sent.
    EXPECT_TRUE(relogio.funcionarios()[1].startsWith("E000123")) << relogio.funcionarios()[1].toStdString();
    EXPECT_TRUE(colabRep(NumeroSerial).isEmpty());
    EXPECT_EQ(mensagens.pendentes(), 0);
}

// JOSE exists just in the clock. After the receive the list must be rebuilt without further
// action, with him as an edit in second place by name.
TEST_F(TfEnviaRecebeColaboradorTest, ReceberRefazAListaEFiltros)
{
    relogio.memoria.listaMT = {"00012300C89C40012345678901JOSE"};
    colaborador(QStringLiteral("BIA"), QStringLiteral("012345678902"));
    std::unique_ptr<TfEnviaRecebeColaborador> j = abre(idSerial, NumeroSerial);
    ASSERT_EQ(j->lvFuncs->topLevelItemCount(), 1);
    j->actReceber->trigger();
    ASSERT_EQ(j->lvFuncs->topLevelItemCount(), 2);
    EXPECT_EQ(j->lvFuncs->topLevelItem(1)->text(0), QStringLiteral("JOSE"));
    EXPECT_EQ(acao(*j, 1), E);

    // Switching edits off hides JOSE and leaves BIA, whose operation is an inclusion. The click is
    // placed on the check mark at the left of the control.
    QTest::mouseClick(j->ckEdicao, Qt::LeftButton, {}, QPoint(8, j->ckEdicao->height() / 2));
    EXPECT_EQ(j->lvFuncs->topLevelItemCount(), 1);
    EXPECT_EQ(j->lvFuncs->topLevelItem(0)->text(0), QStringLiteral("BIA"));
    QTest::keyClicks(j->edPesquisa, QStringLiteral("XYZ"));
    // The search is given up to 3 seconds to take effect instead of being checked right after the
    // keys.
    EXPECT_TRUE(QTest::qWaitFor([&] { return j->lvFuncs->topLevelItemCount() == 0; }, 3000));
}

// With Shift held, selecting a row checks it and the popup's action goes to every
// checked row; the caption counts the checked rows.
TEST_F(TfEnviaRecebeColaboradorTest, ShiftMarcaEAplicaAosMarcados)
{
    for (const char* nome : {"ANA", "BIA", "CAIO"})
        colaborador(QLatin1String(nome), QStringLiteral("01234567890") + QChar(u'0' + nome[0] - 'A'));
    noRelogio(QStringLiteral("012345678900"), NumeroSerial);
    noRelogio(QStringLiteral("012345678902"), NumeroSerial);
    std::unique_ptr<TfEnviaRecebeColaborador> j = abre(idSerial, NumeroSerial);
    ASSERT_EQ(j->lvFuncs->topLevelItemCount(), 3);
    // Starts from no checked rows, so that the checks seen later come from the Shift clicks alone;
    // the caption falls back to the plain title.
    popup(*j, 0, QStringLiteral("Desmarcar todos"));
    EXPECT_EQ(j->windowTitle(), QApplication::applicationName());

    // The window tracks Shift through key events, while the clicks carry their own modifier. Both
    // are simulated, as a real keyboard would deliver both.
    QTest::keyPress(j->lvFuncs, Qt::Key_Shift);
    EXPECT_TRUE(j->ShiftPressionado);
    QTest::mouseClick(j->lvFuncs->viewport(), Qt::LeftButton, Qt::ShiftModifier, centro(*j, 2));
    EXPECT_EQ(j->lvFuncs->topLevelItem(2)->checkState(0), Qt::Checked);
    EXPECT_EQ(j->lvFuncs->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(j->windowTitle().endsWith(QStringLiteral("  -  1/3 colaboradores selecionados")));
    QTest::mouseClick(j->lvFuncs->viewport(), Qt::LeftButton, Qt::ShiftModifier, centro(*j, 0));
    EXPECT_EQ(j->lvFuncs->topLevelItem(0)->checkState(0), Qt::Checked);
    // The menu is opened over BIA, the unchecked row, without popup(), whose plain click would
    // select another row. The action must still go to the checked rows and not to the one under
    // the pointer.
    const QPoint local = centro(*j, 1);
    QContextMenuEvent evento(QContextMenuEvent::Mouse, local, j->lvFuncs->viewport()->mapToGlobal(local));
    QApplication::sendEvent(j->lvFuncs->viewport(), &evento);
    for (QAction* a : j->pmAcao->actions())
        if (a->menu())
            for (QAction* b : a->menu()->actions())
                if (b->text() == X) {
                    j->pmAcao->hide();
                    b->trigger();
                }
    QTest::keyRelease(j->lvFuncs, Qt::Key_Shift);
    EXPECT_FALSE(j->ShiftPressionado);
    EXPECT_EQ(acao(*j, 0), X) << "checked, in the clock";
    EXPECT_EQ(acao(*j, 1), I) << "not checked";
    EXPECT_EQ(acao(*j, 2), X) << "checked, in the clock";
}

// For an iDClass the fourth column holds the matrícula instead of the ibutton, and the status
// update is hidden.
TEST_F(TfEnviaRecebeColaboradorTest, IDClassMostraMatriculaSemAtualizarStatus)
{
    colaborador(QStringLiteral("ANA"), QStringLiteral("012345678901"));
    std::unique_ptr<TfEnviaRecebeColaborador> j = abre(idClass, NumeroClass);
    EXPECT_EQ(j->lvFuncs->headerItem()->text(3), QStringLiteral("Matrícula"));
    EXPECT_FALSE(j->actAtualizaStatus->isVisible());
    ASSERT_EQ(j->lvFuncs->topLevelItemCount(), 1);
    EXPECT_EQ(j->lvFuncs->topLevelItem(0)->text(3), QStringLiteral("00000000000000000001"));
}

} // namespace
