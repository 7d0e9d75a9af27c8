/*
 * Keeps the link between one clock and its employer, and converts company rows to and from the
 * form the clock exchanges. Abre loads the list that the other methods read by row or by link, so
 * it has to run first. GravaRecebido and VinculaSomente write the database inside a transaction,
 * replace the links through substituiVinculos and reopen the list after the commit. Several
 * methods move the list's current row, which is state shared with the grid that shows it.
 */
#include "drivers/henry/configuracao/PaginaEmpregador.h"

#include "core/data/Dataset.h"
#include "core/data/SuspendeRegras.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"
#include "core/util/Erros.h"

#include <QSqlQuery>

namespace {

constexpr int TamanhoDocumento = 14;

// Only the digits 0 to 9 pass; a sign, a blank, punctuation or an empty text does not. The length
// is left to the callers.
bool numero(const QString& texto)
{
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString documentoInvalido()
{
    return QStringLiteral("O CNPJ / CPF do empregador não é um número; nada foi alterado.");
}

// The clock's links replaced by one to the company.
void substituiVinculos(const QSqlDatabase& banco, int idColetor, int idEmpresa)
{
    // The old links go first, so the clock ends with exactly the one inserted below. Both
    // statements need the caller's transaction: if the insert failed alone, the clock would be
    // left without a company.
    ExecutaSQL(banco, QStringLiteral("Exclusão das empresas do relógio"),
               QStringLiteral("delete from tbempresarep where idcoletor = :pidcoletor"),
               {{"pidcoletor", idColetor}});
    ExecutaSQL(
        banco, QStringLiteral("Vínculo da empresa ao relógio"),
        QStringLiteral("insert into tbempresarep (idempresa, idcoletor) values (:pidempresa, :pidcoletor)"),
        {{"pidempresa", idEmpresa}, {"pidcoletor", idColetor}});
}

} // namespace

PaginaEmpregador::PaginaEmpregador(TdmDados& dados, int idColetor)
    : dados_(dados), idColetor_(idColetor), qyEmpresa_(std::make_unique<Dataset>(QStringLiteral("qyEmpresa")))
{
    qyEmpresa_->setConexao(dados_.banco().connectionName());
    // The clock's id is tested in the join, not in a where clause, so companies without a link
    // stay in the list with a null idcoletor. Vinculada and MostraEmpregador depend on that
    // column.
    qyEmpresa_->setSql(QStringLiteral(
        "select tbempresa.*, tbcoletor.idcoletor, tbcoletor.descricao from tbempresa with (nolock) "
        "left join tbempresarep with (nolock) on tbempresarep.idempresa = tbempresa.idempresa and "
        "tbempresarep.idcoletor = :idcoletor "
        "left join tbcoletor with (nolock) on tbcoletor.idcoletor = tbempresarep.idcoletor "
        "order by tbempresa.razaosocial"));
}

// Defined here because the header only declares Dataset, and unique_ptr needs the full type to
// delete it.
PaginaEmpregador::~PaginaEmpregador() = default;

void PaginaEmpregador::Abre()
{
    qyEmpresa_->fechar();
    qyEmpresa_->setParametro(QStringLiteral("idcoletor"), idColetor_);
    qyEmpresa_->abrir();
}

bool PaginaEmpregador::Vinculada(int linha) const
{
    const int coluna = static_cast<int>(qyEmpresa_->campos().indexOf(QStringLiteral("idcoletor")));
    const QVariant id = qyEmpresa_->valorEm(linha, coluna);
    // The null test comes first because a null converts to 0, which would otherwise be compared as
    // if it were an id.
    return !id.isNull() && id.toInt() == idColetor_;
}

PaginaEmpregador::Rotulos PaginaEmpregador::MostraEmpregador(const Rotulos& anteriores)
{
    Dataset& q = *qyEmpresa_;
    // localizar also moves the list to the linked company, and the dialog then selects the row at
    // that position.
    if (q.vazio() || !q.localizar(QStringLiteral("idcoletor"), idColetor_))
        return {};
    Rotulos r;
    r.tipoPessoa = q.texto(QStringLiteral("tipopessoafj")) == u"J" ? QStringLiteral("JURIDICA")
                                                                   : QStringLiteral("FISICA");
    r.razaoSocial = q.texto(QStringLiteral("razaosocial"));
    const QString documento = q.texto(QStringLiteral("cpfcnpj")).trimmed();
    // Shorter numbers are filled with zeros on the left: 11 digits gain three, 14 stay as they
    // are. A text that fails the test does not throw here, unlike in Documento14, so the page can
    // still be shown.
    r.documento = numero(documento) && documento.size() <= TamanhoDocumento
                      ? documento.rightJustified(TamanhoDocumento, u'0')
                      : anteriores.documento;
    r.cei = q.texto(QStringLiteral("cei"));
    return r;
}

QString PaginaEmpregador::Documento14(const QString& documento)
{
    if (!numero(documento) || documento.size() > TamanhoDocumento)
        throw ErroSistema(documentoInvalido());
    return documento.rightJustified(TamanhoDocumento, u'0');
}

void PaginaEmpregador::GravaRecebido(const QStringList& linhas)
{
    // value(i) gives an empty text for a line the reply lacks, so a short reply does not read past
    // the end of the list.
    const auto linha = [&linhas](int i) { return linhas.value(i); };
    const QString recebido = linha(1).trimmed();
    // Checked before the transaction starts and before a dataset is touched, so a refused document
    // leaves nothing to undo.
    const QString documento = Documento14(recebido.isEmpty() ? QStringLiteral("0") : recebido);
    const QSqlDatabase banco = dados_.banco();
    Transacao transacao(banco, QStringLiteral("Empregador recebido"));
    Dataset& acha = *dados_.qyAchaEmpresa;
    acha.fechar();
    acha.setParametro(QStringLiteral("pcpfcnpj"), documento);
    acha.abrir();
    Dataset& empresa = *dados_.tbEmpresa;
    // Lives to the end of the method, so it covers the edit, the save and the reading of idempresa
    // below.
    const SuspendeRegras marca(empresa);
    empresa.fechar();
    // The search result decides between the two branches below: a found id opens that company for
    // editing, while -1 stands for no company and is meant to leave the dataset empty, which leads
    // to the insert.
    empresa.setParametro(QStringLiteral("pidempresa"),
                         acha.vazio() ? QVariant(-1) : acha.campo(QStringLiteral("idempresa")));
    empresa.abrir();
    if (empresa.vazio()) {
        empresa.inserir();
        empresa.setCampo(QStringLiteral("razaosocial"), linha(3));
    } else {
        empresa.editar();
    }
    // Only "1" makes a company "J"; another kind, or a missing line, is stored as "F".
    empresa.setCampo(QStringLiteral("tipopessoafj"),
                     linha(0) == u"1" ? QStringLiteral("J") : QStringLiteral("F"));
    empresa.setCampo(QStringLiteral("cpfcnpj"), documento);
    empresa.setCampo(QStringLiteral("cei"), linha(2));
    empresa.setCampo(QStringLiteral("localtrabalho"), linha(4));
    try {
        empresa.gravar();
    } catch (...) {
        // Takes the shared dataset out of its unfinished edit before the error goes on. The
        // rethrow skips confirma, so the transaction is not committed.
        empresa.cancelar();
        throw;
    }
    // Read after the save, from the row just written, so the same line serves a company that was
    // found and one that was added.
    substituiVinculos(banco, idColetor_, empresa.inteiro(QStringLiteral("idempresa")));
    transacao.confirma();
    Abre();
}

Prisma::Empregador PaginaEmpregador::ParaEnvio(int linha, bool cpfComOnze) const
{
    Dataset& q = *qyEmpresa_;
    // Moves the list's current row although the method is const; the reads below take their values
    // from that row.
    q.irPara(linha);
    const bool fisica = q.texto(QStringLiteral("tipopessoafj")) == u"F";
    QString documento = q.texto(QStringLiteral("cpfcnpj"));
    // Skips three characters and takes the next eleven: "00012345678901" becomes "12345678901".
    // The number test comes after the cut, so it judges the text that is really sent.
    if (fisica && cpfComOnze)
        documento = documento.mid(3, 11);
    if (!numero(documento))
        throw ErroSistema(documentoInvalido());
    return {fisica ? QStringLiteral("2") : QStringLiteral("1"), documento, q.texto(QStringLiteral("cei")),
            q.texto(QStringLiteral("razaosocial")), q.texto(QStringLiteral("localtrabalho"))};
}

void PaginaEmpregador::VinculaSomente(int linha)
{
    Dataset& q = *qyEmpresa_;
    q.irPara(linha);
    // Taken before the links change, because Abre reloads the list at the end and `linha` may then
    // name another company.
    const int idEmpresa = q.inteiro(QStringLiteral("idempresa"));
    Transacao transacao(dados_.banco(), QStringLiteral("Vínculo da empresa ao relógio"));
    substituiVinculos(dados_.banco(), idColetor_, idEmpresa);
    transacao.confirma();
    Abre();
}
