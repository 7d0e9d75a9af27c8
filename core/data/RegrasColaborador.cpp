/*
 * Keeps employee records consistent through hooks on tbcolaborador: defaults on insert, checks and
 * normalising before a post, a reopen after it, and clean-up before a delete. An edit first stores
 * the old name, matricula and usadigital, and the post compares against them to decide whether the
 * employee must be sent again. Every lookup goes through the shared qySQL, so each result has to
 * be used before the next query. A refusal leaves by exception, which stops the steps after it.
 */
#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/RegrasRegistro.h"
#include "core/data/TdmDados.h"
#include "core/util/Erros.h"
#include "core/util/Rotinas.h"
#include "core/util/Validacoes.h"

namespace {

const QString Matricula = QStringLiteral("matricula");
const QString Pis = QStringLiteral("pis");
const QString Cpf = QStringLiteral("cpf");
const QString Nome = QStringLiteral("nome");
const QString UsaDigital = QStringLiteral("usadigital");
const QString IdColaborador = QStringLiteral("idcolaborador");

const QString TextoPisDuplicado = QStringLiteral("Já existe o colaborador cadastrado com este PIS");
const QString TextoCpfDuplicado = QStringLiteral("Já existe o colaborador cadastrado com este CPF");

// Writes only when the text differs, so a value already in its stored form is not set again.
void trocaTexto(Dataset& ds, const QString& campo, const QString& valor)
{
    if (ds.texto(campo) != valor)
        ds.setCampo(campo, valor);
}

// The PIS padded to 12 characters and the CPF as digits, as they are stored.
void normalizaDocumentos(Dataset& ds)
{
    // An empty PIS stays empty; padding it would turn "no PIS" into twelve zeros, which would then
    // count as a value in the duplicate check.
    if (!ds.texto(Pis).isEmpty())
        trocaTexto(ds, Pis, ds.texto(Pis).rightJustified(12, u'0'));
    if (!ds.texto(Cpf).isEmpty())
        trocaTexto(ds, Cpf, Rotinas::ApenasDigitos(ds.texto(Cpf)));
}

} // namespace

RegrasColaborador::RegrasColaborador(TdmDados& dados) : dados_(dados)
{
    // The hooks capture this object by address, so it must stay alive and in place for as long as
    // the dataset can call them.
    Dataset& ds = *dados.tbcolaborador;
    ds.depoisInserir = [](Dataset& d) {
        d.setCampo(QStringLiteral("status"), QStringLiteral("INCLUIDO"));
        d.setCampo(QStringLiteral("verificainatividade"), QStringLiteral("S"));
        d.setCampo(UsaDigital, QStringLiteral("S"));
        d.setCampo(QStringLiteral("idempresa"), Globais::IdEmpresaAtual);
        d.setCampo(QStringLiteral("demitido"), QStringLiteral("N"));
        for (const char* campo : {"tipo", "rele1", "rele2", "rele3", "periodobloqueio"})
            d.setCampo(QString::fromUtf8(campo), QStringLiteral("N"));
        d.setCampo(QStringLiteral("horario"), 126);
        d.setCampo(QStringLiteral("acesso"), 126);
    };
    // Taken before the user changes anything; verificaDuplicados reads these three values only for
    // an edited row, never for a new one.
    ds.antesEditar = [this](Dataset& d) {
        NomeAnterior = d.texto(Nome);
        MatriculaAnterior = d.texto(Matricula);
        UsaDigitalAnterior = d.texto(UsaDigital);
    };
    ds.antesGravar = [this](Dataset& d) { antesGravar(d); };
    ds.depoisGravar = [](Dataset& d) {
        ReabreNaChaveNova(d, IdColaborador, QStringLiteral("pidcolaborador"));
    };
    ds.antesExcluir = [this](Dataset& d) { antesExcluir(d); };
    ds.exclusaoEmTransacao = true;
}

// Runs in a fixed order: pad the matricula, validate, normalise the documents, then look for
// duplicates. The duplicate queries compare with stored values, so they need the normalised form.
void RegrasColaborador::antesGravar(Dataset& ds)
{
    // Matricula "123" becomes seventeen zeros and "123". This happens even under an import mark,
    // so imported rows are stored with the same width as typed ones.
    trocaTexto(ds, Matricula, ds.texto(Matricula).rightJustified(20, u'0'));
    if (ds.Tag == 1)
        return;

    bool numero = false;
    // An empty matricula has become twenty zeros by now, so it parses as 0 and gets the refusal
    // below. Letters, or a number too large for 64 bits, fail to parse and raise ErroSistema
    // instead.
    const qint64 matricula = ds.texto(Matricula).toLongLong(&numero);
    if (!numero)
        throw ErroSistema(QStringLiteral("'%1' não é um valor inteiro válido").arg(ds.texto(Matricula)));
    if (matricula == 0)
        Recusa(QStringLiteral("É preciso informar a matrícula ao colaborador"));

    const QString pis = ds.texto(Pis);
    if (!pis.isEmpty()) {
        // Eleven digits "12345678901" become "012345678901", and mid(1, 11) gives the original
        // eleven back for the check. A PIS that fails it is refused only if the padded text starts
        // with "0"; a twelve-character value starting with another character passes.
        const QString completo = pis.rightJustified(12, u'0');
        if (!dados_.ValidaPIS(completo.mid(1, 11)) && completo.startsWith(u'0'))
            Recusa(QStringLiteral("Campo PIS inválido"));
    }
    if (!ds.texto(Cpf).isEmpty() && !Validacoes::ValidaCPF(ds.texto(Cpf)))
        Recusa(QStringLiteral("Campo CPF inválido"));

    normalizaDocumentos(ds);
    verificaDuplicados(ds, ds.estado() == Dataset::Estado::Inserindo);
}

// The order of the checks decides which refusal the user sees when several values clash: a new row
// reports the codes before the PIS, an edited row the PIS before the codes.
void RegrasColaborador::verificaDuplicados(Dataset& ds, bool novo)
{
    // A new row has no key yet: 0 excludes nobody.
    const QVariant id = novo ? QVariant(0) : ds.campo(IdColaborador);
    const QString cpf = ds.texto(Cpf);
    const auto verificaCpf = [&]() {
        if (!cpf.isEmpty() && outroColaborador("cpf", cpf, id))
            Recusa(TextoCpfDuplicado);
    };
    const auto verificaPis = [&]() {
        if (outroColaborador("pis", ds.campo(Pis), id))
            Recusa(TextoPisDuplicado);
    };
    const auto verificaCodigos = [&]() {
        verificaCodigo(
            ds.texto(QStringLiteral("proximidade")), "proximidade",
            QStringLiteral("Já existe o colaborador cadastrado com este código proximidade!\rNome: "),
            QStringLiteral("Já existe o colaborador cadastrado com este código proximidade no campo "
                           "referência!\rNome: "),
            id);
        verificaCodigo(
            ds.texto(QStringLiteral("codigo")), "codigo",
            QStringLiteral("Já existe o colaborador cadastrado com este código ibutton!\rNome: "),
            QStringLiteral(
                "Já existe o colaborador cadastrado com este código ibutton no campo referência!\rNome: "),
            id);
    };

    if (novo) {
        verificaCpf();
        verificaCodigos();
        verificaPis();
        return;
    }
    verificaCpf();
    verificaPis();
    verificaCodigos();
    // Only a change of name, matricula or usadigital marks the employee's tbcolabrep rows to be
    // sent again; other edits end here. The matricula compares equal when untouched if it was
    // already stored padded.
    if (ds.texto(Nome) == NomeAnterior && ds.texto(Matricula) == MatriculaAnterior &&
        ds.texto(UsaDigital) == UsaDigitalAnterior)
        return;
    ConsultaSQL(*dados_.qySQL, QStringLiteral("update tbcolabrep set reenviar = 'S' where pis = :ppis"),
                {{"ppis", ds.campo(Pis)}});
}

void RegrasColaborador::verificaCodigo(const QString& valor, const char* coluna, const QString& texto,
                                       const QString& textoReferencia, const QVariant& id)
{
    if (valor.isEmpty())
        return;
    // The employee's own column is searched first and tbreferencia second, each with its own text,
    // so the message tells where the code is in use. Both searches leave out the employee being
    // posted.
    if (const auto nome = outroColaborador(coluna, valor, id))
        Recusa(texto + *nome);
    if (const auto nome = nomeEncontrado(
            QStringLiteral(
                "select c.nome from tbreferencia r inner join tbcolaborador c on c.idcolaborador = "
                "r.idcolaborador where r.codigoref = :pvalor and r.idcolaborador <> :pid"),
            valor, id))
        Recusa(textoReferencia + *nome);
}

// The column name is placed in the SQL text because a placeholder cannot stand for a column; it
// must be a fixed name from the code, while the value and the key are bound.
std::optional<QString> RegrasColaborador::outroColaborador(const char* coluna, const QVariant& valor,
                                                           const QVariant& id)
{
    return nomeEncontrado(
        QStringLiteral("select nome from tbcolaborador where %1 = :pvalor and idcolaborador <> :pid")
            .arg(QString::fromUtf8(coluna)),
        valor, id);
}

std::optional<QString> RegrasColaborador::nomeEncontrado(const QString& sql, const QVariant& valor,
                                                         const QVariant& id)
{
    Dataset& q = ConsultaSQL(*dados_.qySQL, sql, {{"pvalor", valor}, {"pid", id}});
    if (q.vazio())
        return std::nullopt;
    // Returned as a copy, since the next ConsultaSQL closes this dataset.
    return q.texto(Nome);
}

void RegrasColaborador::antesExcluir(Dataset& ds)
{
    const QVariant pis = ds.campo(Pis);
    // The check comes before the first delete, so a refused exclusion leaves the dependent rows
    // alone. One tbcolabrep row is enough to refuse, and an employee without a PIS skips the
    // query.
    if (!pis.toString().isEmpty() &&
        ConsultaSQL(*dados_.qySQL,
                    QStringLiteral("SELECT COUNT(*) as total from tbcolabrep where pis = :ppis"),
                    {{"ppis", pis}})
                .inteiro(QStringLiteral("total")) > 0)
        Recusa(QStringLiteral(
            "Não é possível excluir o colaborador, pois ele foi enviado para mais de um REP."));
    for (const char* tabela : {"tbdigitais", "tbcolabcoletor", "tbcolabcoletorbloq", "tbcolabstatus",
                               "tbmsgfuncs", "tbreferencia"})
        ConsultaSQL(*dados_.qySQL,
                    QStringLiteral("delete from %1 where idcolaborador = :pidcolaborador")
                        .arg(QString::fromUtf8(tabela)),
                    {{"pidcolaborador", ds.campo(IdColaborador)}});
}
