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

    struct Caso
    {
        QString nome; // empty: the default "tarvelonport"
        bool achou;
    };
    const Caso casos[] = {
        {QString(), false},
        {banco().nome(), true},
        {banco().nome().toUpper() + QStringLiteral("_X"), false},
        {QStringLiteral("x' or '1'='1"), false}, // a value, never SQL
    };
    for (const Caso& c : casos) {
        if (!c.nome.isEmpty())
            gravar(dm.ArquivoIni, Chaves::NomeBancoTarvelon, c.nome);
        EXPECT_EQ(dm.IntegraTarvelon(), c.achou) << c.nome.toStdString();
    }

    gravar(dm.ArquivoIni, Chaves::NomeBancoTarvelon, banco().nome());
    Globais::TipoBanco = TiposBanco::Oracle; // no database is looked for
    EXPECT_FALSE(dm.IntegraTarvelon());
    Globais::TipoBanco = TiposBanco::MySQL;
}
