/*
 * Gives each test a database row and a data module that point at a fake clock on the local
 * machine. SetUp empties the tables, opens the module and inserts the tbcoletor row, whose key in
 * idColetor then ties the stored lines to the clock. Tests seed rows with the insert helpers, run
 * a command with executa, and compare what the tables hold with what the clock received or has in
 * memory.
 */
#include "tests/drivers/henry/prismaops/OperacoesPrismaTeste.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "drivers/afd/GravaRegistrosAFD.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

const QString OperacoesPrismaTeste::Local = QStringLiteral("127.0.0.1");

void OperacoesPrismaTeste::SetUp()
{
    // Tables whose rows refer to an employee or a collector come before tbcolaborador and
    // tbcoletor, so no row is left pointing at a deleted one.
    for (const char* tabela :
         {"tbafd", "tbdigitais", "tbcolabrep", "tbreferencia", "tbcolaborador", "tbcoletor"})
        banco().executar(QStringLiteral("delete from ") + QString::fromUtf8(tabela));
    // These globals outlive a test, so they are set again each time. Company 1 is also the one
    // insereColaborador writes.
    Globais::IdEmpresaAtual = 1;
    Globais::DadosComando.clear();

    dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_prismaops"));
    dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
    dm->ConexaoBD.configura(banco().parametros());
    ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
    // Set only once the connection is open. If an ASSERT above fails, the test body does not run
    // but TearDown still does, and it copes with a null pointer.
    dmDados = dm.get();

    QSqlQuery q(dm->banco());
    q.prepare(QStringLiteral("insert into tbcoletor (descricao, tipoequipamento, ip, portaip) values "
                             "('PRISMA TESTE', 'PRISMA', :pip, :pporta)"));
    q.bindValue(QStringLiteral(":pip"), Local);
    // The port is asked of the running fake, so the row leads to this test's own clock.
    q.bindValue(QStringLiteral(":pporta"), QString::number(relogio.porta()));
    ASSERT_TRUE(q.exec());
    idColetor = q.lastInsertId().toInt();
    // The parameter has to be in place before the dataset opens, or it would not stand on the row
    // just inserted.
    dm->tbColetor->setParametro(QStringLiteral("pidcoletor"), idColetor);
    dm->tbColetor->abrir();
}

void OperacoesPrismaTeste::TearDown()
{
    // The global does not own the module, so it is cleared first and never points at a destroyed
    // object.
    dmDados = nullptr;
    dm.reset();
    Globais::DadosComando.clear();
}

int OperacoesPrismaTeste::executa(TfmPrisma& janela, const QString& comando)
{
    // ListaOrigem is handed over at this point, so a test must fill it before calling. exec() then
    // returns only when the window closes.
    janela.AbreComunicacao(Local, relogio.porta(), comando, janela.ListaOrigem);
    return janela.exec();
}

QStringList OperacoesPrismaTeste::linhas(const QString& sql) const
{
    QSqlQuery q(conexao());
    // A failed query is reported without ending the test, and the result is then an empty list.
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QStringList resultado;
    while (q.next())
        resultado << q.value(0).toString();
    return resultado;
}

QList<QByteArray> OperacoesPrismaTeste::pedidos(qsizetype primeira) const
{
    QList<QByteArray> payloads;
    // Passing the number of requests counted before a run leaves only the requests of that run.
    for (const RelogioPrismaFake::Requisicao& r : relogio.requisicoes().mid(primeira))
        payloads.append(r.payload);
    return payloads;
}

int OperacoesPrismaTeste::insereColaborador(const QString& matricula, const QString& nome, const QString& pis,
                                            const QString& usaDigital)
{
    return insere(
        QStringLiteral("insert into tbcolaborador (matricula, nome, pis, usadigital, idempresa) values "
                       "(?, ?, ?, ?, 1)"),
        {matricula, nome, pis, usaDigital});
}

void OperacoesPrismaTeste::insereDigital(int idColaborador, int dedo, const QString& familia,
                                         const QByteArray& digital) const
{
    insere(QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) values "
                          "(?, ?, ?, ?)"),
           {idColaborador, dedo, familia, digital});
}

int OperacoesPrismaTeste::insere(const QString& sql, const QVariantList& valores) const
{
    QSqlQuery q(conexao());
    q.prepare(sql);
    // Values are bound by position, so their order must match the question marks in `sql`.
    for (const QVariant& valor : valores)
        q.addBindValue(valor);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q.lastInsertId().toInt();
}

QList<QByteArray> OperacoesPrismaTeste::armazenadas() const
{
    return LinhasArmazenadas(conexao(), idColetor);
}

QList<QByteArray> OperacoesPrismaTeste::doRelogio(int de, int ate) const
{
    QList<QByteArray> linhas;
    for (int nsr = de; nsr <= ate; ++nsr)
        linhas.append(relogio.memoria.registros.value(nsr));
    return linhas;
}
