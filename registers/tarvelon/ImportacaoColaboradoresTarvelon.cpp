#include "registers/tarvelon/ImportacaoColaboradoresTarvelon.h"

#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/util/Validacoes.h"

#include <QSqlQuery>

#include <utility>

namespace {

QString SemZerosAEsquerda(const QString& texto)
{
    qsizetype i = 0;
    while (i < texto.size() && texto.at(i) == u'0')
        ++i;
    return texto.mid(i);
}

// The PIS of arquivo `a` without "." and "-".
QString PisNormalizado(const QString& alias)
{
    return QStringLiteral("replace(replace(%1.pis, '.', ''), '-', '')").arg(alias);
}

} // namespace

ImportacaoColaboradoresTarvelon::ImportacaoColaboradoresTarvelon(QSqlDatabase propria, const MotorBanco& motor,
                                                                 Parametros parametros,
                                                                 ConectaEmpresa conectaEmpresa)
    : propria_(std::move(propria)), motor_(motor), parametros_(std::move(parametros)),
      conectaEmpresa_(std::move(conectaEmpresa))
{
}

bool ImportacaoColaboradoresTarvelon::ComparaDocumentos(const QString& a, const QString& b)
{
    return SemZerosAEsquerda(a) == SemZerosAEsquerda(b);
}

QString ImportacaoColaboradoresTarvelon::FormataDocumento(const QString& texto, int n)
{
    QString digitos;
    for (const QChar c : texto) {
        if (c.isDigit())
            digitos += c;
    }
    return digitos.rightJustified(n, u'0');
}

void ImportacaoColaboradoresTarvelon::importa(const QList<EmpresaTarvelon>& empresas)
{
    // Stored PIS shorter than 12 are filled; an empty one stays empty.
    ExecutaSQL(propria_, QStringLiteral("preenchimento dos PIS"),
               QStringLiteral("update tbcolaborador set pis = lpad(pis, 12, '0') "
                              "where char_length(pis) between 1 and 11"),
               {});
    for (const EmpresaTarvelon& empresa : empresas) {
        const std::optional<QString> numero = NomeBancoEmpresaTarvelon(empresa.codigo);
        if (!numero) {
            mensagens_ << QStringLiteral("O código da empresa no Tarvelon não é um número: \"%1\" (CNPJ %2). "
                                         "Seus colaboradores não serão importados.")
                              .arg(empresa.codigo, empresa.documento);
            continue;
        }
        // NomeBancoEmpresaTarvelon gives "emp" + the number in three digits at least.
        const QString banco = parametros_.prefixoBancoEmpresa + numero->mid(3);
        motor_.citaIdentificador(banco);
        if (const std::optional<QString> erro = conectaEmpresa_(banco)) {
            mensagens_ << *erro;
            continue;
        }
        const int idempresa = empresaPropria(empresa);
        importaColaboradores(banco, idempresa, empresa.codigo);
    }
}

int ImportacaoColaboradoresTarvelon::empresaPropria(const EmpresaTarvelon& empresa)
{
    const QString documento = FormataDocumento(empresa.documento, 20);
    QSqlQuery lista = ExecutaSQL(propria_, QStringLiteral("leitura das empresas"),
                                 QStringLiteral("select idempresa, cpfcnpj from tbempresa order by idempresa"), {});
    while (lista.next()) {
        if (ComparaDocumentos(FormataDocumento(lista.value(1).toString(), 20), documento))
            return lista.value(0).toInt();
    }
    const bool cpf = Validacoes::ValidaCPF(empresa.documento);
    const QSqlQuery nova = ExecutaSQL(
        propria_, QStringLiteral("inclusão da empresa"),
        QStringLiteral("insert into tbempresa (cei, razaosocial, tipopessoafj, cpfcnpj, localtrabalho) "
                       "values (:cei, :razao, :tipo, :doc, :local)"),
        {{"cei", empresa.cei},
         {"razao", empresa.documento},
         {"tipo", cpf ? QStringLiteral("F") : QStringLiteral("J")},
         {"doc", FormataDocumento(empresa.documento, 14)},
         {"local", QStringLiteral("Favor informar o endereço")}});
    return nova.lastInsertId().toInt();
}

void ImportacaoColaboradoresTarvelon::importaColaboradores(const QString& banco, int idempresa,
                                                           const QString& codigo)
{
    const QString arquivo = motor_.citaIdentificador(banco) + QStringLiteral(".arquivo");
    const QString propria = parametros_.bancoProprio.isEmpty()
                                ? QStringLiteral("tbcolaborador")
                                : motor_.citaIdentificador(parametros_.bancoProprio) +
                                      QStringLiteral(".tbcolaborador");
    const QString ativo = QStringLiteral("%1.ativo = 0 and %1.demissao is null");
    // Per PIS only the active row registered last (then the highest document).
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
            "and lpad(%3, 12, '0') not in (select c.pis from %1 c where c.pis is not null)")
            .arg(propria, arquivo, PisNormalizado(QStringLiteral("a")), ativo.arg(QStringLiteral("a")),
                 ativo.arg(QStringLiteral("b")), PisNormalizado(QStringLiteral("b")));
    const QSqlQuery q = ExecutaSQL(propria_, QStringLiteral("importação dos colaboradores"), sql,
                                   {{"prefixo", parametros_.multiEmpresa ? codigo : QString()},
                                    {"idempresa", idempresa}});
    importados_ += q.numRowsAffected();
}
