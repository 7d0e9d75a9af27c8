#include "core/backup/GeraBackup.h"

#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/util/ArquivoPrivado.h"

#include <QDateTime>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QByteArray FimDeLinha = QByteArrayLiteral("\r\n");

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

// A MySQL string literal's content: nothing in it ends the literal or the line.
QString escapado(const QString& texto)
{
    QString saida;
    saida.reserve(texto.size() + 8);
    for (QChar c : texto) {
        switch (c.unicode()) {
        case u'\\':
            saida += QStringLiteral("\\\\");
            break;
        case u'\'':
            saida += QStringLiteral("\\'");
            break;
        case u'\0':
            saida += QStringLiteral("\\0");
            break;
        case u'\n':
            saida += QStringLiteral("\\n");
            break;
        case u'\r':
            saida += QStringLiteral("\\r");
            break;
        case 0x1a:
            saida += QStringLiteral("\\Z");
            break;
        default:
            saida += c;
            break;
        }
    }
    return saida;
}

QString comoTexto(const QVariant& valor)
{
    switch (valor.metaType().id()) {
    case QMetaType::QDateTime:
        return valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return valor.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return valor.toString();
    }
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
    : db_(std::move(db)), formatoData_(FormatoQt(formatodata)), agora_(&QDateTime::currentDateTime)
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

    QSqlQuery atual = consulta(QStringLiteral("select database()"));
    const QString banco = citado(atual.next() ? atual.value(0).toString() : QString());
    escreve(saida, QStringLiteral("/* Data da geração do backup: ") +
                       agora_().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral("*/"));
    escreve(saida, QStringLiteral("create database if not exists ") + banco + QLatin1Char(';'));
    escreve(saida, QStringLiteral("use ") + banco + QLatin1Char(';'));
    escreve(saida, QStringLiteral("set names utf8mb4;"));
    // Tables are dropped and filled in the server's order, not in their references'.
    escreve(saida, QStringLiteral("set foreign_key_checks = 0;"));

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

void GeraBackup::dados(QSaveFile& saida, const QString& tabela, ProgressoBackup& progresso) const
{
    QStringList colunas, tipos;
    for (QSqlQuery q = consulta(QStringLiteral("show fields from ") + citado(tabela)); q.next();) {
        colunas << citado(q.value(0).toString());
        tipos << q.value(1).toString().toLower();
    }
    const QString inicio = QStringLiteral("insert into ") + citado(tabela) + QStringLiteral(" (") +
                           colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (");

    QSqlQuery q = consulta(QStringLiteral("select * from ") + citado(tabela));
    if (q.record().count() != tipos.size())
        throw ErroBanco(
            QStringLiteral("Backup: as colunas da tabela %1 mudaram durante a leitura").arg(tabela));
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
    if (tipo.contains(QLatin1String("blob")) || tipo.contains(QLatin1String("binary")))
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    if (tipo.startsWith(QLatin1String("date"))) {
        const QDateTime momento =
            v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!momento.isValid())
            return entreAspas(escapado(comoTexto(v)));
        QString texto = momento.toString(formatoData_);
        if (tipo.startsWith(QLatin1String("datetime")))
            texto += momento.toString(QStringLiteral(" HH:mm:ss"));
        return entreAspas(texto);
    }
    if (tipo.startsWith(QLatin1String("int")) || tipo.startsWith(QLatin1String("tinyint")))
        return entreAspas(QString::number(v.toLongLong()));
    if (tipo.startsWith(QLatin1String("float")) || tipo.startsWith(QLatin1String("double")))
        return entreAspas(FormataValor(v.toDouble()));
    return entreAspas(escapado(comoTexto(v)));
}
