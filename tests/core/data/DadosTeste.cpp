#include "tests/core/data/DadosTeste.h"

#include "core/Globais.h"

#include <QSqlQuery>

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
    const ServidorTeste& s = banco().servidor();
    ParametrosConexao p;
    p.tipoBanco = TiposBanco::MySQL;
    p.host = s.host;
    p.porta = s.porta;
    p.banco = banco().nome();
    p.usuario = s.usuario;
    p.senha = s.senha;
    dm->ConexaoBD.configura(p);
    ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
}

void DadosTeste::TearDown()
{
    dm.reset();
}

QStringList DadosTeste::linhas(const QString& sql) const
{
    QSqlQuery q(conexao());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QStringList resultado;
    while (q.next())
        resultado << q.value(0).toString();
    return resultado;
}
