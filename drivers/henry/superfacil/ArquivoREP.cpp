/*
 * Moves a clock's REP number, MAC and first linked company between the database and a six-line
 * text file. Export runs DoRelogio and then Grava; import runs Le and then Importa, with a
 * Conteudo passed between the two halves. The Linhas table fixes the order of the lines and the
 * limit and message of each, so Grava and Le both walk it by index. Le refuses a bad file before
 * the database is touched, and Importa writes its rows in one transaction.
 */
#include "drivers/henry/superfacil/ArquivoREP.h"

#include "core/data/MonitoramentoEmpresa.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"
#include "core/util/Erros.h"
#include "drivers/henry/superfacil/EmbaralhaTexto.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStringList>

namespace ArquivoREP {

namespace {

// One line of the file, in file order. The arrays named `valores` in Grava and Le and the fields
// of Conteudo follow the same order, so a row moved in the table must be moved in all of them.
struct Linha
{
    const char* chave;
    // Text of the ErroSistema that Le throws for this line; it holds accented letters, hence the
    // fromUtf8 where it is used.
    const char* recusa;
    int tamanho; // characters the value may have
};
constexpr Linha Linhas[] = {
    {"NR_REP", "Número do REP é inválido!", 17},
    {"MAC", "Número do REP é inválido!", 17},
    {"EMPRESA", "Empresa é inválida!", 150},
    {"TIPO", "Tipo de pessoa é inválido!", 1},
    {"CNPJ", "CNPJ é inválido!", 14},
    {"LOCAL", "Local é inválido!", 100},
};

// Accepts only ASCII digits, where QChar::isDigit would also take those of other scripts. An empty
// text gives true, so Le tests for emptiness separately.
bool digitos(const QString& texto)
{
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

// All four fields must be empty. One filled field is enough for the company to count as present,
// and then Le demands a valid TIPO and CNPJ.
bool Conteudo::semEmpresa() const
{
    return empresa.isEmpty() && tipo.isEmpty() && cnpj.isEmpty() && local.isEmpty();
}

Conteudo DoRelogio(TdmDados& dados, int idColetor)
{
    Conteudo c;
    QSqlQuery q =
        ExecutaSQL(dados.banco(), QStringLiteral("Leitura do número do REP"),
                   QStringLiteral("select nr_rep, mac from tbconfigrepsup where idcoletor = :pidcoletor"),
                   {{"pidcoletor", idColetor}});
    // A clock without a settings row leaves both values empty; that is no error, and the file is
    // written with "NR_REP=" and "MAC=".
    if (q.next()) {
        c.nrRep = q.value(0).toString();
        c.mac = q.value(1).toString();
    }
    q = ExecutaSQL(
        dados.banco(), QStringLiteral("Leitura da empresa do relógio"),
        QStringLiteral("select e.razaosocial, e.tipopessoafj, e.cpfcnpj, e.localtrabalho from tbempresa e "
                       "inner join tbempresarep r on r.idempresa = e.idempresa where r.idcoletor = "
                       ":pidcoletor order by e.idempresa"),
        {{"pidcoletor", idColetor}});
    // Only the first row is used, and the query's order makes it the linked company with the
    // lowest idempresa. Without a link the four fields stay empty, which semEmpresa reports.
    if (q.next()) {
        c.empresa = q.value(0).toString();
        c.tipo = q.value(1).toString();
        c.cnpj = q.value(2).toString();
        c.local = q.value(3).toString();
    }
    return c;
}

void Grava(const QString& arquivo, const Conteudo& c)
{
    const QString valores[] = {c.nrRep, c.mac, c.empresa, c.tipo, c.cnpj, c.local};
    QByteArray texto;
    // The encoded line is plain hexadecimal, so toLatin1 loses nothing. The characters of the
    // value itself were already cut to eight bits by EmbaralhaTexto.
    for (int i = 0; i < 6; ++i)
        texto += EmbaralhaTexto(QLatin1String(Linhas[i].chave) + u'=' + valores[i]).toLatin1() + "\r\n";
    QSaveFile saida(arquivo);
    // The tests run in this order and stop at the first failure. Without a successful commit
    // QSaveFile leaves an existing file of that name untouched, so a short write never replaces a
    // good file.
    if (!saida.open(QIODevice::WriteOnly) || saida.write(texto) != texto.size() || !saida.commit())
        throw ErroArquivo(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, saida.errorString()));
}

Conteudo Le(const QString& arquivo)
{
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly))
        throw ErroArquivo(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, entrada.errorString()));
    // A settings file has six short lines; nothing larger is read.
    const QByteArray bruto = entrada.read(64 * 1024);
    // The longest valid file is far below the limit read: 334 characters of keys, equal signs and
    // values, at four digits each, plus six CR LF pairs, make 1348 bytes.
    const QList<QByteArray> linhas = bruto.split('\n');
    QString valores[6];
    for (int i = 0; i < 6; ++i) {
        // value(i) gives an empty array for a missing line. Its decoded text then lacks the key,
        // so a file that is too short is refused with the message of the first absent line.
        QByteArray linha = linhas.value(i);
        if (linha.endsWith('\r'))
            linha.chop(1);
        // A line that is not hexadecimal decodes to an empty text and is refused by the key test
        // below.
        const QString texto = DesembaralhaTexto(QString::fromLatin1(linha));
        const QString recusa = QString::fromUtf8(Linhas[i].recusa);
        if (!texto.startsWith(QLatin1String(Linhas[i].chave)))
            throw ErroSistema(recusa);
        // The value starts after the first "=", so later ones belong to it: "EMPRESA=A=B" gives
        // "A=B". A line with the key but no "=" gives an empty value.
        const qsizetype igual = texto.indexOf(u'=');
        valores[i] = igual < 0 ? QString() : texto.mid(igual + 1);
        bool controle = false;
        // Control characters and DEL are refused in every value, with the same message as a value
        // that is too long.
        for (const QChar c : valores[i])
            controle = controle || c.unicode() < 0x20 || c.unicode() == 0x7F;
        if (valores[i].size() > Linhas[i].tamanho || controle)
            throw ErroSistema(recusa);
    }
    Conteudo c{valores[0], valores[1], valores[2], valores[3], valores[4], valores[5]};
    // Checks on the content apply only to a file with a company; without one, TIPO and CNPJ are
    // rightly empty.
    if (!c.semEmpresa()) {
        if (c.tipo != u"F" && c.tipo != u"J")
            throw ErroSistema(QString::fromUtf8(Linhas[3].recusa));
        if (c.cnpj.isEmpty() || !digitos(c.cnpj))
            throw ErroSistema(QString::fromUtf8(Linhas[4].recusa));
    }
    return c;
}

void Importa(TdmDados& dados, int idColetor, const Conteudo& c, const QString& login,
             const QString& senhaMenu)
{
    const QSqlDatabase banco = dados.banco();
    // Covers every statement below. An ErroBanco thrown before confirma leaves the function with
    // nothing written.
    Transacao transacao(banco, QStringLiteral("Importação das configurações"));
    const bool existe =
        ExecutaSQL(banco, QStringLiteral("Leitura das configurações"),
                   QStringLiteral("select idcoletor from tbconfigrepsup where idcoletor = :pidcoletor"),
                   {{"pidcoletor", idColetor}})
            .next();
    // An existing row gets only the number and the MAC; its login and menu password stay. `login`
    // and `senhaMenu` serve the insert alone.
    if (existe)
        ExecutaSQL(banco, QStringLiteral("Gravação das configurações"),
                   QStringLiteral(
                       "update tbconfigrepsup set nr_rep = :pnr, mac = :pmac where idcoletor = :pidcoletor"),
                   {{"pnr", c.nrRep}, {"pmac", c.mac}, {"pidcoletor", idColetor}});
    else
        ExecutaSQL(
            banco, QStringLiteral("Gravação das configurações"),
            QStringLiteral("insert into tbconfigrepsup (idcoletor, login, senha_menu, nr_rep, mac) values "
                           "(:pidcoletor, :plogin, :psenha, :pnr, :pmac)"),
            {{"pidcoletor", idColetor},
             {"plogin", login},
             {"psenha", senhaMenu.isEmpty() ? QVariant() : QVariant(senhaMenu)},
             {"pnr", c.nrRep},
             {"pmac", c.mac}});
    // A file without a company leaves the clock's present links as they are.
    if (!c.semEmpresa()) {
        const auto acha = [&] {
            QSqlQuery q =
                ExecutaSQL(banco, QStringLiteral("Procura da empresa"),
                           QStringLiteral("select idempresa from tbempresa where cpfcnpj = :pcpfcnpj"),
                           {{"pcpfcnpj", c.cnpj}});
            // 0 stands for "not found" and leads to the insert below.
            return q.next() ? q.value(0).toInt() : 0;
        };
        int idEmpresa = acha();
        if (idEmpresa == 0) {
            idEmpresa =
                ExecutaSQL(
                    banco, QStringLiteral("Inclusão da empresa"),
                    QStringLiteral("insert into tbempresa (razaosocial, tipopessoafj, cpfcnpj, "
                                   "localtrabalho) values (:prazao, :ptipo, :pcpfcnpj, :plocal)"),
                    {{"prazao", c.empresa}, {"ptipo", c.tipo}, {"pcpfcnpj", c.cnpj}, {"plocal", c.local}})
                    .lastInsertId()
                    .toInt();
        }
        CriaMonitoramentoEmpresa(banco, idEmpresa);
        // The old links go before the new one is added, so the clock ends up linked to this
        // company alone, even if it was already linked to it.
        ExecutaSQL(banco, QStringLiteral("Exclusão das empresas do relógio"),
                   QStringLiteral("delete from tbempresarep where idcoletor = :pidcoletor"),
                   {{"pidcoletor", idColetor}});
        ExecutaSQL(banco, QStringLiteral("Vínculo da empresa ao relógio"),
                   QStringLiteral(
                       "insert into tbempresarep (idempresa, idcoletor) values (:pidempresa, :pidcoletor)"),
                   {{"pidempresa", idEmpresa}, {"pidcoletor", idColetor}});
    }
    transacao.confirma();
}

} // namespace ArquivoREP
