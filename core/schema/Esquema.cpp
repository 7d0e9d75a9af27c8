/*
 * Declares the database schema once and derives the SQL for each engine from it. declaracao()
 * builds the tables from Coluna and Tabela values whose chained modifiers return altered copies;
 * Tabelas() keeps the result, and tabela(), coluna() and indice() look names up and throw on one
 * that is not declared. Types are written in MySQL's form, and MotorBanco gives the engine's own.
 * Step numbers on tables and columns separate what ScriptCriacao makes in a new database from what
 * the upgrade steps add later.
 */
#include "core/schema/Esquema.h"

#include "core/schema/Gatilhos.h"
#include "core/util/Erros.h"
#include "core/util/SenhaHash.h"

#include <QRegularExpression>

namespace Esquema {

// The type given here is the base from which tipoEm works out the engine's type. It may be empty,
// as in the declaration of tbcolaborador.idsetor, when soSqlServer follows and supplies the type.
Coluna::Coluna(QString nome, QString tipoMySql) : nome_(std::move(nome))
{
    declaracao_.tipo = std::move(tipoMySql);
}

// Like the other modifiers it is const and hands back a changed Coluna, so the result has to be
// used: calling it on a named column and dropping the result changes nothing. This mark is the
// general one; nuloSqlServer and naoNuloSqlServer set SQL Server apart from it.
Coluna Coluna::naoNulo() const
{
    return com(&DeclaracaoColuna::naoNulo, true);
}

// Marks a key that the database numbers itself. In the declarations it sits on the sole column of
// a primary key, and MySQL insists that such a column be a key, so taking it out of the table's
// key list would make the create statement fail there. Inserts can then leave the column out, as
// the tbmsgpadrao row in ScriptCriacao does.
Coluna Coluna::autoNumero() const
{
    return com(&DeclaracaoColuna::autoNumero, true);
}

// Takes the numbering away on SQL Server while autoNumero still holds for the other engines.
// tbbackupafd, tbfuncao, tbsecao and tbsetor are declared this way, and their key is not null, so
// an insert on SQL Server has to bring its own key value.
Coluna Coluna::semIdentidadeSqlServer() const
{
    return com(&DeclaracaoColuna::identidadeSqlServer, false);
}

// Allows nulls on SQL Server in a column that is not null elsewhere. tbcolabstatus.idcolaborador
// needs it together with chaveSqlServer on the same table: SQL Server takes no nullable column
// into a primary key, so the key there is data alone.
Coluna Coluna::nuloSqlServer() const
{
    // The field is an optional, which keeps an explicit false apart from a column that says
    // nothing about SQL Server.
    return com(&DeclaracaoColuna::naoNuloSqlServer, std::optional<bool>(false));
}

// The opposite exception: tbescalaloja.status carries no general naoNulo but must be filled on SQL
// Server, so code that writes the row has to give a status even if another engine would accept
// null.
Coluna Coluna::naoNuloSqlServer() const
{
    return com(&DeclaracaoColuna::naoNuloSqlServer, std::optional<bool>(true));
}

// Gives SQL Server a type of its own where the MySQL one does not exist there or differs. The enum
// of tbagendamento.status becomes varchar(9), just enough for EXECUTADO with its nine letters; a
// longer value added to the enum needs a wider type here too. The base type stays as it was for
// the other engines.
Coluna Coluna::sqlServer(const QString& tipo) const
{
    return com(&DeclaracaoColuna::tipoSqlServer, tipo);
}

// Makes a column for SQL Server alone, such as tbafd.exportado. It works by leaving the base type
// empty: tipoEm then has nothing to give on an engine that goes by the base type, existeEm answers
// false and sqlCriacao passes the column over.
Coluna Coluna::soSqlServer(const QString& tipo) const
{
    Coluna c = sqlServer(tipo);
    // Clears a base type given to the constructor; without this the column would also appear on
    // the other engines.
    c.declaracao_.tipo.clear();
    return c;
}

// Names the upgrade step that adds the column to a table already in use.
// tbcolaborador.proximidades has 13: a new tbcolaborador is created without it and step 13 adds
// it. The number has to match a step in AtualizaVersaoBanco.cpp that really adds the column,
// because with the number alone the column would be left out of the create statement and not be
// added afterwards.
Coluna Coluna::passo(int numero) const
{
    Coluna c = *this;
    c.passo_ = numero;
    return c;
}

// Keeps the type a column had when its table was first made, for a column widened since.
// tbconfighexa.modelo is created as varchar(1) in step 6 and step 11 alters it to the declared
// varchar(20). The text goes into the create statement as it stands, without the engine's
// translation, so it must be valid on every engine that gets the table.
Coluna Coluna::criadaComo(const QString& tipo) const
{
    Coluna c = *this;
    c.tipoCriacao_ = tipo;
    return c;
}

// A column exists on an engine exactly when it has a type there, so there is no separate flag to
// keep in agreement with the types.
bool Coluna::existeEm(int tipoBanco) const
{
    return !tipoEm(tipoBanco).isEmpty();
}

// The engine's type for the declaration, without the restrictions. The result is empty for a
// column the engine does not have; definicao does not test for that, so existeEm has to be asked
// first where a column may be absent, as sqlCriacao does.
QString Coluna::tipoEm(int tipoBanco) const
{
    return MotorBanco::exige(tipoBanco).tipoColuna(declaracao_);
}

// Builds the text that create, add and alter statements share: name, type, restrictions. The flag
// matters just for a column with a creation type: tbconfighexa.vel_serial gives varchar(1) with it
// and, on MySQL, varchar(6) without it. The upgrade step that widens such a column therefore has
// to ask without the flag, or it would restate the old width.
QString Coluna::definicao(int tipoBanco, bool naCriacaoDaTabela) const
{
    const MotorBanco& motor = MotorBanco::exige(tipoBanco);
    const QString tipo =
        naCriacaoDaTabela && !tipoCriacao_.isEmpty() ? tipoCriacao_ : motor.tipoColuna(declaracao_);
    // No space is put between the type and the restrictions, so restricoesColuna has to begin its
    // text with one when it returns any.
    return nome_ + u' ' + tipo + motor.restricoesColuna(declaracao_);
}

// The key is a list of column names in key order. It may be empty, as for tbsirene and
// tbagendamonitorarep, and sqlCriacao then writes no primary key. The names are not compared with
// the columns here, so a misspelt key name comes to light when the database refuses the statement.
Tabela::Tabela(QString nome, QStringList chave, QList<Coluna> colunas)
    : nome_(std::move(nome)), chave_(std::move(chave)), colunas_(std::move(colunas))
{
}

// The number has two effects. ScriptCriacao leaves the table out, since it takes tables of step 0,
// and sqlCriacao uses the number as the limit for the columns it includes. The step named here has
// to create the table, as step 6 does for tbconfighexa; tbversao, with number 1, is created by the
// Versao class instead.
Tabela Tabela::criadaNoPasso(int numero) const
{
    return com(&Tabela::passo_, numero);
}

// Restricts the table to engines for which temItensSoMySql holds; tmprel01 is declared this way.
// It affects what existeEm answers and does not stop sqlCriacao from producing a statement if it
// is asked directly.
Tabela Tabela::soMySql() const
{
    return com(&Tabela::soMySql_, true);
}

// Replaces the key on SQL Server while the list given to the constructor serves the other engines.
// For tbcolabstatus that means idcolaborador and data in general, but data alone on SQL Server,
// where two employees cannot have a row with the same date and time.
Tabela Tabela::chaveSqlServer(const QStringList& chave) const
{
    // An optional again, so that an explicitly empty key differs from no exception at all.
    return com(&Tabela::chaveSqlServer_, std::optional<QStringList>(chave));
}

// A table without the restriction exists everywhere, and the short circuit then answers without
// looking the engine up.
bool Tabela::existeEm(int tipoBanco) const
{
    return !soMySql_ || MotorBanco::exige(tipoBanco).temItensSoMySql();
}

// Both keys go to the engine, which picks the one that applies, so the choice between them is made
// in one place for sqlCriacao and for other callers.
QStringList Tabela::chave(int tipoBanco) const
{
    return MotorBanco::exige(tipoBanco).chavePrimaria(chave_, chaveSqlServer_);
}

// Finds a column by its exact name, upper and lower case included; the declared names are in lower
// case. An unknown name throws instead of giving an empty column, so a misspelling in an upgrade
// step stops there and does not turn into faulty SQL. The reference points into this table's own
// list and must not outlive the table.
const Coluna& Tabela::coluna(const QString& nome) const
{
    for (const Coluna& c : colunas_) {
        if (c.nome() == nome)
            return c;
    }
    throw ErroSistema(QStringLiteral("Coluna %1.%2 não declarada").arg(nome_, nome));
}

// Writes the create statement for the table as it stood at its own step. For tbafd, which belongs
// to step 0, MySQL gets idcoletor, nsr, conteudo and datahoracoleta: entrega waits for step 20 and
// exportado has no type there. It does not ask whether the table itself exists on the engine;
// ScriptCriacao checks that before calling.
QString Tabela::sqlCriacao(int tipoBanco) const
{
    QStringList partes;
    for (const Coluna& c : colunas_) {
        // Both conditions matter. The first skips a column without a type on this engine; the
        // second skips one added after the table was made. In tbconfighexa, made in step 6,
        // versao_produto has step 14, and 14 <= 6 is false, so it is left for its own step.
        if (c.existeEm(tipoBanco) && c.passoDeInclusao() <= passo_)
            partes << c.definicao(tipoBanco, true);
    }
    // The key clause becomes one more comma-separated part, placed after the columns it refers to.
    // Without a key nothing is added, which avoids an empty clause that the database would reject.
    if (const QStringList chaves = chave(tipoBanco); !chaves.isEmpty())
        partes << MotorBanco::exige(tipoBanco).sqlChavePrimaria(nome_, chaves);
    return QStringLiteral("create table %1 (%2)").arg(nome_, partes.join(QStringLiteral(", ")));
}

// The one list of the permission columns of tbgrupousuario. Its order is neither numeric nor
// alphabetical (m17 stands before m15) and becomes the column order of the created table, so look
// columns up by name, not by position. A name added here reaches new databases through the create
// statement; an existing one needs an upgrade step that adds the column.
const QStringList& ColunasDePermissao()
{
    static const QStringList colunas = {
        QStringLiteral("m1"),   QStringLiteral("m11"),  QStringLiteral("m12"),  QStringLiteral("m13"),
        QStringLiteral("m14"),  QStringLiteral("m17"),  QStringLiteral("m15"),  QStringLiteral("m151"),
        QStringLiteral("m152"), QStringLiteral("m18"),  QStringLiteral("m19"),  QStringLiteral("m16"),
        QStringLiteral("m110"), QStringLiteral("m111"), QStringLiteral("m2"),   QStringLiteral("m21"),
        QStringLiteral("m22"),  QStringLiteral("m23"),  QStringLiteral("m24"),  QStringLiteral("m25"),
        QStringLiteral("m4"),   QStringLiteral("m41"),  QStringLiteral("m42"),  QStringLiteral("m43"),
        QStringLiteral("m3"),   QStringLiteral("m31"),  QStringLiteral("m32"),  QStringLiteral("m33"),
        QStringLiteral("m34"),  QStringLiteral("m35"),  QStringLiteral("m36"),  QStringLiteral("m37"),
        QStringLiteral("m38"),  QStringLiteral("m39"),  QStringLiteral("m310"), QStringLiteral("m311"),
        QStringLiteral("m312")};
    return colunas;
}

namespace {

// Gives each permission name the same nullable char(1) column. The declaration of tbgrupousuario
// appends the result to its two fixed columns, so the names are not typed a second time there;
// that is also why it spells out QList<Coluna> before the braces, as a bare brace list cannot be
// an operand of +.
QList<Coluna> colunasDePermissao()
{
    QList<Coluna> colunas;
    for (const QString& nome : ColunasDePermissao())
        colunas << Coluna(nome, QStringLiteral("char(1)"));
    return colunas;
}

// The schema itself, rebuilt on each call; Tabelas() calls it once and keeps the result. What
// stands here describes the latest form of a column, with passo, criadaComo and criadaNoPasso
// recording how it got there. A change to an existing table reaches databases in use just through
// a step in AtualizaVersaoBanco.cpp, so the declaration and the step have to be changed together.
QList<Tabela> declaracao()
{
    // The width comes from the hash code, so tbpermisso.senha holds the longest hash it allows. A
    // new database has this width from the start, while an older one gets it in step 15, which
    // reads this same declaration; a larger TamanhoMaximo later would need a further step for
    // databases already past 15.
    const QString TipoSenha = QStringLiteral("varchar(%1)").arg(SenhaHash::TamanhoMaximo);
    // The order of the tables is the order in which ScriptCriacao creates them, but no table
    // depends on an earlier one: a create statement holds columns and a primary key, and the one
    // foreign key is added by a separate statement after them all. A new table can therefore stand
    // next to the ones it belongs with. It needs criadaNoPasso unless databases already in use
    // have it.
    return {
        Tabela("tbempresa", {"idempresa"},
               {
                   Coluna("idempresa", "int").naoNulo().autoNumero(),
                   Coluna("razaosocial", "varchar(150)"),
                   Coluna("tipopessoafj", "enum('F','J')").sqlServer("char(1)"),
                   Coluna("cpfcnpj", "varchar(14)"),
                   Coluna("cei", "varchar(12)"),
                   Coluna("localtrabalho", "varchar(100)"),
                   Coluna("codigoempresa", "varchar(20)"),
               }),
        Tabela("tbempresarep", {"idempresa", "idcoletor"},
               {
                   Coluna("idempresa", "int").naoNulo(),
                   Coluna("idcoletor", "int").naoNulo(),
               }),
        Tabela(
            "tbcolaborador", {"idcolaborador"},
            {
                Coluna("idcolaborador", "int").naoNulo().autoNumero(),
                Coluna("matricula", "char(20)"),
                Coluna("nome", "char(50)"),
                Coluna("tipo", "char(1)"),
                Coluna("acesso", "int"),
                Coluna("periodobloqueio", "char(1)"),
                Coluna("bloqueioini", "date"),
                Coluna("bloqueiofim", "date"),
                Coluna("rele1", "char(1)"),
                Coluna("rele2", "char(1)"),
                Coluna("rele3", "char(1)"),
                Coluna("horario", "int"),
                Coluna("usadigital", "char(1)"),
                Coluna("pis", "varchar(12)"),
                Coluna("idempresa", "int"),
                Coluna("status", "enum('INCLUIDO','ALTERADO','EXCLUIDO','BROWSE')").sqlServer("varchar(9)"),
                Coluna("cpf", "varchar(20)"),
                Coluna("idccusto", "int"),
                Coluna("idfuncao", "int"),
                Coluna("iddepto", "int"),
                Coluna("idunidade", "int"),
                Coluna("demitido", "char(1)").sqlServer("varchar(1)"),
                Coluna("codigo", "varchar(6)").sqlServer("varchar(20)"),
                Coluna("proximidade", "varchar(10)"),
                Coluna("verificainatividade", "char(1)"),
                Coluna("substituirdigital", "varchar(1)"),
                Coluna("idsetor", {}).soSqlServer("int"),
                Coluna("idsecao", {}).soSqlServer("int"),
                Coluna("proximidades", "varchar(20)").passo(13),
            }),
        Tabela("tbcolabrep", {"pis", "codigocoletor"},
               {
                   Coluna("pis", "varchar(12)").naoNulo(),
                   Coluna("codigocoletor", "varchar(20)").naoNulo(),
                   Coluna("demitido", "varchar(1)"),
                   Coluna("reenviadigital", "varchar(1)"),
                   Coluna("datahora", "datetime"),
                   Coluna("acaobiometria", "varchar(20)").passo(2),
                   Coluna("reenviar", "varchar(1)").passo(4),
                   Coluna("numenvio", "int").passo(8),
               }),
        Tabela("tbcolabcoletor", {"idcolaborador", "idcoletor"},
               {
                   Coluna("idcolaborador", "int").naoNulo(),
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("receberbiometria", "char(1)").passo(12),
               }),
        Tabela("tbcolabcoletorbloq", {"idcolaborador", "idcoletor"},
               {
                   Coluna("idcolaborador", "int").naoNulo(),
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("databloqueio", "datetime"),
                   Coluna("motivo", "varchar(100)"),
               }),
        Tabela("tbcolabstatus", {"idcolaborador", "data"},
               {
                   Coluna("idcolaborador", "int").naoNulo().nuloSqlServer(),
                   Coluna("data", "datetime").naoNulo(),
                   Coluna("status", "varchar(15)"),
               })
            .chaveSqlServer({"data"}),
        Tabela("tbdigitais", {"iddigital"},
               {
                   Coluna("iddigital", "int").naoNulo().autoNumero(),
                   Coluna("digital", "longblob").sqlServer("image"),
                   Coluna("idcolaborador", "int"),
                   Coluna("tipoequipamento", "varchar(6)"),
                   Coluna("dedo", "int"),
               }),
        Tabela("tbreferencia", {"idreferencia"},
               {
                   Coluna("idreferencia", "int").naoNulo().autoNumero(),
                   Coluna("idcolaborador", "int"),
                   Coluna("codigoref", "varchar(20)"),
               }),
        // The marks of the association by group before upgrade step 25, by matricula:
        // read only by that step.
        Tabela("tbselecao", {"login", "matricula"},
               {
                   Coluna("login", "varchar(20)").naoNulo(),
                   Coluna("matricula", "varchar(20)").naoNulo(),
               }),
        // The employees a login marked in the association by group.
        Tabela("tbselecaocolaborador", {"login", "idcolaborador"},
               {
                   Coluna("login", "varchar(20)").naoNulo(),
                   Coluna("idcolaborador", "int").naoNulo(),
               })
            .criadaNoPasso(25),
        Tabela("tbcoletor", {"idcoletor"},
               {
                   Coluna("idcoletor", "int").naoNulo().autoNumero(),
                   Coluna("descricao", "char(50)"),
                   Coluna("tipoequipamento", "varchar(9)"),
                   Coluna("placa", "int"),
                   Coluna("expansao", "char(1)"),
                   Coluna("tipocomunicacao", "char(1)"),
                   Coluna("modocom", "char(1)"),
                   Coluna("ip", "char(15)"),
                   Coluna("portaip", "char(5)"),
                   Coluna("com", "char(3)"), // the whole port number
                   Coluna("ipdinamico", "varchar(5)"),
                   Coluna("url", "varchar(200)"),
                   Coluna("velocidade", "int"),
                   Coluna("telefone", "char(30)"),
                   Coluna("numrel", "char(2)"),
                   Coluna("teclado", "char(1)"),
                   Coluna("leitor1", "char(1)"),
                   Coluna("leitor2", "char(1)"),
                   Coluna("leitor3", "char(1)"),
                   Coluna("rele1", "char(1)"),
                   Coluna("rele2", "char(1)"),
                   Coluna("rele3", "char(1)"),
                   Coluna("rele4", "char(1)"),
                   Coluna("rele5", "char(1)"),
                   Coluna("estado1", "char(1)"),
                   Coluna("estado2", "char(1)"),
                   Coluna("estado3", "char(1)"),
                   Coluna("estado4", "char(1)"),
                   Coluna("estado5", "char(1)"),
                   Coluna("temporele1", "char(5)"),
                   Coluna("temporele2", "char(5)"),
                   Coluna("temporele3", "char(5)"),
                   Coluna("temporele4", "char(5)"),
                   Coluna("temporele5", "char(5)"),
                   Coluna("ctrlacesso", "char(1)"),
                   Coluna("gravacaoreg", "char(1)"),
                   Coluna("antipassback", "char(1)"),
                   Coluna("modoentradasaida", "char(1)"),
                   Coluna("tempobloqueio", "char(2)"),
                   Coluna("revista", "char(1)"),
                   Coluna("porcentagemrevista", "char(3)"),
                   Coluna("letras", "char(1)"),
                   Coluna("padraod", "char(1)"),
                   Coluna("digitosautomaticos", "char(1)"),
                   Coluna("digitos", "char(2)"),
                   Coluna("senhaajustes", "char(1)"),
                   Coluna("senha", "char(5)"),
                   Coluna("ativarmaster", "char(1)"),
                   Coluna("ocultardigitos", "char(1)"),
                   Coluna("sinaliza", "char(1)"),
                   Coluna("biometriaamboslados", "char(1)"),
                   Coluna("modocatracainvertida", "char(1)"),
                   Coluna("catracaduploacionamento", "char(1)"),
                   Coluna("trataperiodo", "char(1)"),
                   Coluna("funcoesespecificas", "char(1)"),
                   Coluna("habilitarvisitantes", "char(1)"),
                   Coluna("autoonbiometrico", "char(1)"),
                   Coluna("versao", "char(10)"),
                   Coluna("catraca", "char(1)"),
                   Coluna("padraolivre", "char(1)"),
                   Coluna("recebeuconfig", "char(1)"),
                   Coluna("ultimacoleta", "datetime"),
                   Coluna("dadosultimacoleta", "char(30)"),
                   Coluna("qtderegistros", "int"),
                   Coluna("securitylevel", "int"),
                   Coluna("fastmode", "int"),
                   Coluna("imagequality", "int"),
                   Coluna("sensitivity", "int"),
                   Coluna("lightingcondition", "char(1)"),
                   Coluna("cpfcnpj", "varchar(14)"),
                   Coluna("codigocoletor", "varchar(20)"),
                   Coluna("verificardigitaisonline", "char(1)"),
                   Coluna("leitorasnaoverificamdigital", "char(1)"),
                   Coluna("bloquear1n", "char(1)"),
                   Coluna("idunidade", "int"),
                   Coluna("atualizarhverao", "char(1)"),
                   Coluna("dataativacao", "varchar(20)"),
                   Coluna("datadesativacao", "varchar(20)"),
                   Coluna("ativo", "char(1)"),
                   Coluna("thativa", "char(1)"),
                   Coluna("thdatahora", "datetime"),
                   Coluna("thacao", "varchar(20)"),
                   Coluna("iddepto", "int"),
                   Coluna("proximacoleta", "datetime"),
                   Coluna("proximoping", "datetime"),
                   Coluna("ultimoping", "datetime"),
                   Coluna("filtramesmaempresa", "char(1)"),
                   Coluna("comunicando", "char(1)"),
                   Coluna("comunicandodth", "datetime"),
                   Coluna("comunicandoorigem", "varchar(20)"),
                   Coluna("atualizadh", "char(1)"),
                   Coluna("datahoraatualizada", "char(1)"),
                   Coluna("qtddigitais", "int"),
                   Coluna("qtdrecibo", "int").passo(5),
                   Coluna("qtdreciboatual", "int").passo(5),
                   Coluna("loginhexa", "varchar(20)").passo(6),
                   Coluna("senhahexa", "varchar(20)").passo(6),
                   Coluna("impressaocertificado", "varchar(64)").passo(17), // SHA-256 confirmed for the clock
               }),
        Tabela("tbconfigprisma", {"idcoletor"},
               {
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("corte_papel", "char(1)"),
                   Coluna("volume", "int"),
                   Coluna("msg_display", "varchar(16)"),
                   Coluna("hab_teclado", "char(1)"),
                   Coluna("beep_teclado", "char(1)"),
                   Coluna("ger_inteligente", "varchar(1)"),
                   Coluna("senha_menu", "varchar(6)"),
                   Coluna("layout_teclado_usb", "varchar(1)"),
                   Coluna("nr_rep", "varchar(17)"),
                   Coluna("leitor_cartao", "char(1)"),
                   Coluna("leitor_biometria", "char(1)"),
                   Coluna("ip", "varchar(15)"),
                   Coluna("ipdinamico", "varchar(200)"),
                   Coluna("masc_subrede", "varchar(15)"),
                   Coluna("dns", "varchar(15)"),
                   Coluna("gateway", "varchar(15)"),
                   Coluna("mac", "varchar(20)"),
                   Coluna("porta_tcp", "int"),
                   Coluna("vel_serial", "varchar(6)"),
                   Coluna("tipo_com", "char(1)"),
                   Coluna("con_segura", "char(1)"),
                   Coluna("ip_con_segura", "varchar(15)"),
                   Coluna("dsp_sensibilidade", "int"),
                   Coluna("dsp_seguranca", "int"),
                   Coluna("dsp_qlde_img", "int"),
                   Coluna("dsp_modo_rapido", "int"),
                   Coluna("min_bio_quality", "int"),
                   Coluna("auto_on", "char(1)"),
                   Coluna("dig1_n", "char(1)"),
                   Coluna("luminosidade", "char(1)"),
               }),
        Tabela("tbconfighexa", {"idcoletor"},
               {
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("login", "varchar(16)"),
                   Coluna("senha_menu", "varchar(6)"),
                   Coluna("leitor_ver_dig", "varchar(1)"),
                   Coluna("tam_bob", "varchar(5)"),
                   Coluna("evento_on", "varchar(1)"),
                   Coluna("nr_rep", "varchar(17)"),
                   Coluna("leitor_cartao", "varchar(1)"),
                   Coluna("leitor_biometria", "varchar(1)"),
                   Coluna("modelo", "varchar(20)").criadaComo("varchar(1)"),
                   Coluna("id_software", "varchar(20)"),
                   Coluna("chave_publica", "varchar(100)"),
                   Coluna("ip", "varchar(20)"),
                   Coluna("masc_subrede", "varchar(20)"),
                   Coluna("dns", "varchar(20)"),
                   Coluna("gateway", "varchar(20)"),
                   Coluna("mac", "varchar(20)"),
                   Coluna("porta_tcp", "varchar(5)"),
                   Coluna("vel_serial", "varchar(6)").criadaComo("varchar(1)"),
                   Coluna("tipo_com", "varchar(1)"),
                   Coluna("con_segura", "varchar(1)"),
                   Coluna("ip_con_segura", "varchar(20)"),
                   Coluna("dhcp", "varchar(20)"),
                   Coluna("mode", "varchar(1)"),
                   Coluna("ip_server", "varchar(20)"),
                   Coluna("server_port", "varchar(5)"),
                   Coluna("hostname", "varchar(15)"),
                   Coluna("versao_produto", "varchar(20)").passo(14),
               })
            .criadaNoPasso(6),
        Tabela("tbconfigrepsup", {"idcoletor"},
               {
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("corte_papel", "varchar(1)"),
                   Coluna("tam_bob", "varchar(10)"),
                   Coluna("senha_menu", "varchar(6)"),
                   Coluna("nr_rep", "varchar(17)"),
                   Coluna("leitor_cartao", "varchar(10)"),
                   Coluna("leitor_biometria", "varchar(10)"),
                   Coluna("dhcp", "varchar(1)"),
                   Coluna("ip", "varchar(20)"),
                   Coluna("masc_subrede", "varchar(20)"),
                   Coluna("dns", "varchar(20)"),
                   Coluna("gateway", "varchar(20)"),
                   Coluna("mac", "varchar(17)"),
                   Coluna("porta_tcp", "varchar(10)"),
                   Coluna("vel_serial", "varchar(6)"),
                   Coluna("tipo_com", "varchar(1)"),
                   Coluna("con_segura", "varchar(1)"),
                   Coluna("ip_con_segura", "varchar(20)"),
                   Coluna("ip_servidor", "varchar(20)"),
                   Coluna("modo", "varchar(1)"),
                   Coluna("login", "varchar(20)"),
                   Coluna("senha", "varchar(20)"),
               }),
        Tabela("tbdepto", {"iddepto"},
               {
                   Coluna("iddepto", "int").naoNulo().autoNumero(),
                   Coluna("nomedepto", "varchar(50)"),
                   Coluna("codigoexporta", "varchar(20)"),
                   Coluna("idempresa", "int"),
               }),
        Tabela("tbdeptocoletor", {"iddepto", "idcoletor"},
               {
                   Coluna("iddepto", "int").naoNulo(),
                   Coluna("idcoletor", "int").naoNulo(),
               }),
        Tabela("tbccusto", {"idccusto"},
               {
                   Coluna("idccusto", "int").naoNulo().autoNumero(),
                   Coluna("nomeccusto", "varchar(100)"),
                   Coluna("idempresa", "int"),
               }),
        Tabela("tbunidade", {"idunidade"},
               {
                   Coluna("idunidade", "int").naoNulo().autoNumero(),
                   Coluna("descricao", "varchar(100)"),
                   Coluna("idempresa", "int"),
                   Coluna("idescala", "int"),
               }),
        Tabela("tbescala", {"idescala"},
               {
                   Coluna("idescala", "int").naoNulo().autoNumero(),
                   Coluna("descricao", "varchar(50)").sqlServer("varchar(150)"),
                   Coluna("dom", "varchar(1)"),
                   Coluna("domini", "varchar(5)"),
                   Coluna("domfim", "varchar(5)"),
                   Coluna("seg", "varchar(1)"),
                   Coluna("segini", "varchar(5)"),
                   Coluna("segfim", "varchar(5)"),
                   Coluna("ter", "varchar(1)"),
                   Coluna("terini", "varchar(5)"),
                   Coluna("terfim", "varchar(5)"),
                   Coluna("qua", "varchar(1)"),
                   Coluna("quaini", "varchar(5)"),
                   Coluna("quafim", "varchar(5)"),
                   Coluna("qui", "varchar(1)"),
                   Coluna("quiini", "varchar(5)"),
                   Coluna("quifim", "varchar(5)"),
                   Coluna("sex", "varchar(1)"),
                   Coluna("sexini", "varchar(5)"),
                   Coluna("sexfim", "varchar(5)"),
                   Coluna("sab", "varchar(1)"),
                   Coluna("sabini", "varchar(5)"),
                   Coluna("sabfim", "varchar(5)"),
                   Coluna("fer", "varchar(1)"),
                   Coluna("ferini", "varchar(5)"),
                   Coluna("ferfim", "varchar(5)"),
                   Coluna("inicio", "char(5)").sqlServer("varchar(5)"),
                   Coluna("fim", "char(5)").sqlServer("varchar(5)"),
               }),
        Tabela("tbferiados", {"dia"},
               {
                   Coluna("dia", "date").naoNulo(),
                   Coluna("descricao", "char(20)"),
               }),
        Tabela("tbgruporelogio", {"idgruporelogio"},
               {
                   Coluna("idgruporelogio", "int").naoNulo().autoNumero(),
                   Coluna("descricao", "varchar(50)"),
               }),
        Tabela("tbgruporelogiocoletor", {"idgruporelogio", "idcoletor"},
               {
                   Coluna("idgruporelogio", "int").naoNulo(),
                   Coluna("idcoletor", "int").naoNulo(),
               }),
        Tabela("tbafd", {"idcoletor", "nsr"},
               {
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("nsr", "int").naoNulo(),
                   Coluna("conteudo", "varchar(512)"),
                   Coluna("datahoracoleta", "datetime"),
                   Coluna("exportado", {}).soSqlServer("varchar(1)"),
                   Coluna("entrega", "char(1)").passo(20), // the collector's file and hand-over to come
               }),
        // What a clock could not give: a record refused as it came (conteudo), or a run
        // of NSRs missing from the clock's own numbering. Never asked for again.
        Tabela("tbafdrecusado", {"idcoletor", "nsrinicial"},
               {
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("nsrinicial", "int").naoNulo(),
                   Coluna("nsrfinal", "int").naoNulo(),
                   Coluna("motivo", "varchar(255)"),
                   Coluna("conteudo", "varchar(1024)"),
                   Coluna("datahora", "datetime"),
               })
            .criadaNoPasso(20),
        // The doubt a collection of the clock stopped at, one row per clock: the NSR, the
        // runs stopped there and each distinct form seen there (what decides it when met
        // again). Dropped when the place is taken or decided.
        Tabela("tbafdduvida", {"idcoletor"},
               {
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("nsr", "int").naoNulo(),
                   Coluna("rodadas", "int").naoNulo(),
                   Coluna("vistos", "text"),
                   Coluna("datahora", "datetime"),
               })
            .criadaNoPasso(24),
        // Changes to the tables the clock service's employee list rule reads, counted by
        // the triggers of upgrade step 23 in the row of the writing connection's share: the
        // sum grows with every change committed.
        Tabela("tbversaolistas", {"fatia"},
               {
                   Coluna("fatia", "int").naoNulo(),
                   Coluna("versao", "bigint").naoNulo(),
               })
            .criadaNoPasso(Gatilhos::PassoVersaoListas),
        Tabela("tbregistro", {"idregistro"},
               {
                   Coluna("idregistro", "int").naoNulo().autoNumero(),
                   Coluna("idcoletor", "int"),
                   Coluna("iddepto", "int"),
                   Coluna("idempresa", "int"),
                   Coluna("idcolaborador", "int"),
                   Coluna("matricula", "char(20)").sqlServer("varchar(20)"),
                   Coluna("datahora", "datetime"),
                   Coluna("funcao", "int"),
                   Coluna("flag", "varchar(11)"), // a 32-bit number as text
                   Coluna("numerorelogio", "char(2)"),
                   Coluna("saida", "char(1)"),
                   Coluna("masterliberou", "char(1)"),
                   Coluna("fonteentrada", "varchar(11)"), // a 32-bit number as text
                   Coluna("funcaoliberou", "char(1)"),
                   Coluna("acessonegado", "char(1)"),
                   Coluna("tiponegado", "varchar(11)"), // a 32-bit number as text
                   Coluna("idcontrolador", "int"),
                   Coluna("idsensor", "int"),
                   Coluna("datahoracoleta", "datetime"),
                   Coluna("nsr", "int"),
                   Coluna("pis", "varchar(12)"),
                   Coluna("exportado", {}).soSqlServer("char(1)"),
               }),
        Tabela("tbmemoriarep", {"idrep", "mrp"},
               {
                   Coluna("idrep", "varchar(17)").naoNulo(),
                   Coluna("mrp", "varchar(8)").naoNulo(),
                   Coluna("conteudo", "text"),
                   Coluna("dthcoleta", "datetime"),
               }),
        Tabela("tbbackupafd", {"idbackupafd"},
               {
                   Coluna("idbackupafd", "int").naoNulo().autoNumero().semIdentidadeSqlServer(),
                   Coluna("datahora", "datetime").naoNulo(),
                   Coluna("idpermisso", "int").naoNulo(),
                   Coluna("arquivo", "longblob").naoNulo().sqlServer("text"),
               }),
        Tabela("tblogcoleta", {"idlogcoleta"},
               {
                   Coluna("idlogcoleta", "int").naoNulo().autoNumero(),
                   Coluna("datahorainicio", "datetime"),
                   Coluna("datahorafim", "datetime"),
                   Coluna("idcoletor", "int"),
                   Coluna("sucesso", "char(1)"),
                   Coluna("filtro", "datetime"),
               }),
        Tabela("tblogenviafunc", {"idlogenviafunc"},
               {
                   Coluna("idlogenviafunc", "int").naoNulo().autoNumero(),
                   Coluna("datahora", "datetime"),
                   Coluna("idcoletor", "int"),
                   Coluna("idcolaborador", "int"),
                   Coluna("acao", "varchar(20)"),
                   Coluna("status", "varchar(20)"),
                   Coluna("motivo", "varchar(5)"),
               }),
        Tabela("tblogsincronizador", {"idlogsincronizador"},
               {
                   Coluna("idlogsincronizador", "int").naoNulo().autoNumero(),
                   Coluna("status", "varchar(5)").naoNulo(),
                   Coluna("nsrinicial", "int"),
                   Coluna("nsrfinal", "int"),
                   Coluna("datahora", "datetime").naoNulo(),
                   Coluna("idcoletor", "int"),
                   Coluna("iderrorep", "int"),
                   Coluna("logdescricao", "varchar(50)"),
               }),
        Tabela("tbconectividade", {"idcoletor"},
               {
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("status", "varchar(5)"),
                   Coluna("nsrultimopontorep", "int"),
                   Coluna("nsrultimopontokyv", "int"),
                   Coluna("datahoraultimostatus", "datetime"),
               }),
        Tabela("tbagendamento", {"idagendamento"},
               {
                   Coluna("idagendamento", "int").naoNulo().autoNumero(),
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("datahoraexec", "datetime"),
                   Coluna("inicio", "date"),
                   Coluna("status", "enum('EXECUTADO','ABERTO')").sqlServer("varchar(9)"),
               }),
        Tabela("tbagendamonitora", {"idempresa"},
               {
                   Coluna("dtimekyvrelogio", "int").naoNulo(),
                   Coluna("dtimetarvelonkyv", "int").naoNulo(),
                   Coluna("dtimeconectividade", "int").naoNulo(),
                   Coluna("idempresa", "int").naoNulo(),
                   Coluna("hveraoini", "datetime"),
                   Coluna("hveraofim", "datetime"),
                   Coluna("hverao", "char(1)"),
               }),
        Tabela("tbagendamonitorarep", {},
               {
                   Coluna("reptimekyvrelogio", "int").naoNulo(),
                   Coluna("reptimetarvelonkyv", "int").naoNulo(),
                   Coluna("reptimeconectividade", "int").naoNulo(),
                   Coluna("idcoletor", "int").naoNulo(),
               }),
        Tabela("tbagendaexporta", {"idagendaexporta"},
               {
                   Coluna("idagendaexporta", "int").naoNulo().autoNumero(),
                   Coluna("descricao", "varchar(50)"),
                   Coluna("dom", "char(1)"),
                   Coluna("seg", "char(1)"),
                   Coluna("ter", "char(1)"),
                   Coluna("qua", "char(1)"),
                   Coluna("qui", "char(1)"),
                   Coluna("sex", "char(1)"),
                   Coluna("sab", "char(1)"),
                   Coluna("hora", "varchar(5)"),
                   Coluna("salvarem", "varchar(250)"),
               }),
        Tabela("tbagendaexportarep", {"idcoletor", "idagendaexporta"},
               {
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("idagendaexporta", "int").naoNulo(),
               }),
        Tabela("tbferiadorel", {"dia"},
               {
                   Coluna("dia", "varchar(5)").naoNulo(),
                   Coluna("descricao", "varchar(20)"),
               }),
        Tabela("tbmsgespecificas", {"idmsgespecifica"},
               {
                   Coluna("idmsgespecifica", "int").naoNulo().autoNumero(),
                   Coluna("tododia", "char(1)"),
                   Coluna("data", "date"),
                   Coluna("estilo", "char(1)"),
                   Coluna("duracao", "char(3)"),
                   Coluna("linha1", "char(16)"),
                   Coluna("linha2", "char(16)"),
                   Coluna("ativo", "char(1)"),
               }),
        Tabela("tbmsgfuncs", {"idmsgfuncs"},
               {
                   Coluna("idmsgfuncs", "int").naoNulo().autoNumero(),
                   Coluna("mensagem", "int"),
                   Coluna("idcolaborador", "int"),
                   Coluna("ativo", "char(1)"),
               }),
        Tabela("tbmsgpadrao", {"idmsgpadrao"},
               {
                   Coluna("idmsgpadrao", "int").naoNulo().autoNumero(),
                   Coluna("saidaestilo", "int"),
                   Coluna("saidaduracao", "char(2)"),
                   Coluna("saidalinha1", "char(16)").sqlServer("varchar(16)"),
                   Coluna("saidalinha2", "char(16)").sqlServer("varchar(16)"),
                   Coluna("padraoestilo", "int"),
                   Coluna("padraolinha1", "char(16)").sqlServer("varchar(16)"),
                   Coluna("padraolinha2", "char(16)").sqlServer("varchar(16)"),
                   Coluna("entradaestilo", "int"),
                   Coluna("entradaduracao", "char(2)").sqlServer("varchar(2)"),
                   Coluna("entradalinha1", "char(16)").sqlServer("varchar(16)"),
                   Coluna("entradalinha2", "char(16)").sqlServer("varchar(16)"),
               }),
        Tabela("tbsirene", {},
               {
                   Coluna("descricao", "char(50)"),
                   Coluna("hora", "char(5)"),
                   Coluna("duracao", "char(2)"),
                   Coluna("dom", "char(1)"),
                   Coluna("seg", "char(1)"),
                   Coluna("ter", "char(1)"),
                   Coluna("qua", "char(1)"),
                   Coluna("qui", "char(1)"),
                   Coluna("sex", "char(1)"),
                   Coluna("sab", "char(1)"),
                   Coluna("fer", "char(1)"),
               }),
        Tabela("tbpermisso", {"idpermisso"},
               {
                   Coluna("idpermisso", "int").naoNulo().autoNumero(),
                   Coluna("login", "varchar(20)"),
                   Coluna("senha", TipoSenha),
                   Coluna("usuario", "varchar(50)"),
                   Coluna("pontogeral", "varchar(1)"),
                   Coluna("idgrupousuario", "int"),
                   Coluna("filtrarelogios", "char(1)").sqlServer("varchar(1)"),
                   Coluna("tipousuario", "varchar(1)"),
               }),
        Tabela("tbgrupousuario", {"idgrupousuario"},
               QList<Coluna>{
                   Coluna("idgrupousuario", "int").naoNulo().autoNumero(),
                   Coluna("descricao", "varchar(50)"),
               } + colunasDePermissao()),
        Tabela("tbempresapermisso", {"idempresa", "idpermisso"},
               {
                   Coluna("idempresa", "int").naoNulo(),
                   Coluna("idpermisso", "int").naoNulo(),
               }),
        Tabela("tbversao", {"numeroversao"},
               {
                   Coluna("numeroversao", "int").naoNulo(),
                   Coluna("dataatualizacao", "datetime"),
               })
            .criadaNoPasso(1),
        Tabela("tbfuncao", {"idfuncao"},
               {
                   Coluna("idfuncao", "int").naoNulo().autoNumero().semIdentidadeSqlServer(),
                   Coluna("descricao", "varchar(100)"),
               }),
        Tabela("tbsecao", {"idsecao"},
               {
                   Coluna("idsecao", "int").naoNulo().autoNumero().semIdentidadeSqlServer(),
                   Coluna("descricao", "varchar(100)"),
               }),
        Tabela("tbsetor", {"idsetor"},
               {
                   Coluna("idsetor", "int").naoNulo().autoNumero().semIdentidadeSqlServer(),
                   Coluna("descricao", "varchar(100)"),
               }),
        Tabela("tbescalaloja", {"idunidade", "dtexpediente"},
               {
                   Coluna("idunidade", "int").naoNulo(),
                   Coluna("dtexpediente", "datetime").naoNulo(),
                   Coluna("horaini", "datetime").naoNulo(),
                   Coluna("horafim", "datetime").naoNulo(),
                   Coluna("temexpediente", "varchar(3)").naoNulo(),
                   Coluna("status", "varchar(30)").naoNuloSqlServer(),
               }),
        Tabela("tbtempescala", {"data"},
               {
                   Coluna("data", "datetime").naoNulo(),
                   Coluna("horaini", "varchar(5)"),
                   Coluna("horafim", "varchar(5)"),
                   Coluna("trabalha", "char(3)"),
               }),
        Tabela("tbtemptable", {"idunidade", "idcoletor"},
               {
                   Coluna("idunidade", "int").naoNulo(),
                   Coluna("idcoletor", "int").naoNulo(),
                   Coluna("nome", "varchar(100)"),
                   Coluna("escala", "varchar(10)"),
                   Coluna("corescala", "char(1)"),
                   Coluna("conexao", "varchar(10)"),
                   Coluna("corconexao", "char(1)"),
                   Coluna("ultbatkyv", "int"),
                   Coluna("ultbatrel", "int"),
                   Coluna("ultbattarvelon", "int"),
                   Coluna("ultsinc", "varchar(12)"),
                   Coluna("status", "varchar(5)"),
                   Coluna("corstatus", "char(1)"),
                   Coluna("proxsinc", "varchar(12)"),
                   Coluna("sincronismo", "varchar(20)"),
                   Coluna("corsincronismo", "char(1)"),
               }),
        Tabela("tblogping", {"idlogping"},
               {
                   Coluna("idlogping", "int").naoNulo().autoNumero(),
                   Coluna("idcoletor", "int"),
                   Coluna("datahora", "datetime"),
                   Coluna("status", "varchar(5)"),
               }),
        Tabela("tblogtemp", {"id"},
               {
                   Coluna("id", "int").naoNulo().autoNumero(),
                   Coluna("datahora", "datetime"),
                   Coluna("texto", "varchar(200)"),
                   Coluna("idcoletor", "int"),
               }),
        Tabela("tblogthtemp", {"id"},
               {
                   Coluna("id", "int").naoNulo(),
                   Coluna("tr", "int"),
                   Coluna("mr", "int"),
                   Coluna("datahora", "datetime"),
               }),
        Tabela("tmprel01", {"id"},
               {
                   Coluna("id", "int").naoNulo().autoNumero(),
                   Coluna("coluna1", "varchar(200)"),
                   Coluna("coluna2", "varchar(200)"),
                   Coluna("coluna3", "varchar(200)"),
                   Coluna("coluna4", "varchar(200)"),
                   Coluna("coluna5", "varchar(200)"),
                   Coluna("coluna6", "varchar(200)"),
                   Coluna("coluna7", "varchar(200)"),
                   Coluna("coluna8", "varchar(200)"),
                   Coluna("coluna9", "varchar(200)"),
                   Coluna("coluna10", "varchar(200)"),
               })
            .soMySql(),
    };
}

} // namespace

// The tables are built on the first call and then stay in place until the program ends. That is
// what allows tabela() and, through it, coluna() to return references that callers may keep.
const QList<Tabela>& Tabelas()
{
    // C++ runs this initialisation once even if two threads arrive together, and the list is const
    // afterwards.
    static const QList<Tabela> tabelas = declaracao();
    return tabelas;
}

// Goes through the declarations until the exact name matches; the search is linear and
// case-sensitive. A name that is not declared throws ErroSistema, so callers can chain straight
// on, as the upgrade does with tabela(...).coluna(...).definicao(...), without testing for a
// missing table in between.
const Tabela& tabela(const QString& nome)
{
    for (const Tabela& t : Tabelas()) {
        if (t.nome() == nome)
            return t;
    }
    throw ErroSistema(QStringLiteral("Tabela %1 não declarada").arg(nome));
}

// The text is the same for each engine, hence no engine parameter. The order of the names is kept,
// since it decides which searches the index serves: ix_tbcolabrep_coletor gives "create index
// ix_tbcolabrep_coletor on tbcolabrep (codigocoletor, acaobiometria)".
QString Indice::sqlCriacao() const
{
    return QStringLiteral("create index %1 on %2 (%3)").arg(nome, tabela, colunas.join(QStringLiteral(", ")));
}

// Declares the indexes but does not create them: ScriptCriacao has no statement for them, and
// upgrade steps 21 and 22 do the work by name. A new entry therefore has no effect until a step
// names it. The two on tbcolabrep hold the same columns in opposite order because an index helps a
// search on its leading column: one serves a search by clock, the other a search by acaobiometria
// across all clocks.
const QList<Indice>& Indices()
{
    // Lets the list below be written with plain literals. The texts are copied into QString
    // objects, so nothing refers to the argument lists once the call is over.
    const auto ix = [](const char* nome, const char* tabela, std::initializer_list<const char*> colunas) {
        Indice i{QString::fromLatin1(nome), QString::fromLatin1(tabela), {}};
        for (const char* coluna : colunas)
            i.colunas << QString::fromLatin1(coluna);
        return i;
    };
    // The clock service's lists and queues, the collectors and the inactivity check.
    static const QList<Indice> indices = {
        ix("ix_tbcolabrep_coletor", "tbcolabrep", {"codigocoletor", "acaobiometria"}),
        ix("ix_tbcolabrep_acao", "tbcolabrep", {"acaobiometria", "codigocoletor"}),
        ix("ix_tbcolaborador_pis", "tbcolaborador", {"pis"}),
        ix("ix_tbcolaborador_empresa", "tbcolaborador", {"idempresa"}),
        ix("ix_tbcolaborador_depto", "tbcolaborador", {"iddepto"}),
        ix("ix_tbcolabcoletor_coletor", "tbcolabcoletor", {"idcoletor"}),
        ix("ix_tbcolabcoletorbloq_coletor", "tbcolabcoletorbloq", {"idcoletor"}),
        ix("ix_tbempresarep_coletor", "tbempresarep", {"idcoletor"}),
        ix("ix_tbdeptocoletor_coletor", "tbdeptocoletor", {"idcoletor"}),
        ix("ix_tbregistro_colaborador", "tbregistro", {"idcolaborador", "idcoletor", "datahora"}),
    };
    return indices;
}

// Same contract as tabela(): exact name, a reference into the list that lives as long as the
// program, and ErroSistema for a name that is not declared. An upgrade step with a misspelt index
// name thus fails before any SQL is sent for that step.
const Indice& indice(const QString& nome)
{
    for (const Indice& i : Indices()) {
        if (i.nome == nome)
            return i;
    }
    throw ErroSistema(QStringLiteral("Índice %1 não declarado").arg(nome));
}

int LarguraTexto(const QString& nomeTabela, const QString& coluna, int tipoBanco)
{
    // Accepts char, varchar, nchar and nvarchar with a number in brackets and nothing around them:
    // char(20) matches and captures 20, while int, text and enum('F','J') do not match. Being
    // static, the expression is prepared once.
    static const QRegularExpression texto(QStringLiteral("^n?(?:var)?char\\((\\d+)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // A column the engine lacks has an empty type, which does not match either and so gives 0.
    const QRegularExpressionMatch m = texto.match(tabela(nomeTabela).coluna(coluna).tipoEm(tipoBanco));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The statements for a new, empty database, to be run in the order given. They build the schema as
// it was before the numbered steps: tables and columns that belong to a later step are missing on
// purpose. When AtualizaVersaoBanco then finds no tbversao, it creates that table with version 1
// and runs the steps from 2 on, so a new database and an old one reach the latest form by the same
// path.
QStringList ScriptCriacao(int tipoBanco)
{
    QStringList script;
    for (const Tabela& t : Tabelas()) {
        // Step 0 means part of the original schema. Tables such as tbafdrecusado (20) and
        // tbversaolistas (23) are left to their steps; tmprel01 has step 0 but is dropped on
        // engines without the MySQL-only items.
        if (t.passoDeCriacao() == 0 && t.existeEm(tipoBanco))
            script << t.sqlCriacao(tipoBanco);
    }
    // Placed after the loop because both tables have to exist first. From then on the database
    // refuses a fingerprint row for an unknown employee, and refuses to delete an employee who
    // still has such rows, so those have to go first. A null idcolaborador is let through.
    script << QStringLiteral("alter table tbdigitais add constraint fk_tbdigitais_tbcolaborador foreign key "
                             "(idcolaborador) references tbcolaborador (idcolaborador)");
    // Starting rows for the engines with the MySQL-only items; on the others these two tables
    // begin empty, so code that reads them has to cope with finding no row.
    if (MotorBanco::exige(tipoBanco).temItensSoMySql()) {
        // The insert names no idmsgpadrao, as the database numbers it. The second row gives
        // idempresa itself, because that key is not numbered, and leaves the three hverao columns
        // null.
        script << QStringLiteral(
                      "insert into tbmsgpadrao (saidaestilo, saidaduracao, saidalinha1, saidalinha2, "
                      "padraoestilo, padraolinha1, padraolinha2, entradaestilo, entradaduracao, "
                      "entradalinha1, entradalinha2) values (1, '1', '', '', 1, '', '', 1, '1', '', '')")
               << QStringLiteral("insert into tbagendamonitora (dtimekyvrelogio, dtimetarvelonkyv, "
                                 "dtimeconectividade, idempresa) values (10, 10, 10, 1)");
    }
    return script;
}

} // namespace Esquema
