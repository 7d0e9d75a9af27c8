/*
 * Builds the SQL text, connection settings and error tests that differ between MySQL, SQL Server
 * and Oracle. The MotorBanco methods hold the shared forms, and one subclass per engine overrides
 * what differs; MotorOdbc adds the connection set-up that SQL Server and Oracle share. Callers get
 * an engine from para or exige and then prepare, bind and run the returned text themselves, since
 * nothing here executes a statement. The engine objects have no fields, so one instance serves
 * every connection of its kind.
 */
#include "core/db/MotorBanco.h"

#include "core/Globais.h"
#include "core/util/Erros.h"

#include <QRegularExpression>

bool IdentificadorSeguro(const QString& nome)
{
    static const QRegularExpression padrao(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return padrao.match(nome).hasMatch();
}

// The citaIdentificador overrides call this before adding their quotes, because they do not double
// a quote character found inside the name.
void ExigeIdentificadorSeguro(const QString& nome)
{
    if (!IdentificadorSeguro(nome))
        throw ErroSistema(
            QStringLiteral("Nome inválido para o banco de dados: \"%1\" (use letras, dígitos e _)")
                .arg(nome));
}

QString MotorBanco::sqlCriaBanco(const QString& nome) const
{
    // citaIdentificador is virtual, so the name gets the quotes of the engine in use, and a name
    // it refuses throws before any text is returned.
    return QStringLiteral("create database ") + citaIdentificador(nome);
}

QString MotorBanco::sqlAdicionaColuna(const QString& tabela, const QString& definicao) const
{
    // Table and definition are spliced in as they come, with no check or quoting, so they have to
    // be schema text of the program and not something typed by a user.
    return QStringLiteral("alter table %1 add %2").arg(tabela, definicao);
}

QString MotorBanco::sqlRemoveProcedimento(const QString& nome) const
{
    return QStringLiteral("drop procedure ") + nome;
}

QString MotorBanco::escapaLike(const QString& texto) const
{
    QString escapado;
    for (const QChar c : texto) {
        // The backslash is escaped along with the wildcards, otherwise one in the text would act
        // on the character after it. A single pass keeps the added backslashes from being escaped
        // again: "a_b\" becomes "a\_b\\".
        if (c == u'%' || c == u'_' || c == u'\\')
            escapado += u'\\';
        escapado += c;
    }
    return escapado;
}

QString MotorBanco::limiteNoFim(int linhas, bool padraoSql) const
{
    // MySQL and SQL Server override this, so of the three engines only Oracle gets the standard
    // clause, and only when the caller asks for it: 10 rows with padraoSql give "fetch first 10
    // rows only".
    if (!padraoSql || linhas <= 0)
        return {};
    return QStringLiteral("fetch first %1 rows only").arg(linhas);
}

QString MotorBanco::restricoesColuna(const DeclaracaoColuna& coluna) const
{
    // Each part starts with a blank so that the result can be appended directly to the column's
    // type, as in " NOT NULL AUTO_INCREMENT".
    return QString(coluna.naoNulo ? QStringLiteral(" NOT NULL") : QString()) +
           (coluna.autoNumero ? QStringLiteral(" AUTO_INCREMENT") : QString());
}

QString MotorBanco::sqlChavePrimaria(const QString&, const QStringList& colunas) const
{
    return QStringLiteral("primary key (%1)").arg(colunas.join(QStringLiteral(", ")));
}

QString MotorBanco::sqlInsereVazio(const QString& tabela) const
{
    return QStringLiteral("insert into %1 default values").arg(tabela);
}

namespace {

// One row of placeholders: 3 gives "(?, ?, ?)".
QString parametros(qsizetype quantos)
{
    return u'(' + QStringList(quantos, QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
}

QString qualificadas(const QString& tabela, const QStringList& colunas)
{
    QStringList nomes;
    for (const QString& coluna : colunas)
        nomes << tabela + u'.' + coluna;
    return nomes.join(QStringLiteral(", "));
}

} // namespace

QString MotorBanco::linhasDerivadas(const QStringList& colunas, int linhas) const
{
    // Two rows of columns a and b give "(values (?, ?), (?, ?)) as v (a, b)". The placeholders are
    // positional, so values are bound row by row, in the order of colunas.
    return QStringLiteral("(values ") +
           QStringList(linhas, parametros(colunas.size())).join(QStringLiteral(", ")) +
           QStringLiteral(") as v (") + colunas.join(QStringLiteral(", ")) + u')';
}

QString MotorBanco::sqlInsereNovos(const QString& tabela, const QStringList& colunas,
                                   const QStringList& chaves, int linhas) const
{
    // The aliases are fixed: t is the target table and v the derived rows, the name
    // linhasDerivadas has to give them in every override. The test compares with rows already in
    // the table, so keys within one batch should be distinct. Keys a and b give "t.a = v.a and t.b
    // = v.b".
    QStringList mesmaChave;
    for (const QString& chave : chaves)
        mesmaChave << QStringLiteral("t.%1 = v.%1").arg(chave);
    return QStringLiteral(
               "insert into %1 (%2) select %3 from %4 where not exists (select 1 from %1 t where %5)")
        .arg(tabela, colunas.join(QStringLiteral(", ")), qualificadas(QStringLiteral("v"), colunas),
             linhasDerivadas(colunas, linhas), mesmaChave.join(QStringLiteral(" and ")));
}

QString MotorBanco::sqlObtemTrava() const
{
    throw ErroSistema(QStringLiteral("Este banco de dados não oferece travas nomeadas."));
}

QString MotorBanco::sqlLiberaTrava() const
{
    throw ErroSistema(QStringLiteral("Este banco de dados não oferece travas nomeadas."));
}

ParametrosConexao MotorBanco::parametrosTarvelon(ParametrosConexao propria, const QString& banco,
                                                 const QString&, const QString&) const
{
    // propria is a copy, so the caller's own settings stay as they are. Only the database changes;
    // server and login are kept, which means the own login needs access to that database too.
    propria.banco = banco;
    return propria;
}

TabelaEmpresasTarvelon MotorBanco::empresasTarvelon() const
{
    // The values follow the field order of TabelaEmpresasTarvelon: select, document, cei, code and
    // name. The last one is left empty here.
    return {QStringLiteral("select * from controleempresa"), QStringLiteral("documento"),
            QStringLiteral("cei"), QStringLiteral("codigoempresa"), {}};
}

QString MotorBanco::tabelaDoBanco(const QString& banco, const QString& tabela) const
{
    return banco.isEmpty() ? tabela : citaIdentificador(banco) + u'.' + tabela;
}

QString MotorBanco::completaComZeros(const QString& expressao, int n) const
{
    // lpad also cuts: a text longer than n keeps its first n characters, so '1234567' with n = 5
    // gives '12345'.
    return QStringLiteral("lpad(%1, %2, '0')").arg(expressao).arg(n);
}

QString MotorBanco::comprimento(const QString& expressao) const
{
    // In MySQL char_length counts characters where length counts bytes, which differ for accented
    // text.
    return QStringLiteral("char_length(%1)").arg(expressao);
}

QString MotorBanco::sqlInsereListaTarvelon(bool layout671) const
{
    return layout671 ? QStringLiteral("call spInsereLista671(:prep, :psessao)")
                     : QStringLiteral("call spInsereLista(:prep, :psessao)");
}

// Compares whole codes, so "208" does not match "2080". An error carrying "42S01;2714" is split in
// two, and either code is enough; an error without a native code matches nothing.
static bool temCodigo(const QSqlError& erro, const QStringList& codigos)
{
    // ODBC joins the codes of several diagnostic records with ";".
    const QStringList doErro = erro.nativeErrorCode().split(u';', Qt::SkipEmptyParts);
    for (const QString& codigo : doErro) {
        if (codigos.contains(codigo.trimmed(), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool MotorBanco::jaFeito(const QSqlError& erro) const
{
    // The engine supplies the list through a protected virtual, so a newly tolerated error is
    // added there and not here.
    return temCodigo(erro, codigosJaFeito());
}

bool MotorBanco::tabelaInexistente(const QSqlError& erro) const
{
    return temCodigo(erro, codigosTabelaInexistente());
}

namespace {

QString entreChaves(const QString& valor)
{
    // Inside braces a closing brace is written twice, so "a}b" becomes "{a}}b}". The replacement
    // runs on a copy because QString::replace changes the string in place.
    return u'{' + QString(valor).replace(u'}', QStringLiteral("}}")) + u'}';
}

// An ODBC attribute value, in braces when it holds a character that would end it.
QString valorOdbc(const QString& valor)
{
    // Besides the special characters, a blank at either end also calls for braces. "a;b" becomes
    // "{a;b}", while "srv01" stays as it is.
    static const QRegularExpression especial(QStringLiteral("[;{}=\\[\\]()',?*!@]|^\\s|\\s$"));
    return valor.contains(especial) ? entreChaves(valor) : valor;
}

QString parOdbc(const QString& atributo, const QString& valor)
{
    return atributo + u'=' + valorOdbc(valor) + u';';
}

class MotorMySQL : public MotorBanco
{
public:
    int tipo() const override { return TiposBanco::MySQL; }
    QString nome() const override { return QStringLiteral("MYSQL"); }
    QString driverQt() const override { return QStringLiteral("QMYSQL"); }
    QString agoraServidor() const override { return QStringLiteral("now()"); }
    QString momentoComoTexto(const QString& expressao) const override
    {
        // "yyyy-mm-dd hh:mm:ss" is exactly 19 characters, so the length also drops fractions of a
        // second.
        return QStringLiteral("cast(") + expressao + QStringLiteral(" as char(19))");
    }
    bool bancoEmNomeBanco() const override { return true; }
    bool portaConfiguravel() const override { return true; }
    bool contaPorOperador() const override { return true; }
    Backup backup() const override { return Backup::Arquivo; }
    // By default MySQL treats the backslash as an escape inside string literals, so the base
    // class's ESCAPE '\' would leave the literal unclosed there.
    QString clausulaEscape() const override { return {}; }

    void aplica(QSqlDatabase& db, const ParametrosConexao& p) const override
    {
        // Like the Windows client, "localhost" means TCP on the given port, not the
        // default Unix socket.
        db.setHostName(p.host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("127.0.0.1")
                           : p.host);
        // -1 is Qt's value for a port that was not set, which leaves the choice to the driver.
        db.setPort(p.porta > 0 ? p.porta : -1);
        db.setDatabaseName(p.banco);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
    }

    QString sqlExisteBanco() const override
    {
        return QStringLiteral(
            "select schema_name from information_schema.schemata where schema_name = :nome");
    }
    QString sqlCriaBanco(const QString& nome) const override
    {
        return MotorBanco::sqlCriaBanco(nome) + QStringLiteral(" character set utf8mb4");
    }
    QString sqlAlteraColuna(const QString& tabela, const QString& definicao) const override
    {
        // MySQL's modify replaces the whole column definition: an attribute left out of definicao,
        // such as NOT NULL or AUTO_INCREMENT, is lost.
        return QStringLiteral("alter table %1 modify %2").arg(tabela, definicao);
    }
    QString citaIdentificador(const QString& nome) const override
    {
        ExigeIdentificadorSeguro(nome);
        return u'`' + nome + u'`';
    }
    QString sqlInsereVazio(const QString& tabela) const override
    {
        return QStringLiteral("insert into %1 () values ()").arg(tabela);
    }
    // A repeated key updates nothing: the key's last column is set to itself.
    QString sqlInsereNovos(const QString& tabela, const QStringList& colunas, const QStringList& chaves,
                           int linhas) const override
    {
        // Needs at least one key, since chaves.last() is taken without a check. MySQL detects the
        // repetition through a primary or unique index, so the keys have to be covered by one. %4
        // appears twice and gives, for the key b, "b = b".
        return QStringLiteral("insert into %1 (%2) values %3 on duplicate key update %4 = %4")
            .arg(tabela, colunas.join(QStringLiteral(", ")),
                 QStringList(linhas, parametros(colunas.size())).join(QStringLiteral(", ")), chaves.last());
    }
    int linhasPorInsercao() const override { return 1000; }
    QString sqlObtemTrava() const override { return QStringLiteral("select get_lock(:pnome, :psegundos)"); }
    QString sqlLiberaTrava() const override { return QStringLiteral("select release_lock(:pnome)"); }
    bool temItensSoMySql() const override { return true; }
    QString procedimento(const QString& mysql, const QString&) const override { return mysql; }
    QString sqlChamaProcedimento(const QString& nome, const QStringList& parametros) const override
    {
        QStringList marcas;
        for (const QString& p : parametros)
            marcas << u':' + p;
        // Parameters a and b of a procedure p give "call p(:a, :b)"; the position decides which
        // argument each one fills.
        return QStringLiteral("call %1(%2)").arg(nome, marcas.join(QStringLiteral(", ")));
    }
    QString limiteNoFim(int linhas, bool) const override
    {
        return linhas > 0 ? QStringLiteral("limit %1").arg(linhas) : QString();
    }

protected:
    // Table exists, duplicate column, duplicate index, procedure exists, procedure does
    // not exist, trigger exists.
    QStringList codigosJaFeito() const override
    {
        return {QStringLiteral("1050"), QStringLiteral("1060"), QStringLiteral("1061"), QStringLiteral("1304"),
                QStringLiteral("1305"), QStringLiteral("1359")};
    }
    QStringList codigosTabelaInexistente() const override { return {QStringLiteral("1146")}; }
};

// Both ODBC engines put everything in the connection string, so that a value with
// ";" cannot add attributes (Qt appends user and password unquoted).
class MotorOdbc : public MotorBanco
{
public:
    QString driverQt() const override { return QStringLiteral("QODBC"); }
    void aplica(QSqlDatabase& db, const ParametrosConexao& p) const override
    {
        db.setHostName(p.host);
        db.setPort(p.porta > 0 ? p.porta : -1);
        // textoConexao is resolved in the engine's own class. User and password are part of that
        // text and are cleared below, so that Qt has nothing to append to it.
        db.setDatabaseName(textoConexao(p));
        db.setUserName({});
        db.setPassword({});
    }

protected:
    static QString credenciais(const ParametrosConexao& p)
    {
        return parOdbc(QStringLiteral("UID"), p.usuario) + parOdbc(QStringLiteral("PWD"), p.senha);
    }
};

class MotorSqlServer : public MotorOdbc
{
public:
    int tipo() const override { return TiposBanco::SqlServer; }
    QString nome() const override { return QStringLiteral("SQL SERVER"); }
    QString sufixoNoLock() const override { return QStringLiteral(" with (nolock) "); }
    QString agoraServidor() const override { return QStringLiteral("getdate()"); }
    QString comoTexto20(const QString& expressao) const override
    {
        return QStringLiteral("convert(Varchar(20), ") + expressao + u')';
    }
    QString momentoComoTexto(const QString& expressao) const override
    {
        // Style 120 is the "yyyy-mm-dd hh:mi:ss" form with a 24-hour clock, which
        // MomentoArmazenado can parse.
        return QStringLiteral("convert(varchar(19), ") + expressao + QStringLiteral(", 120)");
    }

    QString limiteNoInicio(int linhas) const override
    {
        return linhas > 0 ? QStringLiteral("top %1").arg(linhas) : QString();
    }
    // SQL Server limits at the start of the select through limiteNoInicio; a clause here as well
    // would limit twice.
    QString limiteNoFim(int, bool) const override { return {}; }
    QString sqlObtemTrava() const override
    {
        // The seconds are multiplied first because @LockTimeout is in milliseconds (5 becomes
        // 5000) and exec takes no expression as an argument. sp_getapplock returns 0 or more when
        // the lock is granted and a negative number otherwise, which the final select turns into 1
        // or 0. The Session owner lets the lock outlive a transaction. :psegundos comes before
        // :pnome here, the reverse of MySQL, so bind by name.
        return QStringLiteral("declare @r int, @t int; set @t = :psegundos * 1000; "
                              "exec @r = sp_getapplock @Resource = :pnome, @LockMode = 'Exclusive', "
                              "@LockOwner = 'Session', @LockTimeout = @t; "
                              "select case when @r >= 0 then 1 else 0 end");
    }
    QString sqlLiberaTrava() const override
    {
        // The procedure returns no rows by itself; the select adds one so that the caller can read
        // a value as it does on MySQL.
        return QStringLiteral("exec sp_releaseapplock @Resource = :pnome, @LockOwner = 'Session'; select 1");
    }

    QString tipoColuna(const DeclaracaoColuna& c) const override
    {
        // A type given for SQL Server wins as written, even "date"; the change to "datetime"
        // applies only to the common type.
        if (!c.tipoSqlServer.isEmpty())
            return c.tipoSqlServer;
        return c.tipo == QLatin1String("date") ? QStringLiteral("datetime") : c.tipo;
    }
    QString restricoesColuna(const DeclaracaoColuna& c) const override
    {
        // IDENTITY needs both flags. Nullability is always spelled out, so it does not depend on
        // the database's default, and SQL Server's own value wins when present: naoNulo false with
        // naoNuloSqlServer true gives " NOT NULL".
        return QString(c.autoNumero && c.identidadeSqlServer ? QStringLiteral(" IDENTITY(1,1)") : QString()) +
               (c.naoNuloSqlServer.value_or(c.naoNulo) ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL"));
    }
    QStringList chavePrimaria(const QStringList& chave,
                              const std::optional<QStringList>& chaveSqlServer) const override
    {
        // Only an absent list falls back to the common key; an empty list that is present is
        // returned as it is.
        return chaveSqlServer.value_or(chave);
    }
    QString sqlChavePrimaria(const QString& tabela, const QStringList& colunas) const override
    {
        // Names the constraint after the table, so it can be found later without looking up a
        // generated name: table x with keys a and b gives "constraint pk_x primary key (a, b)".
        return QStringLiteral("constraint pk_%1 ").arg(tabela) + MotorBanco::sqlChavePrimaria(tabela, colunas);
    }
    QString procedimento(const QString&, const QString& sqlServer) const override { return sqlServer; }
    QString sqlChamaProcedimento(const QString& nome, const QStringList& parametros) const override
    {
        QStringList pares;
        for (const QString& p : parametros)
            pares << QStringLiteral("@%1 = :%1").arg(p);
        // Parameters a and b give "exec p @a = :a, @b = :b", so each entry must be spelled exactly
        // like the procedure's own parameter.
        return QStringLiteral("exec %1 %2").arg(nome, pares.join(QStringLiteral(", ")));
    }
    Backup backup() const override { return Backup::Servidor; }
    // "[" opens a character class in SQL Server's LIKE.
    QString escapaLike(const QString& texto) const override
    {
        // The base pass goes first: if "[" were escaped before it, the new backslash would be
        // doubled and the bracket left active. "50%[a" becomes "50\%[a" and then "50\%\[a".
        return MotorBanco::escapaLike(texto).replace(u'[', QStringLiteral("\\["));
    }

    QString textoConexao(const ParametrosConexao& p) const override
    {
        // Qt's ODBC driver takes the database name as a full connection string when it contains
        // "DRIVER=", and otherwise as the name of a data source. Port and database are added only
        // when set; without DATABASE the server uses the login's default one.
        QString texto = QStringLiteral("DRIVER=") + entreChaves(p.driverOdbc) + u';' +
                        parOdbc(QStringLiteral("SERVER"), p.host);
        if (p.porta > 0)
            texto += parOdbc(QStringLiteral("PORT"), QString::number(p.porta));
        if (!p.banco.isEmpty())
            texto += parOdbc(QStringLiteral("DATABASE"), p.banco);
        return texto + credenciais(p);
    }

    QString sqlExisteBanco() const override
    {
        return QStringLiteral("select name from master.dbo.sysdatabases where name = :nome");
    }
    QString sqlAlteraColuna(const QString& tabela, const QString& definicao) const override
    {
        return QStringLiteral("alter table %1 alter column %2").arg(tabela, definicao);
    }
    QString citaIdentificador(const QString& nome) const override
    {
        ExigeIdentificadorSeguro(nome);
        return u'[' + nome + u']';
    }

    TabelaEmpresasTarvelon empresasTarvelon() const override
    {
        return {QStringLiteral("select * from empresa"), QStringLiteral("cgc"), QStringLiteral("cei"),
                QStringLiteral("codigo"), QStringLiteral("razao")};
    }
    ImportacaoColaboradoresRH importacaoColaboradoresTarvelon() const override
    {
        return ImportacaoColaboradoresRH::PorLinhaValidandoPis;
    }
    QString tabelaDoBanco(const QString& banco, const QString& tabela) const override
    {
        // SQL Server puts a schema between database and table, so hr and empresa give
        // "[hr].dbo.empresa".
        return banco.isEmpty() ? tabela : citaIdentificador(banco) + QStringLiteral(".dbo.") + tabela;
    }
    QString completaComZeros(const QString& expressao, int n) const override
    {
        // Prepends n zeros and keeps the last n characters: '123' with n = 5 goes through
        // '00000123' to '00123'. The expression must be text, because + with a number would add
        // instead of join. A longer text loses its start here, while lpad drops its end.
        return QStringLiteral("right(replicate('0', %2) + %1, %2)").arg(expressao).arg(n);
    }
    QString comprimento(const QString& expressao) const override
    {
        // len does not count trailing blanks, unlike char_length.
        return QStringLiteral("len(%1)").arg(expressao);
    }
    QVariant sessaoTarvelon(const QDateTime& sessao) const override
    {
        // The stamp goes as 14 digits of text, without fractions of a second: 2024-03-05 07:08:09
        // becomes "20240305070809".
        return sessao.toString(QStringLiteral("yyyyMMddHHmmss"));
    }
    QString sqlInsereListaTarvelon(bool layout671) const override
    {
        // Arguments are passed by name, in the reverse order of the MySQL call; the placeholders
        // keep the same names, so values bound by name suit both.
        return (layout671 ? QStringLiteral("EXEC spInsereLista671") : QStringLiteral("EXEC spInsereLista")) +
               QStringLiteral(" @Psessao = :psessao, @Prep = :prep");
    }

protected:
    // Object exists, duplicate column, cannot drop (does not exist), and their SQLSTATEs.
    QStringList codigosJaFeito() const override
    {
        return {QStringLiteral("2714"), QStringLiteral("2705"), QStringLiteral("3701"), QStringLiteral("1913"),
                QStringLiteral("42S01"), QStringLiteral("42S11"), QStringLiteral("42S21")};
    }
    QStringList codigosTabelaInexistente() const override
    {
        return {QStringLiteral("208"), QStringLiteral("42S02")};
    }
};

class MotorOracle : public MotorOdbc
{
public:
    int tipo() const override { return TiposBanco::Oracle; }
    QString nome() const override { return QStringLiteral("ORACLE"); }
    bool esquemaPeloSistema() const override { return false; }
    QString momentoComoTexto(const QString& expressao) const override
    {
        return QStringLiteral("to_char(") + expressao + QStringLiteral(", 'YYYY-MM-DD HH24:MI:SS')");
    }
    QString bancoDoServidor(const QString& host) const override { return host; }
    Backup backup() const override { return Backup::Nenhum; }

    // The database is a TNS name, or a service reached at host and port.
    QString textoConexao(const ParametrosConexao& p) const override
    {
        // With a port, host srv, port 1521 and database orcl give "srv:1521/orcl". Without one the
        // host is ignored and banco alone must be a name the Oracle client can resolve.
        const QString destino =
            p.porta > 0 ? QStringLiteral("%1:%2/%3").arg(p.host).arg(p.porta).arg(p.banco) : p.banco;
        return QStringLiteral("DRIVER=") + entreChaves(p.driverOdbc) + u';' +
               parOdbc(QStringLiteral("DBQ"), destino) + credenciais(p);
    }

    bool criaBancos() const override { return false; }
    // There is no select to run here, so check criaBancos before using this text.
    QString sqlExisteBanco() const override { return {}; }
    QString sqlCriaBanco(const QString&) const override
    {
        throw ErroSistema(QStringLiteral("O banco de dados Oracle não é criado pelo sistema"));
    }
    QString sqlAlteraColuna(const QString& tabela, const QString& definicao) const override
    {
        return QStringLiteral("alter table %1 modify (%2)").arg(tabela, definicao);
    }
    QString citaIdentificador(const QString& nome) const override
    {
        ExigeIdentificadorSeguro(nome);
        return u'"' + nome + u'"';
    }
    QString sqlInsereVazio(const QString& tabela) const override
    {
        throw ErroSistema(
            QStringLiteral("Um registro sem valores não pode ser incluído em %1 no Oracle").arg(tabela));
    }

    // The HR tables live in the schema of the HR login, on the own database.
    TabelaEmpresasTarvelon empresasTarvelon() const override
    {
        return {QStringLiteral("select * from empresa"), QStringLiteral("cgc"), QStringLiteral("cei"),
                QStringLiteral("codigo"), {}};
    }
    ImportacaoColaboradoresRH importacaoColaboradoresTarvelon() const override
    {
        return ImportacaoColaboradoresRH::PorLinha;
    }
    QString tabelaTarvelon(const ParametrosConexao& hr, const QString& tabela) const override
    {
        // Oracle stores unquoted user names in upper case and compares quoted ones exactly, so the
        // login has to be raised before quoting: "rh" gives "RH".empresa. A login that is not a
        // plain identifier throws ErroSistema.
        return citaIdentificador(hr.usuario.toUpper()) + u'.' + tabela;
    }
    // The own tables are those of the login's schema.
    QString tabelaDoBanco(const QString&, const QString& tabela) const override { return tabela; }
    QString comprimento(const QString& expressao) const override
    {
        return QStringLiteral("length(%1)").arg(expressao);
    }
    ParametrosConexao parametrosTarvelon(ParametrosConexao propria, const QString&,
                                         const QString& usuarioTarv, const QString& senhaTarv) const override
    {
        propria.host = propria.banco;
        // The HR login replaces the own one, and tabelaTarvelon later reads this same usuario as
        // the schema of the HR tables.
        propria.usuario = usuarioTarv;
        propria.senha = senhaTarv;
        return propria;
    }

protected:
    QString linhasDerivadas(const QStringList& colunas, int linhas) const override
    {
        // Each row is its own select from dual, with the column names as aliases: two rows of a
        // and b give "(select ? a, ? b from dual union all select ? a, ? b from dual) v". Oracle
        // does not accept "as" before a table alias. The binding order is the same as in the base
        // form.
        QStringList valores;
        for (const QString& coluna : colunas)
            valores << QStringLiteral("? ") + coluna;
        const QString linha =
            QStringLiteral("select ") + valores.join(QStringLiteral(", ")) + QStringLiteral(" from dual");
        return u'(' + QStringList(linhas, linha).join(QStringLiteral(" union all ")) + QStringLiteral(") v");
    }
    // With no codes jaFeito is false for every Oracle error, in line with esquemaPeloSistema,
    // which leaves the schema out of the program's hands.
    QStringList codigosJaFeito() const override { return {}; }
    QStringList codigosTabelaInexistente() const override { return {QStringLiteral("942")}; }
};

} // namespace

const MotorBanco& MotorBanco::exige(int tipoBanco)
{
    if (const MotorBanco* motor = para(tipoBanco))
        return *motor;
    throw ErroSistema(QStringLiteral("Tipo de banco de dados desconhecido: %1").arg(tipoBanco));
}

const MotorBanco* MotorBanco::para(int tipoBanco)
{
    // The instances are built on the first call and live until the program ends, so callers may
    // keep the pointer and must not delete it. A new engine needs an instance and a case here;
    // exige picks it up through this method.
    static const MotorMySQL mysql;
    static const MotorSqlServer sqlServer;
    static const MotorOracle oracle;
    switch (tipoBanco) {
    case TiposBanco::MySQL:
        return &mysql;
    case TiposBanco::SqlServer:
        return &sqlServer;
    case TiposBanco::Oracle:
        return &oracle;
    default:
        return nullptr;
    }
}
