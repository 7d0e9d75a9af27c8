#include "core/backup/GeraBackup.h"

#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/util/ArquivoPrivado.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSqlQuery>

namespace {

const QByteArray FimDeLinha = QByteArrayLiteral("\r\n");

// What the script's statements need from the restoring session, whatever its server's
// settings: a zero key stays a zero key; strictness refuses a value rather than altering it.
const QString ModoScript = QStringLiteral("NO_AUTO_VALUE_ON_ZERO,NO_ENGINE_SUBSTITUTION,STRICT_ALL_TABLES");

// A name the server gave, quoted for the script and the statements that read it.
QString citado(const QString& nome)
{
    ExigeIdentificadorSeguro(nome);
    return QLatin1Char('`') + nome + QLatin1Char('`');
}

QString entreAspas(const QString& texto)
{
    return QLatin1Char('\'') + texto + QLatin1Char('\'');
}

// A text the server gave that goes into the script between quotes as it stands: it
// must hold nothing that could end the literal.
QString exige(const QString& texto, const QRegularExpression& forma, const QString& oQue)
{
    if (!forma.match(texto).hasMatch())
        throw ErroBanco(QStringLiteral("Backup: %1 inesperado do servidor: %2").arg(oQue, texto));
    return texto;
}

// How a column's values are read and written, by the type the server lists.
enum class Tipo
{
    Bytes,     // text and binary: the stored bytes, as a hexadecimal literal
    Momento,   // date, time, year: the server's own text
    Flutuante, // float, double: two decimals
    Numero     // whole and decimal numbers: in decimal
};

Tipo tipoDe(const QString& tipo)
{
    for (const char* inicio : {"date", "time", "year"}) {
        if (tipo.startsWith(QLatin1String(inicio)))
            return Tipo::Momento;
    }
    for (const char* inicio : {"float", "double", "real"}) {
        if (tipo.startsWith(QLatin1String(inicio)))
            return Tipo::Flutuante;
    }
    for (const char* parte : {"char", "text", "blob", "binary", "json"}) {
        if (tipo.contains(QLatin1String(parte)))
            return Tipo::Bytes;
    }
    if (tipo.startsWith(QLatin1String("enum(")) || tipo.startsWith(QLatin1String("set(")))
        return Tipo::Bytes;
    return Tipo::Numero;
}

// The column as the backup's select reads it.
QString leitura(const QString& coluna, const QString& tipo)
{
    switch (tipoDe(tipo)) {
    case Tipo::Bytes:
        return QStringLiteral("hex(%1)").arg(coluna);
    case Tipo::Momento:
        return QStringLiteral("cast(%1 as char)").arg(coluna);
    case Tipo::Flutuante:
        return coluna;
    case Tipo::Numero:
        return tipo.startsWith(QLatin1String("bit")) ? QStringLiteral("cast(%1 as unsigned)").arg(coluna)
                                                     : coluna;
    }
    return coluna;
}

// A date format in Qt's notation the server reads back as the same date: year of four
// digits, month and day, in this order, with one separator; empty for any other.
QString formatoDataLido(const QString& formatoQt)
{
    static const QRegularExpression forma(QStringLiteral("^yyyy([-/.])MM\\1dd$"));
    return forma.match(formatoQt).hasMatch() ? formatoQt : QString();
}

// The body of a stored routine or trigger as the server gives it, without its DEFINER
// clause: on another server that account may not exist; the restoring account defines it
// there.
QString semDefinidor(const QString& criacao)
{
    static const QRegularExpression definidor(
        QStringLiteral("^(CREATE\\s+)DEFINER\\s*=\\s*(?:`(?:[^`]|``)*`|'[^']*'|\\S+)@(?:`(?:[^`]|``)*`|'[^']*"
                       "'|\\S+)\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    QString texto = criacao;
    return texto.replace(definidor, QStringLiteral("\\1"));
}

void escreve(QSaveFile& saida, const QString& linha)
{
    const QByteArray bytes = linha.toUtf8() + FimDeLinha;
    if (saida.write(bytes) != bytes.size())
        throw ErroArquivo(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                              .arg(saida.fileName(), saida.errorString()));
}

} // namespace

GeraBackup::GeraBackup(QSqlDatabase db, const QString& formatodata)
    : db_(std::move(db)), formatoData_(formatoDataLido(FormatoQt(formatodata))),
      agora_(&QDateTime::currentDateTime)
{
}

QString GeraBackup::FormataValor(double numero)
{
    return QString::number(numero, 'f', 2).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString GeraBackup::FormatoQt(const QString& formato)
{
    QString saida;
    QChar anterior; // the last letter of a date or time part
    for (qsizetype i = 0; i < formato.size();) {
        const QChar c = formato.at(i);
        if (c == u'\'' || c == u'"') { // quoted text
            const qsizetype fim = formato.indexOf(c, i + 1);
            const QString texto = formato.mid(i + 1, fim < 0 ? -1 : fim - i - 1);
            if (!texto.isEmpty())
                saida += QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) +
                         QLatin1Char('\'');
            i = fim < 0 ? formato.size() : fim + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < formato.size() && formato.at(i + n).toLower() == c.toLower())
            ++n;
        const QChar letra = c.toLower();
        const auto repete = [](char ch, qsizetype vezes) { return QString(vezes, QLatin1Char(ch)); };
        if (letra == u'y') {
            saida += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (letra == u'm' && anterior == u'h') {
            saida += repete('m', qMin<qsizetype>(n, 2));
        } else if (letra == u'm') {
            saida += repete('M', qMin<qsizetype>(n, 4));
        } else if (letra == u'd') {
            saida += repete('d', qMin<qsizetype>(n, 4));
        } else if (letra == u'h') {
            saida += repete('H', qMin<qsizetype>(n, 2));
        } else if (letra == u'n') {
            saida += repete('m', qMin<qsizetype>(n, 2));
        } else if (letra == u's') {
            saida += repete('s', qMin<qsizetype>(n, 2));
        } else if (letra == u'z') {
            saida += QStringLiteral("zzz");
        } else if (c.isLetter()) {
            saida += QLatin1Char('\'') + formato.mid(i, n) + QLatin1Char('\'');
        } else {
            saida += formato.mid(i, n);
        }
        if (c.isLetter())
            anterior = letra;
        i += n;
    }
    return saida;
}

QSqlQuery GeraBackup::consulta(const QString& sql) const
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(sql))
        throw ErroBanco(QStringLiteral("Backup: ") + sql, q.lastError());
    return q;
}

void GeraBackup::avanca(const ProgressoBackup& progresso) const
{
    if (progresso_)
        progresso_(progresso);
}

void GeraBackup::Gera(const QString& arquivo, TipoBackup tipo)
{
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        throw ErroArquivo(
            QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(arquivo, saida.errorString()));
    // The rows include the operators' password hashes.
    ArquivoPrivado::Restringe(saida, ArquivoPrivado::SoDono);

    QSqlQuery atual = consulta(QStringLiteral(
        "select schema_name, default_character_set_name, default_collation_name, @@session.time_zone "
        "from information_schema.schemata where schema_name = database()"));
    if (!atual.next())
        throw ErroBanco(QStringLiteral("Backup: nenhum banco de dados conectado"));
    const QString banco = citado(atual.value(0).toString());
    static const QRegularExpression nomeSimples(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    const QString caracteres =
        exige(atual.value(1).toString(), nomeSimples, QStringLiteral("conjunto de caracteres"));
    const QString colacao = exige(atual.value(2).toString(), nomeSimples, QStringLiteral("colação"));
    // Timestamps are read and written in UTC, so no zone of either server shifts them.
    const QString zona = atual.value(3).toString();
    consulta(QStringLiteral("set time_zone = '+00:00'"));
    const auto restauraZona = qScopeGuard([&] {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("set time_zone = :zona"));
        q.bindValue(QStringLiteral(":zona"), zona);
        q.exec();
    });

    escreve(saida, QStringLiteral("/* Data da geração do backup: ") +
                       agora_().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral("*/"));
    escreve(saida, QStringLiteral("set session sql_mode = '%1';").arg(ModoScript));
    escreve(saida, QStringLiteral("set names utf8mb4;"));
    escreve(saida, QStringLiteral("set time_zone = '+00:00';"));
    // Tables are dropped and filled in the server's order, not in their references'.
    escreve(saida, QStringLiteral("set foreign_key_checks = 0;"));
    escreve(saida, QStringLiteral("create database if not exists %1 character set %2 collate %3;")
                       .arg(banco, caracteres, colacao));
    escreve(saida, QStringLiteral("use ") + banco + QLatin1Char(';'));

    // Rows restored fire no trigger: the triggers are created after the rows, and a script
    // of rows alone drops them before the rows and creates them again after.
    const QStringList nomesGatilhos = gatilhos();
    if (tipo == TipoBackup::Dados) {
        for (const QString& nome : nomesGatilhos)
            escreve(saida, QStringLiteral("drop trigger if exists %1;").arg(citado(nome)));
    }

    QStringList tabelas;
    for (QSqlQuery q = consulta(QStringLiteral("show tables")); q.next();)
        tabelas << q.value(0).toString();

    ProgressoBackup progresso;
    progresso.tabelas = int(tabelas.size());
    for (const QString& tabela : std::as_const(tabelas)) {
        progresso.linha = progresso.linhas = 0;
        avanca(progresso);
        if (tipo != TipoBackup::Dados)
            estrutura(saida, tabela);
        if (tipo != TipoBackup::Estrutura)
            dados(saida, tabela, progresso);
        escreve(saida, QString());
        ++progresso.tabela;
    }
    if (tipo != TipoBackup::Dados)
        rotinas(saida);
    for (const QString& nome : nomesGatilhos)
        recria(saida, QStringLiteral("trigger"), nome, QStringLiteral("o gatilho"));
    avanca(progresso);
    if (!saida.commit())
        throw ErroArquivo(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, saida.errorString()));
}

void GeraBackup::estrutura(QSaveFile& saida, const QString& tabela) const
{
    QSqlQuery q = consulta(QStringLiteral("show create table ") + citado(tabela));
    if (!q.next())
        throw ErroBanco(QStringLiteral("Backup: a tabela %1 não foi encontrada").arg(tabela));
    escreve(saida, QStringLiteral("drop table if exists ") + citado(tabela) + QLatin1Char(';'));
    QStringList linhas = q.value(1).toString().split(QLatin1Char('\n'));
    linhas.last() += QLatin1Char(';');
    for (const QString& linha : std::as_const(linhas))
        escreve(saida, linha);
    escreve(saida, QString());
}

void GeraBackup::rotinas(QSaveFile& saida) const
{
    QList<std::pair<QString, QString>> nomes; // kind, name
    for (QSqlQuery q =
             consulta(QStringLiteral("select routine_type, routine_name from information_schema.routines "
                                     "where routine_schema = database() order by routine_name"));
         q.next();)
        nomes.append({q.value(0).toString().toLower(), q.value(1).toString()});
    static const QRegularExpression tipoRotina(QStringLiteral("^(procedure|function)$"));
    for (const auto& [tipo, nome] : std::as_const(nomes)) {
        exige(tipo, tipoRotina, QStringLiteral("tipo de rotina"));
        recria(saida, tipo, nome, QStringLiteral("a rotina"));
    }
}

QStringList GeraBackup::gatilhos() const
{
    QStringList nomes;
    // Each in the order it runs among those of its table and event, so created again in it.
    for (QSqlQuery q = consulta(QStringLiteral(
             "select trigger_name from information_schema.triggers where trigger_schema = database() "
             "order by event_object_table, action_timing, event_manipulation, action_order"));
         q.next();)
        nomes << q.value(0).toString();
    return nomes;
}

void GeraBackup::recria(QSaveFile& saida, const QString& tipo, const QString& nome, const QString& oQue) const
{
    static const QRegularExpression modo(QStringLiteral("^[A-Z_,]*$"));
    QSqlQuery q = consulta(QStringLiteral("show create %1 %2").arg(tipo, citado(nome)));
    if (!q.next() || q.value(2).isNull())
        throw ErroBanco(QStringLiteral("Backup: sem permissão para ler %1 %2").arg(oQue, nome));
    escreve(saida, QStringLiteral("drop %1 if exists %2;").arg(tipo, citado(nome)));
    // The body is read as it was created.
    escreve(saida, QStringLiteral("set session sql_mode = '%1';")
                       .arg(exige(q.value(1).toString(), modo, QStringLiteral("sql_mode"))));
    escreve(saida, QStringLiteral("delimiter ;;"));
    for (const QString& linha : semDefinidor(q.value(2).toString()).split(QLatin1Char('\n')))
        escreve(saida, linha);
    escreve(saida, QStringLiteral(";;"));
    escreve(saida, QStringLiteral("delimiter ;"));
    escreve(saida, QStringLiteral("set session sql_mode = '%1';").arg(ModoScript));
    escreve(saida, QString());
}

void GeraBackup::dados(QSaveFile& saida, const QString& tabela, ProgressoBackup& progresso) const
{
    QStringList colunas, tipos, leituras;
    for (QSqlQuery q = consulta(QStringLiteral("show fields from ") + citado(tabela)); q.next();) {
        colunas << citado(q.value(0).toString());
        tipos << q.value(1).toString().toLower();
        leituras << leitura(colunas.last(), tipos.last());
    }
    const QString inicio = QStringLiteral("insert into ") + citado(tabela) + QStringLiteral(" (") +
                           colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (");

    QSqlQuery q = consulta(QStringLiteral("select ") + leituras.join(QStringLiteral(", ")) +
                           QStringLiteral(" from ") + citado(tabela));
    progresso.linhas = qMax(q.size(), 0);
    QStringList valores;
    while (q.next()) {
        valores.clear();
        for (int i = 0; i < tipos.size(); ++i)
            valores << valor(q.value(i), tipos.at(i));
        escreve(saida, inicio + valores.join(QStringLiteral(", ")) + QStringLiteral(");"));
        ++progresso.linha;
        avanca(progresso);
    }
    if (q.lastError().isValid())
        throw ErroBanco(QStringLiteral("Backup: leitura da tabela ") + tabela, q.lastError());
}

QString GeraBackup::valor(const QVariant& v, const QString& tipo) const
{
    if (v.isNull())
        return QStringLiteral("NULL");
    static const QRegularExpression hexadecimal(QStringLiteral("^[0-9A-F]*$"));
    static const QRegularExpression momento(QStringLiteral("^[-0-9: .]*$"));
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    switch (tipoDe(tipo)) {
    case Tipo::Bytes:
        return QStringLiteral("X'%1'").arg(exige(v.toString(), hexadecimal, QStringLiteral("valor")));
    case Tipo::Momento: {
        const QString texto = exige(v.toString(), momento, QStringLiteral("valor"));
        const QDate dia = QDate::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd"));
        if (formatoData_.isEmpty() || !tipo.startsWith(QLatin1String("date")) || !dia.isValid())
            return entreAspas(texto);
        return entreAspas(dia.toString(formatoData_) + texto.mid(10));
    }
    case Tipo::Flutuante:
        return entreAspas(FormataValor(v.toDouble()));
    case Tipo::Numero:
        return entreAspas(exige(v.toString(), numero, QStringLiteral("valor")));
    }
    return {};
}
