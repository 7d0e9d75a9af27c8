/*
 * Checks the rules that the TdmDados datasets apply when a row is inserted, edited or deleted:
 * completed values, defaults, refusals with a message box and the fate of dependent rows. Table
 * entries of CasoRegra carry an action built by insere, abreNaChave, edita or exclui, and one test
 * body runs it and compares boxes, abort and stored rows. Separate tests look at dataset state,
 * generated keys and import mode, and a second table calls TraduzErroFeriado directly with
 * hand-built errors. Seed rows and expected boxes have to be in place before the action runs.
 */
#include "core/data/RegrasRegistro.h"
#include "core/data/Dataset.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"
#include "tests/core/data/DadosTeste.h"
#include "tests/support/MensagensRoteirizadas.h"

#include <QDate>

#include <functional>

namespace {

using Mensagens::Tipo;
using Campos = std::initializer_list<std::pair<const char*, QVariant>>;

struct Caixa
{
    Tipo tipo;
    QString texto;
    // Left empty, the title is not compared.
    QString titulo = {};
};

// One record-rule case: rows in place, the dataset steps, the boxes they show (in
// order), whether the last step was aborted, and the rows stored afterwards.
struct CasoRegra
{
    // Becomes part of the GoogleTest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    std::string nome;
    QStringList antes;
    // Runs on the fixture's data module after the seed SQL. It may throw OperacaoAbortada, which
    // the test body records as a result.
    std::function<void(TdmDados&)> acao;
    QList<Caixa> caixas;
    bool abortada;
    // Read after the action, one text per row. concat_ws skips nulls, so columns that may be null,
    // such as cpf, are wrapped in coalesce to keep the field positions.
    QString consulta;
    QStringList linhas;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in its
// reports; without it the parameter would appear as raw bytes.
void PrintTo(const CasoRegra& caso, std::ostream* os)
{
    *os << caso.nome;
}

// Inserts a row through a one-row editor opened on no row.
std::function<void(TdmDados&)> insere(Dataset* TdmDados::*membro, const char* parametro, Campos campos)
{
    // An initializer_list does not own its elements, and the array behind it is gone once the
    // expression that built the case ends. The copy keeps the fields alive until the returned
    // function runs, after the whole table has been built.
    const QList<std::pair<const char*, QVariant>> lista(campos);
    return [=](TdmDados& dm) {
        Dataset& ds = *(dm.*membro);
        ds.setParametro(QString::fromUtf8(parametro), QVariant());
        ds.abrir();
        ds.inserir();
        for (const auto& [campo, valor] : lista)
            ds.setCampo(QString::fromUtf8(campo), valor);
        ds.gravar();
    };
}

// Counterpart of insere for rows that exist: it opens the dataset on chave and hands it to passo,
// which is either the result of edita or exclui. The seed SQL must have stored the row with that
// key first.
std::function<void(TdmDados&)> abreNaChave(Dataset* TdmDados::*membro, const char* parametro,
                                           const QVariant& chave, std::function<void(Dataset&)> passo)
{
    return [=](TdmDados& dm) {
        Dataset& ds = *(dm.*membro);
        ds.setParametro(QString::fromUtf8(parametro), chave);
        ds.abrir();
        // A failed ASSERT leaves only this function. The step is skipped, but the test body still
        // goes on to compare boxes and rows.
        ASSERT_EQ(ds.registros(), 1);
        passo(ds);
    };
}

std::function<void(Dataset&)> edita(Campos campos)
{
    // Copied for the same reason as in insere: the step runs after the temporary array is gone.
    const QList<std::pair<const char*, QVariant>> lista(campos);
    return [=](Dataset& ds) {
        // Has to come before the fields are set, because it keeps the row's earlier values;
        // EdicaoGuardaOsValoresAnteriores checks them.
        ds.editar();
        for (const auto& [campo, valor] : lista)
            ds.setCampo(QString::fromUtf8(campo), valor);
        ds.gravar();
    };
}

// Deletes the row that abreNaChave opened. Deleting company 3 also removes its row from
// tbempresarep and leaves that of company 4, hence the expected 0|4|9.
const auto exclui = [](Dataset& ds) { ds.excluir(); };

// Inserts an employee from the given fields and leaves the rest to the rules. Matricula 87 is
// stored as eighteen zeros and 87, an 11-digit PIS gets a zero in front, and fields not given,
// such as status and idempresa, receive INCLUIDO and 7.
std::function<void(TdmDados&)> colaborador(Campos campos)
{
    return insere(&TdmDados::tbcolaborador, "pidcolaborador", campos);
}

// The last digit is the check digit: 1203456789 weighted by 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 adds up
// to 189, which leaves 2 when divided by 11, and 11 - 2 = 9.
const QString PisValido = QStringLiteral("12034567899");
// The same first ten digits with 0 as check digit. With a 9 in front they make 912034567890, which
// is accepted: a 12-digit PIS that does not begin with zero is not refused for its check digit.
const QString PisComDigitoErrado = QStringLiteral("12034567890");

// Eva (key 1, PIS 012034567899) is in clock 1 and not marked for sending again.
const QStringList EvaNoRelogio = {
    QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome, pis, usadigital) values (1, "
                   "'00000000000000000001', 'Eva', '012034567899', 'S')"),
    QStringLiteral("insert into tbcolabrep (pis, codigocoletor, reenviar) values ('012034567899', '1', 'N')"),
};
// The last field tells whether the employee is marked for sending again. A new name turns N into
// S, a new CPF alone leaves N, and a refused edit leaves both the name and the N as they were. The
// join needs the same 12-digit PIS in both tables.
const QString ReenvioDaEva = QStringLiteral("select concat_ws('|', c.nome, coalesce(c.cpf, ''), r.reenviar) "
                                            "from tbcolaborador c join tbcolabrep r on "
                                            "r.pis = c.pis");

// Row counts of the employee and of the tables that depend on him.
const QString ContagemDependentes = QStringLiteral(
    "select concat_ws('|', (select count(*) from tbcolaborador), (select count(*) from tbcolabrep), "
    "(select count(*) from tbdigitais), (select count(*) from tbcolabcoletor), (select count(*) from "
    "tbcolabcoletorbloq), (select count(*) from tbcolabstatus), (select count(*) from tbmsgfuncs), "
    "(select count(*) from tbreferencia))");
// Rows that go with employee 1, who must be stored under that key. tbcolabrep is left out because
// a row there makes the deletion be refused: with EvaNoRelogio all eight counts stay at 1, and
// without the clock row they all end at 0.
const QStringList DependentesDoColaborador1 = {
    QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento) values (1, 1, 'PRISMA')"),
    QStringLiteral("insert into tbcolabcoletor (idcolaborador, idcoletor) values (1, 1)"),
    QStringLiteral("insert into tbcolabcoletorbloq (idcolaborador, idcoletor) values (1, 1)"),
    QStringLiteral("insert into tbcolabstatus (idcolaborador, data, status) values (1, now(), 'ATIVO')"),
    QStringLiteral("insert into tbmsgfuncs (idcolaborador, mensagem) values (1, 1)"),
    QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (1, 'R1')"),
};

// Title of the box, which is separate from its type: the repeated holiday shows this title on a
// box of type Informacao.
const QString Aviso = QStringLiteral("Aviso");

// DadosTeste is also used by plain TEST_F tests below, so the parameter interface is added here
// beside it.
class RegrasRegistroTest : public DadosTeste, public ::testing::WithParamInterface<CasoRegra>
{
};

TEST_P(RegrasRegistroTest, ArmazenaEMostraOQueARegraDiz)
{
    const CasoRegra& caso = GetParam();
    // Plain SQL does not pass through the dataset rules, so seed rows have to be written in their
    // stored form, with a 20-character matricula and a 12-digit PIS.
    for (const QString& sql : caso.antes)
        banco().executar(sql);
    MensagensRoteirizadas mensagens;
    // Queued before the action, since a box shown during it needs its expected entry by then. Only
    // type and text go in here; titles are compared afterwards.
    for (const Caixa& c : caso.caixas)
        mensagens.espera(c.tipo, c.texto);

    bool abortada = false;
    // Only the abort of a refused operation is caught. An exception of another type leaves the
    // test body and GoogleTest reports a failure, so a case cannot pass on the wrong error.
    try {
        caso.acao(*dm);
    } catch (const OperacaoAbortada&) {
        abortada = true;
    }

    EXPECT_EQ(abortada, caso.abortada);
    // Nothing pending means that each queued box was shown. A rule that aborts without its box
    // fails here, although abortada matches.
    EXPECT_EQ(mensagens.pendentes(), 0);
    // Bounded by both lists, so a missing box gives a failed check above and not an index past the
    // end.
    for (qsizetype i = 0; i < caso.caixas.size() && i < mensagens.caixas().size(); ++i) {
        if (!caso.caixas[i].titulo.isEmpty()) {
            EXPECT_EQ(mensagens.caixas()[i].titulo, caso.caixas[i].titulo);
        }
    }
    // Compared after an abort too, so a refusal also has to leave the stored rows unchanged.
    EXPECT_EQ(linhas(caso.consulta), caso.linhas);
}

// Sorted by name so that the order does not depend on the keys. A null PIS or CPF gives an empty
// field, which is why a row without CPF ends in a bar.
const QString Colaboradores = QStringLiteral("select concat_ws('|', matricula, coalesce(pis, ''), "
                                             "coalesce(cpf, '')) from tbcolaborador order by nome");

// Entries are filled by position: name, seed SQL, action, boxes, abort flag, query, expected rows.
// Refusals expect a box and true, accepted actions no box and false. Expected counts include only
// the rows of the case itself, so the tables have to start empty. For companies the document is
// reduced to digits and filled to fourteen: 529.982.247-25 becomes 00052998224725, and
// 11.222.333/0001-81 is found to repeat the stored 11222333000181. CPF 52998224724 is refused
// because its last check digit should be 5.
INSTANTIATE_TEST_SUITE_P(
    Casos, RegrasRegistroTest,
    ::testing::Values(
        CasoRegra{
            "MatriculaCompletadaEValoresDoNovoColaborador",
            {},
            colaborador({{"matricula", "87"}, {"nome", "Ana"}, {"pis", PisValido}}),
            {},
            false,
            QStringLiteral(
                "select concat_ws('|', matricula, length(matricula), pis, status, verificainatividade, "
                "usadigital, idempresa, demitido, tipo, rele1, rele2, rele3, periodobloqueio, "
                "horario, acesso) from tbcolaborador"),
            {QStringLiteral("00000000000000000087|20|012034567899|INCLUIDO|S|S|7|N|N|N|N|N|N|126|126")}},
        CasoRegra{"MatriculaZeroRecusada",
                  {},
                  colaborador({{"matricula", "000"}, {"nome", "Ana"}, {"pis", PisValido}}),
                  {{Tipo::Informacao, QStringLiteral("É preciso informar a matrícula ao colaborador")}},
                  true,
                  Colaboradores,
                  {}},
        CasoRegra{"PisInvalidoRecusado",
                  {},
                  colaborador({{"matricula", "1"}, {"nome", "Ana"}, {"pis", PisComDigitoErrado}}),
                  {{Tipo::Informacao, QStringLiteral("Campo PIS inválido")}},
                  true,
                  Colaboradores,
                  {}},
        CasoRegra{"PisInvalidoAceitoSemValidaPIS",
                  {},
                  [](TdmDados& dm) {
                      // Written before the insert, because the setting decides whether the PIS
                      // rule refuses the row.
                      dm.ArquivoIni.gravarBooleano(QString::fromUtf8(Chaves::ValidaPis.secao),
                                                   QString::fromUtf8(Chaves::ValidaPis.chave), false);
                      // colaborador only builds the action; the call with dm at the end runs it.
                      // The PIS refused in the case above is now stored, still with the zero in
                      // front.
                      colaborador({{"matricula", "1"}, {"nome", "Ana"}, {"pis", PisComDigitoErrado}})(dm);
                  },
                  {},
                  false,
                  Colaboradores,
                  {QStringLiteral("00000000000000000001|012034567890|")}},
        CasoRegra{"PisDe12DigitosSemZeroNaFrenteAceito",
                  {},
                  colaborador({{"matricula", "1"}, {"nome", "Ana"}, {"pis", "912034567890"}}),
                  {},
                  false,
                  Colaboradores,
                  {QStringLiteral("00000000000000000001|912034567890|")}},
        CasoRegra{
            "CpfInvalidoRecusado",
            {},
            colaborador({{"matricula", "1"}, {"nome", "Ana"}, {"pis", PisValido}, {"cpf", "52998224724"}}),
            {{Tipo::Informacao, QStringLiteral("Campo CPF inválido")}},
            true,
            Colaboradores,
            {}},
        CasoRegra{
            "CpfDuplicadoNaInclusao",
            {QStringLiteral("insert into tbcolaborador (matricula, nome, pis, cpf) values "
                            "('00000000000000000009', 'Bia', '011111111124', '52998224725')")},
            colaborador({{"matricula", "1"}, {"nome", "Ana"}, {"pis", PisValido}, {"cpf", "52998224725"}}),
            {{Tipo::Informacao, QStringLiteral("Já existe o colaborador cadastrado com este CPF")}},
            true,
            Colaboradores,
            {QStringLiteral("00000000000000000009|011111111124|52998224725")}},
        CasoRegra{"PisDuplicadoComparadoCompletado",
                  {QStringLiteral(
                      "insert into tbcolaborador (matricula, nome, pis) values ('00000000000000000009', "
                      "'Bia', '012034567899')")},
                  colaborador({{"matricula", "1"}, {"nome", "Ana"}, {"pis", PisValido}}),
                  {{Tipo::Informacao, QStringLiteral("Já existe o colaborador cadastrado com este PIS")}},
                  true,
                  Colaboradores,
                  {QStringLiteral("00000000000000000009|012034567899|")}},
        CasoRegra{
            "ProximidadeDeOutroColaborador",
            {QStringLiteral("insert into tbcolaborador (matricula, nome, pis, proximidade) values "
                            "('00000000000000000009', 'Caio', '011111111124', '123')")},
            colaborador({{"matricula", "1"}, {"nome", "Ana"}, {"pis", PisValido}, {"proximidade", "123"}}),
            {{Tipo::Informacao,
              QStringLiteral("Já existe o colaborador cadastrado com este código proximidade!\rNome: Caio")}},
            true,
            QStringLiteral("select count(*) from tbcolaborador"),
            {QStringLiteral("1")}},
        CasoRegra{
            "IbuttonNaReferenciaDeOutro",
            {QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome, pis) values (5, "
                            "'00000000000000000009', 'Davi', '011111111124')"),
             QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (5, 'ABC')")},
            colaborador({{"matricula", "1"}, {"nome", "Ana"}, {"pis", PisValido}, {"codigo", "ABC"}}),
            {{Tipo::Informacao,
              QStringLiteral("Já existe o colaborador cadastrado com este código ibutton no "
                             "campo referência!\rNome: Davi")}},
            true,
            QStringLiteral("select count(*) from tbcolaborador"),
            {QStringLiteral("1")}},
        CasoRegra{"ImportacaoSoCompletaAMatricula",
                  {},
                  [](TdmDados& dm) {
                      // A Tag of 1 puts the dataset in import mode. Matricula zero and the wrong
                      // check digits of PIS and CPF are let through, the PIS stays at 11 digits
                      // and the CPF keeps its punctuation. Only the matricula is still completed,
                      // here to twenty zeros.
                      dm.tbcolaborador->Tag = 1;
                      colaborador({{"matricula", "0"},
                                   {"nome", "Ana"},
                                   {"pis", PisComDigitoErrado},
                                   {"cpf", "529.982.247-24"}})(dm);
                      // Tag belongs to the dataset and not to one post, so it is put back for
                      // whatever uses the dataset next.
                      dm.tbcolaborador->Tag = 0;
                  },
                  {},
                  false,
                  Colaboradores,
                  {QStringLiteral("00000000000000000000|12034567890|529.982.247-24")}},
        CasoRegra{"EditarNomeMarcaReenvio",
                  EvaNoRelogio,
                  abreNaChave(&TdmDados::tbcolaborador, "pidcolaborador", 1, edita({{"nome", "Eva Maria"}})),
                  {},
                  false,
                  ReenvioDaEva,
                  {QStringLiteral("Eva Maria||S")}},
        CasoRegra{"EditarCpfNaoMarcaReenvio",
                  EvaNoRelogio,
                  abreNaChave(&TdmDados::tbcolaborador, "pidcolaborador", 1, edita({{"cpf", "52998224725"}})),
                  {},
                  false,
                  ReenvioDaEva,
                  {QStringLiteral("Eva|52998224725|N")}},
        CasoRegra{"EditarParaOPisDeOutroRecusado",
                  EvaNoRelogio +
                      QStringList{QStringLiteral("insert into tbcolaborador (matricula, nome, pis) values "
                                                 "('00000000000000000002', 'Bia', '011111111124')")},
                  abreNaChave(&TdmDados::tbcolaborador, "pidcolaborador", 1,
                              edita({{"nome", "Eva Maria"}, {"pis", "11111111124"}})),
                  {{Tipo::Informacao, QStringLiteral("Já existe o colaborador cadastrado com este PIS")}},
                  true,
                  ReenvioDaEva,
                  {QStringLiteral("Eva||N")}},
        CasoRegra{"ExclusaoRecusadaComColaboradorNoRelogio",
                  EvaNoRelogio + DependentesDoColaborador1,
                  abreNaChave(&TdmDados::tbcolaborador, "pidcolaborador", 1, exclui),
                  {{Tipo::Informacao,
                    QStringLiteral("Não é possível excluir o colaborador, pois ele foi enviado para "
                                   "mais de um REP.")}},
                  true,
                  ContagemDependentes,
                  {QStringLiteral("1|1|1|1|1|1|1|1")}},
        CasoRegra{"ExclusaoLevaOsDependentes",
                  QStringList{
                      QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome, pis) values "
                                     "(1, '00000000000000000001', 'Eva', '012034567899')")} +
                      DependentesDoColaborador1,
                  abreNaChave(&TdmDados::tbcolaborador, "pidcolaborador", 1, exclui),
                  {},
                  false,
                  ContagemDependentes,
                  {QStringLiteral("0|0|0|0|0|0|0|0")}},
        CasoRegra{"CnpjDeZerosRecusado",
                  {},
                  insere(&TdmDados::tbEmpresa, "pidempresa",
                         {{"razaosocial", "Zero"}, {"tipopessoafj", "J"}, {"cpfcnpj", "00000000000000"}}),
                  {{Tipo::Informacao, QStringLiteral("CNPJ inválido")}},
                  true,
                  QStringLiteral("select count(*) from tbempresa"),
                  {QStringLiteral("0")}},
        CasoRegra{
            "CpfDaEmpresaGuardadoEmDigitosComMonitoramento",
            {},
            insere(&TdmDados::tbEmpresa, "pidempresa",
                   {{"razaosocial", "Pessoa"}, {"tipopessoafj", "F"}, {"cpfcnpj", "529.982.247-25"}}),
            {},
            false,
            QStringLiteral("select concat_ws('|', e.cpfcnpj, m.dtimekyvrelogio, m.dtimetarvelonkyv, "
                           "m.dtimeconectividade) from tbempresa e join tbagendamonitora m on m.idempresa = "
                           "e.idempresa"),
            {QStringLiteral("00052998224725|20|20|20")}},
        CasoRegra{"CpfDaEmpresaInvalido",
                  {},
                  insere(&TdmDados::tbEmpresa, "pidempresa",
                         {{"razaosocial", "Pessoa"}, {"tipopessoafj", "F"}, {"cpfcnpj", "52998224724"}}),
                  {{Tipo::Informacao, QStringLiteral("CPF inválido")}},
                  true,
                  QStringLiteral("select count(*) from tbempresa"),
                  {QStringLiteral("0")}},
        CasoRegra{"EmpresaComDocumentoRepetido",
                  {QStringLiteral(
                      "insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj) values ('Antiga', 'J', "
                      "'11222333000181')")},
                  insere(&TdmDados::tbEmpresa, "pidempresa",
                         {{"razaosocial", "Nova"}, {"tipopessoafj", "J"}, {"cpfcnpj", "11.222.333/0001-81"}}),
                  {{Tipo::Informacao, QStringLiteral("Já existe a empresa com o CPF/CNPJ informado")}},
                  true,
                  QStringLiteral("select razaosocial from tbempresa"),
                  {QStringLiteral("Antiga")}},
        CasoRegra{
            "ExclusaoDaEmpresaLevaSeusRelogios",
            {QStringLiteral(
                 "insert into tbempresa (idempresa, razaosocial, tipopessoafj, cpfcnpj) values (3, "
                 "'A', 'J', '11222333000181')"),
             QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (3, 9), (4, 9)")},
            abreNaChave(&TdmDados::tbEmpresa, "pidempresa", 3, exclui),
            {},
            false,
            QStringLiteral("select concat_ws('|', (select count(*) from tbempresa), idempresa, idcoletor) "
                           "from tbempresarep"),
            {QStringLiteral("0|4|9")}},
        CasoRegra{
            "FeriadoRepetido",
            {QStringLiteral("insert into tbferiados (dia, descricao) values ('2024-12-25', 'Natal')")},
            insere(&TdmDados::tbFeriado, "pdia", {{"dia", QDate(2024, 12, 25)}, {"descricao", "Outro"}}),
            {{Tipo::Informacao, QStringLiteral("Erro de Chave Primária. Registro já Existe !!!"), Aviso}},
            true,
            QStringLiteral("select descricao from tbferiados"),
            {QStringLiteral("Natal")}},
        CasoRegra{"FeriadoSemDescricao",
                  {},
                  insere(&TdmDados::tbFeriado, "pdia", {{"dia", QDate(2024, 12, 25)}}),
                  {{Tipo::Aviso, QStringLiteral("O campo \"Descrição do Feriado\" precisa ser preenchido!"),
                    Aviso}},
                  true,
                  QStringLiteral("select count(*) from tbferiados"),
                  {QStringLiteral("0")}},
        CasoRegra{"CentroDeCustoSemNome",
                  {},
                  insere(&TdmDados::tbCCusto, "pidccusto", {}),
                  {{Tipo::Aviso,
                    QStringLiteral("O campo \"Nome do Centro de Custo\" precisa ser preenchido!"), Aviso}},
                  true,
                  QStringLiteral("select count(*) from tbccusto"),
                  {QStringLiteral("0")}},
        CasoRegra{"CentroDeCustoDaEmpresaAtual",
                  {},
                  insere(&TdmDados::tbCCusto, "pidccusto", {{"nomeccusto", "Fábrica"}}),
                  {},
                  false,
                  QStringLiteral("select concat_ws('|', nomeccusto, idempresa) from tbccusto"),
                  {QStringLiteral("Fábrica|7")}},
        CasoRegra{"DepartamentoSemNome",
                  {},
                  insere(&TdmDados::tbDepto, "piddepto", {{"codigoexporta", "X"}}),
                  {{Tipo::Informacao, QStringLiteral("Favor digitar a descrição")}},
                  true,
                  QStringLiteral("select count(*) from tbdepto"),
                  {QStringLiteral("0")}},
        CasoRegra{
            "AgendaDeExportacaoComOsPadroes",
            {},
            insere(&TdmDados::tbAgendaExporta, "pidagendaexporta", {{"descricao", "Folha"}}),
            {},
            false,
            QStringLiteral("select concat_ws('|', descricao, hora, dom, seg, ter, qua, qui, sex, sab) from "
                           "tbagendaexporta"),
            {QStringLiteral("Folha|00:00|S|S|S|S|S|S|S")}}),
    [](const ::testing::TestParamInfo<CasoRegra>& info) { return info.param.nome; });

// The same rules seen from the dataset: keys from the database, reopened rows.
class RegrasNoDatasetTest : public DadosTeste
{
};

TEST_F(RegrasNoDatasetTest, NovoColaboradorReabertoNaChaveDoBanco)
{
    // Key 500 is taken first. A key generated by MySQL then comes after it, so a dataset that kept
    // the null parameter or guessed a low key would not match.
    banco().executar(
        QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome, pis) values (500, "
                       "'00000000000000000009', 'Bia', '011111111124')"));
    colaborador({{"matricula", "1"}, {"nome", "Ana"}, {"pis", PisValido}})(*dm);
    const QStringList chave =
        linhas(QStringLiteral("select idcolaborador from tbcolaborador where nome = 'Ana'"));
    ASSERT_EQ(chave.size(), 1);
    Dataset& ds = *dm->tbcolaborador;
    EXPECT_EQ(ds.estado(), Dataset::Estado::Navegando);
    // insere opened the dataset with a null key; after the post the parameter must hold the key
    // that the database gave to Ana.
    EXPECT_EQ(ds.parametro(QStringLiteral("pidcolaborador")).toString(), chave[0]);
    ASSERT_EQ(ds.registros(), 1);
    // Neither INCLUIDO nor the leading zero was given by the test, so these values show the
    // completed row. With Bia in the table as well, the single record above must be Ana's.
    EXPECT_EQ(ds.texto(QStringLiteral("status")), QStringLiteral("INCLUIDO"));
    EXPECT_EQ(ds.texto(QStringLiteral("pis")), QStringLiteral("012034567899"));
}

TEST_F(RegrasNoDatasetTest, MatriculaQueNaoENumeroFalhaComOErroDaConversao)
{
    try {
        colaborador({{"matricula", "12A"}, {"nome", "Ana"}, {"pis", PisValido}})(*dm);
        FAIL() << "the post should fail";
    } catch (const ErroSistema& e) {
        // The matricula is completed before it is converted to a number, so the message quotes all
        // twenty characters and not just 12A. This is an ErroSistema, not the OperacaoAbortada of
        // a refusal, which is why the case is not in the table above.
        EXPECT_EQ(e.mensagem(), QStringLiteral("'0000000000000000012A' não é um valor inteiro válido"));
    }
    // A failed post does not end the insert: the dataset stays in its inserting state and the
    // table stays empty.
    EXPECT_EQ(dm->tbcolaborador->estado(), Dataset::Estado::Inserindo);
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbcolaborador")), QStringList{QStringLiteral("0")});
}

TEST_F(RegrasNoDatasetTest, ExclusaoDoColaboradorDesfeitaQuandoALinhaNaoSai)
{
    banco().executar(
        QStringLiteral("insert into tbcolaborador (idcolaborador, matricula, nome, pis) values (1, "
                       "'00000000000000000001', 'Eva', '012034567899')"));
    for (const QString& sql : DependentesDoColaborador1)
        banco().executar(sql);
    // Makes the server refuse the deletion of the employee's own row. Eva has no row in
    // tbcolabrep, so the dataset's own rule does not stop the operation earlier.
    banco().executar(
        QStringLiteral("create trigger trbloqueia before delete on tbcolaborador for each row signal "
                       "sqlstate '45000' set message_text = 'bloqueado'"));
    dm->tbcolaborador->setParametro(QStringLiteral("pidcolaborador"), 1);
    dm->tbcolaborador->abrir();
    EXPECT_THROW(dm->tbcolaborador->excluir(), ErroBanco);
    // In MySQL this statement commits implicitly. Deletions left in an open transaction on this
    // connection would become permanent here and show as zeros in the counts below.
    banco().executar(QStringLiteral("drop trigger trbloqueia"));
    // The second field is tbcolabrep, which was empty from the start. All the others must still be
    // 1, so a failed deletion may not cost the employee a fingerprint, message or reference.
    EXPECT_EQ(linhas(ContagemDependentes), QStringList{QStringLiteral("1|0|1|1|1|1|1|1")});
    EXPECT_EQ(dm->tbcolaborador->registros(), 1);
}

TEST_F(RegrasNoDatasetTest, EdicaoGuardaOsValoresAnteriores)
{
    for (const QString& sql : EvaNoRelogio)
        banco().executar(sql);
    Dataset& ds = *dm->tbcolaborador;
    ds.setParametro(QStringLiteral("pidcolaborador"), 1);
    ds.abrir();
    ds.editar();
    ds.setCampo(QStringLiteral("nome"), QStringLiteral("Outra"));
    // nome already holds Outra at this point, so the rules must have taken Eva from the row when
    // editar was called, before the field changed.
    EXPECT_EQ(dm->regrasColaborador().NomeAnterior, QStringLiteral("Eva"));
    EXPECT_EQ(dm->regrasColaborador().MatriculaAnterior, QStringLiteral("00000000000000000001"));
    EXPECT_EQ(dm->regrasColaborador().UsaDigitalAnterior, QStringLiteral("S"));
}

TEST_F(RegrasNoDatasetTest, LigacaoEmpresaRelogioTomaAEmpresaAtualDoCadastro)
{
    banco().executar(
        QStringLiteral("insert into tbempresa (idempresa, razaosocial, tipopessoafj, cpfcnpj) values "
                       "(3, 'A', 'J', '11222333000181')"));
    // The link takes its company from the row open in tbEmpresa, so that dataset has to be opened
    // first. Company 3 differs from the 7 that new employees and cost centres receive, which tells
    // the two sources apart.
    dm->tbEmpresa->setParametro(QStringLiteral("pidempresa"), 3);
    dm->tbEmpresa->abrir();
    insere(&TdmDados::tbEmpresaREP, "pidcoletor", {{"idcoletor", 9}})(*dm);
    EXPECT_EQ(linhas(QStringLiteral("select concat_ws('|', idempresa, idcoletor) from tbempresarep")),
              QStringList{QStringLiteral("3|9")});
    // The dataset's own parameter follows as well, so the link stays tied to company 3 after the
    // post.
    EXPECT_EQ(dm->tbEmpresaREP->parametro(QStringLiteral("idempresa")).toInt(), 3);
}

TEST_F(RegrasNoDatasetTest, ImportacaoDeEmpresaPulaAsVerificacoesMasNaoOMonitoramento)
{
    dm->tbEmpresa->Tag = 1;
    // The third document repeats the second, which is refused outside import mode, as
    // EmpresaComDocumentoRepetido shows.
    for (const char* documento : {"0", "11222333000181", "11222333000181"})
        insere(&TdmDados::tbEmpresa, "pidempresa",
               {{"razaosocial", "Importada"}, {"tipopessoafj", "J"}, {"cpfcnpj", documento}})(*dm);
    dm->tbEmpresa->Tag = 0;
    // Stored as given: no padding, no duplicate check, no CNPJ check.
    EXPECT_EQ(linhas(QStringLiteral("select concat_ws('|', e.cpfcnpj, m.dtimekyvrelogio) from tbempresa e "
                                    "join tbagendamonitora m on m.idempresa = e.idempresa order by "
                                    "e.idempresa")),
              (QStringList{QStringLiteral("0|20"), QStringLiteral("11222333000181|20"),
                           QStringLiteral("11222333000181|20")}));
}

// The error translation of tbFeriado for errors the server does not give here.
struct CasoErroFeriado
{
    std::string nome;
    ErroBanco erro;
    QList<Caixa> caixas;
    // False means that the function returned normally and left the error to its caller.
    bool abortada;
};

void PrintTo(const CasoErroFeriado& caso, std::ostream* os)
{
    *os << caso.nome;
}

// Not based on DadosTeste: the translation needs only an error object and the message boxes, so no
// data module is used.
class TraducaoErroFeriadoTest : public ::testing::TestWithParam<CasoErroFeriado>
{
};

TEST_P(TraducaoErroFeriadoTest, MostraEDecide)
{
    const CasoErroFeriado& caso = GetParam();
    MensagensRoteirizadas mensagens;
    for (const Caixa& c : caso.caixas)
        mensagens.espera(c.tipo, c.texto);
    bool abortada = false;
    try {
        // Called directly and not through a post, so server codes can be tried that the holiday
        // table does not produce.
        TraduzErroFeriado(caso.erro);
    } catch (const OperacaoAbortada&) {
        abortada = true;
    }
    EXPECT_EQ(abortada, caso.abortada);
    EXPECT_EQ(mensagens.pendentes(), 0);
}

// Follows the argument order of QSqlError: driver text, database text, type, native code. The
// expected messages quote the database text and the code, while the driver text does not appear in
// them.
QSqlError erroDoServidor(const char* codigo, const char* texto)
{
    return QSqlError(QStringLiteral("QMYSQL: Unable to execute statement"), QString::fromUtf8(texto),
                     QSqlError::StatementError, QString::fromUtf8(codigo));
}

// The first error has no server part and is recognised by its wording, with the field name taken
// from it. The second names PRIMARY KEY in its text and gets another sentence than FeriadoRepetido
// gets from the real server. Code 1452 is shown as a foreign key error with the server text after
// it, and 1048 gets the general message with code and text. The last has neither a server error
// nor a known wording, so no box appears.
INSTANTIATE_TEST_SUITE_P(
    Casos, TraducaoErroFeriadoTest,
    ::testing::Values(
        CasoErroFeriado{
            "CampoSemValor",
            ErroBanco(QStringLiteral("Field 'descricao' must have a value")),
            {{Tipo::Informacao, QStringLiteral("É obrigatório o preenchimento do campo descricao")}},
            true},
        CasoErroFeriado{
            "ChavePrimariaNoTexto",
            ErroBanco(QStringLiteral("x"), erroDoServidor("2627", "Violation of PRIMARY KEY constraint")),
            {{Tipo::Informacao, QStringLiteral("Não é possível gravar, pois registro já existe!")}},
            true},
        CasoErroFeriado{
            "ChaveEstrangeira",
            ErroBanco(QStringLiteral("x"), erroDoServidor("1452", "Cannot add or update a child row")),
            {{Tipo::Informacao,
              QStringLiteral("Código de Chave Estrangeira Inválido !!!\rCannot add or update a child row")}},
            true},
        CasoErroFeriado{
            "OutroErroDoServidor",
            ErroBanco(QStringLiteral("x"), erroDoServidor("1048", "Column 'dia' cannot be null")),
            {{Tipo::Informacao, QStringLiteral("Erro no banco de dados: 1048\r\rMensagem .............: "
                                               "Column 'dia' cannot be null\r\rStatusCode ...........: "
                                               "1048")}},
            true},
        CasoErroFeriado{"ErroQueNaoEDoServidorSegue",
                        ErroBanco(QStringLiteral("tbFeriado: nenhum registro")),
                        {},
                        false}),
    [](const ::testing::TestParamInfo<CasoErroFeriado>& info) { return info.param.nome; });

} // namespace
