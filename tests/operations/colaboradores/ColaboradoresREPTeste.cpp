/*
 * Builds the database rows, data module and global state that tests around a clock's employee list
 * start from, and puts the globals back afterwards. SetUp empties the tables, opens a TdmDados
 * with the suite's connection parameters, publishes it as dmDados, then inserts the clock, the
 * companies, the department and the employees. The insert helpers write through the suite's
 * connection, while dm reads through a connection of its own. Keys and matriculas are kept in maps
 * by employee name, so an employee has to be inserted before another helper refers to that name.
 */
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/db/MotorBanco.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <tuple>

void ColaboradoresREPTeste::SetUp()
{
    // Rows that link or belong to others go before tbcolaborador, tbdepto, tbempresa and
    // tbcoletor, so no delete leaves a link pointing at a parent already gone.
    for (const char* tabela :
         {"tbcolabrep", "tbcolabcoletor", "tbcolabcoletorbloq", "tbdeptocoletor", "tbempresarep",
          "tbreferencia", "tbdigitais", "tbcolaborador", "tbdepto", "tbempresa", "tbconfighexa", "tbcoletor"})
        banco().executar(QStringLiteral("delete from ") + QString::fromUtf8(tabela));
    ASSERT_TRUE(pasta.isValid());
    // The old folder is saved before it is replaced, for TearDown. QTemporaryDir::path() ends
    // without a separator, so the slash is added here.
    pastaSistemaAnterior_ = Globais::PastaSistema;
    Globais::PastaSistema = pasta.path() + QLatin1Char('/');
    Globais::DadosComando.clear();

    // A connection name of its own keeps this module's connection apart from the suite's, though
    // both use the same parameters.
    dm = std::make_unique<TdmDados>(QStringLiteral("ConexaoBD_colaboradores"));
    dm->ArquivoIni = IniFile(pasta.filePath(QStringLiteral("sistema.ini")));
    dm->ConexaoBD.configura(banco().parametros());
    ASSERT_TRUE(dm->ConexaoBD.abre()) << dm->ConexaoBD.ultimoErro().toStdString();
    // Published only once the connection is open. dmDados does not own the module: dm does.
    dmDados = dm.get();

    idRelogio = insereRelogio(QStringLiteral("PRISMA"));
    idEmpresa = insereEmpresa(QStringLiteral("EMPRESA DO RELOGIO"));
    idOutra = insereEmpresa(QStringLiteral("OUTRA EMPRESA"));
    insere(QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (:pe, :pc)"),
           {{QStringLiteral("pe"), idEmpresa}, {QStringLiteral("pc"), idRelogio}});
    // Run here and not through insere(), because the new key has to be read from the same query
    // object.
    QSqlQuery q(conexao());
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tbdepto (nomedepto) values ('DEPTO DO RELOGIO')")))
        << q.lastError().text().toStdString();
    const int idDepto = q.lastInsertId().toInt();
    insere(QStringLiteral("insert into tbdeptocoletor (iddepto, idcoletor) values (:pd, :pc)"),
           {{QStringLiteral("pd"), idDepto}, {QStringLiteral("pc"), idRelogio}});

    // A table name cannot be a bound value, so it is put into the text. Both tables used take the
    // same two keys, hence one helper for authorising and for suspending; other columns keep the
    // schema's default. An unknown name would give key 0.
    const auto autoriza = [this](const char* tabela, const QString& nome) {
        insere(QStringLiteral("insert into %1 (idcolaborador, idcoletor) values (:pi, :pc)")
                   .arg(QString::fromUtf8(tabela)),
               {{QStringLiteral("pi"), ids.value(nome)}, {QStringLiteral("pc"), idRelogio}});
    };
    // The order of these inserts sets the matriculas: ANA gets number 1, BRUNO 2, up to ZERO with
    // 13. An employee added in the middle shifts all those after it.
    insereColaborador(QStringLiteral("ANA"), idEmpresa, QStringLiteral("10000000016"),
                      QStringLiteral("30000000116"), QStringLiteral("0A1B2C"));
    insereColaborador(QStringLiteral("BRUNO"), idEmpresa, QStringLiteral("10000000024"),
                      QStringLiteral("30000000205"));
    noRelogio(QStringLiteral("10000000024"), idRelogio);
    autoriza("tbcolabcoletor", QStringLiteral("BRUNO"));
    insereColaborador(QStringLiteral("CARLA"), idOutra, QStringLiteral("10000000032"),
                      QStringLiteral("30000000388"));
    autoriza("tbcolabcoletor", QStringLiteral("CARLA"));
    insereColaborador(QStringLiteral("DANIEL"), idEmpresa, QStringLiteral("10000000040"),
                      QStringLiteral("30000000469"));
    noRelogio(QStringLiteral("10000000040"), idRelogio);
    autoriza("tbcolabcoletorbloq", QStringLiteral("DANIEL"));
    insereColaborador(QStringLiteral("EDU"), idEmpresa, QStringLiteral("10000000059"),
                      QStringLiteral("30000000540"));
    autoriza("tbcolabcoletorbloq", QStringLiteral("EDU"));
    insereColaborador(QStringLiteral("FABIO"), idEmpresa, QStringLiteral("10000000067"),
                      QStringLiteral("30000000620"), {}, QStringLiteral("S"));
    noRelogio(QStringLiteral("10000000067"), idRelogio);
    // His company is not linked to the clock, so the department is his only tie to it.
    insereColaborador(QStringLiteral("HELIO"), idOutra, QStringLiteral("10000000075"),
                      QStringLiteral("30000000701"), {}, QStringLiteral("N"), idDepto);
    insereColaborador(QStringLiteral("JOAO"), idOutra, QStringLiteral("10000000083"),
                      QStringLiteral("30000000892"));
    noRelogio(QStringLiteral("10000000083"), idRelogio);
    insereColaborador(QStringLiteral("KATIA"), idEmpresa, QStringLiteral("10000000091"), {});
    insereColaborador(QStringLiteral("LUIS"), idEmpresa, QStringLiteral("10000000105"),
                      QStringLiteral("30000001007"), QStringLiteral("ZZ1234"));
    insereColaborador(QStringLiteral("MARIA 50% SILVA"), idEmpresa, QStringLiteral("10000000113"),
                      QStringLiteral("30000001198"));
    insereColaborador(QStringLiteral("MARIA 500"), idEmpresa, QStringLiteral("10000000121"),
                      QStringLiteral("30000001279"));
    insereColaborador(QStringLiteral("ZERO"), idOutra, QStringLiteral("000000000000"),
                      QStringLiteral("30000001350"));
    noRelogio(QStringLiteral("000000000000"), idRelogio);
    noRelogio(QStringLiteral("99999999999"), idRelogio);
}

// As wide as the padded matriculas of insereColaborador, and far above the running numbers, so it
// meets none of them.
const QString ColaboradoresREPTeste::MatriculaComum = QStringLiteral("00000000000000000777");

void ColaboradoresREPTeste::cadastraMesmaMatricula()
{
    for (const auto& [nome, empresa, pis, cpf, codigo] :
         {std::tuple{QStringLiteral("OUTRA"), idOutra, QStringLiteral("010000000202"),
                     QStringLiteral("30000001511"), QStringLiteral("111")},
          std::tuple{QStringLiteral("ZELIA"), idEmpresa, QStringLiteral("010000000300"),
                     QStringLiteral("30000001600"), QStringLiteral("222")}}) {
        // Inserted with a running matricula first (14 for OUTRA, 15 for ZELIA when called right
        // after SetUp), which the update then replaces.
        const int id = insereColaborador(nome, empresa, pis, cpf);
        insere(QStringLiteral("update tbcolaborador set matricula = :pm where idcolaborador = :pi"),
               {{QStringLiteral("pm"), MatriculaComum}, {QStringLiteral("pi"), id}});
        insere(QStringLiteral("insert into tbreferencia (idcolaborador, codigoref) values (:pi, :pc)"),
               {{QStringLiteral("pi"), id}, {QStringLiteral("pc"), codigo}});
        // Replaces the entry insereColaborador made, so matricula() returns what is stored and the
        // map's size, which gives the next number, stays the same.
        matriculas.insert(nome, MatriculaComum);
    }
}

void ColaboradoresREPTeste::TearDown()
{
    // Cleared before the module is destroyed, so the global never points at a dead object.
    dmDados = nullptr;
    dm.reset();
    Globais::DadosComando.clear();
    Globais::PastaSistema = pastaSistemaAnterior_;
}

// Runs any statement with named values, updates too. The map's keys come without the colon, which
// is added at binding. A failed ASSERT_ leaves only this function: the caller goes on, with the
// failure recorded.
void ColaboradoresREPTeste::insere(const QString& sql, const QMap<QString, QVariant>& valores)
{
    QSqlQuery q(conexao());
    q.prepare(sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        q.bindValue(u':' + it.key(), it.value());
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

void ColaboradoresREPTeste::digital(const QString& nome, const QString& modelo, const QByteArray& texto,
                                    int dedo)
{
    insere(QStringLiteral("insert into tbdigitais (digital, idcolaborador, tipoequipamento, dedo) values "
                          "(:pd, :pi, :pm, :pdedo)"),
           {{QStringLiteral("pd"), texto},
            {QStringLiteral("pi"), ids.value(nome)},
            {QStringLiteral("pm"), modelo},
            {QStringLiteral("pdedo"), dedo}});
}

// A non-empty portaTexto wins over porta, so a test can store a port that is not a number;
// otherwise 3000 is stored as "3000".
int ColaboradoresREPTeste::insereRelogio(const QString& modelo, int porta, const QString& portaTexto)
{
    QSqlQuery q(conexao());
    q.prepare(QStringLiteral(
        "insert into tbcoletor (descricao, tipoequipamento, ip, portaip, loginhexa, senhahexa, ativo, "
        "filtramesmaempresa) values (:pdescricao, :pmodelo, '127.0.0.1', :pporta, 'rep', '1234', 'S', '')"));
    q.bindValue(QStringLiteral(":pdescricao"), QStringLiteral("RELOGIO ") + modelo);
    q.bindValue(QStringLiteral(":pmodelo"), modelo);
    q.bindValue(QStringLiteral(":pporta"), portaTexto.isEmpty() ? QString::number(porta) : portaTexto);
    // EXPECT_ and not ASSERT_, which needs a function returning void. After a failed insert the
    // key returned is 0.
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q.lastInsertId().toInt();
}

// Each company gets the same cpfcnpj, so only the name and the key tell them apart.
int ColaboradoresREPTeste::insereEmpresa(const QString& razao)
{
    QSqlQuery q(conexao());
    q.prepare(QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, cei) values "
                             "(:prazao, 'J', '12345678000199', '')"));
    q.bindValue(QStringLiteral(":prazao"), razao);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q.lastInsertId().toInt();
}

int ColaboradoresREPTeste::insereColaborador(const QString& nome, int empresa, const QString& pis,
                                             const QString& cpf, const QString& proximidade,
                                             const QString& demitido, int idDepto)
{
    // The running number is the size of the map plus one: with 13 names it is 14, padded to 20
    // digits. A repeated name does not grow the map, so the employee after it would get the same
    // matricula again; names must be unique.
    const QString mat = QString::number(matriculas.size() + 1).rightJustified(20, u'0');
    QSqlQuery q(conexao());
    q.prepare(QStringLiteral(
        "insert into tbcolaborador (matricula, nome, usadigital, pis, idempresa, status, cpf, iddepto, "
        "demitido, "
        "proximidade) values (:pmat, :pnome, 'N', :ppis, :pempresa, 'INCLUIDO', :pcpf, :pdepto, :pdemitido, "
        ":pprox)"));
    q.bindValue(QStringLiteral(":pmat"), mat);
    q.bindValue(QStringLiteral(":pnome"), nome);
    q.bindValue(QStringLiteral(":ppis"), pis);
    q.bindValue(QStringLiteral(":pempresa"), empresa);
    q.bindValue(QStringLiteral(":pcpf"), cpf);
    // Department 0 stands for none and is stored as NULL.
    q.bindValue(QStringLiteral(":pdepto"), idDepto == 0 ? QVariant() : QVariant(idDepto));
    q.bindValue(QStringLiteral(":pdemitido"), demitido);
    q.bindValue(QStringLiteral(":pprox"), proximidade);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    const int id = q.lastInsertId().toInt();
    ids.insert(nome, id);
    matriculas.insert(nome, mat);
    return id;
}

// The row holds a PIS and no employee key, which is why it can exist for a PIS that no employee
// has. The clock's key is bound as text.
void ColaboradoresREPTeste::noRelogio(const QString& pis, int idColetor)
{
    insere(QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values (:ppis, :pc)"),
           {{QStringLiteral("ppis"), pis}, {QStringLiteral("pc"), QString::number(idColetor)}});
}

// The parameter has to be set before the dataset opens. idRelogio does not change, so
// linhasMarcadas still lists the clock of SetUp.
void ColaboradoresREPTeste::posiciona(int idColetor)
{
    dm->tbColetor->setParametro(QStringLiteral("pidcoletor"), idColetor);
    dm->tbColetor->abrir();
}

// Builds the list anew from the database at each call, so it shows rows changed since the last
// one. The loop works on copies: only the returned rows are ticked. The result is empty when the
// name is not listed.
QList<LinhaColaborador> ColaboradoresREPTeste::linhasMarcadas(const QString& nome) const
{
    ListaColaboradoresREP lista(dm->ConexaoBD.banco().connectionName(), *MotorBanco::para(TiposBanco::MySQL));
    lista.IdColetor = idRelogio;
    lista.MontaListaColaboradores();
    QList<LinhaColaborador> linhas;
    for (LinhaColaborador l : lista.Linhas()) {
        if (l.nome == nome) {
            l.marcado = true;
            linhas << l;
        }
    }
    return linhas;
}
