/*
 * Checks the yearly holiday generator in two halves: ErroAno as a plain check of the typed text,
 * with no database, and Gera against the test schema. The stored rows are read back as "dd/mm/yyyy
 * description" in date order, so one list comparison covers dates, texts and the absence of extra
 * rows.
 */
#include "registers/cadastros/GeraFeriados.h"

#include "core/util/Erros.h"
#include "tests/support/EsquemaTeste.h"

#include <gtest/gtest.h>

namespace {

class GeraFeriadosTest : public TesteComEsquema
{
protected:
    // Gera's return value depends on the rows already stored, so each case starts from an empty
    // table.
    void SetUp() override { banco().executar(QStringLiteral("delete from tbferiados")); }
    QStringList linhas() const
    {
        return banco().linhas(QStringLiteral("select concat(date_format(dia, '%d/%m/%Y'), ' ', "
                                             "trim(descricao)) from tbferiados order by dia"));
    }
};

} // namespace

TEST(GeraFeriados, AnoDigitado)
{
    const QString curto = QStringLiteral("Informe o ano com 4 dígitos! Exemplo: 2010");
    const QString invalido =
        QStringLiteral("Valor inválido para o campo ano. Informe o ano com 4 dígitos! Exemplo: 2010");
    const std::pair<const char*, QString> casos[] = {
        {"2026", QString()}, {"20", curto},      {"", curto},
        {"20266", curto},    {"20a6", invalido}, {"20.6", invalido},
    };
    for (const auto& [resposta, erro] : casos)
        EXPECT_EQ(GeraFeriados::ErroAno(QString::fromUtf8(resposta)), erro) << resposta;
}

TEST_F(GeraFeriadosTest, SoOsQueFaltamNoAno)
{
    // Of the eight 2026 dates expected below, 21 April is already taken, which leaves 7 to insert,
    // and its own description must survive. Christmas of 2025 must not count as the one of 2026.
    banco().executar(
        QStringLiteral("insert into tbferiados (dia, descricao) values ('2026-04-21', 'Meu feriado'), "
                       "('2025-12-25', 'Natal')"));
    EXPECT_EQ(GeraFeriados::Gera(conexao(), 2026), 7);
    EXPECT_EQ(GeraFeriados::Gera(conexao(), 2026), 0);
    EXPECT_EQ(linhas(),
              QStringList({"25/12/2025 Natal", "01/01/2026 Dia Mundial da Paz", "21/04/2026 Meu feriado",
                           "01/05/2026 Dia do Trabalho", "07/09/2026 Independência",
                           "12/10/2026 C. N. S. Aparecida", "02/11/2026 Finados",
                           "15/11/2026 Proc. República", "25/12/2026 Natal"}));
}

TEST_F(GeraFeriadosTest, AnoSemDatasNadaGrava)
{
    // The table is read after the throw, so a row written before the failure would show.
    EXPECT_THROW(GeraFeriados::Gera(conexao(), 0), ErroSistema);
    EXPECT_TRUE(linhas().isEmpty());
}
