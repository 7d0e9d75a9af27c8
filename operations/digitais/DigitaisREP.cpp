/*
 * Provides what the model-specific transfers have in common: finding employees, listing and
 * storing templates, and the frame around each operation. Para picks the class for a clock; its
 * public Envia, Recebe and Exclui check the selection, reset the rows and start the progress
 * before they hand over to the protected envia, recebe and exclui. Those report through define,
 * which stores a row's state and notifies the window. Rows of one employee are recognised by equal
 * neighbouring keys, so the sort order of the lists matters to the group functions.
 */
#include "operations/digitais/DigitaisREP.h"

#include "core/data/ColaboradorDoRelogio.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ServicosBanco.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/ui/Mensagens.h"
#include "core/util/Erros.h"
#include "drivers/henry/prisma/DigitaisPrisma.h"
#include "operations/digitais/DigitaisHexa.h"
#include "operations/digitais/DigitaisPrismaREP.h"
#include "operations/digitais/DigitaisVendor.h"

#include <QThread>

namespace {

// A column name cannot be a bound parameter, so it is put into the SQL text and must come from
// constants in the code, as both callers do; the value itself is bound. If several employees
// match, the first record returned is used.
std::optional<ColaboradorDigital> Colaborador(TdmDados& dados, const QString& coluna, const QString& valor)
{
    QSqlQuery q = ExecutaSQL(
        dados.banco(), QStringLiteral("Localizando o colaborador"),
        RemoveNoLock(QStringLiteral("select idcolaborador, nome, usadigital from tbcolaborador with (nolock) "
                                    "where %1 = :pvalor")
                         .arg(coluna)),
        {{"pvalor", valor}});
    if (!q.next())
        return std::nullopt;
    return ColaboradorDigital{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString() == u"S"};
}

bool Marcada(const LinhaDigital& l)
{
    return l.marcado;
}

} // namespace

RelogioDigitais RelogioDigitaisDe(const Dataset& tbColetor)
{
    RelogioDigitais r;
    // Assigning through the base reference fills just the RelogioEnvio part; codigocoletor and
    // host are added afterwards, and host needs the model and ip already set.
    static_cast<RelogioEnvio&>(r) = RelogioDe(tbColetor);
    r.codigocoletor = tbColetor.texto(QStringLiteral("codigocoletor"));
    // A CLASS clock with a dynamic ip is reached by its url. For other models the url is ignored,
    // even if ipdinamico is "S".
    r.host = r.tipoequipamento == Modelo::CLASS && tbColetor.texto(QStringLiteral("ipdinamico")) == u"S"
                 ? tbColetor.texto(QStringLiteral("url"))
                 : r.ip;
    return r;
}

// Turns a matricula into exactly one employee id or throws ErroSistema, so a template is not
// stored under a guessed person. Callers that handle several rows should catch it per row, as
// Digitais7X::Recebe does.
int ColaboradorDasDigitais(TdmDados& dados, int idColetor, const QString& matricula)
{
    // Candidates are searched by the 20-digit form: "123" is padded with 17 zeros on the left. A
    // longer text is not cut.
    const CandidatosMatricula c = CandidatosDaMatricula(dados.banco(), idColetor, matricula.rightJustified(20, u'0'));
    if (c.todos.isEmpty())
        throw ErroSistema(NaoCadastradoNoBanco(matricula));
    if (const std::optional<int> id = c.unico())
        return *id;
    throw ErroSistema(QStringLiteral("Matrícula %1 de mais de um colaborador: digitais não gravadas").arg(matricula));
}

std::optional<ColaboradorDigital> ColaboradorPorPis(TdmDados& dados, const QString& pis)
{
    return Colaborador(dados, QStringLiteral("pis"), pis);
}

// Works in two steps: the clock and the padded matricula give an id, then the id gives the name
// and the usadigital flag. The result is empty if either step finds nobody.
std::optional<ColaboradorDigital> ColaboradorDoRelogio(TdmDados& dados, int idColetor,
                                                       const QString& matricula)
{
    const std::optional<int> id =
        Prisma::ColaboradorNoRelogio(dados.banco(), idColetor, matricula.rightJustified(20, u'0'));
    return id ? Colaborador(dados, QStringLiteral("idcolaborador"), QString::number(*id)) : std::nullopt;
}

// The idle image requires both a known employee and usadigital "S"; an unknown person and one
// without permission therefore share an image and differ in the name shown.
LinhaDigital LinhaEquipamento(const std::optional<ColaboradorDigital>& colaborador, const QString& chave,
                              const QString& dedo)
{
    LinhaDigital l;
    l.nome = colaborador ? colaborador->nome : NaoCadastrado;
    l.chave = chave;
    l.dedo = dedo;
    l.imagem = colaborador && colaborador->usaDigital ? ImagemDigital::Ocioso : ImagemDigital::NaoAutorizado;
    return l;
}

// Lists stored templates of the employees linked to the clock in tbcolabrep. TOPD gets one row per
// employee, CLASS its own family, and other models every family, leaving it to the send to reject
// what the clock cannot take.
QList<LinhaDigital> DigitaisBanco(TdmDados& dados, const RelogioDigitais& relogio, bool soQuemUsaDigital)
{
    const QString& modelo = relogio.tipoequipamento;
    const bool topData = modelo == Modelo::TOPD;
    const bool idClass = modelo == Modelo::CLASS;
    // This condition is spliced in right after "where" in both queries, so they must name the
    // employee table c. The optional part ends in "and" because the exists test always follows.
    const QString presente =
        (soQuemUsaDigital ? QStringLiteral("c.usadigital = 'S' and ") : QString()) +
        QStringLiteral("exists (select 1 from tbcolabrep r with (nolock) where r.pis = c.pis and r.codigocoletor = "
                       ":pchave)");
    QString sql;
    if (topData)
        sql = QStringLiteral(
                  "select c.idcolaborador as id, c.idcolaborador, c.pis, c.matricula, c.nome, 0 as dedo, "
                  "'TOPD' as "
                  "tipoequipamento from tbcolaborador c with (nolock) where ") +
              presente +
              QStringLiteral(" and exists (select 1 from tbdigitais d with (nolock) where d.idcolaborador = "
                             "c.idcolaborador and d.tipoequipamento = 'TOPD') order by c.matricula, c.nome");
    else
        sql = QStringLiteral("select d.iddigital as id, c.idcolaborador, c.pis, c.matricula, c.nome, d.dedo, "
                             "d.tipoequipamento "
                             "from tbdigitais d with (nolock) inner join tbcolaborador c with (nolock) on "
                             "c.idcolaborador = d.idcolaborador where ") +
              presente +
              (idClass ? QStringLiteral(" and d.tipoequipamento = 'CLASS' order by c.nome, c.pis, d.dedo")
                       : QStringLiteral(" order by c.matricula, c.nome, d.iddigital"));
    // The same parameter is matched against codigocoletor in tbcolabrep, but CLASS clocks are
    // registered there by their code and the others by their id.
    const QString chave = idClass ? relogio.codigocoletor : QString::number(relogio.idcoletor);
    QSqlQuery q = ExecutaSQL(dados.banco(), QStringLiteral("Lendo as digitais do banco de dados"),
                             RemoveNoLock(sql), {{"pchave", chave}});
    QList<LinhaDigital> linhas;
    while (q.next()) {
        LinhaDigital l;
        l.id = q.value(QStringLiteral("id")).toInt();
        l.idColaborador = q.value(QStringLiteral("idcolaborador")).toInt();
        l.nome = q.value(QStringLiteral("nome")).toString();
        // TOPD and CLASS identify people by pis, the rest by matricula; groups and requests are
        // built on this key.
        l.chave = q.value(topData || idClass ? QStringLiteral("pis") : QStringLiteral("matricula")).toString();
        l.dedo = topData ? QString() : q.value(QStringLiteral("dedo")).toString();
        l.familia = q.value(QStringLiteral("tipoequipamento")).toString();
        linhas << l;
    }
    return linhas;
}

// These rows carry just a name and a pis, with no template or finger behind them; employees
// without templates are included.
QList<LinhaDigital> ColaboradoresDaEmpresa(TdmDados& dados, int idEmpresa)
{
    QSqlQuery q = ExecutaSQL(dados.banco(), QStringLiteral("Lendo os colaboradores da empresa"),
                             RemoveNoLock(QStringLiteral("select nome, pis from tbcolaborador with (nolock) where "
                                                         "idempresa = :pidempresa order by nome, pis")),
                             {{"pidempresa", idEmpresa}});
    QList<LinhaDigital> linhas;
    while (q.next()) {
        LinhaDigital l;
        l.nome = q.value(0).toString();
        l.chave = q.value(1).toString();
        linhas << l;
    }
    return linhas;
}

// Answers whether the person behind a key has no stored template. A matricula nobody has gives
// true, while one shared by several employees gives false without counting, since no single person
// can be checked.
bool SemDigitais(TdmDados& dados, int idColetor, const QString& chave, bool porPis)
{
    // A QVariant lets one query take either the pis text or the numeric id found below.
    QVariant valor = chave;
    if (!porPis) {
        const CandidatosMatricula c = CandidatosDaMatricula(dados.banco(), idColetor, chave.rightJustified(20, u'0'));
        if (c.todos.isEmpty())
            return true;
        const std::optional<int> id = c.unico();
        if (!id)
            return false;
        valor = *id;
    }
    const QString sql = QStringLiteral("select count(*) from tbdigitais d with (nolock) inner join tbcolaborador c "
                                       "with (nolock) on c.idcolaborador = d.idcolaborador where c.%1 = :pchave")
                            .arg(porPis ? QStringLiteral("pis") : QStringLiteral("idcolaborador"));
    QSqlQuery q =
        ExecutaSQL(dados.banco(), QStringLiteral("Contando as digitais"), RemoveNoLock(sql), {{"pchave", valor}});
    return !q.next() || q.value(0).toInt() == 0;
}

// Keeps one template per employee, finger and family: storing the same combination again
// overwrites it, while finger 2 in "B1000" and in "PRISMA" are two records. It opens no
// transaction; a caller storing several fingers as a unit wraps the calls, as
// DigitaisHexa::recebeTodas does.
void GravaDigital(TdmDados& dados, int idColaborador, int dedo, const QString& familia, const QByteArray& texto)
{
    QSqlQuery q = ExecutaSQL(dados.banco(), QStringLiteral("Gravando a digital"),
                             QStringLiteral("select iddigital from tbdigitais where idcolaborador = :pid and "
                                            "dedo = :pdedo and tipoequipamento = :pfamilia"),
                             {{"pid", idColaborador}, {"pdedo", dedo}, {"pfamilia", familia}});
    if (q.next())
        ExecutaSQL(dados.banco(), QStringLiteral("Gravando a digital"),
                   QStringLiteral("update tbdigitais set digital = :pdigital where iddigital = :piddigital"),
                   {{"pdigital", texto}, {"piddigital", q.value(0)}});
    else
        ExecutaSQL(dados.banco(), QStringLiteral("Gravando a digital"),
                   QStringLiteral("insert into tbdigitais (idcolaborador, dedo, tipoequipamento, digital) values "
                                  "(:pid, :pdedo, :pfamilia, :pdigital)"),
                   {{"pid", idColaborador}, {"pdedo", dedo}, {"pfamilia", familia}, {"pdigital", texto}});
}

// The clock's data is kept as its own copy, but dados is held by reference and must outlive the
// object.
TransferenciaDigitais::TransferenciaDigitais(TdmDados& dados, RelogioDigitais relogio)
    : dados_(dados), relogio_(std::move(relogio))
{
}

// Returns null for a model without a class here, so the caller has to test the result.
std::unique_ptr<TransferenciaDigitais> TransferenciaDigitais::Para(TdmDados& dados, const RelogioDigitais& relogio)
{
    const QString& m = relogio.tipoequipamento;
    if (m == Modelo::HEXA || m == Modelo::SFADV || m == Modelo::COMPAC)
        return std::make_unique<DigitaisHexa>(dados, relogio);
    if (m == Modelo::PRISMA || m == Modelo::REPSUP || m == Modelo::REPSUP671)
        return std::make_unique<DigitaisPrismaREP>(dados, relogio);
    if (m == Modelo::TOPD)
        return std::make_unique<DigitaisTopData>(dados, relogio);
    if (m == Modelo::CLASS)
        return std::make_unique<DigitaisIDClass>(dados, relogio);
    return nullptr;
}

// False means nothing was started. True means the run finished, and the closing message appears
// even if rows failed; their images and texts tell the result.
bool TransferenciaDigitais::Envia(QList<LinhaDigital>& banco)
{
    if (std::none_of(banco.cbegin(), banco.cend(), Marcada)) {
        Mensagens::informacao(QStringLiteral("Selecione pelo menos uma digital para enviar!"));
        return false;
    }
    // Resets the icon of every row, ticked or not, and keeps the status text of the last run.
    for (int i = 0; i < banco.size(); ++i)
        defineImagem(banco, i, ImagemDigital::Ocioso);
    iniciaProgresso(static_cast<int>(std::count_if(banco.cbegin(), banco.cend(), Marcada)));
    envia(banco);
    Mensagens::informacao(QStringLiteral("Envio concluído!"));
    return true;
}

// The overwrite question comes before the selection check, so refusing it ends the call without a
// further message.
bool TransferenciaDigitais::Recebe(QList<LinhaDigital>& equipamento)
{
    if (!Mensagens::pergunta(QStringLiteral("As digitais existentes poderão ser sobrescritas. Deseja continuar?")))
        return false;
    if (std::none_of(equipamento.cbegin(), equipamento.cend(), Marcada)) {
        Mensagens::informacao(QStringLiteral("Selecione pelo menos uma digital para receber!"));
        return false;
    }
    // Images are reset except for TOPD, whose rows keep the image they had; the status text is
    // cleared for all models.
    const bool reiniciaImagem = relogio_.tipoequipamento != Modelo::TOPD;
    for (int i = 0; i < equipamento.size(); ++i)
        define(equipamento, i, reiniciaImagem ? ImagemDigital::Ocioso : equipamento[i].imagem, {});
    iniciaProgresso(static_cast<int>(std::count_if(equipamento.cbegin(), equipamento.cend(), Marcada)));
    recebe(equipamento);
    return true;
}

// Asks for confirmation first, then requires a ticked row. True again says that the run took
// place, not that each deletion succeeded.
bool TransferenciaDigitais::Exclui(QList<LinhaDigital>& equipamento)
{
    if (!Mensagens::pergunta(QStringLiteral("Deseja excluir as digitais selecionadas?")))
        return false;
    if (std::none_of(equipamento.cbegin(), equipamento.cend(), Marcada)) {
        Mensagens::informacao(QStringLiteral("Selecione pelo menos uma digital para excluir!"));
        return false;
    }
    for (int i = 0; i < equipamento.size(); ++i)
        defineImagem(equipamento, i, ImagemDigital::Ocioso);
    iniciaProgresso(static_cast<int>(std::count_if(equipamento.cbegin(), equipamento.cend(), Marcada)));
    exclui(equipamento);
    return true;
}

// The status may be a reference to the row's own text, as defineImagem passes it; assigning a
// QString to itself leaves it unchanged. The callback comes last so that it reads the new state.
void TransferenciaDigitais::define(QList<LinhaDigital>& lista, int i, int imagem, const QString& status)
{
    lista[i].imagem = imagem;
    lista[i].status = status;
    if (aoMudarLinha)
        aoMudarLinha(i);
}

void TransferenciaDigitais::defineImagem(QList<LinhaDigital>& lista, int i, int imagem)
{
    define(lista, i, imagem, lista[i].status);
}

// Collects the indexes of the unbroken run of equal keys around i, including unticked rows. For
// keys 7, 7, 9, 7 and i = 1 the result is 0 and 1; the last 7 is not part of it. i must be a valid
// index.
QList<int> TransferenciaDigitais::Grupo(const QList<LinhaDigital>& lista, int i)
{
    int inicio = i;
    while (inicio > 0 && lista[inicio - 1].chave == lista[i].chave)
        --inicio;
    QList<int> grupo;
    for (int j = inicio; j < lista.size() && lista[j].chave == lista[i].chave; ++j)
        grupo << j;
    return grupo;
}

void TransferenciaDigitais::defineGrupo(QList<LinhaDigital>& lista, int i, int imagem, const QString& status)
{
    for (const int j : Grupo(lista, i))
        define(lista, j, imagem, status);
}

// Zeroes the counter, so one object can run several operations in turn; it must come before the
// first avanca.
void TransferenciaDigitais::iniciaProgresso(int maximo)
{
    posicao_ = 0;
    maximo_ = maximo;
    if (aoProgresso)
        aoProgresso(posicao_, maximo_);
}

void TransferenciaDigitais::avanca()
{
    ++posicao_;
    if (aoProgresso)
        aoProgresso(posicao_, maximo_);
}

// The test also protects the cast: a negative value turned unsigned would become a huge wait. The
// sleep blocks the calling thread.
void TransferenciaDigitais::pausa() const
{
    if (PausaMs > 0)
        QThread::msleep(static_cast<unsigned long>(PausaMs));
}

int TransferenciaDigitais::porta() const
{
    return PortaDe(relogio_);
}

// Gives one wording to the row status in the Hexa reads and to the exception from
// ColaboradorDasDigitais.
QString NaoCadastradoNoBanco(const QString& chave)
{
    return QStringLiteral("Colaborador não cadastrado (%1): digitais não gravadas").arg(chave);
}
