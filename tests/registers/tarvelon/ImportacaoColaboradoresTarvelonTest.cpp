/*
 * Checks the import of employees from the HR product's databases into the system's own tables, run
 * against MySQL in the fixture tests and by statement text alone for the engines that import row
 * by row. A fixture test registers companies in the central HR database, fills `arquivo` in each
 * company's own database, runs the import, then reads tbempresa and tbcolaborador back as strings
 * joined with '|'. The own tables are emptied before each of those tests, which lets them compare
 * whole tables and exact row counts. The free-standing tests cover document comparison, the SQL
 * Server and Oracle statements, and the summary with its window.
 */
#include "registers/tarvelon/ImportacaoColaboradoresTarvelon.h"

#include "core/Globais.h"
#include "core/util/Erros.h"
#include "registers/tarvelon/TFmImportTarvelon.h"
#include "core/db/MotorBanco.h"
#include "tests/support/BancoTarvelonTeste.h"
#include "tests/support/EsquemaTeste.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

using Importacao = ImportacaoColaboradoresTarvelon;

// GoogleTest builds a new object for each test, so every test starts with its own HR side. The
// usual order is empresa(), then colaborador() with the database it returned, then importa() or
// executa(), because the import reads whatever the HR side holds at that moment.
class ImportacaoColaboradoresTarvelonTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        // Employees go before companies: each carries the idempresa of a company row, and this
        // order leaves none pointing at a deleted one.
        banco().executar(QStringLiteral("delete from tbcolaborador"));
        banco().executar(QStringLiteral("delete from tbempresa"));
    }

    // A company of the HR product with its database; its number and database.
    std::pair<QString, QString> empresa(int indice, const QString& documento)
    {
        // The same number registers the company centrally and creates its database, which ties the
        // returned pair together. A test that wants a company without a database calls
        // cadastraEmpresa() alone.
        const QString numero = BancoTarvelonTeste::numeroEmpresa(indice);
        rh.cadastraEmpresa(numero, documento, QStringLiteral("123"));
        return {numero, rh.criaBancoEmpresa(numero)};
    }

    // `valores` is one or more tuples in the column order of the insert, joined to it as plain
    // SQL: the caller writes the quotes and the nulls. In `ativo`, 0 marks an employee to import
    // and 1 an inactive one.
    void colaborador(const QString& banco, const QString& valores)
    {
        rh.executaNaEmpresa(banco, QStringLiteral("insert into arquivo (pis, des_docto, nom_user, cpf, ativo, "
                                                  "dta_cadastro, demissao) values ") +
                                       valores);
    }

    // Runs the import over the HR companies; the messages given.
    QStringList importa(bool multiEmpresa = false)
    {
        return executa(multiEmpresa).mensagens();
    }
    // Gives back the whole import object, so that a test can read the summaries as well as the
    // messages. What was imported stays in the own tables, so a second call in the same test runs
    // over the result of the first.
    Importacao executa(bool multiEmpresa = false)
    {
        Importacao::Parametros p;
        p.bancoProprio = banco().nome();
        p.multiEmpresa = multiEmpresa;
        // The last argument tells whether a company's database can be used: no value when
        // information_schema lists it, otherwise the message text, which then turns up in
        // mensagens().
        Importacao imp(conexao(), *MotorBanco::para(TiposBanco::MySQL), p,
                       [](const QString& nome) -> std::optional<QString> {
                           if (banco().linhas(QStringLiteral("select schema_name from information_schema.schemata "
                                                             "where schema_name = '%1'")
                                                  .arg(nome))
                                   .isEmpty())
                               return QStringLiteral("Não existe banco de dados: ") + nome;
                           return std::nullopt;
                       });
        // Two connections are in play: the list of companies is read over the central HR one,
        // while `imp` was built on the system's own.
        const QSqlDatabase central = rh.central().conexao();
        imp.importa(LeEmpresasTarvelon(central, *MotorBanco::para(TiposBanco::MySQL)));
        return imp;
    }

    // The HR side: the central register of companies and the databases empresa() creates.
    BancoTarvelonTeste rh;
};

TEST(DocumentosTarvelon, ComparamPorInteiroSemZerosAEsquerda)
{
    // Zeros on the left do not count: both sides come down to 11222333000181.
    EXPECT_TRUE(Importacao::ComparaDocumentos(QStringLiteral("0011222333000181"), QStringLiteral("11222333000181")));
    // These two share their last nine digits, 333000181, so comparing only the end of the numbers
    // would take two companies for one.
    EXPECT_FALSE(Importacao::ComparaDocumentos(QStringLiteral("11222333000181"), QStringLiteral("44555333000181")));
    // A document of zeros alone has nothing left once they are dropped, and so equals an absent
    // one.
    EXPECT_TRUE(Importacao::ComparaDocumentos(QStringLiteral("000"), QString()));
    // The punctuation goes first, then the 14 digits left get six zeros in front to reach 20.
    EXPECT_EQ(Importacao::FormataDocumento(QStringLiteral("11.222.333/0001-81"), 20),
              QStringLiteral("00000011222333000181"));
    // The length is a minimum, not a limit: six digits asked for at length 3 come back uncut.
    EXPECT_EQ(Importacao::FormataDocumento(QStringLiteral("123.456"), 3), QStringLiteral("123456"));
}

TEST_F(ImportacaoColaboradoresTarvelonTest, EmpresaNovaEColaboradoresAtivosUmaVezPorPis)
{
    const auto [numero, bd] = empresa(0, QStringLiteral("11.222.333/0001-81"));
    // Only one of the five rows may come through. The first two are the same PIS once the
    // punctuation is gone, and the one with the later dta_cadastro is expected; the others fall
    // out for a dismissal date, for `ativo` 1 and for an empty PIS.
    colaborador(bd, QStringLiteral("('123.456.789-01', '10.1', 'Ana', '111.222.333-44', 0, '2020-01-01', null), "
                                   "('12345678901', '10.2', 'Ana Nova', '111.222.333-44', 0, '2021-01-01', null), "
                                   "('99999999999', '20', 'Demitido', '', 0, '2020-01-01', '2022-01-01'), "
                                   "('88888888888', '30', 'Inativo', '', 1, '2020-01-01', null), "
                                   "('', '40', 'Sem PIS', '', 0, '2020-01-01', null)"));
    const Importacao primeira = executa(true);
    EXPECT_TRUE(primeira.mensagens().isEmpty());
    ASSERT_EQ(primeira.resumos().size(), 1);
    // The summary shows the document as the HR product holds it, punctuation included, while
    // tbempresa below receives the digits alone.
    EXPECT_EQ(primeira.resumos()[0].razaosocial, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(primeira.resumos()[0].importados, 1);
    EXPECT_TRUE(primeira.resumos()[0].temAlgo());
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat_ws('|', cpfcnpj, localtrabalho, tipopessoafj) from tbempresa")),
              QStringList{QStringLiteral("11222333000181|Favor informar o endereço|J")});
    // The new company is monitored like any other.
    EXPECT_EQ(
        banco().linhas(QStringLiteral("select concat_ws('|', m.dtimekyvrelogio, m.dtimetarvelonkyv, "
                                      "m.dtimeconectividade) from tbagendamonitora m join tbempresa e on "
                                      "e.idempresa = m.idempresa")),
        QStringList{QStringLiteral("20|20|20")});
    // With several companies the registration number starts with the company's number, which keeps
    // equal HR numbers of two companies apart: '10.2' becomes 102, goes after the number and is
    // padded to 20. The PIS of 11 digits gets one zero to reach 12, and the CPF loses its
    // punctuation.
    const QString esperado = (numero + QStringLiteral("102")).rightJustified(20, u'0') +
                             QStringLiteral("|Ana Nova|012345678901|11122233344");
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat_ws('|', matricula, nome, pis, cpf) from tbcolaborador")),
              QStringList{esperado});
    // A second start imports nobody: nothing to show.
    const Importacao segunda = executa(true);
    EXPECT_TRUE(segunda.mensagens().isEmpty());
    // The company still gets its summary on the second run, so the size of the list does not tell
    // whether anything happened; temAlgo() does.
    ASSERT_EQ(segunda.resumos().size(), 1);
    EXPECT_FALSE(segunda.resumos()[0].temAlgo());
    EXPECT_EQ(banco().linhas(QStringLiteral("select matricula from tbcolaborador")).size(), 1);
    EXPECT_EQ(banco().linhas(QStringLiteral("select idempresa from tbempresa")).size(), 1);
}

// An empty dismissal date, as a text column of the HR product holds it, is still employed.
TEST_F(ImportacaoColaboradoresTarvelonTest, DemissaoVaziaAindaEmpregado)
{
    const auto [numero, bd] = empresa(6, QStringLiteral("11.222.333/0001-81"));
    // The column has to be text before the rows go in, since a MySQL date column cannot hold an
    // empty string.
    rh.executaNaEmpresa(bd, QStringLiteral("alter table arquivo modify demissao varchar(10) null"));
    colaborador(bd, QStringLiteral("('11111111111', '1', 'Vazia', '', 0, '2020-01-01', ''), "
                                   "('22222222222', '2', 'Nula', '', 0, '2020-01-01', null), "
                                   "('33333333333', '3', 'Demitida', '', 0, '2020-01-01', '2022-01-01')"));
    EXPECT_TRUE(importa().isEmpty());
    EXPECT_EQ(banco().linhas(QStringLiteral("select nome from tbcolaborador order by nome")),
              (QStringList{QStringLiteral("Nula"), QStringLiteral("Vazia")}));
}

// Without MULTIEMP, from HR tables that keep a collation other than the system's own.
TEST_F(ImportacaoColaboradoresTarvelonTest, SemMultiempresaEComColacaoPropriaDoRH)
{
    // The collation is read from the own schema and not assumed, so the test holds whichever of
    // the two the database was created with.
    const QString propria = banco().linhas(QStringLiteral(
        "select collation_name from information_schema.columns where table_schema = database() and "
        "table_name = 'tbcolaborador' and column_name = 'pis'")).value(0);
    // Takes the one of the pair that the own column does not use. MySQL refuses to compare two
    // columns of different collations unless the statement settles which applies, so the import's
    // comparison of PIS values depends on doing that.
    const QString outra = propria == QStringLiteral("utf8mb4_unicode_ci") ? QStringLiteral("utf8mb4_general_ci")
                                                                          : QStringLiteral("utf8mb4_unicode_ci");
    const auto [numero, bd] = empresa(5, QStringLiteral("11.222.333/0001-81"));
    rh.executaNaEmpresa(bd, QStringLiteral("alter table arquivo convert to character set utf8mb4 collate ") + outra);
    colaborador(bd, QStringLiteral("('12345678901', '1', 'Um', '', 0, '2020-01-01', null)"));
    // The first run inserts; the second finds a stored PIS to compare with, and must neither fail
    // nor add a row.
    EXPECT_TRUE(importa().isEmpty());
    EXPECT_TRUE(importa().isEmpty());
    // Without MULTIEMP the registration number stands alone.
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat_ws('|', ifnull(matricula, 'NULL'), nome) from tbcolaborador")),
              QStringList{QStringLiteral("00000000000000000001|Um")});
}

TEST_F(ImportacaoColaboradoresTarvelonTest, DocumentosDeFinalIgualSaoDuasEmpresasENumeroRuimOuSemBancoEPulado)
{
    const auto [n1, bd1] = empresa(1, QStringLiteral("11.222.333/0001-81"));
    // "1x" is not a number, so this company is reported and skipped.
    rh.cadastraEmpresa(QStringLiteral("1x"), QStringLiteral("77.777.777/0001-77"), QString());
    // The number is well formed, but no database is created for it: here the message comes from
    // the callback given in executa().
    rh.cadastraEmpresa(BancoTarvelonTeste::numeroEmpresa(3), QStringLiteral("88.888.888/0001-88"), QString());
    const auto [n2, bd2] = empresa(2, QStringLiteral("44.555.333/0001-81"));
    colaborador(bd1, QStringLiteral("('11111111111', '1', 'Um', '', 0, '2020-01-01', null)"));
    colaborador(bd2, QStringLiteral("('22222222222', '2', 'Dois', '', 0, '2020-01-01', null)"));
    const QStringList mensagens = importa();
    // Stops the test here when the count is wrong, as the lines below index both messages.
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("\"1x\"")));
    EXPECT_TRUE(mensagens[1].startsWith(QStringLiteral("Não existe banco de dados")));
    // The join shows that each employee landed in the right company, although both documents end
    // in 333000181, and that the two skipped companies did not keep the others from being
    // imported.
    EXPECT_EQ(banco().linhas(QStringLiteral("select concat_ws('|', e.cpfcnpj, c.nome) from tbcolaborador c join tbempresa e "
                                            "on e.idempresa = c.idempresa order by c.nome")),
              (QStringList{QStringLiteral("44555333000181|Dois"), QStringLiteral("11222333000181|Um")}));
}

// The statements of the engines that import row by row, with the HR company's
// table and the own table qualified each as its engine does.
TEST(ImportacaoColaboradoresTarvelonSql, FormasDoSqlServerEDoOracle)
{
    // The exact text expected from one engine; a change in spacing or column order fails the test
    // too.
    struct Caso
    {
        int tipo;
        QString arquivo;
        // Brings PIS values already stored to 12 characters, the width the other two statements
        // compare and insert. Empty ones and those of 12 or more fall outside the range and stay
        // as they are.
        QString preenche;
        // Lists the HR rows whose PIS, cleaned and padded, the company does not have yet. The
        // subquery must leave null PIS out: a single null in a `not in` list keeps the condition
        // from ever being true, and the list would come back empty.
        QString lista;
        // Copies one row, picked by :des_docto, straight from the HR table, so only that and
        // :idempresa are bound. It repeats the conditions on `ativo` and `demissao`, which the
        // list only returns as columns.
        QString insere;
    };
    // SQL Server pads with right(replicate(...) + x, n), Oracle with lpad. Both turn '123' at 12
    // into 000000000123, but a value longer than n keeps its last characters with right and its
    // first ones with lpad.
    const Caso casos[] = {
        {TiposBanco::SqlServer, QStringLiteral("[emp007].dbo.arquivo"),
         QStringLiteral("update [kyv].dbo.tbcolaborador set pis = right(replicate('0', 12) + pis, 12) "
                        "where len(pis) between 1 and 11"),
         QStringLiteral("select a.des_docto, a.nom_user as nome, a.cpf, a.pis, a.ativo, a.demissao from "
                        "[emp007].dbo.arquivo a where right(replicate('0', 12) + replace(replace(a.pis, '.', ''), "
                        "'-', ''), 12) not in (select c.pis from [kyv].dbo.tbcolaborador c where c.idempresa = "
                        ":idempresa and c.pis is not null)"),
         QStringLiteral("insert into [kyv].dbo.tbcolaborador (matricula, nome, pis, idempresa, cpf) select "
                        "right(replicate('0', 20) + a.des_docto, 20), a.nom_user, right(replicate('0', 12) + "
                        "replace(replace(a.pis, '.', ''), '-', ''), 12), :idempresa, replace(replace(a.cpf, '-', "
                        "''), '.', '') from [emp007].dbo.arquivo a where a.des_docto = :des_docto and a.ativo = 0 "
                        "and (a.demissao is null or a.demissao = '')")},
        {TiposBanco::Oracle, QStringLiteral("\"RHTARV\".arquivo"),
         QStringLiteral("update tbcolaborador set pis = lpad(pis, 12, '0') where length(pis) between 1 and 11"),
         QStringLiteral("select a.des_docto, a.nom_user as nome, a.cpf, a.pis, a.ativo, a.demissao from "
                        "\"RHTARV\".arquivo a where lpad(replace(replace(a.pis, '.', ''), '-', ''), 12, '0') not in "
                        "(select c.pis from tbcolaborador c where c.idempresa = :idempresa and c.pis is not null)"),
         QStringLiteral("insert into tbcolaborador (matricula, nome, pis, idempresa, cpf) select "
                        "lpad(a.des_docto, 20, '0'), a.nom_user, lpad(replace(replace(a.pis, '.', ''), '-', ''), 12, "
                        "'0'), :idempresa, replace(replace(a.cpf, '-', ''), '.', '') from \"RHTARV\".arquivo a where "
                        "a.des_docto = :des_docto and a.ativo = 0 and (a.demissao is null or a.demissao = '')")},
    };
    ParametrosConexao hr;
    // SQL Server qualifies the HR table by this database name, Oracle by the user below, in
    // capitals and quotes as its schema.
    hr.banco = QStringLiteral("emp007");
    hr.usuario = QStringLiteral("rhtarv");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        const MotorBanco& motor = *MotorBanco::para(c.tipo);
        const QString arquivo = motor.tabelaTarvelon(hr, QStringLiteral("arquivo"));
        // SQL Server puts the database in front of the own table; Oracle's statements name it
        // bare.
        const QString proprio = motor.tabelaDoBanco(QStringLiteral("kyv"), QStringLiteral("tbcolaborador"));
        EXPECT_EQ(arquivo, c.arquivo);
        EXPECT_EQ(Importacao::SqlPreenchePis(motor, proprio), c.preenche);
        EXPECT_EQ(Importacao::SqlListaColaboradores(motor, arquivo, proprio), c.lista);
        EXPECT_EQ(Importacao::SqlInsereColaborador(motor, arquivo, proprio), c.insere);
        // A spliced name that is not a plain identifier never reaches a statement.
        ParametrosConexao ruim = hr;
        // Both fields get the bad name because each engine builds the table name from only one of
        // them.
        ruim.banco = ruim.usuario = QStringLiteral("emp1]; drop table x --");
        EXPECT_THROW(motor.tabelaTarvelon(ruim, QStringLiteral("arquivo")), ErroSistema);
    }
    // The own side keeps the same rule: a name with spaces is refused, even though the engine
    // would put it in brackets.
    EXPECT_THROW(MotorBanco::para(TiposBanco::SqlServer)->tabelaDoBanco(QStringLiteral("k y v"), QStringLiteral("t")),
                 ErroSistema);
}

// The summary of a company imported row by row, line by line, and its window.
TEST(ResumoImportacaoTarvelon, LinhasCoresEJanela)
{
    using Situacao = ResumoEmpresaTarvelon::Situacao;
    // Filled by hand, since the notes depend only on this structure and no import is needed.
    ResumoEmpresaTarvelon resumo;
    resumo.razaosocial = QStringLiteral("ACME");
    resumo.colaboradores = {{QStringLiteral("123.45678.90-1"), QStringLiteral("Ana"), Situacao::Importado},
                            {QStringLiteral("111"), QStringLiteral("Bia"), Situacao::PisInvalido},
                            {QStringLiteral("222"), QStringLiteral("Caio"), Situacao::Inativo}};
    resumo.importados = 1;
    // Counts the invalid PIS alone: Caio, who is inactive, has a line of his own but is not in
    // this number.
    resumo.naoImportados = 1;
    const QColor verde(0x00, 0x9F, 0x00);
    const QColor vermelho(0xF4, 0x00, 0x00);
    // In order: the company between blank lines, one line for each employee coloured by situation,
    // the warning, and the two counts, each after a blank line.
    const QList<NotaImportacao> esperadas = {
        {QString(), Qt::black, true, 10},
        {QStringLiteral("EMPRESA : ACME"), QColor(0x00, 0x00, 0xCA), true, 14},
        {QString(), Qt::black, true, 10},
        {QStringLiteral("123.45678.90-1 - Ana - Importado"), verde, true, 10},
        {QStringLiteral("111 - Bia - PIS Invalido"), vermelho, true, 10},
        {QStringLiteral("222 - Caio - Não importado, inativo"), QColor(0xFF, 0x80, 0x00), true, 10},
        {QString(), Qt::black, true, 10},
        {QStringLiteral("**************** ATENÇÃO ****************"), vermelho, true, 14},
        {QStringLiteral("Existem registros com o PIS invalido !!"), vermelho, true, 14},
        {QStringLiteral("É necessario corrigir estes cadastros no tarvelon para a integração dos dados"), vermelho,
         true, 12},
        {QString(), Qt::black, true, 10},
        {QStringLiteral("Cadastrados Não Importados : 1"), vermelho, true, 12},
        {QString(), Qt::black, true, 10},
        {QStringLiteral("Cadastrados Importados : 1"), verde, true, 12},
    };
    EXPECT_EQ(NotasResumoTarvelon(resumo), esperadas);

    // Without invalid PIS no warning: the company, its lines and the count.
    resumo.colaboradores.remove(1);
    // The count is a field of its own and does not follow the list, so it is brought in line with
    // the removed employee by hand.
    resumo.naoImportados = 0;
    const QList<NotaImportacao> semAviso = NotasResumoTarvelon(resumo);
    // Seven notes: blank, company, blank, Ana, Caio, blank and the count of those imported.
    ASSERT_EQ(semAviso.size(), 7);
    EXPECT_EQ(semAviso.last().texto, QStringLiteral("Cadastrados Importados : 1"));

    // Created with new and no parent because the window deletes itself when closed; a local
    // variable would be destroyed twice.
    auto* janela = new TFmImportTarvelon(resumo);
    janela->show();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Resumo de Integração"));
    EXPECT_TRUE(janela->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(janela->windowType(), Qt::Tool);
    EXPECT_TRUE(janela->Memo1->isReadOnly());
    QStringList textos;
    for (const NotaImportacao& n : semAviso)
        textos << n.texto;
    // Each note is one paragraph of the memo, the blank ones included, so the block numbers match
    // the positions in the list.
    EXPECT_EQ(janela->Memo1->toPlainText(), textos.join(u'\n'));
    // Blocks count from 0: blank, company, blank, then Ana at 3.
    const QTextBlock importado = janela->Memo1->document()->findBlockByNumber(3);
    EXPECT_EQ(importado.text(), QStringLiteral("123.45678.90-1 - Ana - Importado"));
    EXPECT_EQ(importado.charFormat().foreground().color(), verde);
    // Becomes null when the window is destroyed, which a plain pointer could not show.
    const QPointer<TFmImportTarvelon> vigia(janela);
    janela->close();
    // Deferred deletions wait for an event loop, and none runs here, so they are delivered by hand
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigia.isNull()); // closed windows go
}

} // namespace
