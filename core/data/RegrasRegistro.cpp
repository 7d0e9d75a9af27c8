/*
 * Holds the helpers shared by the record rules and installs the rules of the company and of the
 * smaller registers on their datasets. A rule fills defaults when a row is inserted, or checks a
 * row before it is posted and stops it by throwing OperacaoAbortada after a message. Queries made
 * by the rules share the scratch dataset qySQL, so one result ends where the next begins. The
 * lambdas keep a reference to TdmDados, which must outlive the hooks.
 */
#include "core/data/RegrasRegistro.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/MonitoramentoEmpresa.h"
#include "core/data/TdmDados.h"
#include "core/ui/Mensagens.h"
#include "core/util/Rotinas.h"
#include "core/util/Validacoes.h"

#include <QList>

void Recusa(const QString& texto)
{
    Mensagens::informacao(texto);
    throw OperacaoAbortada();
}

void ReabreNaChaveNova(Dataset& ds, const QString& chave, const QString& parametro)
{
    // A null key leaves the dataset as it is. The comparison is made on text, so a numeric key 57
    // and a parameter "57" count as equal and cause no reopening.
    const QVariant id = ds.campo(chave);
    if (id.isNull() || id.toString() == ds.parametro(parametro).toString())
        return;
    ds.setParametro(parametro, id);
    ds.abrir();
}

Dataset& ConsultaSQL(Dataset& qySQL, const QString& sql,
                     std::initializer_list<std::pair<const char*, QVariant>> parametros)
{
    // Closing and clearing first keeps parameters of the previous query from reaching this one.
    // The returned reference is the scratch dataset itself, so its rows last only until the next
    // call.
    qySQL.fechar();
    qySQL.limparParametros();
    qySQL.setSql(sql);
    for (const auto& [nome, valor] : parametros)
        qySQL.setParametro(QString::fromUtf8(nome), valor);
    qySQL.abrir();
    return qySQL;
}

// Tests the message text first and the native code second. A database error always ends in
// OperacaoAbortada; another error returns to the caller unless its text matched one of the two
// phrases.
void TraduzErroFeriado(const ErroBanco& erro)
{
    const QString texto = erro.doBanco() ? erro.erroBanco().databaseText() : erro.mensagem();
    const QString maiusculo = texto.toUpper();
    bool abandona = false;
    if (maiusculo.contains(QLatin1String("MUST HAVE A VALUE"))) {
        // The field name is taken from between the first pair of quotes: "Field 'dia' must have a
        // value" gives dia.
        Mensagens::informacao(QStringLiteral("É obrigatório o preenchimento do campo ") +
                                  texto.section(u'\'', 1, 1),
                              QStringLiteral("Aviso"));
        // Only noted here, because the later tests still run; a database error with this text
        // therefore shows a second box before the throw.
        abandona = true;
    }
    if (maiusculo.contains(QLatin1String("PRIMARY KEY"))) {
        Mensagens::informacao(QStringLiteral("Não é possível gravar, pois registro já existe!"),
                              QStringLiteral("Aviso"));
        throw OperacaoAbortada();
    }
    if (!erro.doBanco()) {
        if (abandona)
            throw OperacaoAbortada();
        return;
    }
    const QString codigo = erro.erroBanco().nativeErrorCode();
    // These are MySQL's codes: 1062 for a duplicate key, 1451 for a parent row still referenced
    // and 1452 for a missing parent.
    if (codigo == QLatin1String("1062"))
        Mensagens::informacao(QStringLiteral("Erro de Chave Primária. Registro já Existe !!!"),
                              QStringLiteral("Aviso"));
    else if (codigo == QLatin1String("1451") || codigo == QLatin1String("1452"))
        Mensagens::informacao(QStringLiteral("Código de Chave Estrangeira Inválido !!!\r") + texto,
                              QStringLiteral("Aviso"));
    else
        // The Qt drivers give no status code of their own beside the native one.
        Mensagens::informacao(QStringLiteral("Erro no banco de dados: ") + codigo + QStringLiteral("\r\r") +
                              QStringLiteral("Mensagem .............: ") + texto + QStringLiteral("\r\r") +
                              QStringLiteral("StatusCode ...........: ") + codigo);
    throw OperacaoAbortada();
}

// Company rules of tbEmpresa.
void InstalaRegrasEmpresa(TdmDados& dados)
{
    Dataset& ds = *dados.tbEmpresa;
    const QString CpfCnpj = QStringLiteral("cpfcnpj");
    ds.antesGravar = [&dados, CpfCnpj](Dataset& d) {
        // An import mark skips the whole rule, the digit conversion included, so the importing
        // code has to supply the document in its stored form.
        if (d.Tag == 1)
            return;
        // Stored as digits, at least 14 of them.
        const QString documento = Rotinas::ApenasDigitos(d.texto(CpfCnpj)).rightJustified(14, u'0');
        // Written before the checks, so after a refusal the field already shows the padded digits.
        if (d.texto(CpfCnpj) != documento)
            d.setCampo(CpfCnpj, documento);
        // Only an insert is checked for duplicates; an edit would find its own row. The SQL strips
        // the punctuation from the stored side, so "12.345.678/0001-95" matches "12345678000195".
        if (d.estado() == Dataset::Estado::Inserindo &&
            !ConsultaSQL(
                 *dados.qySQL,
                 QStringLiteral("select idempresa from tbempresa where replace(replace(replace(cpfcnpj, "
                                "'-', ''), '/', ''), '.', '') = :pcpfcnpj"),
                 {{"pcpfcnpj", documento}})
                 .vazio())
            Recusa(QStringLiteral("Já existe a empresa com o CPF/CNPJ informado"));
        if (d.texto(QStringLiteral("tipopessoafj")) == QLatin1String("F")) {
            // An eleven-digit CPF was padded with three zeros to reach 14, so the CPF itself
            // starts at index 3.
            if (!Validacoes::ValidaCPF(documento.mid(3, 11)))
                Recusa(QStringLiteral("CPF inválido"));
        } else if (!Validacoes::ValidaCNPJ(documento)) {
            Recusa(QStringLiteral("CNPJ inválido"));
        }
    };
    ds.depoisGravar = [&dados](Dataset& d) {
        ReabreNaChaveNova(d, QStringLiteral("idempresa"), QStringLiteral("pidempresa"));
        // Runs after each post, edits included, so an older company without intervals gains them
        // too. The key is read after the reopening, when the dataset stands on the posted row.
        CriaMonitoramentoEmpresa(dados.banco(), d.campo(QStringLiteral("idempresa")));
    };
    ds.antesExcluir = [&dados](Dataset& d) {
        // A database error while removing the clock links is swallowed, so it does not stop the
        // company's deletion; other exceptions still pass.
        try {
            ConsultaSQL(*dados.qySQL,
                        QStringLiteral("delete from tbempresarep where idempresa = :PIdEmpresa"),
                        {{"PIdEmpresa", d.campo(QStringLiteral("idempresa"))}});
        } catch (const ErroBanco&) {
            // Links left behind do not keep the company.
        }
    };
    ds.exclusaoEmTransacao = true;
}

namespace {

struct CampoObrigatorio
{
    const char* campo;
    const char* rotulo;
};

// The first required field that is empty stops the post with a warning.
void exigeCampos(Dataset& ds, std::initializer_list<CampoObrigatorio> campos)
{
    // Fields are tested in the order listed, so that order sets which one the user is asked for
    // first. Text made only of spaces counts as filled.
    for (const CampoObrigatorio& c : campos) {
        const QVariant valor = ds.campo(QString::fromUtf8(c.campo));
        if (valor.isNull() || valor.toString().isEmpty()) {
            Mensagens::aviso(
                QStringLiteral("O campo \"%1\" precisa ser preenchido!").arg(QString::fromUtf8(c.rotulo)));
            throw OperacaoAbortada();
        }
    }
}

void empresaAtual(Dataset& ds)
{
    ds.setCampo(QStringLiteral("idempresa"), Globais::IdEmpresaAtual);
}

} // namespace

void InstalaRegrasCadastros(TdmDados& dados)
{
    dados.tbEmpresaREP->depoisInserir = [&dados](Dataset& d) {
        // The link belongs to the company the tbEmpresa dataset stands on, which need not be
        // Globais::IdEmpresaAtual, the value used for departments and cost centres.
        d.setCampo(QStringLiteral("idempresa"), dados.tbEmpresa->campo(QStringLiteral("idempresa")));
    };

    dados.tbDepto->depoisInserir = empresaAtual;
    dados.tbDepto->antesGravar = [](Dataset& d) {
        if (d.texto(QStringLiteral("nomedepto")).isEmpty())
            Recusa(QStringLiteral("Favor digitar a descrição"));
    };

    dados.tbCCusto->depoisInserir = empresaAtual;
    dados.tbCCusto->antesGravar = [](Dataset& d) {
        exigeCampos(d, {{"nomeccusto", "Nome do Centro de Custo"}});
    };
    dados.tbUnidade->antesGravar = [](Dataset& d) { exigeCampos(d, {{"descricao", "Nome da unidade"}}); };
    dados.tbFeriado->antesGravar = [](Dataset& d) {
        exigeCampos(d, {{"dia", "DATA"}, {"descricao", "Descrição do Feriado"}});
    };
    // If the translation returns instead of throwing, the error goes on to be shown in the usual
    // way.
    dados.tbFeriado->aoErroGravar = [](Dataset&, const ErroBanco& erro) { TraduzErroFeriado(erro); };
    dados.tbEscala->antesGravar = [](Dataset& d) { exigeCampos(d, {{"descricao", "descricao"}}); };
    dados.tbGrupoRelogio->antesGravar = [](Dataset& d) { exigeCampos(d, {{"descricao", "descricao"}}); };

    dados.tbAgendamento->aoNovoRegistro = [](Dataset& d) {
        d.setCampo(QStringLiteral("status"), QStringLiteral("ABERTO"));
    };
    dados.tbAgendaExporta->aoNovoRegistro = [](Dataset& d) {
        // A new export schedule starts at midnight with all seven days switched on.
        d.setCampo(QStringLiteral("hora"), QStringLiteral("00:00"));
        for (const char* dia : {"dom", "seg", "ter", "qua", "qui", "sex", "sab"})
            d.setCampo(QString::fromUtf8(dia), QStringLiteral("S"));
    };
    dados.tbAgendaExporta->depoisGravar = [](Dataset& d) {
        ReabreNaChaveNova(d, QStringLiteral("idagendaexporta"), QStringLiteral("pidagendaexporta"));
    };
}
