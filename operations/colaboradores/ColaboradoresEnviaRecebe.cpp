/*
 * Sends employees to a clock and reads them back, using tbcolabrep as the record of which PIS each
 * clock holds. MontaLista compares that record with the employees to find what is pending, and
 * Envia carries out the marked rows and records each success. Recebe and AtualizaStatus work the
 * other way, storing the clock's own list inside one transaction. Envia and Recebe branch on the
 * model, between the serial REP calls and the iDClass driver. What the operator must be told comes
 * back as an optional message box, while an employee refused during a send shows only in the
 * imagem of the row.
 */
#include "operations/colaboradores/ColaboradoresEnviaRecebe.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/MotorBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/db/Transacao.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/schema/Procedimentos.h"
#include "core/util/Erros.h"
#include "drivers/vendor/TfIDClass.h"
#include "drivers/vendor/serialrep/MensagemRetornoREP.h"
#include "operations/colaboradores/OperacoesLista.h"
#include "operations/colaboradores/RegrasEnviaRecebe.h"
#include "operations/coleta/ColetaHenry.h"
#include "operations/coleta/ColetaVendor.h"
#include "operations/relogios/EntradasREP.h"
#include "operations/relogios/InfoREP.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

using namespace RegrasEnviaRecebe;
using Mensagens::Tipo;

namespace {

Mensagens::Caixa CaixaDe(Tipo tipo, const QString& texto)
{
    // Only a warning gets a title here; the other types leave it empty.
    return {tipo, tipo == Tipo::Aviso ? QStringLiteral("Aviso") : QString(), texto};
}

// A bound text that is never NULL.
QVariant Texto(const QString& texto)
{
    // recebeIDClass passes a null QString as the code of an employee it does not find, and this
    // makes it an empty text.
    return texto.isNull() ? QVariant(QStringLiteral("")) : QVariant(texto);
}

// Hides the wait panel when the command ends, whatever the outcome.
class PainelEspera
{
public:
    explicit PainelEspera(const std::function<void(const QString&, int, int)>& progresso)
        : progresso_(progresso)
    {
    }
    ~PainelEspera()
    {
        // An empty text with 0 of 0 is the signal to hide the panel. The test is needed because
        // calling an empty std::function throws.
        if (progresso_)
            progresso_({}, 0, 0);
    }
    PainelEspera(const PainelEspera&) = delete;
    PainelEspera& operator=(const PainelEspera&) = delete;

private:
    // A reference, not a copy: the function must outlive this object, as the aoProgresso member
    // does.
    const std::function<void(const QString&, int, int)>& progresso_;
};

// Releases the iDClass component whatever the outcome.
class ConexaoIDClass
{
public:
    explicit ConexaoIDClass(QWidget* pai) : driver(pai)
    {
        // The component is shown and pending events are handled first, so that it can be painted
        // before the connection holds up the thread.
        driver.show();
        QCoreApplication::processEvents();
    }
    // Runs also after abre has returned false, so every early return of the callers closes the
    // connection.
    ~ConexaoIDClass() { driver.FechaConexao(); }
    ConexaoIDClass(const ConexaoIDClass&) = delete;
    ConexaoIDClass& operator=(const ConexaoIDClass&) = delete;

    bool abre(const RelogioEnviaRecebe& r)
    {
        return driver.AbreConexao(r.endereco, r.porta, r.login, r.senha);
    }

    TfIDClass driver;
};

} // namespace

bool RelogioEnviaRecebe::serial() const
{
    // Every other model is handled as an iDClass by Envia and Recebe.
    return modelo == Modelo::REPIP;
}

RelogioEnviaRecebe RelogioEnviaRecebe::De(const Dataset& tbColetor)
{
    const RelogioColeta coleta = RelogioDoColetor(tbColetor);
    RelogioEnviaRecebe r;
    r.idcoletor = tbColetor.inteiro(QStringLiteral("idcoletor"));
    r.modelo = coleta.modelo;
    // Trimmed because verificaREP compares it for equality with the serial number the clock
    // reports, and stray spaces would make the right clock look like another.
    r.codigoColetor = tbColetor.texto(QStringLiteral("codigocoletor")).trimmed();
    // An empty or non-numeric text gives port 0.
    r.com = tbColetor.texto(QStringLiteral("com")).trimmed().toInt();
    r.endereco = EnderecoIDClass(tbColetor);
    r.porta = coleta.porta;
    r.login = coleta.login;
    r.senha = coleta.senha;
    return r;
}

// Each PIS is followed by a semicolon, the last one too: five PIS in batches of two give "a;b;",
// "c;d;" and "e;". AtualizaStatus counts those semicolons to know how many a batch holds. porLote
// must be above zero or the loop would not advance; an empty list gives no batches.
QStringList LotesDePis(const QStringList& pis, int porLote)
{
    QStringList lotes;
    for (qsizetype i = 0; i < pis.size(); i += porLote)
        lotes << pis.mid(i, porLote).join(u';') + u';';
    return lotes;
}

ColaboradoresEnviaRecebe::ColaboradoresEnviaRecebe(TdmDados& dados, RelogioEnviaRecebe relogio, int idEmpresa)
    : dados_(dados), relogio_(std::move(relogio)), idEmpresa_(idEmpresa)
{
}

QSqlDatabase ColaboradoresEnviaRecebe::banco() const
{
    return dados_.banco();
}

void ColaboradoresEnviaRecebe::progresso(const QString& texto, int posicao, int maximo)
{
    if (aoProgresso)
        aoProgresso(texto, posicao, maximo);
}

QList<LinhaEnviaRecebe> ColaboradoresEnviaRecebe::MontaLista(const FiltroEnviaRecebe& filtro) const
{
    const MotorBanco& motor = MotorBanco::exige(Globais::TipoBanco);
    const QString escape = motor.clausulaEscape();
    // The clock's code stands in the join condition and not in the where, so an employee this
    // clock lacks still comes back, with a null pisrep. Moving it would hide everyone still to be
    // included.
    QString sql = QStringLiteral(
                      "select distinct c.idcolaborador, c.nome, c.pis, c.codigo, c.matricula, c.proximidade, "
                      "c.proximidades, c.demitido, r.pis as pisrep, r.demitido as demitidorep "
                      "from tbcolaborador c") +
                  motor.sufixoNoLock() +
                  QStringLiteral(" left join tbcolabrep r on (r.pis = c.pis and r.codigocoletor = :pcodigo) "
                                 "where c.idempresa = :pempresa");
    QVariantMap parametros{{QStringLiteral("pcodigo"), relogio_.codigoColetor},
                           {QStringLiteral("pempresa"), idEmpresa_}};
    // Zero or less means no restriction by department; the cost centre below follows the same
    // rule.
    if (filtro.idDepto > 0) {
        sql += QStringLiteral(" and c.iddepto = :pdepto");
        parametros.insert(QStringLiteral("pdepto"), filtro.idDepto);
    }
    if (filtro.idCCusto > 0) {
        sql += QStringLiteral(" and c.idccusto = :pccusto");
        parametros.insert(QStringLiteral("pccusto"), filtro.idCCusto);
    }
    // The name is matched from its start and the four codes anywhere: "Ana" finds "Ana Maria" but
    // not "Mariana", while "123" finds a PIS with those digits in the middle.
    sql += QStringLiteral(" and (c.nome like :pinicio%1").arg(escape);
    const QString texto = motor.escapaLike(filtro.pesquisa);
    parametros.insert(QStringLiteral("pinicio"), texto + u'%');
    int n = 0;
    // The column names are fixed literals, so they can be joined into the SQL; the typed text is
    // only ever bound, as pmeio1 for pis up to pmeio4 for proximidade.
    for (const char* coluna : {"pis", "codigo", "matricula", "proximidade"}) {
        const QString nome = QStringLiteral("pmeio%1").arg(++n);
        sql += QStringLiteral(" or c.%1 like :%2%3").arg(QLatin1String(coluna), nome, escape);
        parametros.insert(nome, u'%' + texto + u'%');
    }
    sql += QStringLiteral(") order by c.nome");

    QSqlQuery q = ExecutaSQL(banco(), QStringLiteral("Lista de colaboradores"), sql, parametros);
    const bool serial = relogio_.serial();
    QList<LinhaEnviaRecebe> linhas;
    while (q.next()) {
        const QString pis = q.value(QStringLiteral("pis")).toString();
        // A null or empty pisrep means that the clock does not hold the employee.
        const QString acao = OperacaoNoRelogio(pis, !q.value(QStringLiteral("pisrep")).toString().isEmpty(),
                                               q.value(QStringLiteral("demitidorep")).toString(),
                                               q.value(QStringLiteral("demitido")).toString());
        // An action that is none of these three hides the employee whatever the filter says.
        const bool mostra = (acao == Inclusao && filtro.inclusao) || (acao == Edicao && filtro.edicao) ||
                            (acao == Exclusao && filtro.exclusao);
        if (!mostra)
            continue;
        LinhaEnviaRecebe l;
        l.idcolaborador = q.value(QStringLiteral("idcolaborador")).toInt();
        l.nome = q.value(QStringLiteral("nome")).toString().trimmed();
        l.pis = pis;
        l.proximidade = serial ? q.value(QStringLiteral("proximidade")).toString()
                               : ProximidadeIDClass(q.value(QStringLiteral("proximidades")).toString());
        // The meaning of ibutton depends on the model: codigo for a serial clock, matricula for an
        // iDClass. The list must therefore be sent to the same clock it was built for.
        l.ibutton = q.value(serial ? QStringLiteral("codigo") : QStringLiteral("matricula")).toString();
        l.acao = acao;
        linhas << l;
    }
    return linhas;
}

bool ColaboradoresEnviaRecebe::NoRelogio(const QString& pis) const
{
    QSqlQuery q = ExecutaSQL(
        banco(), QStringLiteral("Colaborador no REP"),
        QStringLiteral("select pis from tbcolabrep where pis = :ppis and codigocoletor = :pcodigo"),
        {{"ppis", pis}, {"pcodigo", relogio_.codigoColetor}});
    return q.next();
}

// Brings tbcolabrep into line with what the clock has just accepted. The row is inserted only when
// missing, so sending an edit again does not duplicate it.
void ColaboradoresEnviaRecebe::anota(const QString& pis, bool noRelogio)
{
    if (!noRelogio) {
        ExecutaSQL(banco(), QStringLiteral("Colaborador excluído do REP"),
                   QStringLiteral("delete from tbcolabrep where pis = :ppis and codigocoletor = :pcodigo"),
                   {{"ppis", pis}, {"pcodigo", relogio_.codigoColetor}});
    } else if (!NoRelogio(pis)) {
        ExecutaSQL(banco(), QStringLiteral("Colaborador enviado ao REP"),
                   QStringLiteral("insert into tbcolabrep (pis, codigocoletor) values (:ppis, :pcodigo)"),
                   {{"ppis", pis}, {"pcodigo", relogio_.codigoColetor}});
    }
}

// Opens the REP and makes sure it is the selected one before anything is sent or read; otherwise
// another clock plugged into the same port would be taken for it. A reply beginning with 0 is a
// success, here and in the other serial calls.
std::optional<Mensagens::Caixa> ColaboradoresEnviaRecebe::verificaREP()
{
    const QString retorno = EntradasREP::AbreREP(dados_, relogio_.com, pai);
    if (!retorno.startsWith(u'0'))
        return CaixaDe(Tipo::Erro, MensagemRetornoREP(retorno));
    const QString numeroSerie = InfoREP::De(retorno).numeroSerie;
    if (numeroSerie != relogio_.codigoColetor)
        return CaixaDe(Tipo::Informacao,
                       QStringLiteral("O coletor selecionado é diferente do que está ligado.\n"
                                      "Código do REP ligado a serial: ") +
                           numeroSerie);
    return std::nullopt;
}

std::optional<Mensagens::Caixa> ColaboradoresEnviaRecebe::Envia(QList<LinhaEnviaRecebe>& linhas)
{
    for (int i = 0; i < linhas.size(); ++i) {
        // imagem goes from 0 to 1 while the employee is being sent, then to 2 on success or 3 on
        // failure. Unmarked rows are reset too, which clears the results of an earlier send.
        linhas[i].imagem = 0;
        if (aoMudarLinha)
            aoMudarLinha(i);
    }
    if (!relogio_.serial())
        return enviaIDClass(linhas);
    // Created after the iDClass branch, so it covers only the serial path, including the return
    // when the check fails.
    PainelEspera painel(aoProgresso);
    progresso(QStringLiteral("Aguarde"));
    if (std::optional<Caixa> caixa = verificaREP())
        return caixa;
    enviaREP(linhas);
    return std::nullopt;
}

void ColaboradoresEnviaRecebe::enviaREP(QList<LinhaEnviaRecebe>& linhas)
{
    const auto marcadas =
        std::count_if(linhas.cbegin(), linhas.cend(), [](const auto& l) { return l.marcado; });
    int posicao = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        LinhaEnviaRecebe& l = linhas[i];
        if (!l.marcado)
            continue;
        ++posicao;
        // The text gives the employee in progress and the bar those already done: the second of
        // three shows 2/3 with the bar at 1.
        progresso(QStringLiteral("%1/%2").arg(posicao).arg(marcadas), posicao - 1, int(marcadas));
        l.imagem = 1;
        if (aoMudarLinha)
            aoMudarLinha(i);
        // The code the REP call takes: 0 includes, 1 edits and 2 excludes; whatever is neither an
        // inclusion nor an exclusion goes as an edit.
        const int acao = l.acao == Exclusao ? 2 : l.acao == Inclusao ? 0 : 1;
        const QString retorno = EntradasREP::AbreREPColaborador(
            dados_, relogio_.com, l.ibutton, CrachaREP(l.proximidade), l.pis, l.nome, acao, pai);
        if (retorno.startsWith(u'0')) {
            l.imagem = 2;
            // The row moves on to what would come next for the clock: an included employee can now
            // be edited, an excluded one included again. Without this a second send would repeat
            // an action already done.
            if (acao == 0)
                l.acao = Edicao;
            else if (acao == 2)
                l.acao = Inclusao;
            // Recorded one by one, so the employees already accepted stay recorded if a later one
            // fails.
            anota(l.pis, acao != 2);
        } else {
            l.imagem = 3;
        }
        if (aoMudarLinha)
            aoMudarLinha(i);
    }
    // Fills the bar at the end, since the loop stops one step short; with nothing marked it reads
    // 0/0.
    progresso(QStringLiteral("%1/%2").arg(posicao).arg(marcadas), posicao, int(marcadas));
}

std::optional<Mensagens::Caixa> ColaboradoresEnviaRecebe::enviaIDClass(QList<LinhaEnviaRecebe>& linhas)
{
    ConexaoIDClass conexao(pai);
    // Nothing has been sent yet, so every row keeps the imagem 0 that Envia gave it.
    if (!conexao.abre(relogio_))
        return CaixaDe(Tipo::Aviso, QStringLiteral("Falha ao conectar com o REP"));
    for (int i = 0; i < linhas.size(); ++i) {
        LinhaEnviaRecebe& l = linhas[i];
        if (!l.marcado)
            continue;
        l.imagem = 1;
        if (aoMudarLinha)
            aoMudarLinha(i);
        const bool exclui = l.acao == Exclusao;
        bool ok = false;
        try {
            ok = exclui ? conexao.driver.ExcluiColaboradores(l.pis)
                        : conexao.driver.EnviaColaboradores(l.pis, l.nome, l.ibutton, l.proximidade, {},
                                                            l.ibutton, l.proximidade);
        } catch (const ErroSistema&) {
            ok = false; // the clock refused this employee; the others go on
        }
        // This stands outside the try, so a database error is not mistaken for a refusal by the
        // clock: it ends the send and reaches the caller.
        if (ok)
            anota(l.pis, !exclui);
        l.imagem = ok ? 2 : 3;
        if (aoMudarLinha)
            aoMudarLinha(i);
    }
    return std::nullopt;
}

std::optional<Mensagens::Caixa> ColaboradoresEnviaRecebe::podeGravar() const
{
    // An empty call text means that this engine cannot run the procedure. Asking before the clock
    // is contacted spares the operator a long read that could not be stored.
    if (MotorBanco::exige(Globais::TipoBanco).sqlChamaProcedimento(Procedimentos::RecebeColab, {}).isEmpty())
        return CaixaDe(Tipo::Aviso, QStringLiteral("A lista de colaboradores do REP não pode ser gravada "
                                                   "neste banco de dados."));
    return std::nullopt;
}

// Has the REP write its list to a temporary file and returns the lines. Callers test the returned
// list first and pass on caixa when there is none.
std::optional<QStringList> ColaboradoresEnviaRecebe::listaREP(std::optional<Caixa>& caixa)
{
    caixa = verificaREP();
    if (caixa)
        return std::nullopt;
    // The name carries seconds, hours and minutes: at 14:05:09 it is rcolab091405.tmp.
    // PastaSistema is joined directly, so it has to end with a separator.
    const QString arquivo = Globais::PastaSistema + QStringLiteral("rcolab") +
                            QTime::currentTime().toString(QStringLiteral("sshhmm")) + QStringLiteral(".tmp");
    const QString retorno = EntradasREP::AbreREPListaColaboradores(dados_, relogio_.com, arquivo, pai);
    QFile lista(arquivo);
    if (!retorno.startsWith(u'0')) {
        // A failed call may still have left a file behind.
        lista.remove();
        caixa = CaixaDe(Tipo::Erro, MensagemRetornoREP(retorno));
        return std::nullopt;
    }
    if (!lista.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Latin-1 turns each byte into one character, so no byte is rejected and positions in a line
    // stay the same.
    const QString texto = QString::fromLatin1(lista.readAll());
    lista.close();
    lista.remove();
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty end, and comes out as "a" and "b". Only
    // that last empty piece is dropped: blank lines in the middle stay, so that index + 1 is still
    // the line number callers give to LeLinhaREP.
    QStringList linhas = texto.split(u'\n');
    for (QString& linha : linhas)
        if (linha.endsWith(u'\r'))
            linha.chop(1);
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    return linhas;
}

// nomes and valores are paired by index and must have the same length.
void ColaboradoresEnviaRecebe::chama(const QString& procedimento, const QStringList& nomes,
                                     const QList<QVariant>& valores)
{
    QVariantMap parametros;
    for (int i = 0; i < nomes.size(); ++i)
        parametros.insert(nomes.at(i), valores.at(i));
    ExecutaSQL(banco(), procedimento,
               MotorBanco::exige(Globais::TipoBanco).sqlChamaProcedimento(procedimento, nomes), parametros);
}

// Uses empresaRecebida_, which Recebe sets, so it must not be called before that. The names and
// values below are two parallel lists: a change to one needs the same change in the other.
void ColaboradoresEnviaRecebe::recebeColab(const QString& pis, const QString& ibutton,
                                           const QString& matricula, const QString& nome,
                                           const QString& proximidade)
{
    chama(Procedimentos::RecebeColab,
          {QStringLiteral("pis"), QStringLiteral("idempresa"), QStringLiteral("ibutton"),
           QStringLiteral("matricula"), QStringLiteral("nome"), QStringLiteral("codigocoletor"),
           QStringLiteral("proximidade")},
          {Texto(pis), empresaRecebida_, Texto(ibutton), Texto(matricula), Texto(nome),
           Texto(relogio_.codigoColetor), Texto(proximidade)});
}

std::optional<Mensagens::Caixa> ColaboradoresEnviaRecebe::Recebe()
{
    if (std::optional<Caixa> caixa = podeGravar())
        return caixa;
    // The company comes from the clock's own link, not from idEmpresa_. When the clock is linked
    // to several, the order makes it the one with the lowest id.
    QSqlQuery empresa = ExecutaSQL(
        banco(), QStringLiteral("Empresa do coletor"),
        QStringLiteral("select idempresa from tbempresarep where idcoletor = :pidcoletor order by idempresa"),
        {{"pidcoletor", relogio_.idcoletor}});
    if (!empresa.next())
        return CaixaDe(Tipo::Aviso, QStringLiteral("Receba a empresa deste coletor, antes de continuar"));
    empresaRecebida_ = empresa.value(0).toInt();
    return relogio_.serial() ? recebeREP() : recebeIDClass();
}

std::optional<Mensagens::Caixa> ColaboradoresEnviaRecebe::recebeREP()
{
    std::optional<Caixa> caixa;
    const std::optional<QStringList> linhas = listaREP(caixa);
    if (!linhas)
        return caixa;
    QList<ColaboradorREP> colaboradores;
    // Every line is parsed before the transaction opens, so the database is not touched while the
    // text is still being read.
    for (int i = 0; i < linhas->size(); ++i)
        if (!linhas->at(i).trimmed().isEmpty())
            colaboradores << LeLinhaREP(linhas->at(i), i + 1);
    PainelEspera painel(aoProgresso);
    const int maximo = int(linhas->size());
    progresso(QStringLiteral("Verificando"), 0, maximo);
    Transacao transacao(banco(), QStringLiteral("Recebimento dos colaboradores do REP"));
    int posicao = 0;
    for (const ColaboradorREP& c : std::as_const(colaboradores)) {
        // The code in the serial list is stored both as the iButton and as the proximity card.
        recebeColab(c.pis, c.codigo, c.matricula, c.nome.trimmed(), c.codigo);
        ++posicao;
        progresso(QStringLiteral("Verificando %1/%2").arg(posicao).arg(maximo), posicao, maximo);
    }
    // The employees are confirmed together, after the last one.
    transacao.confirma();
    return std::nullopt;
}

std::optional<Mensagens::Caixa> ColaboradoresEnviaRecebe::recebeIDClass()
{
    ConexaoIDClass conexao(pai);
    if (!conexao.abre(relogio_))
        return CaixaDe(Tipo::Aviso, QStringLiteral("Falha ao conectar com o REP"));
    if (!conexao.driver.RecebeColaboradores())
        return CaixaDe(Tipo::Aviso, QStringLiteral("Falha ao receber lista de colaboradores"));
    QList<ColaboradorIDClass> colaboradores;
    // mmDados is read after RecebeColaboradores has succeeded, with one employee per line and
    // blank lines skipped.
    for (const QString& linha : std::as_const(conexao.driver.mmDados))
        if (!linha.trimmed().isEmpty())
            colaboradores << LeLinhaIDClass(linha);
    Transacao transacao(banco(), QStringLiteral("Recebimento dos colaboradores do iDClass"));
    // The old list is cleared inside the same transaction as the employees that follow, so the
    // clearing is confirmed only together with them.
    ExecutaSQL(banco(), QStringLiteral("Lista anterior do REP"),
               QStringLiteral("delete from tbcolabrep where codigocoletor = :pcodigo"),
               {{"pcodigo", relogio_.codigoColetor}});
    for (const ColaboradorIDClass& c : std::as_const(colaboradores)) {
        // The clock does not hold the iButton code: an employee already here keeps his.
        QSqlQuery atual = ExecutaSQL(
            banco(), QStringLiteral("Código do colaborador"),
            QStringLiteral("select codigo from tbcolaborador where pis = :ppis and idempresa = :pempresa"),
            {{"ppis", c.pis}, {"pempresa", empresaRecebida_}});
        const QString codigo = atual.next() ? atual.value(0).toString() : QString();
        // The clock's codigo is stored as the matricula, the reverse of MontaLista, which sends
        // the matricula in that place.
        recebeColab(c.pis, codigo, c.codigo, c.nome, c.cartao);
    }
    transacao.confirma();
    return std::nullopt;
}

// Reads through listaREP without looking at the model, so it is meant for a serial clock.
std::optional<Mensagens::Caixa> ColaboradoresEnviaRecebe::AtualizaStatus()
{
    if (std::optional<Caixa> caixa = podeGravar())
        return caixa;
    std::optional<Caixa> caixa;
    const std::optional<QStringList> linhas = listaREP(caixa);
    if (!linhas)
        return caixa;
    QStringList pis;
    for (int i = 0; i < linhas->size(); ++i)
        if (!linhas->at(i).trimmed().isEmpty())
            pis << LeLinhaREP(linhas->at(i), i + 1).pis;
    PainelEspera painel(aoProgresso);
    const int maximo = int(linhas->size());
    progresso(QStringLiteral("Verificando"), 0, maximo);
    Transacao transacao(banco(), QStringLiteral("Atualização da lista do REP"));
    // First half of a mark and sweep: every row of the clock is marked A, the procedure has to
    // change the mark of each PIS it is given, and the rows still marked are deleted. If the table
    // holds P1, P2 and P3 and the clock lists P1 and P3, P2 goes. The order matters, and the
    // transaction keeps the marks from being confirmed halfway.
    ExecutaSQL(banco(), QStringLiteral("Marca da lista do REP"),
               QStringLiteral("update tbcolabrep set demitido = 'A' where codigocoletor = :pcodigo"),
               {{"pcodigo", relogio_.codigoColetor}});
    int posicao = 0;
    for (const QString& lote : LotesDePis(pis)) {
        chama(Procedimentos::RecebeColabREP, {QStringLiteral("rep"), QStringLiteral("matrizpis")},
              {relogio_.codigoColetor, lote});
        // Counts the employees of the batch by their semicolons, the last batch being possibly
        // shorter.
        posicao += int(lote.count(u';'));
        progresso(QStringLiteral("Verificando %1/%2").arg(posicao).arg(maximo), posicao, maximo);
    }
    // When the clock lists nobody no batch runs, every mark stays and all of this clock's rows are
    // removed.
    ExecutaSQL(banco(), QStringLiteral("Colaboradores fora do REP"),
               QStringLiteral("delete from tbcolabrep where codigocoletor = :pcodigo and demitido = 'A'"),
               {{"pcodigo", relogio_.codigoColetor}});
    transacao.confirma();
    return std::nullopt;
}
