/*
 * Runs the Top Data driver against a simulated clock and checks both ends of each exchange. A test
 * puts tagged lines in Memo1, calls a routine with Conexao, then reads the returned bool,
 * TextoRetorno, Memo1 or mmDigitais, and what the clock holds. States and failures preset on the
 * clock steer a routine into its error paths. The last suite needs no fixture: it puts a table of
 * logins through the CPF check that guards the routines.
 */
#include "drivers/vendor/TfTopData.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/ServicosDriver.h"
#include "platform/innerrepplus/InnerRepPlusSimulado.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

const ConexaoTopData Conexao{QStringLiteral("10.2.2.2"), 3570, QStringLiteral("52998224725"),
                             QStringLiteral("1")};

// Only the operation and the PIS vary. Both go through one arg() call, so a "%2" inside the
// operation would stay as text and not be filled with the PIS.
QString Linha(const QString& operacao, const QString& pis)
{
    return QStringLiteral("<operacao>%1</operacao><matricula>7</matricula><proximidade>12</proximidade>"
                          "<nome>ANA</nome><verificadigital>S</verificadigital><pis>%2</pis>")
        .arg(operacao, pis);
}

class TfTopDataTest : public ::testing::Test
{
protected:
    // EscalaEsperas is a global: what is set here lasts beyond the test, so TearDown puts it back
    // to 100 for whatever runs next in the process.
    void SetUp() override { EscalaEsperas = 0; }
    void TearDown() override
    {
        InnerRepPlusSimulado::limpa();
        EscalaEsperas = 100;
    }

    // Looked up with the same address and port as Conexao, so it is the clock the driver reaches;
    // a test that connects elsewhere would be checking the wrong one.
    RelogioInner& relogio = InnerRepPlusSimulado::relogio(Conexao.ip, Conexao.porta);
    TfTopData driver;
};

TEST_F(TfTopDataTest, ALoginThatIsNotAValidCpfStopsEveryRoutineAndClosesTheWindow)
{
    driver.show();
    ConexaoTopData invalida = Conexao;
    // For 123456789 the check digits work out to 09, so the ending 00 fails on arithmetic although
    // the length is right.
    invalida.login = QStringLiteral("12345678900");
    EXPECT_FALSE(driver.LeInfoREP(invalida));
    EXPECT_EQ(driver.TextoRetorno, QStringLiteral("Informe um CPF válido!"));
    EXPECT_FALSE(driver.isVisible());
    // The refusal closes the window but leaves the driver usable: the same object succeeds with a
    // good login and replaces the text of the error.
    EXPECT_TRUE(driver.LeInfoREP(Conexao));
    EXPECT_TRUE(driver.TextoRetorno.contains(QStringLiteral("<NumSerieRep>") + relogio.numeroSerie));
}

TEST_F(TfTopDataTest, WithoutTheSimulationRoutinesFailWithItsMessageAndTheWindowSaysSimulatedOtherwise)
{
    EXPECT_EQ(driver.findChild<QLabel*>()->text(), QStringLiteral("Relógio Top Data (simulado)"));
    // The flag is global, so both results are kept in variables and it is restored before the
    // checks. The second driver has to be created while it is off: its label is read after the
    // flag is back on and still lacks "(simulado)".
    SimulaComponentes = false;
    TfTopData semComponente;
    semComponente.show();
    semComponente.Memo1 << Linha(QStringLiteral("INC"), QStringLiteral("12345678901"));
    const bool enviados = semComponente.EnviaColaboradores(Conexao);
    const bool lido = semComponente.LeInfoREP(Conexao);
    SimulaComponentes = true;
    EXPECT_FALSE(enviados);
    EXPECT_FALSE(lido);
    EXPECT_EQ(semComponente.TextoRetorno, TextoComponenteIndisponivel(ComponenteFabricante::InnerRepPlus));
    EXPECT_EQ(semComponente.findChild<QLabel*>()->text(), QStringLiteral("Relógio Top Data"));
    EXPECT_FALSE(semComponente.isVisible());
    // Neither routine got as far as a call on the clock.
    EXPECT_TRUE(relogio.chamadas.isEmpty());
}

TEST_F(TfTopDataTest, EmployeeBatchesReportTheDeletionStateWhenThereIsOne)
{
    struct Caso
    {
        QStringList linhas;
        int estadoInclusao;
        int estadoExclusao;
        bool sucesso;
        const char* texto;
    };
    const QString pis = QStringLiteral("12345678901");
    // The deletion state decides whenever a deletion line was sent: in the third case inclusion
    // ends in 3 and deletion in 0, and the result is success. In the second case the deletion
    // state 1 is ignored because no line deletes. An empty list succeeds with an empty text,
    // whatever the states.
    const Caso casos[] = {
        {{Linha(QStringLiteral("INC"), pis)}, 2, 0, false, "Timeout"},
        {{Linha(QStringLiteral("INC"), pis)}, 0, 1, true, ""},
        {{Linha(QStringLiteral("INC"), pis), Linha(QStringLiteral("exclusão"), QStringLiteral("2"))},
         3,
         0,
         true,
         ""},
        {{Linha(QStringLiteral("INC"), pis), Linha(QStringLiteral("Excluir"), QStringLiteral("2"))},
         0,
         4,
         false,
         "Aguardando"},
        {{}, 1, 1, true, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linhas.join(u'|').toStdString());
        // The whole map is replaced on each round, so no state is carried over from the case
        // before.
        relogio.estados = {{QStringLiteral("EnviaLoteInclusao"), c.estadoInclusao},
                           {QStringLiteral("EnviaLoteExclusao"), c.estadoExclusao}};
        driver.Memo1 = c.linhas;
        EXPECT_EQ(driver.EnviaColaboradores(Conexao), c.sucesso);
        EXPECT_EQ(driver.TextoRetorno, QString::fromUtf8(c.texto));
    }
    // "exclusão" deletes ("EXC" in capitals); the rest include, with the fingerprint flag.
    relogio.estados.clear();
    driver.Memo1 = {Linha(QStringLiteral("INC"), pis)};
    ASSERT_TRUE(driver.EnviaColaboradores(Conexao));
    // The loop has already sent this PIS more than once, yet one employee is held.
    ASSERT_EQ(relogio.colaboradores.size(), 1);
    EXPECT_TRUE(relogio.colaboradores.at(0).verificaDigital);
    // Linha carries no password, so this value is not taken from the line.
    EXPECT_EQ(relogio.colaboradores.at(0).senha, QStringLiteral("8062"));
    // Uses the PIS just included; a different one would leave the employee in the clock and the
    // list not empty.
    driver.Memo1 = {Linha(QStringLiteral("exclusão"), pis)};
    ASSERT_TRUE(driver.EnviaColaboradores(Conexao));
    EXPECT_TRUE(relogio.colaboradores.isEmpty());
}

TEST_F(TfTopDataTest, SendsBothTemplatesOrTheOneThatIsFilled)
{
    driver.Memo1 = {
        QStringLiteral("<digital><pis>1</pis><dig1>A1</dig1><dig2>A2</dig2></digital>"),
        QStringLiteral("<digital><pis>2</pis><dig1></dig1><dig2>B2</dig2></digital>"),
        QStringLiteral("<digital><pis>3</pis><dig1>C1</dig1><dig2></dig2></digital>"),
    };
    ASSERT_TRUE(driver.EnviaDigitais(Conexao));
    EXPECT_EQ(relogio.digitais.value(QStringLiteral("1")),
              (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    // An empty template is dropped and not stored as a blank, so B2, sent as the second, becomes
    // the first and only entry. Reading it back below gives it in dig1, with dig2 empty.
    EXPECT_EQ(relogio.digitais.value(QStringLiteral("2")), QStringList{QStringLiteral("B2")});
    EXPECT_EQ(relogio.digitais.value(QStringLiteral("3")), QStringList{QStringLiteral("C1")});

    driver.Memo1 = {QStringLiteral("<pis>1</pis>"), QStringLiteral("<pis>2</pis>")};
    ASSERT_TRUE(driver.RecebeDigitais(Conexao));
    EXPECT_EQ(driver.mmDigitais,
              (QStringList{QStringLiteral("<digital><pis>1</pis><dig1>A1</dig1><dig2>A2</dig2></digital>"),
                           QStringLiteral("<digital><pis>2</pis><dig1>B2</dig1><dig2></dig2></digital>")}));
    // The list replaces the two request lines left in Memo1 with one entry for each of the three
    // PIS stored above.
    ASSERT_TRUE(driver.ListaDigitais(Conexao));
    EXPECT_EQ(driver.Memo1.size(), 3);

    relogio.estados = {{QStringLiteral("RecebeDigitaisSolicitadas"), EstadoInner::Aguardando}};
    driver.Memo1 = {QStringLiteral("<pis>1</pis>")};
    EXPECT_FALSE(driver.RecebeDigitais(Conexao)); // a batch that keeps working ends
    EXPECT_EQ(driver.TextoRetorno, QStringLiteral("Houve uma falha ao receber templates!"));
    // Assigning the map also drops the Aguardando state set before. The deletion starts by asking
    // for the list of employees with templates, and this makes that first step fail.
    relogio.estados = {{QStringLiteral("SolicitaListaComDigitais"), EstadoInner::Erro}};
    EXPECT_FALSE(driver.ExcluiDigitais(Conexao));
    EXPECT_EQ(driver.TextoRetorno,
              QStringLiteral("Houve uma falha ao solicitar lista de biometrias dos colaboradores!"));
}

TEST_F(TfTopDataTest, EmployerAndEmployeeListComeAsTaggedText)
{
    ASSERT_TRUE(driver.EnviaEmpregador(Conexao, QStringLiteral("EMPRESA"), QStringLiteral("LOCAL"),
                                       QStringLiteral("1"), QStringLiteral("12345678000199"), QString()));
    // The CEI was passed as an empty string and is stored as "0", which is also what comes back in
    // the tagged text.
    EXPECT_EQ(relogio.empregador.cei, QStringLiteral("0"));
    ASSERT_TRUE(driver.RecebeEmpregador(Conexao));
    EXPECT_EQ(driver.TextoRetorno, QStringLiteral("<RazaoSocial>EMPRESA</RazaoSocial><Local>LOCAL</Local>"
                                                  "<CNPJ>12345678000199</CNPJ><CPF></CPF><CEI>0</CEI>"));
    relogio.colaboradores = {{QStringLiteral("ANA"), QStringLiteral("123"), QStringLiteral("7"),
                              QStringLiteral("12"), QStringLiteral("8062"), true}};
    ASSERT_TRUE(driver.RecebeColaboradores(Conexao));
    ASSERT_EQ(driver.Memo1.size(), 1);
    EXPECT_TRUE(driver.Memo1.at(0).startsWith(QStringLiteral("<empregado><Nome>ANA</Nome>")));
    EXPECT_TRUE(driver.Memo1.at(0).contains(QStringLiteral("<Pis>123</Pis>")));
    // Set after a successful read, so the text checked below has to replace the employer data left
    // in TextoRetorno.
    relogio.falha = QStringLiteral("Empregador");
    EXPECT_FALSE(driver.RecebeEmpregador(Conexao));
    EXPECT_EQ(driver.TextoRetorno, QStringLiteral("Exceção"));
}

// The login a Top Data clock is stored with: a CPF, bare or with its dots and dash. What
// passes here the component accepts.
TEST(RecusaCpfTopData, NamesWhatIsMissingOrWrong)
{
    const QString falta = QStringLiteral("Favor informar o CPF!");
    const QString invalido = QStringLiteral("Informe um CPF válido!");
    // Eleven equal digits satisfy the check-digit sums (54 and 65 both give 1), so that row needs
    // a rule of its own. Dots and dash are accepted as separators, spaces are not, and a login of
    // spaces alone counts as missing.
    const struct
    {
        const char* login;
        std::optional<QString> recusa;
    } casos[] = {
        {"52998224725", std::nullopt},
        {"529.982.247-25", std::nullopt},
        {"", falta},
        {"   ", falta},
        {"52998224726", invalido},  // check digit
        {"5299822472", invalido},   // ten digits
        {"529982247250", invalido}, // twelve digits
        {"11111111111", invalido},
        {"529 982 247 25", invalido},
        {"52998224725x", invalido},
    };
    for (const auto& caso : casos) {
        const QString login = QString::fromLatin1(caso.login);
        SCOPED_TRACE(caso.login);
        EXPECT_EQ(RecusaCpfTopData(login), caso.recusa);
        // The comparison runs one way: an accepted login must also pass in the simulated
        // component, while refused ones are not put to it.
        if (!caso.recusa) {
            EXPECT_TRUE(InnerRepPlusSimulado::CpfValido(login));
        }
    }
}

} // namespace
