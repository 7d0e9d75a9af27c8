/*
 * Checks when the HR import is started: IntegraTarvelon looks on the server for a database with
 * the configured name and calls the import hook if it finds one. The hook is replaced by a
 * counter, so no data is imported.
 */
#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "core/settings/ChavesIni.h"
#include "tests/support/BancoTeste.h"

#include <QTemporaryDir>

class IntegraTarvelonTest : public TesteComBanco
{
};

TEST_F(IntegraTarvelonTest, ProcuraOBancoCentralDoRHPeloNomeDasConfiguracoes)
{
    QTemporaryDir pasta;
    TdmDados dm(QStringLiteral("ConexaoBD_integra"));
    dm.ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
    const ServidorTeste& s = banco().servidor();
    dm.ConexaoBD.configura({TiposBanco::MySQL, s.host, s.porta, banco().nome(), s.usuario, s.senha, {}});
    ASSERT_TRUE(dm.ConexaoBD.abre());
    Globais::TipoBanco = TiposBanco::MySQL;
    int importacoes = 0;
    dm.ImportaTarvelon = [&](TdmDados& dados) {
        EXPECT_EQ(&dados, &dm);
        ++importacoes;
    };

    struct Caso
    {
        QString nome; // empty: the default "tarvelonport"
        bool achou;
    };
    // The first case must stay first: it writes no name and relies on the default, while later
    // cases leave theirs in the file. It also expects the test server to have no database with the
    // default name.
    const Caso casos[] = {
        {QString(), false},
        {banco().nome(), true},
        {banco().nome().toUpper() + QStringLiteral("_X"), false},
        {QStringLiteral("x' or '1'='1"), false}, // a value, never SQL
    };
    for (const Caso& c : casos) {
        if (!c.nome.isEmpty())
            gravar(dm.ArquivoIni, Chaves::NomeBancoTarvelon, c.nome);
        // The count runs on through the loop, so a case is judged by the difference it makes.
        const int antes = importacoes;
        EXPECT_EQ(dm.IntegraTarvelon(), c.achou) << c.nome.toStdString();
        EXPECT_EQ(importacoes - antes, c.achou ? 1 : 0) << c.nome.toStdString();
    }

    // Oracle has no database to look for: the HR login's tables are always tried.
    gravar(dm.ArquivoIni, Chaves::NomeBancoTarvelon, QStringLiteral("nenhum"));
    Globais::TipoBanco = TiposBanco::Oracle;
    EXPECT_TRUE(dm.IntegraTarvelon());
    // One call came from the matching name and one from Oracle.
    EXPECT_EQ(importacoes, 2);
    Globais::TipoBanco = TiposBanco::MySQL;
}
