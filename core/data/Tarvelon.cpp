/*
 * Reads companies from Tarvelon and hands clock punches over to it, in one of two ways.
 * EntregaPontosTarvelon inserts raw lines under a session stamp and lets a stored procedure
 * process them, all in one transaction. ImportaPontosTarvelon parses a clock file itself: its
 * header line selects the company database, and each punch line is then matched to an employee and
 * written by GravaPonto. Database failures are thrown as ErroBanco, while a missing company or
 * employee is reported through the returned counts and name.
 */
#include "core/data/Tarvelon.h"

#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/db/Transacao.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"

#include <QFile>

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <mutex>

QList<EmpresaTarvelon> LeEmpresasTarvelon(QSqlDatabase conexao, const MotorBanco& motor)
{
    // The engine supplies both the select and its column names, so this loop serves different
    // table layouts; a layout without a company name column leaves razao blank.
    const TabelaEmpresasTarvelon tabela = motor.empresasTarvelon();
    QSqlQuery q(conexao);
    if (!q.exec(tabela.sql))
        throw ErroBanco(QStringLiteral("Ler as empresas do Tarvelon"), q.lastError());
    QList<EmpresaTarvelon> empresas;
    while (q.next()) {
        empresas.append({q.value(tabela.codigo).toString().trimmed(), q.value(tabela.documento).toString(),
                         q.value(tabela.cei).toString(),
                         tabela.razao.isEmpty() ? QString() : q.value(tabela.razao).toString()});
    }
    return empresas;
}

std::optional<QString> NomeBancoEmpresaTarvelon(const QString& codigo)
{
    // Nine digits at most keep the number inside an int, and accepting digits alone keeps other
    // characters out of the database name.
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
    if (!numero.match(codigo).hasMatch())
        return std::nullopt;
    // Three digits are a minimum width: "7" gives emp007, "00012" gives emp012 and "1234" gives
    // emp1234.
    return QStringLiteral("emp") + QStringLiteral("%1").arg(codigo.toInt(), 3, 10, QLatin1Char('0'));
}

SessaoTarvelon SessaoTarvelon::agora()
{
    // Kept to the second, and never the stamp of an earlier hand-over of this process:
    // the procedure takes every row of its stamp.
    static std::mutex trava;
    static QDateTime ultimo;
    QDateTime momento = QDateTime::currentDateTime();
    // Dropping the milliseconds makes two calls within one second equal, which the comparison
    // below then separates.
    momento.setTime(QTime(momento.time().hour(), momento.time().minute(), momento.time().second()));
    // The lock covers both the comparison and the update of ultimo; otherwise two threads could
    // take the same stamp.
    const std::lock_guard<std::mutex> guarda(trava);
    // Calls at 10:00:05.2 and 10:00:05.9 give 10:00:05 and 10:00:06. A clock set back is handled
    // the same way, by going one second past the last stamp.
    if (ultimo.isValid() && momento <= ultimo)
        momento = ultimo.addSecs(1);
    ultimo = momento;
    return {momento};
}

void EntregaPontosTarvelon(QSqlDatabase conexao, const MotorBanco& motor, const QStringList& linhas,
                           const QString& rep, const SessaoTarvelon& sessao, bool layout671,
                           const std::function<void(int linhas)>& aoLinha)
{
    // Converted once and bound to both the inserts and the procedure call, because the procedure
    // finds its rows by this exact value.
    const QVariant valorSessao = motor.sessaoTarvelon(sessao.momento);
    Transacao transacao(conexao, QStringLiteral("Importar AFD no Tarvelon"));
    {
        QSqlQuery insere(conexao);
        if (!insere.prepare(
                QStringLiteral("insert into importaafd (sessao, linha) values (:psessao, :plinha)")))
            throw ErroBanco(QStringLiteral("Inserir em importaafd"), insere.lastError());
        for (int i = 0; i < linhas.size(); ++i) {
            insere.bindValue(QStringLiteral(":psessao"), valorSessao);
            insere.bindValue(QStringLiteral(":plinha"), linhas[i]);
            if (!insere.exec())
                throw ErroBanco(QStringLiteral("Inserir em importaafd"), insere.lastError());
            // Reports a count starting at 1 while the transaction is still open, so a reported
            // line is not yet a committed one.
            if (aoLinha)
                aoLinha(i + 1);
        }
    }
    {
        // The block ends the query, and with it any open result set, before the transaction is
        // confirmed.
        QSqlQuery chama(conexao);
        chama.prepare(motor.sqlInsereListaTarvelon(layout671));
        chama.bindValue(QStringLiteral(":prep"), rep);
        chama.bindValue(QStringLiteral(":psessao"), valorSessao);
        if (!chama.exec())
            throw ErroBanco(layout671 ? QStringLiteral("Executar spInsereLista671")
                                      : QStringLiteral("Executar spInsereLista"),
                            chama.lastError());
    } // a result set of the procedure is left unread
    // Reached only if every insert and the procedure call succeeded, since each failure above
    // throws.
    transacao.confirma();
}

// A punch is identified by its nsr together with its rep. If that pair is already stored, nothing
// is written and the result is false, so importing the same file again adds no duplicates.
bool GravaPonto(QSqlDatabase empresa, const PontoTarvelon& ponto)
{
    QSqlQuery existe(empresa);
    existe.prepare(QStringLiteral("select count(*) as total from pontos  where nsr = :pnsr and rep = :prep"));
    existe.bindValue(QStringLiteral(":pnsr"), ponto.nsr);
    existe.bindValue(QStringLiteral(":prep"), ponto.rep);
    if (!existe.exec())
        throw ErroBanco(QStringLiteral("Procurar a batida em pontos"), existe.lastError());
    if (existe.next() && existe.value(0).toInt() > 0)
        return false;
    QSqlQuery insere(empresa);
    insere.prepare(QStringLiteral("insert into pontos (matricula,dia,horabatida,controle, ccusttrab, rep, nsr, "
                                  "origemcontrole) values (:mat,:dia,:hora,:contr, :pccusttrab, :prep, :pnsr, "
                                  ":porigem)"));
    insere.bindValue(QStringLiteral(":mat"), ponto.matricula);
    insere.bindValue(QStringLiteral(":dia"), ponto.dia);
    // Keeps hours and minutes only: "08:30:00" is stored as "08:30".
    insere.bindValue(QStringLiteral(":hora"), ponto.hora.left(5));
    insere.bindValue(QStringLiteral(":contr"), ponto.controle);
    insere.bindValue(QStringLiteral(":pccusttrab"), QString(QLatin1String("")));
    insere.bindValue(QStringLiteral(":prep"), ponto.rep);
    insere.bindValue(QStringLiteral(":pnsr"), ponto.nsr);
    insere.bindValue(QStringLiteral(":porigem"), ponto.controle);
    if (!insere.exec())
        throw ErroBanco(QStringLiteral("Inserir a batida em pontos"), insere.lastError());
    return true;
}

namespace {

// Both documents left-padded with "0" to 14 characters at least, then their last 14
// characters compared.
bool ComparaDocumento(const QString& a, const QString& b)
{
    // An eleven-digit CPF gains three leading zeros and so equals the same CPF in a 14-character
    // field.
    const auto ultimos = [](const QString& d) { return d.rightJustified(14, u'0').right(14); };
    return ultimos(a) == ultimos(b);
}

// The matricula of the employee with the PIS (its 11 digits) registered by `dia`, not
// dismissed before it and active; nothing otherwise.
std::optional<QString> MatriculaAtiva(QSqlDatabase empresa, const QString& pis, const QDate& dia)
{
    // Only the newest registration that fits the day is looked at. If that one is not active,
    // which here means ativo is other than "0", the answer is nothing even when an older
    // registration would qualify.
    QSqlQuery q(empresa);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "select ativo, des_docto from arquivo where replace(replace(pis, '.', ''), '-', '') = :ppis"
        " and dta_cadastro <= :pdia and (demissao >= :pdemissao or demissao is null or demissao = '')"
        " order by dta_cadastro desc"));
    q.bindValue(QStringLiteral(":ppis"), pis);
    q.bindValue(QStringLiteral(":pdia"), dia);
    q.bindValue(QStringLiteral(":pdemissao"), dia);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Procurar o colaborador em arquivo"), q.lastError());
    if (!q.next())
        return std::nullopt;
    const QString matricula = q.value(1).toString().trimmed();
    if (matricula.isEmpty() || q.value(0).toString().trimmed() != u"0")
        return std::nullopt;
    return matricula;
}

} // namespace

PontosEntreguesTarvelon ImportaPontosTarvelon(const QString& arquivoAFD, QSqlDatabase central,
                                              const MotorBanco& motor,
                                              const std::function<QSqlDatabase(const QString& banco)>& conectaEmpresa)
{
    // A file that does not exist gives an empty result, while one that exists but cannot be opened
    // throws.
    PontosEntreguesTarvelon entregues;
    QFile arquivo(arquivoAFD);
    if (!arquivo.exists())
        return entregues;
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroArquivo(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                              .arg(arquivoAFD, arquivo.errorString()));
    QSqlDatabase empresa;
    QString rep;
    while (!arquivo.atEnd()) {
        // Latin-1 turns each byte into one character, so the fixed column positions below hold for
        // accented names as well.
        const QString linha = QString::fromLatin1(arquivo.readLine()).trimmed();
        // The tenth character tells the record type, after the nine digits of the nsr. A shorter
        // line gets a null type and is skipped.
        const QChar tipo = linha.size() > 9 ? linha.at(9) : QChar();
        if (tipo == u'1') {
            const QString documento = linha.mid(11, 14);
            rep = linha.mid(187, 17);
            // The first company with both a usable code and a matching document wins; a code that
            // cannot form a database name is passed over.
            for (const EmpresaTarvelon& e : LeEmpresasTarvelon(central, motor)) {
                const std::optional<QString> banco = NomeBancoEmpresaTarvelon(e.codigo);
                if (banco && ComparaDocumento(Rotinas::ApenasDigitos(e.documento), documento)) {
                    entregues.banco = *banco;
                    break;
                }
            }
            // With no matching company the import ends here, with banco empty and all counts at
            // zero, which lets the caller tell this from a file without punches.
            if (entregues.banco.isEmpty())
                return entregues;
            empresa = conectaEmpresa(entregues.banco);
        } else if (tipo == u'3' && empresa.isValid()) {
            // In "000000012" "3" "15032024" "0830" "012345678901", the day is 15 March 2024, the
            // time 08:30 and the PIS 12345678901; index 22, the leading digit of the
            // twelve-character PIS field, is left out.
            const QDate dia = QDate::fromString(linha.mid(10, 8), QStringLiteral("ddMMyyyy"));
            const QString hora = linha.mid(18, 2) + u':' + linha.mid(20, 2);
            const std::optional<QString> matricula = dia.isValid()
                                                         ? MatriculaAtiva(empresa, linha.mid(23, 11), dia)
                                                         : std::nullopt;
            // An unreadable date counts as ignored, just like a PIS without an active employee on
            // that day; the import goes on with the next line.
            if (!matricula)
                ++entregues.ignorados;
            else if (GravaPonto(empresa, {linha.left(9), *matricula, QStringLiteral("O"), hora, dia, rep}))
                ++entregues.gravados;
            else
                ++entregues.existentes;
        }
    }
    return entregues;
}
