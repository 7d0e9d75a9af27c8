/*
 * Checks how ListaColaboradoresREP decides, for one clock, which employees to include, edit or
 * exclude, and how the result is shown. A build gathers entries in ListaColaboradores, including
 * those with nothing to do, and derives from them the displayed Linhas, the Status counts and the
 * saved marks in ListaCheck. Filters and ids must be set before the build; marks outlive it and
 * feed the next one. Further tests cover overlapping requests, the list without a clock, the
 * single statement used by the service, and the SQL and card formats.
 */
#include "operations/colaboradores/ListaColaboradores.h"

#include "core/Globais.h"
#include "core/db/MotorBanco.h"
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"

#include <QStringList>

namespace {

// The people come from the base fixture; each test makes its own list object, so marks and filters
// do not pass from one test to another.
class ListaColaboradoresTest : public ColaboradoresREPTeste
{
protected:
    // Uses the fixture's open connection by name. Nothing is read yet, so a test can still change
    // filters or ids before it builds.
    ListaColaboradoresREP novaLista()
    {
        ListaColaboradoresREP lista(dm->ConexaoBD.banco().connectionName(),
                                    *MotorBanco::para(TiposBanco::MySQL));
        lista.IdColetor = idRelogio;
        lista.IdEmpresa = idEmpresa;
        return lista;
    }

    // Looks among all entries, not just the displayed ones, so nullptr means the person was not
    // selected at all, whereas EDU is found with the operation NADA. The pointer is for use before
    // the next build, which may replace the entries.
    static const TListaColaboradores* entrada(const ListaColaboradoresREP& lista, const QString& nome)
    {
        for (const TListaColaboradores& e : lista.ListaColaboradores())
            if (e.nome == nome)
                return &e;
        return nullptr;
    }

    // Keeps the display order, which the comparisons in the tests depend on.
    static QStringList nomesExibidos(const ListaColaboradoresREP& lista)
    {
        QStringList nomes;
        for (const LinhaColaborador& l : lista.Linhas())
            nomes << l.nome;
        return nomes;
    }
};

struct CasoLista
{
    const char* nome;
    const char* operacao; // nullptr: not in the list
    const char* situacao;
};

// Ties each operation to its reason. A blocked person is excluded if the clock holds them (DANIEL)
// and otherwise stays as NADA (EDU).
TEST_F(ListaColaboradoresTest, CadaCasoTemSuaOperacaoESituacao)
{
    ListaColaboradoresREP lista = novaLista();
    lista.MontaListaColaboradores();

    const CasoLista casos[] = {
        {"ANA", "Inclusão", "Autorizado"},
        {"BRUNO", "Edição", "Autorizado"},
        {"CARLA", "Inclusão", "Autorizado"},
        {"DANIEL", "Exclusão", "Bloqueado no coletor"},
        {"EDU", "NADA", "Bloqueado no coletor"},
        {"FABIO", "Exclusão", "Demitido"},
        {"HELIO", "Inclusão", "Autorizado"},
        {"JOAO", "Exclusão", "Inserido, mas não autorizado"},
        {"KATIA", nullptr, nullptr},
        {"ZERO", nullptr, nullptr},
    };
    for (const CasoLista& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TListaColaboradores* e = entrada(lista, QString::fromUtf8(caso.nome));
        // Checked before anything else because there is no entry to read and the expected texts
        // are null.
        if (!caso.operacao) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->operacao, QString::fromUtf8(caso.operacao));
        EXPECT_EQ(e->situacao, QString::fromUtf8(caso.situacao));
    }
    // BRUNO comes from two blocks and is listed once.
    int brunos = 0;
    for (const TListaColaboradores& e : lista.ListaColaboradores())
        brunos += e.nome == u"BRUNO";
    EXPECT_EQ(brunos, 1);
}

// The counts add up to the nine names shown: ANA, CARLA, HELIO and the two MARIAs are inclusions,
// BRUNO the edit, and DANIEL, FABIO and JOAO the exclusions. EDU has nothing to do and is left
// out. LUIS, whose card cannot be read, is named in the status instead of getting a row.
TEST_F(ListaColaboradoresTest, ExibeSoOperacoesComContagensMarcasEProximidade)
{
    ListaColaboradoresREP lista = novaLista();
    lista.MontaListaColaboradores();

    EXPECT_EQ(nomesExibidos(lista), (QStringList{"ANA", "BRUNO", "CARLA", "DANIEL", "FABIO", "HELIO",
                                                 "MARIA 50% SILVA", "MARIA 500", "JOAO"}));
    EXPECT_EQ(lista.Status(),
              QStringLiteral("Inclusões:  5     Edições: 1     Exclusões: 3     Proximidade inválida: LUIS"));
    for (const LinhaColaborador& l : lista.Linhas()) {
        SCOPED_TRACE(l.nome.toStdString());
        // Inclusions and exclusions start ticked; an edit has to be ticked by the user.
        EXPECT_EQ(l.marcado, l.operacao != u"Edição");
        EXPECT_EQ(l.imagem, 0);
        EXPECT_EQ(l.verificaDigital, QStringLiteral("Não"));
    }
    EXPECT_EQ(lista.Linhas().at(0).proximidade, QStringLiteral("106956"));

    // A later build keeps the saved marks: an unchecked inclusion stays unchecked.
    lista.ListaCheck[0].marcado = false;
    lista.MontaListaColaboradores();
    EXPECT_FALSE(lista.Linhas().at(0).marcado);
    // CARLA's mark was not touched and must survive the second build; an id without a mark reads
    // as false.
    EXPECT_TRUE(lista.LeMarcacao(ids.value(QStringLiteral("CARLA"))));
    EXPECT_FALSE(lista.LeMarcacao(-1));
}

// Switching off an operation removes its rows and also zeroes its count, while the warning about
// LUIS stays.
TEST_F(ListaColaboradoresTest, FiltrosDeOperacaoMudamAsContagens)
{
    ListaColaboradoresREP lista = novaLista();
    lista.filtro.edicao = false;
    lista.filtro.exclusao = false;
    lista.MontaListaColaboradores();
    EXPECT_EQ(lista.Status(),
              QStringLiteral("Inclusões:  5     Edições: 0     Exclusões: 0     Proximidade inválida: LUIS"));
    EXPECT_FALSE(nomesExibidos(lista).contains(QStringLiteral("BRUNO")));
}

// The fixture has both MARIA 50% SILVA and MARIA 500. If the percent sign acted as a wildcard, the
// search would bring both.
TEST_F(ListaColaboradoresTest, PesquisaComPorcentagemELiteral)
{
    ListaColaboradoresREP lista = novaLista();
    lista.filtro.pesquisa = QStringLiteral("50%");
    lista.MontaListaColaboradores();
    EXPECT_EQ(nomesExibidos(lista), QStringList{QStringLiteral("MARIA 50% SILVA")});
}

// With "N", belonging to the clock's company no longer authorizes anyone, so ANA has no entry at
// all. BRUNO and HELIO are authorized by other means and remain.
TEST_F(ListaColaboradoresTest, SemMesmaEmpresaSoAutorizacoesEDepartamento)
{
    ListaColaboradoresREP lista = novaLista();
    lista.FiltraMesmaEmpresa = QStringLiteral("N");
    lista.MontaListaColaboradores();
    EXPECT_EQ(entrada(lista, QStringLiteral("ANA")), nullptr);
    ASSERT_NE(entrada(lista, QStringLiteral("BRUNO")), nullptr);
    ASSERT_NE(entrada(lista, QStringLiteral("HELIO")), nullptr);
    // FABIO reaches the list only as present in the clock, and still goes.
    EXPECT_EQ(entrada(lista, QStringLiteral("FABIO"))->operacao, QStringLiteral("Exclusão"));
}

// EDU's entry is NADA, so this build displays nothing and must save no marks. The next build then
// still counts as the first and fills ListaCheck with the default marks.
TEST_F(ListaColaboradoresTest, PrimeiraListaSoDeNadaDeixaMarcasParaAProxima)
{
    ListaColaboradoresREP lista = novaLista();
    lista.filtro.pesquisa = QStringLiteral("EDU");
    lista.MontaListaColaboradores();
    EXPECT_TRUE(lista.ListaCheck.isEmpty());
    EXPECT_TRUE(lista.Linhas().isEmpty());
    lista.filtro.pesquisa.clear();
    lista.MontaListaColaboradores();
    EXPECT_FALSE(lista.ListaCheck.isEmpty());
}

TEST_F(ListaColaboradoresTest, PedidoDuranteUmaMontagemEDescartado)
{
    ListaColaboradoresREP lista = novaLista();
    QStringList textos;
    int descartados = 0;
    // Asks for a new build from inside the running one at every progress text. Each request must
    // return false at once; if it started a build, that build would report progress too and the
    // calls would nest without end.
    lista.aoProgresso = [&](const QString& texto) {
        textos << texto;
        descartados += lista.AtualizaLista() ? 0 : 1;
    };
    EXPECT_TRUE(lista.AtualizaLista());
    EXPECT_EQ(textos,
              (QStringList{"Gerando lista de autorizados", "Lista gerada, arquivando...",
                           "Gerando lista de bloqueados (1)", "Lista bloqueados (1) gerada, arquivando...",
                           "Gerando lista de bloqueados (2)", "Lista bloqueados (2) gerada, arquivando...",
                           "Montando lista de colaboradores"}));
    // One refusal for each of the seven texts above.
    EXPECT_EQ(descartados, 7);
    EXPECT_FALSE(lista.EmAtualizacao());

    // A build that fails clears the mark too.
    ListaColaboradoresREP semBanco(QStringLiteral("conexao-inexistente"),
                                   *MotorBanco::para(TiposBanco::MySQL));
    // The unknown connection makes the build throw. Were the mark left set, this object would
    // refuse every later request.
    semBanco.IdColetor = idRelogio;
    EXPECT_ANY_THROW(semBanco.AtualizaLista());
    EXPECT_FALSE(semBanco.EmAtualizacao());
}

TEST_F(ListaColaboradoresTest, ListaDaEmpresaSemOperacao)
{
    ListaColaboradoresREP lista = novaLista();
    // With no clock there is nothing to compare against, so the list is simply the company's
    // employees: no operation, no ticks and no status line. The search also accepts a matricula,
    // as the next line shows.
    lista.IdColetor = 0;
    lista.filtro.pesquisa = matricula(QStringLiteral("ANA"));
    ASSERT_TRUE(lista.AtualizaLista());
    ASSERT_EQ(nomesExibidos(lista), QStringList{QStringLiteral("ANA")});
    const LinhaColaborador& ana = lista.Linhas().at(0);
    EXPECT_TRUE(ana.operacao.isEmpty());
    EXPECT_TRUE(ana.cpf.isEmpty());
    EXPECT_FALSE(ana.marcado);
    EXPECT_EQ(ana.proximidade, QStringLiteral("106956"));
    EXPECT_TRUE(lista.Status().isEmpty());
}

// The service's single statement, which reads the clock's filtramesmaempresa itself,
// gives the list the three statements give with that value.
TEST_F(ListaColaboradoresTest, ConsultaUnicaDaOMesmoQueAsTres)
{
    // Turns each entry into one line of text and sorts the lines, because the two ways of querying
    // need not agree on order. A person listed twice would still show up as a difference.
    const auto entradas = [](const ListaColaboradoresREP& lista) {
        QStringList texto;
        for (const TListaColaboradores& e : lista.ListaColaboradores())
            texto << QStringLiteral("%1|%2|%3|%4|%5|%6")
                         .arg(e.nome, e.operacao, e.situacao)
                         .arg(e.reenviar)
                         .arg(e.estanorelogio)
                         .arg(e.autorizado);
        texto.sort();
        return texto;
    };
    // Gives BRUNO a resend flag, so the comparison of reenviar also covers a set value.
    banco().executar(
        QStringLiteral("update tbcolabrep set reenviar = 'S' where pis = '%1'")
            .arg(banco()
                     .linhas(QStringLiteral("select pis from tbcolaborador where nome = 'BRUNO'"))
                     .value(0)));
    // The empty string stands for a null column, which must behave like the empty
    // FiltraMesmaEmpresa given to the three statements.
    for (const char* filtra : {"S", "N", ""}) {
        SCOPED_TRACE(filtra);
        banco().executar(
            QStringLiteral("update tbcoletor set filtramesmaempresa = %1 where idcoletor = %2")
                .arg(*filtra ? QStringLiteral("'%1'").arg(QLatin1String(filtra)) : QStringLiteral("null"))
                .arg(idRelogio));
        // Starts from the service's options and changes just the one under test, so any difference
        // in the entries comes from the way of querying.
        OpcoesLista tres = OpcoesLista::Servico();
        tres.consultaUnica = false;
        ListaColaboradoresREP porTres(dm->ConexaoBD.banco().connectionName(),
                                      *MotorBanco::para(TiposBanco::MySQL), {}, tres);
        porTres.IdColetor = idRelogio;
        porTres.FiltraMesmaEmpresa = QLatin1String(filtra);
        porTres.GeraLista();
        ListaColaboradoresREP porUma(dm->ConexaoBD.banco().connectionName(),
                                     *MotorBanco::para(TiposBanco::MySQL), {}, OpcoesLista::Servico());
        // FiltraMesmaEmpresa is left unset here because this statement takes the value from
        // tbcoletor, updated at the top of the loop.
        porUma.IdColetor = idRelogio;
        porUma.GeraLista();
        // Two empty lists would be equal too, so the entries must exist for the next check to mean
        // something.
        EXPECT_FALSE(entradas(porTres).isEmpty());
        EXPECT_EQ(entradas(porUma), entradas(porTres));
        // Proves that the setting took effect: ANA depends on the company rule and may appear only
        // under "S".
        EXPECT_EQ(entradas(porUma).join(u' ').contains(QStringLiteral("ANA|")), QByteArray(filtra) == "S");
    }
}

// Checks the SQL as text, so no SQL Server is needed. Clock keys are converted to text on both
// sides of the comparison.
TEST(SqlListaColaboradores, SqlServerComparaORelogioComoTextoEEscapaOLike)
{
    const QString sql =
        SqlListaColaboradores::Autorizados(*MotorBanco::para(TiposBanco::SqlServer), true, true);
    EXPECT_TRUE(sql.contains(QStringLiteral(
        "convert(Varchar(20), tbcolabrep.codigocoletor) = convert(Varchar(20), tbcoletor.idcoletor)")));
    EXPECT_TRUE(sql.contains(QStringLiteral(
        "convert(Varchar(20), tbcolabcoletorbloq.idcoletor) = convert(Varchar(20), tbcoletor.idcoletor)")));
    // SQL Server has no default escape character in LIKE, so each statement must name the
    // backslash itself, or an escaped percent sign in the search would not be taken literally.
    const MotorBanco& sqlServer = *MotorBanco::para(TiposBanco::SqlServer);
    for (const QString& texto : {sql, SqlListaColaboradores::Bloqueados(sqlServer),
                                 SqlListaColaboradores::InseridosNaoAutorizados(sqlServer)})
        EXPECT_TRUE(texto.contains(QStringLiteral("(nome like :ppesquisa ESCAPE '\\')")))
            << texto.toStdString();
    // With both options off, the company block and the fingerprint table must drop out of the
    // statement; MySQL also needs no conversion.
    const QString mysql =
        SqlListaColaboradores::Autorizados(*MotorBanco::para(TiposBanco::MySQL), false, false);
    EXPECT_FALSE(mysql.contains(QStringLiteral("convert")));
    EXPECT_FALSE(mysql.contains(QStringLiteral("/*Mesma Empresa*/")));
    EXPECT_FALSE(mysql.contains(QStringLiteral("tbdigitais")));
}

// Six hex digits are shown as two decimal numbers joined without padding: 0A1B2C splits into 0A =
// 10 and 1B2C = 6956, giving 106956, and 000001 gives 0 and 1, so "01". Five characters or none
// come back unchanged. Six characters that are not all hex digits give no value, including a "0x"
// prefix or a plus sign, which number parsing may otherwise accept.
TEST(ProximidadeExibida, FormasDeExibicao)
{
    EXPECT_EQ(ProximidadeExibida(QStringLiteral("0A1B2C")), QStringLiteral("106956"));
    EXPECT_EQ(ProximidadeExibida(QStringLiteral("000001")), QStringLiteral("01"));
    EXPECT_EQ(ProximidadeExibida(QStringLiteral("12345")), QStringLiteral("12345"));
    EXPECT_EQ(ProximidadeExibida(QString()), QString());
    EXPECT_FALSE(ProximidadeExibida(QStringLiteral("ZZ1234")).has_value());
    EXPECT_FALSE(ProximidadeExibida(QStringLiteral("0x1234")).has_value());
    EXPECT_FALSE(ProximidadeExibida(QStringLiteral("+01234")).has_value());
}

} // namespace
