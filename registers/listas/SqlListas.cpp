/*
 * Builds the select statements behind the lookup lists of companies, departments, clocks and
 * employees. Each list function takes a SessaoLista, feeds a local Montagem that writes conditions
 * and binds their values, adds an order clause and returns text and parameters as a ComandoLista.
 * The statements are not executed here. Typed text and ids travel as parameters, while order
 * fields and the no-lock suffix are joined into the text.
 */
#include "registers/listas/SqlListas.h"

#include "core/Globais.h"
#include "core/db/MotorBanco.h"
#include "core/ui/pesquisa/SqlPesquisa.h"

SessaoLista SessaoLista::atual()
{
    // Values go in by position, in the order of the struct's fields. The last two fields are both
    // int, so swapping them could go unnoticed.
    return {Globais::TipoBanco, Globais::SufixoNoLock, Globais::AcessoTodasEmpresas, Globais::IdPermissoAtual,
            Globais::IdEmpresaAtual};
}

namespace SqlListas {

namespace {

// Builds one statement, binding each value it refers to.
class Montagem
{
public:
    explicit Montagem(const SessaoLista& sessao) : sessao_(sessao) {}

    // "(a like :ptexto or b like :ptexto)" over the fields, the text bound as a literal pattern.
    QString contem(const QStringList& campos, const QString& texto)
    {
        // The escape clause and the pattern are asked for with the same database type, because
        // both must agree on the escape character.
        const QString escape = MotorBanco::exige(sessao_.tipoBanco).clausulaEscape();
        QStringList condicoes;
        for (const QString& campo : campos)
            condicoes << campo + QStringLiteral(" like :ptexto") + escape;
        comando_.parametros.insert(QStringLiteral("ptexto"),
                                   SqlPesquisa::padraoLike(texto, true, sessao_.tipoBanco));
        // The parentheses keep a following "and" from binding to the last "or" term alone, which
        // would let rows past the company filter.
        return u'(' + condicoes.join(QStringLiteral(" or ")) + u')';
    }

    // The companies the operator may see: the current one and those of his permission.
    QString empresaPermitida(const QString& coluna)
    {
        comando_.parametros.insert(QStringLiteral("pidempresaatual"), sessao_.idEmpresaAtual);
        comando_.parametros.insert(QStringLiteral("pidpermisso"), sessao_.idPermisso);
        // %1 stands twice and one arg fills both. The current company passes even without a row in
        // tbempresapermisso.
        return QStringLiteral(
                   "(%1 = :pidempresaatual or %1 in (select idempresa from tbempresapermisso where "
                   "idpermisso = :pidpermisso))")
            .arg(coluna);
    }

    bool restrito() const { return !sessao_.acessoTodasEmpresas; }

    void vincular(const QString& nome, const QVariant& valor) { comando_.parametros.insert(nome, valor); }

    ComandoLista fim(const QString& sql)
    {
        comando_.sql = sql;
        return comando_;
    }

private:
    // Held by reference: the session must outlive the builder, as it does in the functions below,
    // where the builder is a local.
    const SessaoLista& sessao_;
    ComandoLista comando_;
};

QString ordem(const QString& tabela, const QString& campo)
{
    // A column name cannot be bound as a parameter, so it is checked before being joined to the
    // text; a bad one throws and no statement is returned.
    ExigeIdentificadorSeguro(campo);
    return QStringLiteral(" order by ") + tabela + u'.' + campo;
}

} // namespace

ComandoLista empresas(const SessaoLista& sessao, const QString& texto, const QString& campoOrdem,
                      int idColetor)
{
    Montagem m(sessao);
    const QStringList campos = {QStringLiteral("tbempresa.razaosocial"), QStringLiteral("tbempresa.cpfcnpj")};
    QString sql;
    if (idColetor > 0) {
        // distinct lists a company once even when several tbempresarep rows link it to the clock.
        sql = QStringLiteral("select distinct tbempresa.* from tbempresarep") + sessao.sufixoNoLock +
              QStringLiteral(" left join tbempresa on tbempresa.idempresa = tbempresarep.idempresa where "
                             "tbempresarep.idcoletor = :pidcoletor");
        m.vincular(QStringLiteral("pidcoletor"), idColetor);
        if (m.restrito())
            sql += QStringLiteral(" and ") + m.empresaPermitida(QStringLiteral("tbempresa.idempresa"));
        if (!texto.isEmpty())
            sql += QStringLiteral(" and ") + m.contem(campos, texto);
    } else {
        // The text condition is written even for empty text, so the where clause has a first term
        // that the company filter can follow.
        sql = QStringLiteral("select * from tbempresa") + sessao.sufixoNoLock + QStringLiteral(" where ") +
              m.contem(campos, texto);
        if (m.restrito())
            sql += QStringLiteral(" and ") + m.empresaPermitida(QStringLiteral("tbempresa.idempresa"));
    }
    return m.fim(sql + ordem(QStringLiteral("tbempresa"), campoOrdem));
}

ComandoLista deptos(const SessaoLista& sessao, const QString& texto, const QString& campoOrdem)
{
    Montagem m(sessao);
    QString sql = QStringLiteral("select * from tbdepto") + sessao.sufixoNoLock +
                  QStringLiteral(" where tbdepto.idempresa = :pidempresa");
    m.vincular(QStringLiteral("pidempresa"), sessao.idEmpresaAtual);
    if (!texto.isEmpty())
        sql +=
            QStringLiteral(" and ") +
            m.contem({QStringLiteral("tbdepto.nomedepto"), QStringLiteral("tbdepto.codigoexporta")}, texto);
    return m.fim(sql + ordem(QStringLiteral("tbdepto"), campoOrdem));
}

ComandoLista coletores(const SessaoLista& sessao, const QString& texto, std::optional<int> coletorExcluido)
{
    Montagem m(sessao);
    QString sql = QStringLiteral("select idcoletor, descricao from tbcoletor") + sessao.sufixoNoLock +
                  QStringLiteral(" where ") + m.contem({QStringLiteral("tbcoletor.descricao")}, texto);
    if (coletorExcluido) {
        sql += QStringLiteral(" and tbcoletor.idcoletor <> :pidcoletorexcluido");
        m.vincular(QStringLiteral("pidcoletorexcluido"), *coletorExcluido);
    }
    // A clock shows when at least one of the companies linked to it in tbempresarep is permitted.
    if (m.restrito())
        sql += QStringLiteral(" and tbcoletor.idcoletor in (select idcoletor from tbempresarep where ") +
               m.empresaPermitida(QStringLiteral("tbempresarep.idempresa")) + u')';
    return m.fim(sql + ordem(QStringLiteral("tbcoletor"), QStringLiteral("descricao")));
}

ComandoLista colaboradores(const SessaoLista& sessao, const QString& texto, const QString& campoOrdem,
                           const QVariant& idEmpresa)
{
    Montagem m(sessao);
    const MotorBanco& motor = MotorBanco::exige(sessao.tipoBanco);
    QString sql = QStringLiteral("select ");
    // The row limit goes right after select or behind the order clause, as the engine wants; a
    // text that comes back empty is left out.
    if (const QString inicio = motor.limiteNoInicio(LimiteColaboradores); !inicio.isEmpty())
        sql += inicio + u' ';
    sql += QStringLiteral("* from tbcolaborador") + sessao.sufixoNoLock + QStringLiteral(" where ") +
           m.contem({QStringLiteral("tbcolaborador.nome"), QStringLiteral("tbcolaborador.matricula")}, texto);
    // Only an invalid variant means no company filter; a valid 0 still filters by company 0.
    if (idEmpresa.isValid()) {
        sql += QStringLiteral(" and tbcolaborador.idempresa = :pidempresa");
        m.vincular(QStringLiteral("pidempresa"), idEmpresa);
    }
    if (m.restrito())
        sql += QStringLiteral(" and ") + m.empresaPermitida(QStringLiteral("tbcolaborador.idempresa"));
    sql += ordem(QStringLiteral("tbcolaborador"), campoOrdem);
    if (const QString fim = motor.limiteNoFim(LimiteColaboradores, true); !fim.isEmpty())
        sql += u' ' + fim;
    return m.fim(sql);
}

} // namespace SqlListas
