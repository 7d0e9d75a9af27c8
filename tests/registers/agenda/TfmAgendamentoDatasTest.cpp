/*
 * Checks that the date and time fields of the schedule window can be filled by typing digits
 * alone. The fixture sets the session globals before the window is built; the test then takes a
 * table of fields and digit strings, types each one with DigitaSobre and compares the text the
 * field shows. The cases share one window, so a field keeps its value while the next ones are
 * typed.
 */
#include "registers/agenda/TfmAgendamento.h"

#include "core/Globais.h"
#include "tests/support/DigitacaoData.h"
#include "tests/support/EsquemaTeste.h"

#include <QDateEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

class TfmAgendamentoDatasTest : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        Globais::AcessoTodasEmpresas = true;
        Globais::TipoBanco = 0;
        Globais::SufixoNoLock.clear();
    }
};

} // namespace

// Each date and time of the schedule window takes digits typed over it from its first
// character, as the operator types the whole value.
TEST_F(TfmAgendamentoDatasTest, DigitosSobreDatasEHoras)
{
    TfmAgendamento janela(conexao());
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    const struct
    {
        QDateTimeEdit* campo;
        const char* digitos;
        const char* texto;
    } casos[] = {
        {janela.edDataHora, "050320240715", "05/03/2024 07:15"},
        {janela.edInicio, "01022024", "01/02/2024"},
        {janela.edProjInicio, "01032024", "01/03/2024"},
        {janela.edProjFim, "03032024", "03/03/2024"},
        {janela.edHora, "0730", "07:30"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo->objectName().toStdString());
        // Position 0 is the first character. The separators are not typed: "0730" has to end as
        // 07:30.
        DigitaSobre(c.campo, 0, QString::fromLatin1(c.digitos));
        EXPECT_EQ(c.campo->text(), QString::fromLatin1(c.texto));
    }
    // The text 05/03 does not tell day from month; the value proves that it was read as 5 March.
    EXPECT_EQ(janela.edDataHora->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(7, 15)));
    EXPECT_EQ(janela.edHora->time(), QTime(7, 30));
}
