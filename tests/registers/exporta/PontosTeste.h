/*
 * Prepares the database and the globals shared by the tests of punch export. SetUp empties the
 * tables, inserts the company, department, clocks and employees while keeping their ids, and then
 * opens the data module on the same database. Tests add their own rows afterwards with ponto and
 * linhaAfd, which depend on those ids. TearDown clears the global pointer to the module before
 * destroying it.
 */
#pragma once

#include "core/Globais.h"
#include "core/data/TdmDados.h"
#include "tests/support/EsquemaTeste.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// A company "E1" with department "D7", the 7X clock "3" and the AFD clock "12"; Ana
// ("…12345"), Bruno ("…12345678") and Carla, who shares Ana's PIS. The data module is
// open on the test database for the lookup lists.
class PontosTeste : public TesteComEsquema
{
protected:
    // Twenty digits each, zeros on the left. In text order they run Carla, Ana, Bruno, and the
    // tests that pick a row from the employee list count on that.
    static inline const QString MatriculaAna = QStringLiteral("00000000000000012345");
    static inline const QString MatriculaBruno = QStringLiteral("00000000000012345678");
    static inline const QString MatriculaCarla = QStringLiteral("00000000000000000777");
    static inline const QString PisAna = QStringLiteral("012345678901");
    static inline const QString PisBruno = QStringLiteral("098765432109");

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // Rows that hold ids of others go first: punches and employees before departments and
        // clocks, the company last.
        for (const char* tabela : {"tbregistro", "tbafd", "tbcolaborador", "tbdepto", "tbempresarep", "tbcoletor",
                                   "tbempresa"})
            banco().executar(QStringLiteral("delete from ") + QString::fromUtf8(tabela));
        empresa = insere(QStringLiteral("insert into tbempresa (razaosocial, cpfcnpj, cei, codigoempresa) "
                                        "values (?, ?, ?, ?)"),
                         {QStringLiteral("EMPRESA UM"), QStringLiteral("11111111000191"), QString(),
                          QStringLiteral("E1")});
        depto = insere(QStringLiteral("insert into tbdepto (idempresa, nomedepto, codigoexporta) values (?, ?, ?)"),
                       {empresa, QStringLiteral("PRODUCAO"), QStringLiteral("D7")});
        // The two clocks share this statement; the values follow the order description, equipment
        // type, code.
        const QString coletor =
            QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, codigocoletor, ativo) "
                           "values (?, ?, ?, 'S')");
        relogio7x = insere(coletor, {QStringLiteral("PORTARIA 7X"), QStringLiteral("7X"), QStringLiteral("3")});
        relogioAfd = insere(coletor, {QStringLiteral("PRISMA FABRICA"), QStringLiteral("PRISMA"), QStringLiteral("12")});
        const QString colaborador =
            QStringLiteral("insert into tbcolaborador (matricula, nome, pis, idempresa) values (?, ?, ?, ?)");
        ana = insere(colaborador, {MatriculaAna, QStringLiteral("ANA"), PisAna, empresa});
        bruno = insere(colaborador, {MatriculaBruno, QStringLiteral("BRUNO"), PisBruno, empresa});
        carla = insere(colaborador, {MatriculaCarla, QStringLiteral("CARLA"), PisAna, empresa});

        // Set before the data module is created, so that no value left by another test reaches it.
        Globais::TipoBanco = TiposBanco::MySQL;
        Globais::SufixoNoLock.clear();
        Globais::AcessoTodasEmpresas = true;
        Globais::IdEmpresaAtual = empresa;
        dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_exporta"));
        // The settings file lies in the temporary folder, away from any real one.
        dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
        dm->ConexaoBD.configura(banco().parametros());
        ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
        // The global pointer does not own the module; `dm` does.
        dmDados = dm.get();
    }

    void TearDown() override
    {
        // Cleared first, so the global is not left pointing at a destroyed module.
        dmDados = nullptr;
        dm.reset();
    }

    // Binds the values by position and returns the new row's id. A failed statement is reported
    // with its error, but the test goes on.
    int insere(const QString& sql, const QVariantList& valores) const
    {
        QSqlQuery q(conexao());
        q.prepare(sql);
        for (const QVariant& v : valores)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toInt();
    }

    // A punch of the employee (0: none, empty matricula) on the clock (0: none); the
    // company and department go with a known employee.
    void ponto(int colaborador, const QDateTime& quando, int relogio) const
    {
        const QString matricula = colaborador == ana     ? MatriculaAna
                                  : colaborador == bruno ? MatriculaBruno
                                  : colaborador == carla ? MatriculaCarla
                                                         : QString(QLatin1String(""));
        // Turns 0 into a null of type int, so that a missing clock or employee is stored as NULL
        // and not as an id 0.
        const auto id = [](int valor) { return valor > 0 ? QVariant(valor) : QVariant(QMetaType::fromType<int>()); };
        insere(QStringLiteral("insert into tbregistro (idcoletor, iddepto, idempresa, idcolaborador, matricula, "
                              "datahora) values (?, ?, ?, ?, ?, ?)"),
               {id(relogio), id(colaborador > 0 ? depto : 0), id(colaborador > 0 ? empresa : 0), id(colaborador),
                matricula, quando});
    }

    // Stores the line under the AFD clock. The number is given twice, in its own column and at the
    // start of the text, and the caller keeps both equal.
    void linhaAfd(int nsr, const QString& conteudo) const
    {
        insere(QStringLiteral("insert into tbafd (idcoletor, nsr, conteudo) values (?, ?, ?)"),
               {relogioAfd, nsr, conteudo});
    }

    QTemporaryDir pasta;
    std::unique_ptr<TdmDados> dm;
    // Zero until SetUp fills them; ponto also reads 0 as none.
    int empresa = 0, depto = 0, relogio7x = 0, relogioAfd = 0, ana = 0, bruno = 0, carla = 0;
};
