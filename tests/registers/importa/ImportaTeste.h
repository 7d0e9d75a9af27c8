#pragma once

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "tests/support/EsquemaTeste.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A data module on the suite's database with its own sistema.ini, no employees, and
// the current company 7.
class ImportaTeste : public TesteComEsquema
{
protected:
    void SetUp() override
    {
        for (const char* tabela : {"tbcolabrep", "tbcolaborador"})
            banco().executar(QStringLiteral("delete from ") + QString::fromUtf8(tabela));
        Globais::IdEmpresaAtual = 7;
        dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_importa"));
        dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
        dm->ConexaoBD.configura(banco().parametros());
        ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
    }
    void TearDown() override { dm.reset(); }

    void cadastra(const QString& matricula, const QString& nome, const QString& pis, const QString& cpf) const
    {
        banco().executar(QStringLiteral("insert into tbcolaborador (matricula, nome, pis, cpf, usadigital, "
                                        "idempresa) values ('%1', '%2', '%3', '%4', 'S', 3)")
                             .arg(matricula.rightJustified(20, u'0'), nome, pis, cpf));
    }
    // Every employee as "matricula|nome|pis|cpf|usadigital|status|idempresa", by matricula;
    // "-" for null (an empty value is stored as null).
    QStringList colaboradores() const
    {
        return banco().linhas(QStringLiteral(
            "select concat_ws('|', matricula, nome, ifnull(pis, '-'), ifnull(cpf, '-'), usadigital, "
            "ifnull(status, '-'), idempresa) from tbcolaborador order by matricula, idcolaborador"));
    }
    QString arquivo(const QByteArray& conteudo) const
    {
        const QString caminho = pasta.filePath(QStringLiteral("colaboradores.txt"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return caminho;
    }

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
};

// A line of fields of these widths, each filled with blanks on the right.
inline QString LinhaFixa(std::initializer_list<std::pair<QString, int>> campos)
{
    QString linha;
    for (const auto& [valor, largura] : campos)
        linha += valor.leftJustified(largura);
    return linha;
}
