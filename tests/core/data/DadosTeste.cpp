/*
 * Gives each test emptied tables, fixed company and user globals, and an open data module on the
 * test database. The connection is configured before it is opened, and TearDown destroys the
 * module.
 */
#include "tests/core/data/DadosTeste.h"

#include "core/Globais.h"

void DadosTeste::SetUp()
{
    for (const char* tabela :
         {"tbdigitais", "tbcolabrep", "tbcolabcoletor", "tbcolabcoletorbloq", "tbcolabstatus", "tbmsgfuncs",
          "tbreferencia", "tbcolaborador", "tbempresarep", "tbempresa", "tbagendamonitora", "tbferiados",
          "tbdepto", "tbccusto", "tbagendaexporta", "tbregistro", "tbmemoriarep"})
        banco().executar(QStringLiteral("delete from ") + QString::fromUtf8(tabela));
    Globais::IdEmpresaAtual = 7;
    Globais::LoginUsuario = QStringLiteral("operador");

    dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_teste"));
    dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
    dm->ConexaoBD.configura(banco().parametros());
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a closed
    // connection.
    ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
}

void DadosTeste::TearDown()
{
    dm.reset();
}

QStringList DadosTeste::linhas(const QString& sql) const
{
    return banco().linhas(sql);
}
