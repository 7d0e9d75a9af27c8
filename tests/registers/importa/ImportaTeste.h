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

    void cadastra(const QString& matricula, const QString& nome, const QString& pis, const QString& cpf,
                  int idEmpresa = 3) const
    {
        banco().executar(QStringLiteral("insert into tbcolaborador (matricula, nome, pis, cpf, usadigital, "
                                        "idempresa) values ('%1', '%2', '%3', '%4', 'S', %5)")
                             .arg(matricula.rightJustified(20, u'0'), nome, pis, cpf)
                             .arg(idEmpresa));
    }
    // ANA of company 1 and BIA of company 2, both of matricula 2, with their own PIS and CPF.
    void cadastraMesmaMatricula() const
    {
        cadastra(QStringLiteral("2"), QStringLiteral("ANA"), QStringLiteral("012345678900"),
                 QStringLiteral("11111111111"), 1);
        cadastra(QStringLiteral("2"), QStringLiteral("BIA"), QStringLiteral("012034567899"),
                 QStringLiteral("22222222222"), 2);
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
