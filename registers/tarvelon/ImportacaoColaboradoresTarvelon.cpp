/*
 * Copies companies and active employees from the Tarvelon databases into the own tables. For each
 * company, importa derives the database name, tests the connection, finds or creates the own
 * company and then inserts the employees, either in one statement or row by row as the engine
 * dictates. Skipped companies leave a message and reached ones a summary, which
 * NotasResumoTarvelon turns into coloured lines. PIS numbers are compared as 12 characters padded
 * with zeros, so the stored ones are padded before the first company is handled.
 */
#include "registers/tarvelon/ImportacaoColaboradoresTarvelon.h"

#include "core/data/MonitoramentoEmpresa.h"
#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/util/Validacoes.h"

#include <QSqlQuery>

#include <utility>

namespace {

// "00123" gives "123"; a text of zeros only gives an empty one, since mid at the end of the text
// returns nothing.
QString SemZerosAEsquerda(const QString& texto)
{
    qsizetype i = 0;
    while (i < texto.size() && texto.at(i) == u'0')
        ++i;
    return texto.mid(i);
}

// The PIS of arquivo `alias` without "." and "-".
QString PisNormalizado(const QString& alias)
{
    return QStringLiteral("replace(replace(%1.pis, '.', ''), '-', '')").arg(alias);
}

} // namespace

QList<NotaImportacao> NotasResumoTarvelon(const ResumoEmpresaTarvelon& resumo)
{
    using Situacao = ResumoEmpresaTarvelon::Situacao;
    const QColor azul(0x00, 0x00, 0xCA);
    const QColor verde(0x00, 0x9F, 0x00);
    const QColor vermelho(0xF4, 0x00, 0x00);
    const QColor laranja(0xFF, 0x80, 0x00);
    // Shorthand for a line, black and of size 10 unless told otherwise; nota({}) makes a blank
    // spacer line.
    const auto nota = [](const QString& texto, const QColor& cor = Qt::black, int tamanho = 10) {
        return NotaImportacao{texto, cor, true, tamanho};
    };
    QList<NotaImportacao> notas{nota({}), nota(QStringLiteral("EMPRESA : ") + resumo.razaosocial, azul, 14),
                                nota({})};
    // Empty after a batch import, which fills only the count; the window then shows the company
    // and the total.
    for (const ResumoEmpresaTarvelon::Colaborador& c : resumo.colaboradores) {
        const QString linha = c.pis + QStringLiteral(" - ") + c.nome;
        switch (c.situacao) {
        case Situacao::Importado:
            notas << nota(linha + QStringLiteral(" - Importado"), verde);
            break;
        case Situacao::PisInvalido:
            notas << nota(linha + QStringLiteral(" - PIS Invalido"), vermelho);
            break;
        case Situacao::Inativo:
            notas << nota(linha + QStringLiteral(" - Não importado, inativo"), laranja);
            break;
        }
    }
    notas << nota({});
    // Only an invalid PIS raises naoImportados, so inactive employees alone do not bring up this
    // warning.
    if (resumo.naoImportados > 0) {
        notas << nota(QStringLiteral("**************** ATENÇÃO ****************"), vermelho, 14)
              << nota(QStringLiteral("Existem registros com o PIS invalido !!"), vermelho, 14)
              << nota(QStringLiteral("É necessario corrigir estes cadastros no tarvelon para a integração dos dados"),
                      vermelho, 12)
              << nota({})
              << nota(QStringLiteral("Cadastrados Não Importados : ") + QString::number(resumo.naoImportados),
                      vermelho, 12)
              << nota({});
    }
    notas << nota(QStringLiteral("Cadastrados Importados : ") + QString::number(resumo.importados), verde, 12);
    return notas;
}

// The engine is kept by reference and must outlive this object; the other arguments are held by
// value.
ImportacaoColaboradoresTarvelon::ImportacaoColaboradoresTarvelon(QSqlDatabase propria, const MotorBanco& motor,
                                                                 Parametros parametros,
                                                                 ConectaEmpresa conectaEmpresa)
    : propria_(std::move(propria)), motor_(motor), parametros_(std::move(parametros)),
      conectaEmpresa_(std::move(conectaEmpresa))
{
}

// Only leading zeros are ignored: "00123" equals "123", but "12.3" does not. Callers strip
// punctuation first with FormataDocumento.
bool ImportacaoColaboradoresTarvelon::ComparaDocumentos(const QString& a, const QString& b)
{
    return SemZerosAEsquerda(a) == SemZerosAEsquerda(b);
}

// "12.345-6" with n = 8 gives "00123456". A longer number is returned whole, because
// rightJustified does not truncate unless asked to.
QString ImportacaoColaboradoresTarvelon::FormataDocumento(const QString& texto, int n)
{
    QString digitos;
    for (const QChar c : texto) {
        if (c.isDigit())
            digitos += c;
    }
    return digitos.rightJustified(n, u'0');
}

// The length test skips null and empty values as well as those already 12 long, so running it
// again changes nothing. An 11-digit 12345678901 becomes 012345678901.
QString ImportacaoColaboradoresTarvelon::SqlPreenchePis(const MotorBanco& motor, const QString& colaboradores)
{
    return QStringLiteral("update %1 set pis = %2 where %3 between 1 and 11")
        .arg(colaboradores, motor.completaComZeros(QStringLiteral("pis"), 12),
             motor.comprimento(QStringLiteral("pis")));
}

// The HR number gets the same form as the stored one, without punctuation and 12 long, or equal
// numbers would not match. The test for null inside the subquery is essential: a single null in a
// "not in" list keeps the condition from ever being true, and the list would come back empty.
QString ImportacaoColaboradoresTarvelon::SqlListaColaboradores(const MotorBanco& motor, const QString& arquivo,
                                                               const QString& colaboradores)
{
    return QStringLiteral("select a.des_docto, a.nom_user as nome, a.cpf, a.pis, a.ativo, a.demissao from %1 a "
                          "where %2 not in (select c.pis from %3 c where c.idempresa = :idempresa and "
                          "c.pis is not null)")
        .arg(arquivo, motor.completaComZeros(PisNormalizado(QStringLiteral("a")), 12), colaboradores);
}

// In the HR table ativo = 0 marks an active employee. The statement repeats the conditions that
// importaPorLinha has tested, so it inserts nothing when the row no longer meets them. The
// matricula is des_docto padded to 20, and the PIS is stored in the form that
// SqlListaColaboradores compares.
QString ImportacaoColaboradoresTarvelon::SqlInsereColaborador(const MotorBanco& motor, const QString& arquivo,
                                                              const QString& colaboradores)
{
    return QStringLiteral("insert into %1 (matricula, nome, pis, idempresa, cpf) "
                          "select %2, a.nom_user, %3, :idempresa, replace(replace(a.cpf, '-', ''), '.', '') "
                          "from %4 a where a.des_docto = :des_docto and a.ativo = 0 and (a.demissao is null or "
                          "a.demissao = '')")
        .arg(colaboradores, motor.completaComZeros(QStringLiteral("a.des_docto"), 20),
             motor.completaComZeros(PisNormalizado(QStringLiteral("a")), 12), arquivo);
}

// Adds up the summaries on each call, including those of companies handled before an exception
// ended importa.
int ImportacaoColaboradoresTarvelon::importados() const
{
    int total = 0;
    for (const ResumoEmpresaTarvelon& r : resumos_)
        total += r.importados;
    return total;
}

void ImportacaoColaboradoresTarvelon::importa(const QList<EmpresaTarvelon>& empresas)
{
    // Must be set before anything else here, as the padding statement and both ways of importing
    // use this table name.
    colaboradores_ = motor_.tabelaDoBanco(parametros_.bancoProprio, QStringLiteral("tbcolaborador"));
    ExecutaSQL(propria_, QStringLiteral("preenchimento dos PIS"), SqlPreenchePis(motor_, colaboradores_), {});
    for (const EmpresaTarvelon& empresa : empresas) {
        const std::optional<QString> numero = NomeBancoEmpresaTarvelon(empresa.codigo);
        if (!numero) {
            mensagens_ << QStringLiteral("O código da empresa no Tarvelon não é um número: \"%1\" (CNPJ %2). "
                                         "Seus colaboradores não serão importados.")
                              .arg(empresa.codigo, empresa.documento);
            continue;
        }
        // NomeBancoEmpresaTarvelon gives "emp" + the number in three digits at least.
        ParametrosConexao hr;
        // Swaps the fixed "emp" for the configured prefix and keeps the digits: company 7 gives
        // "emp007", mid(3) leaves "007", and a prefix "rh" makes "rh007".
        hr.banco = parametros_.prefixoBancoEmpresa + numero->mid(3);
        hr.usuario = parametros_.usuarioTarvelon;
        const QString arquivo = motor_.tabelaTarvelon(hr, QStringLiteral("arquivo"));
        // Tested before empresaPropria, so a company whose database cannot be reached creates no
        // row in tbempresa.
        if (const std::optional<QString> erro = conectaEmpresa_(hr.banco)) {
            mensagens_ << *erro;
            continue;
        }
        const EmpresaPropria propria = empresaPropria(empresa);
        // Added before the employees are imported, so the summary survives if a statement throws
        // halfway. The row-by-row import writes into this element through a reference, so nothing
        // may be appended to resumos_ while it runs.
        resumos_.append({propria.razaosocial, {}, 0, 0});
        if (motor_.importacaoColaboradoresTarvelon() == MotorBanco::ImportacaoColaboradoresRH::EmLote)
            resumos_.last().importados = importaEmLote(arquivo, propria.idempresa, empresa.codigo);
        else
            importaPorLinha(arquivo, propria.idempresa, resumos_.last());
    }
}

// Finds the own company with the same document, or creates it. The table is read and compared here
// rather than in SQL because stored documents may carry punctuation or leading zeros:
// "12.345.678/0001-90" matches "12345678000190". If several match, the lowest idempresa wins.
ImportacaoColaboradoresTarvelon::EmpresaPropria
ImportacaoColaboradoresTarvelon::empresaPropria(const EmpresaTarvelon& empresa)
{
    const QString documento = FormataDocumento(empresa.documento, 20);
    QSqlQuery lista = ExecutaSQL(propria_, QStringLiteral("leitura das empresas"),
                                 QStringLiteral("select idempresa, cpfcnpj, razaosocial from tbempresa "
                                                "order by idempresa"),
                                 {});
    while (lista.next()) {
        if (ComparaDocumentos(FormataDocumento(lista.value(1).toString(), 20), documento))
            return {lista.value(0).toInt(), lista.value(2).toString()};
    }
    // The document decides the type of person: a valid CPF makes "F", everything else "J". A
    // company without a name gets its document as one, in the table as well as in the summary.
    const bool cpf = Validacoes::ValidaCPF(empresa.documento);
    const QString razao = empresa.razao.isEmpty() ? empresa.documento : empresa.razao;
    // The document is stored with at least 14 digits, so a CPF gains three zeros in front. The
    // comparison above ignores them, and the next import finds this row again instead of adding
    // another.
    const QSqlQuery nova = ExecutaSQL(
        propria_, QStringLiteral("inclusão da empresa"),
        QStringLiteral("insert into tbempresa (cei, razaosocial, tipopessoafj, cpfcnpj, localtrabalho) "
                       "values (:cei, :razao, :tipo, :doc, :local)"),
        {{"cei", empresa.cei},
         {"razao", razao},
         {"tipo", cpf ? QStringLiteral("F") : QStringLiteral("J")},
         {"doc", FormataDocumento(empresa.documento, 14)},
         {"local", QStringLiteral("Favor informar o endereço")}});
    // The id must come from the query that did the insert; the monitoring record and the employees
    // that follow depend on it.
    const int idempresa = nova.lastInsertId().toInt();
    CriaMonitoramentoEmpresa(propria_, idempresa);
    return {idempresa, razao};
}

// Does the whole company in one MySQL statement and returns the number of rows inserted, with no
// list of employees. Of two active rows with the same PIS, registered in 2020 and 2021, only the
// later goes in; on equal dates the higher des_docto wins. Unlike SqlListaColaboradores, it leaves
// out a PIS that already exists in any own company, not just in this one.
int ImportacaoColaboradoresTarvelon::importaEmLote(const QString& arquivo, int idempresa, const QString& codigo)
{
    // Still employed: no dismissal date, null or empty, whatever type the column has.
    const QString ativo = QStringLiteral("%1.ativo = 0 and ifnull(cast(%1.demissao as char), '') = ''");
    // Per PIS only the active row registered last (then the highest document). The PIS
    // compare as bytes: the HR product's tables have a collation of their own.
    const QString sql =
        QStringLiteral(
            "insert into %1 (matricula, nome, pis, idempresa, cpf) "
            "select lpad(concat(:prefixo, replace(replace(replace(a.des_docto, '.', ''), '-', ''), '/', '')), "
            "20, '0'), left(a.nom_user, 50), lpad(%3, 12, '0'), :idempresa, "
            "replace(replace(replace(a.cpf, '.', ''), '-', ''), '/', '') "
            "from %2 a where %4 and %3 <> '' "
            "and not exists (select 1 from %2 b where %5 and %6 = %3 "
            "and (b.dta_cadastro > a.dta_cadastro or (b.dta_cadastro = a.dta_cadastro and "
            "b.des_docto > a.des_docto))) "
            "and cast(lpad(%3, 12, '0') as binary) not in "
            "(select cast(c.pis as binary) from %1 c where c.pis is not null)")
            .arg(colaboradores_, arquivo, PisNormalizado(QStringLiteral("a")), ativo.arg(QStringLiteral("a")),
                 ativo.arg(QStringLiteral("b")), PisNormalizado(QStringLiteral("b")));
    // With multiEmpresa the company number goes in front of des_docto before padding: company 7
    // and document "12.3-4" give 71234, filled with zeros to 20. This keeps equal documents of
    // different companies apart.
    const QSqlQuery q = ExecutaSQL(propria_, QStringLiteral("importação dos colaboradores"), sql,
                                   {{"prefixo", parametros_.multiEmpresa ? codigo : QStringLiteral("")}, // never NULL
                                    {"idempresa", idempresa}});
    return q.numRowsAffected();
}

// Lists the HR employees not yet in the company, decides the fate of each and records it in
// resumo. Counters grow as rows are handled, so they stay right if a later statement throws.
void ImportacaoColaboradoresTarvelon::importaPorLinha(const QString& arquivo, int idempresa,
                                                      ResumoEmpresaTarvelon& resumo)
{
    using Situacao = ResumoEmpresaTarvelon::Situacao;
    // The check needs both an engine that asks for it and a function to do it; testing the
    // function here also keeps an empty std::function from being called below.
    const bool validaPis =
        motor_.importacaoColaboradoresTarvelon() == MotorBanco::ImportacaoColaboradoresRH::PorLinhaValidandoPis &&
        parametros_.validaPis;
    QSqlQuery lista = ExecutaSQL(propria_, QStringLiteral("leitura dos colaboradores do Tarvelon"),
                                 SqlListaColaboradores(motor_, arquivo, colaboradores_), {{"idempresa", idempresa}});
    const QString insere = SqlInsereColaborador(motor_, arquivo, colaboradores_);
    while (lista.next()) {
        const QString pis = lista.value(QStringLiteral("pis")).toString();
        const QString nome = lista.value(QStringLiteral("nome")).toString();
        // Compared as trimmed text, so a numeric or a character column gives the same answer. A
        // null dismissal date reads as empty and counts as still employed.
        const bool ativo = lista.value(QStringLiteral("ativo")).toString().trimmed() == QLatin1String("0") &&
                           lista.value(QStringLiteral("demissao")).toString().trimmed().isEmpty();
        // Stays the result for inactive employees and also for an active one whose insert touched
        // no row.
        Situacao situacao = Situacao::Inativo;
        // The check gets digits only, at least 12 long: "123.45678.90-1" is passed as
        // "012345678901". The summary keeps the number as the HR table has it.
        if (ativo && validaPis && !parametros_.validaPis(FormataDocumento(pis, 12))) {
            situacao = Situacao::PisInvalido;
            ++resumo.naoImportados;
        } else if (ativo) {
            // The value of des_docto is bound just as it was read, without padding, because the
            // statement looks the row up again by it.
            const QSqlQuery q = ExecutaSQL(propria_, QStringLiteral("importação do colaborador"), insere,
                                           {{"idempresa", idempresa},
                                            {"des_docto", lista.value(QStringLiteral("des_docto"))}});
            if (q.numRowsAffected() > 0) {
                situacao = Situacao::Importado;
                ++resumo.importados;
            }
        }
        // Every listed employee is recorded whatever the outcome, so temAlgo is true even if
        // nobody was imported.
        resumo.colaboradores.append({pis, nome, situacao});
    }
}
