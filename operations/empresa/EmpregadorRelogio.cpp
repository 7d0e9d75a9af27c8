/*
 * Moves a clock's employer record to and from the company table. On the way in, a parser for each
 * answer format picks out the fields and passes them to Recebido, which normalises type and
 * document; GravaRecebido then matches the document, checks the operator's reach and replaces the
 * clock's link in one transaction. On the way out, EmpresaDoBanco reads the row, TipoEnviado gives
 * the type code and EmpresaID671 builds the JSON company object.
 */
#include "operations/empresa/EmpregadorRelogio.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/relogios/VinculoEmpresa.h"
#include "core/util/Erros.h"
#include "core/util/JsonOrdenado.h"
#include "core/util/Rotinas.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <utility>

namespace EmpregadorRelogio {

namespace {

// The models whose drivers take the type as 1 or 2.
bool TipoUmOuDois(const QString& modelo)
{
    return modelo == Modelo::CI671 || modelo == Modelo::TOPD || modelo == Modelo::CLASS ||
           modelo == Modelo::MDREP;
}

bool SoDigitos(const QString& texto)
{
    // all_of is true for an empty text, hence the separate test. The range '0' to '9' is narrower
    // than QChar::isDigit, which also accepts digits of other scripts.
    return !texto.isEmpty() &&
           std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A value of the clock's JSON as text; whole numbers without exponent or fraction.
QString TextoJson(const QJsonValue& valor)
{
    if (valor.isString())
        return valor.toString();
    if (valor.isDouble()) {
        const double numero = valor.toDouble();
        // Below this limit a double holds whole numbers exactly, so a document sent as the number
        // 12345678000195 comes out with all its digits and no exponent.
        if (std::trunc(numero) == numero && std::abs(numero) < 9.0e15)
            return QString::number(static_cast<qint64>(numero));
        return QString::number(numero, 'g', 17);
    }
    if (valor.isBool())
        return valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A number the clock takes; the operator's message names the field when it is not one.
qint64 NumeroID671(const QString& texto, const QString& campo)
{
    // The largest qint64 has 19 digits, so 18 always fit and toLongLong cannot overflow.
    if (!SoDigitos(texto) || texto.size() > 18)
        throw ErroSistema(QStringLiteral("%1 da empresa deve conter apenas números.").arg(campo));
    return texto.toLongLong();
}

// The company made from the employer in tbEmpresa, its save checks off meanwhile; its key.
int IncluiEmpresa(TdmDados& dados, const DadosEmpregador& empregador)
{
    Dataset& tb = *dados.tbEmpresa;
    // Puts the old Tag back on every way out, also when an exception leaves the method.
    struct Verificacoes
    {
        Dataset& tb;
        int tag;
        ~Verificacoes() { tb.Tag = tag; }
    } verificacoes{tb, std::exchange(tb.Tag, 1)};
    tb.fechar();
    tb.setParametro(QStringLiteral("pidempresa"), -1);
    tb.abrir();
    tb.inserir();
    try {
        tb.setCampo(QStringLiteral("razaosocial"), empregador.razaosocial);
        tb.setCampo(QStringLiteral("cpfcnpj"), empregador.cpfcnpj);
        tb.setCampo(QStringLiteral("localtrabalho"), empregador.localtrabalho);
        tb.setCampo(QStringLiteral("tipopessoafj"), empregador.tipopessoafj);
        tb.setCampo(QStringLiteral("cei"), empregador.cei);
        tb.gravar();
    } catch (...) {
        // Drops the pending insert; the rethrown error then keeps GravaRecebido from confirming
        // its transaction.
        tb.cancelar();
        throw;
    }
    return tb.inteiro(QStringLiteral("idempresa"));
}

} // namespace

int TipoEnviado(const QString& modelo, const QString& tipopessoafj)
{
    const bool cnpj = tipopessoafj.trimmed() == u"J";
    if (TipoUmOuDois(modelo))
        return cnpj ? 1 : 2;
    return cnpj ? 0 : 1;
}

QString TipoPessoa(const QString& tipoRecebido)
{
    return tipoRecebido.trimmed() == u"1" ? QStringLiteral("J") : QStringLiteral("F");
}

QString DocumentoRecebido(const QString& modelo, const QString& tipoRecebido, const QString& documento)
{
    if (modelo != Modelo::CI671 && modelo != Modelo::TOPD && modelo != Modelo::CLASS)
        return documento;
    // For type "1", 1234567000195 becomes 01234567000195, which restores a zero lost where the
    // document came as a number.
    return Rotinas::CompletaTexto(documento, tipoRecebido.trimmed() == u"1" ? 14 : 11, false,
                                  QStringLiteral("0"));
}

QString ChaveDocumento(const QString& documento)
{
    return Rotinas::CompletaTexto(documento, 20, false, QStringLiteral("0"));
}

bool SemEmpregador(const QString& documento)
{
    const QString d = documento.trimmed();
    // True for an empty text as well, and for the zeros DocumentoRecebido makes of an empty
    // document.
    return std::all_of(d.cbegin(), d.cend(), [](QChar c) { return c == u'0'; });
}

DadosEmpregador Recebido(const QString& modelo, const QString& tipo, const QString& nome,
                         const QString& documento, const QString& cei, const QString& local)
{
    // Both helpers need the type as the clock gave it, not the converted letter. The values follow
    // the field order of DadosEmpregador; all are strings, so the compiler would not notice a
    // swap.
    return {nome, TipoPessoa(tipo), DocumentoRecebido(modelo, tipo, documento), cei, local};
}

std::optional<DadosEmpregador> RecebidoID671(const QString& resposta)
{
    // Text that is not JSON gives an empty object, and a missing key an undefined value, so the
    // one test below covers a bad answer too.
    const QJsonValue empresa =
        QJsonDocument::fromJson(resposta.toUtf8()).object().value(QStringLiteral("company"));
    if (!empresa.isObject())
        return std::nullopt;
    const QJsonObject o = empresa.toObject();
    const auto valor = [&o](const char* chave) { return TextoJson(o.value(QLatin1String(chave))); };
    return Recebido(Modelo::CI671, valor("tipo_doc"), valor("name"), valor("cpf_cnpj"), valor("cei"),
                    valor("address"));
}

DadosEmpregador RecebidoTopData(const QString& textoRetorno)
{
    const auto tag = [&textoRetorno](const char* nome) {
        return Rotinas::ExtraiTag(textoRetorno, QLatin1String(nome));
    };
    // With neither tag filled the type stays empty and the document becomes eleven zeros, which
    // SemEmpregador takes as no employer. With both filled, CPF wins because it is tested last.
    QString tipo;
    if (!tag("CNPJ").isEmpty())
        tipo = QStringLiteral("1");
    if (!tag("CPF").isEmpty())
        tipo = QStringLiteral("2");
    return Recebido(Modelo::TOPD, tipo, tag("RazaoSocial"), tipo == u"2" ? tag("CPF") : tag("CNPJ"),
                    tag("CEI"), tag("Local"));
}

DadosEmpregador RecebidoIDClass(const QStringList& linhas)
{
    // value() gives an empty string for a line that is not there, so a short answer causes no
    // index error.
    const auto linha = [&linhas](int i) { return linhas.value(i); };
    return Recebido(Modelo::CLASS, linha(1), linha(2), linha(0), linha(4), linha(3));
}

std::optional<DadosEmpregador> RecebidoREPSerial(const QString& retornoREP)
{
    if (!retornoREP.startsWith(QStringLiteral("0;")) || retornoREP.size() < 4 || retornoREP.at(3) != u'|')
        return std::nullopt;
    // From "0;1|Nome|12345678000195|0|Rua A|Sala 2" the type is "1" and the split starts at
    // "Nome". The place comes last, so the pieces from the fourth on are joined again into "Rua
    // A|Sala 2".
    const QStringList campos = retornoREP.mid(4).split(u'|');
    if (campos.size() < 4)
        return std::nullopt;
    return Recebido(Modelo::REPIP, retornoREP.mid(2, 1), campos.at(0).trimmed(), campos.at(1), campos.at(2),
                    campos.mid(3).join(u'|').trimmed());
}

QByteArray EmpresaID671(const DadosEmpregador& empresa, const QString& cpfResponsavel)
{
    // As a number the document loses its leading zeros: "01234567000195" goes out as
    // 1234567000195.
    const qint64 documento = NumeroID671(empresa.cpfcnpj.trimmed(), QStringLiteral("O CPF/CNPJ"));
    const QString cei = empresa.cei.trimmed();
    const qint64 numeroCei = NumeroID671(cei.isEmpty() ? QStringLiteral("0") : cei, QStringLiteral("O CEI"));
    const QString cpf = cpfResponsavel.trimmed();
    if (!SoDigitos(cpf) || cpf.size() != 11)
        throw ErroSistema(
            QStringLiteral("O CPF do responsável (sistema.ini, [CONFIG] CPFResponsavel) deve ter 11 "
                           "dígitos, apenas números."));
    return JsonOrdenado()
        .numero("tipo_doc", empresa.tipopessoafj.trimmed() == u"J" ? 1 : 2)
        .numero("cpf_cnpj", documento)
        .numero("cei", numeroCei)
        .numero("cpf", cpf.toLongLong())
        .texto("name", empresa.razaosocial)
        .texto("address", empresa.localtrabalho)
        .objeto();
}

DadosEmpregador EmpresaDoBanco(const QSqlDatabase& db, int idempresa)
{
    QSqlQuery q =
        ExecutaSQL(db, QStringLiteral("Ler empresa"),
                   QStringLiteral("select razaosocial, tipopessoafj, cpfcnpj, cei, localtrabalho from "
                                  "tbempresa where idempresa = :pidempresa"),
                   {{"pidempresa", idempresa}});
    if (!q.next())
        throw ErroSistema(QStringLiteral("A empresa não está mais cadastrada."));
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString()};
}

std::optional<int> EmpresaPorDocumento(const QSqlDatabase& db, const QString& documento)
{
    const QString chave = ChaveDocumento(documento);
    QSqlQuery q =
        ExecutaSQL(db, QStringLiteral("Localizar empresa"),
                   QStringLiteral("select idempresa, cpfcnpj from tbempresa order by idempresa"), {});
    while (q.next()) {
        // Both sides are padded here, not in SQL, so documents stored with and without leading
        // zeros match. Among duplicates the lowest idempresa wins.
        if (ChaveDocumento(q.value(1).toString()) == chave)
            return q.value(0).toInt();
    }
    return std::nullopt;
}

bool EmpresaVisivel(const QSqlDatabase& db, int idempresa)
{
    if (Globais::AcessoTodasEmpresas || idempresa == Globais::IdEmpresaAtual)
        return true;
    return ExecutaSQL(db, QStringLiteral("Permissão da empresa"),
                      QStringLiteral("select 1 from tbempresapermisso where idempresa = :pidempresa and "
                                     "idpermisso = :pidpermisso"),
                      {{"pidempresa", idempresa}, {"pidpermisso", Globais::IdPermissoAtual}})
        .next();
}

Recebimento GravaRecebido(TdmDados& dados, int idcoletor, const DadosEmpregador& empregador)
{
    if (SemEmpregador(empregador.cpfcnpj))
        return {Gravacao::SemEmpregador};
    const QSqlDatabase db = dados.banco();
    const std::optional<int> achada = EmpresaPorDocumento(db, empregador.cpfcnpj);
    // A company that was found must be visible to the operator; one not found would be created,
    // which needs access to all companies. The id returned is 0 in that second case.
    if (achada ? !EmpresaVisivel(db, *achada) : !Globais::AcessoTodasEmpresas)
        return {Gravacao::SemPrivilegio, achada.value_or(0)};
    Transacao transacao(db, QStringLiteral("Empregador do relógio"));
    // The old links go first so that the clock ends with only one. An error in a later step leaves
    // before confirma, so the deletion is not confirmed without the new link.
    VinculoEmpresa::Apaga(db, idcoletor);
    const int idempresa = achada ? *achada : IncluiEmpresa(dados, empregador);
    VinculoEmpresa::Vincula(db, idcoletor, idempresa);
    transacao.confirma();
    return {achada ? Gravacao::Vinculada : Gravacao::Incluida, idempresa};
}

} // namespace EmpregadorRelogio
