#include "drivers/afd/RodadaColeta.h"

#include "core/db/ServicosBanco.h"
#include "core/util/Erros.h"
#include "drivers/afd/CamposRegistroAFD.h"
#include "drivers/afd/RegistrosRecusados.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace {

constexpr int LeiturasAteRecusar = 5;
constexpr int SemRespostaAteEncerrar = 5;

// Why `linha` is no record of place `nsr`.
QString Motivo(const QByteArray& linha, int nsr, RegistroSemTipo semTipo)
{
    const std::optional<int> dito = NsrDaLinha(linha);
    try {
        if (dito == nsr)
            RegistroRecebido(linha, nsr, semTipo);
    } catch (const ErroSistema& e) {
        return e.mensagem();
    }
    return dito
               ? QStringLiteral("O equipamento enviou no lugar do NSR %1 o registro numerado %2.")
                     .arg(nsr)
                     .arg(*dito)
               : QStringLiteral("O equipamento enviou no lugar do NSR %1 uma linha sem NSR válido.").arg(nsr);
}

// The line after line `i`, past its copies (a line sent twice); empty at the end.
QByteArray Seguinte(const QList<QByteArray>& linhas, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < linhas.size() && linhas[j] == linhas[i])
        ++j;
    return linhas.value(j);
}

} // namespace

RodadaColeta::RodadaColeta(QSqlDatabase db, int idColetor, Opcoes opcoes)
    : db_(std::move(db)), idColetor_(idColetor), opcoes_(std::move(opcoes))
{
    opcoes_.tamanhoLote = qMax(opcoes_.tamanhoLote, 1);
    if (opcoes_.arquivoRecusados.isEmpty())
        opcoes_.arquivoRecusados = ArquivoRecusados(idColetor_);
    QSqlQuery q = ExecutaSQL(db_, QStringLiteral("Lendo os NSRs que o equipamento não deu"),
                             QStringLiteral("select nsrinicial, nsrfinal, conteudo from tbafdrecusado where "
                                            "idcoletor = :pidcoletor order by nsrinicial"),
                             {{"pidcoletor", idColetor_}});
    while (q.next()) {
        if (q.isNull(2))
            pulados_.append({q.value(0).toInt(), q.value(1).toInt()});
        linhaRecusada_.insert(q.value(0).toInt(), q.value(2).toString().toLatin1());
    }
    if (pontos())
        recusadas_ = LinhasRecusadas(db_, idColetor_);
    else
        faltantes_ = NsrsFaltantes(db_, idColetor_, opcoes_.ultimoNsr.value_or(Infinito));
    lugar_ = pontos() ? UltimoNsrDado(db_, idColetor_) + 1 : faixa(1).inicio;
    conferido_ = ArmazenadoAbaixoDe(db_, idColetor_, Infinito);
    ancora_ = conferido_.nsr < lugar_ ? conferido_ : ArmazenadoAbaixoDe(db_, idColetor_, lugar_);

    q = ExecutaSQL(db_, QStringLiteral("Lendo a dúvida da última coleta"),
                   QStringLiteral("select nsr, vistos from tbafdduvida where idcoletor = :pidcoletor"),
                   {{"pidcoletor", idColetor_}});
    if (q.next() && q.value(0).toInt() == lugar_) {
        Duvida& d = duvida_.emplace(lugar_);
        QDataStream s(QByteArray::fromHex(q.value(1).toString().toLatin1()));
        qint8 passa = -1;
        s >> d.alvo >> d.salto >> d.leituras >> passa >> d.depoisDoSalto >> d.copia;
        if (s.status() != QDataStream::Ok)
            duvida_.emplace(lugar_); // unreadable: read again
        else if (passa >= 0)
            passaDoPedido_ = passa == 1;
    } else if (q.isValid())
        guardaDuvida(); // decided since, by another program
    if (alemDoUltimo(lugar_))
        estado_ = Estado::Concluida;
}

// With a doubt open every request that reads it goes on a fresh exchange (the first of a run,
// else renewed), so that no copy of another reply is read as the doubt's; the doubt's own
// request comes first in a run.
std::optional<RodadaColeta::Pedido> RodadaColeta::proximo() const
{
    if (estado_ != Estado::Andando)
        return std::nullopt;
    const bool renova = sujo_ || (duvida_ && respondido_);
    if (pontos())
        return Pedido{conferir() ? conferido_.nsr : lugar_, 0, renova};
    if (pedeSalto()) // a whole-AFD clock from m (past k: from m - 1)
        return Pedido{passaDoPedido_.value_or(false) ? duvida_->alvo - 1 : duvida_->alvo, inteiro() ? 0 : 1,
                      renova};
    if (pedeCopia()) // a whole-AFD clock from the place (past k: from the place before it)
        return Pedido{duvida_->nsr - (inteiro() && passaDoPedido_.value_or(false)), inteiro() ? 0 : 1,
                      renova};
    if (inteiro() && prova_.nsr && !conferido_.nsr && !passaDoPedido_)
        return Pedido{prova_.nsr, 0, sujo_}; // decides nothing
    if (inteiro()) // a doubt read first in a run: in the whole AFD, which no anchor can misplace
        return Pedido{desde1_ || (duvida_ && !respondido_) ? 0 : ancora_.nsr, 0, renova};
    if (conferir() || duvida_)
        return Pedido{conferir() ? conferido_.nsr : duvida_->alvo, 1, renova};
    const qint64 fim = qMin<qint64>(qint64(lugar_) + opcoes_.tamanhoLote - 1, faixa(lugar_).fim);
    return Pedido{lugar_, lugar_ <= unicosAte_ ? 1 : int(fim - lugar_ + 1), renova};
}

RodadaColeta::Leitura RodadaColeta::recebe(QList<QByteArray> linhas, bool reenviado)
{
    Leitura l;
    const std::optional<Pedido> pedido = proximo();
    if (!pedido)
        return l;
    linhas.removeAll(QByteArray()); // an empty line means "no record" below
    // A whole AFD's frame: the header line that opens it, the last trailer line and what
    // follows it (the signature).
    qsizetype fim = linhas.size();
    while (inteiro() && fim > 0 && !linhas[fim - 1].startsWith("999999999"))
        --fim;
    if (inteiro() && fim > 0)
        linhas.resize(fim - 1);
    if (inteiro() && !linhas.isEmpty() && linhas.constFirst().startsWith("000000000"))
        linhas.removeFirst();
    sujo_ = false;
    semResposta_ = 0;
    const QByteArray primeira = linhas.value(0);
    if (pontos())
        lePontos(linhas, l);
    else if (pedeSalto())
        leSalto(linhas, pedido->nsr, l);
    else if (pedeCopia())
        leCopia(linhas, l);
    else if (inteiro())
        leInteiro(linhas, *pedido, l);
    else if (conferir())
        confere(primeira, l);
    else if (duvida_ && duvida_->alvo > duvida_->nsr && duvida_->salto.isEmpty()) // the search
        leSonda(primeira, l);
    else if (primeira.isEmpty() && pedido->quantidade > 1 && opcoes_.ultimoNsr)
        unicosAte_ = pedido->nsr + pedido->quantidade - 1; // a clock may deny a batch for one hole in it
    else if (primeira.isEmpty())
        leDuvida({}, l);
    else
        le(linhas, pedido->nsr, pedido->nsr + pedido->quantidade - 1, l);
    respondido_ = true;
    sujo_ = sujo_ || reenviado;
    if (estado_ == Estado::Andando && alemDoUltimo(lugar_) && !conferido_.nsr)
        estado_ = Estado::Concluida;
    return l;
}

void RodadaColeta::naoResponde(const QString& motivo)
{
    if (!proximo())
        return;
    sujo_ = true;
    if (!duvida_ && !conferido_.nsr && !inteiro() && !pontos())
        duvida_.emplace(lugar_); // asked alone
    if (++semResposta_ >= SemRespostaAteEncerrar)
        encerra(motivo);
}

void RodadaColeta::encerra(const QString& motivo)
{
    if (estado_ != Estado::Andando && estado_ != Estado::Concluida)
        return;
    estado_ = Estado::Encerrada;
    motivo_ = motivo;
    if (!retidos_.isEmpty()) { // taken before the check that never passed: not handed over
        lugar_ = retidos_.constFirst().nsr;
        tomados_ -= int(retidos_.size());
        retidos_.clear();
    }
    guardaDuvida();
}

QString RodadaColeta::mensagem() const
{
    if (estado_ == Estado::OutroRelogio)
        return QStringLiteral("o relógio não tem o registro NSR %1 gravado: coleta não realizada")
            .arg(conferido_.nsr);
    if (estado_ != Estado::Encerrada)
        return {};
    QString texto = motivo_.trimmed();
    while (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return QStringLiteral("%1. %2 registros gravados; a próxima coleta continua do NSR %3%4.")
        .arg(texto)
        .arg(tomados_)
        .arg(lugar_ == Infinito ? opcoes_.ultimoNsr.value_or(0) + 1 : lugar_)
        .arg(duvida_ ? QStringLiteral(", que ficou em dúvida") : QString());
}

// --- reading the answers ----------------------------------------------------------------------

void RodadaColeta::leInteiro(const QList<QByteArray>& linhas, const Pedido& pedido, Leitura& l)
{
    if (prova_.nsr && pedido.nsr == prova_.nsr && !passaDoPedido_) {
        // From k, the answer starts with the record (a first record listed before it aside);
        // past k, with the line that followed it.
        const qsizetype k = linhas.indexOf(prova_.linha), depois = linhas.indexOf(depoisDaProva_);
        if (k == 0 || k == 1 || ((depois == 0 || depois == 1) && k < 0))
            passaDoPedido_ = k < 0;
        prova_ = {};
        return;
    }
    qsizetype i = 0;
    int inicio = 1;
    if (pedido.nsr > 0) {
        while (i < linhas.size() && !CamposRegistroAFD::MesmoRegistro(linhas[i], ancora_.linha))
            ++i;
        inicio = ancora_.nsr;
        if (duvida_ && !conferido_.nsr && !passaDoPedido_ && (i <= 1 || i == linhas.size()))
            passaDoPedido_ = i == linhas.size(); // asked fresh from the anchor: a clock from k sends it
        if (i == linhas.size()) {                // past k: its first line must say the NSR after it
            inicio = semPulados(ancora_.nsr + 1);
            i = NsrDaLinha(linhas.value(0)) == inicio ? 0 : linhas.size();
        }
        if (i == linhas.size()) {
            desde1_ = true; // neither: asked again whole
            return;
        }
        if (ancora_.nsr == conferido_.nsr)
            confere(ancora_.linha, l); // the anchor is the highest stored record: the same clock
    }
    if (!passaDoPedido_ && !prova_.nsr)
        buscaProva(linhas, i, !pedido.nsr);
    const bool leu = le(linhas.mid(i), inicio, Infinito, l);
    if (!prova_.nsr && !passaDoPedido_ && duvida_ && !duvida_->salto.isEmpty()) {
        // None: the leap's own answer from m tells, by the line after it (the last: from m).
        const qsizetype s = linhas.indexOf(duvida_->salto);
        duvida_->depoisDoSalto = s >= 0 ? Seguinte(linhas, s) : QByteArray();
        if (duvida_->depoisDoSalto.isEmpty())
            passaDoPedido_ = false;
    }
    // The answer is the clock's whole rest: no line for the next place is "no record" there.
    if (leu && estado_ == Estado::Andando && conferido_.nsr)
        confere({}, l);
    else if (leu && estado_ == Estado::Andando && !alemDoUltimo(lugar_))
        leDuvida({}, l);
}

// A record amid five (else three) consecutive NSRs from line `inicio` on: asked from, it tells
// whether the clock answers from k or past k (an anchor beside a hole may stand one place off).
// Past the second line, where a late copy of this answer cannot pass for the answer.
void RodadaColeta::buscaProva(const QList<QByteArray>& linhas, qsizetype inicio, bool desde1)
{
    for (int raio = 2; raio >= 0 && !prova_.nsr; --raio) {
        qsizetype copias = 0; // lines sent twice before j: no place of their own
        for (qsizetype j = 1; !prova_.nsr && j + raio < linhas.size(); ++j) {
            copias += linhas[j] == linhas[j - 1];
            if (j < qMax<qsizetype>(inicio + raio, 2))
                continue;
            const std::optional<int> n = NsrDaLinha(linhas[j]);
            bool seguidos = n && registro(linhas[j], *n) &&
                            (raio || (desde1 && *n == j + 1 - copias && linhas[j] != linhas[j - 1]));
            for (int d = -raio; d <= raio && seguidos; ++d)
                seguidos = NsrDaLinha(linhas[j + d]) == *n + d;
            if (seguidos && !Seguinte(linhas, j).isEmpty()) {
                prova_ = {*n, linhas[j]};
                depoisDaProva_ = Seguinte(linhas, j);
            }
        }
    }
}

// Line `i`, equal to the line before it, takes no place `p`: sent twice. A header or trailer
// line, the same in any place, takes a place refused with it before, and not an open place
// settled as no copy's (copia_); else the open place is asked (perguntaCopia) or, where it
// cannot be, taken unless the line after it says it.
bool RodadaColeta::semLugar(const QList<QByteArray>& linhas, qsizetype i, int p) const
{
    const QByteArray& x = linhas[i];
    return (!x.startsWith("000000000") && !x.startsWith("999999999")) ||
           (p != lugar_ ? linhaRecusada_.value(p) != x
                        : (copia_.nsr == p && copia_.linha == x) ||
                              (!perguntaCopia() && i + 1 < linhas.size() && NsrDaLinha(linhas[i + 1]) == p));
}

// Reads the lines of an answer whose first line stands in place `inicio`, up to place `ate`;
// true when every line was read.
bool RodadaColeta::le(const QList<QByteArray>& linhas, int inicio, int ate, Leitura& l)
{
    int p = inicio;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const bool copia = i > 0 && linhas[i] == linhas[i - 1];
        if (copia && semLugar(linhas, i, semPulados(p)))
            continue;
        p = semPulados(p);
        if (p > ate || alemDoUltimo(p) || estado_ != Estado::Andando)
            return false; // past the batch; past the last NSR: a punch made since
        if (copia && p == lugar_ && perguntaCopia()) {
            duvida_.emplace(p).copia = linhas[i];
            return false;
        }
        if (p == conferido_.nsr) {
            if (!confere(linhas[i], l))
                return false;
        } else if (p == lugar_ && duvida_ && !duvida_->salto.isEmpty())
            return false; // a leap is read in the answer from its own NSR
        else if (const std::optional<RegistroAFD> r = p == lugar_ ? registro(linhas[i], p) : std::nullopt)
            toma(*r, l);
        else if (p == lugar_ && !leDuvida(linhas[i], l))
            return false;
        ++p; // a place stored or decided before takes its line
    }
    return true;
}

void RodadaColeta::lePontos(const QList<QByteArray>& linhas, Leitura& l)
{
    if (conferir()) { // a request of its own
        const auto igual = std::find_if(linhas.cbegin(), linhas.cend(), [this](const QByteArray& x) {
            return CamposRegistroAFD::MesmoRegistro(x, conferido_.linha);
        });
        confere(igual != linhas.cend() ? *igual : linhas.value(0), l);
        return; // the punches are read from the place on: no line refused before comes again
    }
    // An open doubt whose lines the clock stops sending: read again; gone twice, they are
    // refused in its place, before any punch after them is taken.
    if (duvida_ && std::none_of(linhas.cbegin(), linhas.cend(),
                                [this](const QByteArray& x) { return duvida_->leituras.contains(x); })) {
        if (releia({}, duvida_->leituras))
            return;
        recusaVistas(QStringLiteral("O equipamento deixou de enviar a linha lida depois do NSR %1.")
                         .arg(duvida_->nsr - 1),
                     l);
    }
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const std::optional<int> nsr = NsrDaLinha(linhas[i]);
        if ((i > 0 && linhas[i] == linhas[i - 1]) || (nsr && *nsr < lugar_) || recusadas_.contains(linhas[i]))
            continue; // sent twice; sent again from before the place; refused before, in its own place
        if (std::all_of(linhas.cbegin() + i, linhas.cend(),
                        [this](const QByteArray& x) { return alemDoUltimo(NsrDaLinha(x).value_or(0)); }))
            break; // punches made since the clock announced its last NSR
        std::optional<int> seguinte;
        for (qsizetype j = i + 1; j < linhas.size() && !seguinte; ++j)
            seguinte = linhas[j] == linhas[i] ? std::nullopt : NsrDaLinha(linhas[j]);
        const bool sobe = nsr && !alemDoUltimo(*nsr) && (!seguinte || *seguinte > *nsr);
        if (const std::optional<RegistroAFD> r = sobe ? registro(linhas[i], *nsr) : std::nullopt)
            toma(*r, l);
        else if (!leDuvida(linhas[i], l))
            return;
    }
    if (!conferido_.nsr)
        estado_ = Estado::Concluida;
}

// --- one place, read alone -----------------------------------------------------------------------

// A reading of place n that is no record of n (empty: "no record"); true when n was decided
// and the answer goes on.
bool RodadaColeta::leDuvida(const QByteArray& linha, Leitura& l)
{
    const int n = lugar_;
    if (!duvida_)
        duvida_.emplace(n);
    Duvida& d = *duvida_;
    if (releia(linha, d.leituras))
        return false;
    if (d.leituras.size() >= LeiturasAteRecusar) {
        recusaVistas(
            QStringLiteral("%1 leituras do NSR %2, nenhuma igual a outra.").arg(d.leituras.size()).arg(n), l);
        return true;
    }
    const std::optional<int> m = NsrDaLinha(linha);
    if (linha.isEmpty() && !opcoes_.ultimoNsr) { // the clock's records end here
        duvida_.reset();
        guardaDuvida();
        estado_ = Estado::Concluida;
    } else if (linha.isEmpty() && inteiro()) // the clock's whole rest, twice: the announced NSRs it lacks
        decide({n, faixa(n).fim}, {}, QStringLiteral("O equipamento não tem estes registros."), l);
    else if (linha.isEmpty()) {
        leSonda(linha, l);
    } else if (m && *m > n && (*m <= faixa(n).fim || faixa(n).fim == opcoes_.ultimoNsr) &&
               registro(linha, *m)) { // past the announced last: a punch made since
        d.salto = linha;
        d.alvo = *m;
        d.leituras.clear();
    } else {
        decide({n, n}, {linha}, Motivo(linha, n, opcoes_.semTipo), l);
        return true;
    }
    return false;
}

// The answer to m (a whole-AFD clock: from m), the NSR a line read twice at n says: its first
// line from m on the same line shows that the clock skipped n..m-1; anything else read twice
// refuses the line in place n.
void RodadaColeta::leSalto(const QList<QByteArray>& linhas, int pedido, Leitura& l)
{
    const int n = duvida_->nsr, m = duvida_->alvo;
    const QByteArray salto = duvida_->salto;
    // A whole-AFD clock asked from m without a proof: the leap's line tells from k, the line
    // after it past k (then asked again from m - 1).
    const qsizetype k = linhas.indexOf(salto), depois = linhas.indexOf(duvida_->depoisDoSalto);
    if (!passaDoPedido_ && (k == 0 || k == 1))
        passaDoPedido_ = false;
    else if (!passaDoPedido_ && (depois == 0 || depois == 1)) {
        passaDoPedido_ = true;
        return;
    }
    qsizetype i = 0; // the first line from the NSR asked on
    while (i < linhas.size() && NsrDaLinha(linhas[i]).value_or(0) < pedido)
        ++i;
    if (linhas.value(i) == salto) {
        const RegistroAFD ancora = ancora_; // asked before the check, the next answer is read from it
        decide({n, qMin(m - 1, opcoes_.ultimoNsr.value_or(m))}, {},
               QStringLiteral("O equipamento pulou estes NSRs na sua numeração."), l);
        if (!alemDoUltimo(m))
            toma(*registro(salto, m), l);
        if (conferido_.nsr)
            ancora_ = ancora;
    } else if (!releia(linhas.value(i), duvida_->leituras))
        decide({n, n}, {salto}, Motivo(salto, n, opcoes_.semTipo), l);
}

// A reading of the search past n, one NSR at a time, for the first NSR the clock answers:
// each before it said "no record" twice, and its line is read in its own place.
void RodadaColeta::leSonda(const QByteArray& linha, Leitura& l)
{
    Duvida& d = *duvida_;
    const int n = d.nsr, q = d.alvo;
    if (linha.isEmpty() && releia(linha, d.leituras))
        return;
    if (linha.isEmpty() && q < faixa(n).fim) {
        d.alvo = q + 1;
        d.leituras.clear();
        return;
    }
    decide({n, linha.isEmpty() ? q : q - 1}, {},
           QStringLiteral("O equipamento respondeu que não tem estes registros."), l);
    le({linha}, q, q, l); // the first line met, read in its own place
}

// The answer from the place of a doubt over a header or trailer line sent twice before it: sent
// first (after the clock's first record, stored, listed before it), the line stands there too.
void RodadaColeta::leCopia(const QList<QByteArray>& linhas, Leitura& l)
{
    const Duvida d = *duvida_;
    const std::optional<int> m = NsrDaLinha(linhas.value(0));
    const RegistroAFD antes = ArmazenadoAbaixoDe(db_, idColetor_, m && *m < d.nsr ? *m + 1 : 0);
    const qsizetype k = linhas.indexOf(d.copia);
    if (k == 0 || (k == 1 && antes.nsr > 0 && antes.nsr == m &&
                   CamposRegistroAFD::MesmoRegistro(linhas[0], antes.linha)))
        return decide({d.nsr, d.nsr}, {d.copia}, Motivo(d.copia, d.nsr, opcoes_.semTipo), l);
    copia_ = {d.nsr, d.copia};
    passa(lugar_ - 1); // the doubt is over, the place still open
}

// The check that the clock still holds the highest stored record; true when it does. "No
// record" there contradicts nothing (a stored line beside a hole may stand a place off).
bool RodadaColeta::confere(const QByteArray& linha, Leitura& l)
{
    if (linha.isEmpty() ? !inteiro() && !pontos()
                        : CamposRegistroAFD::MesmoRegistro(linha, conferido_.linha)) {
        conferido_ = {}; // the same clock: the records taken before the check are handed over
        l.registros = retidos_ + l.registros;
        retidos_.clear();
        return true;
    }
    if (releia(linha, leiturasConferido_))
        return false;
    estado_ = Estado::OutroRelogio;
    tomados_ -= int(retidos_.size());
    retidos_.clear();
    l.avisos << mensagem();
    return false;
}

// Keeps a reading of a doubt; true when it is new and fewer than five: read again, on a renewed
// exchange. Else it was read before (it decides) or it is the fifth, no two alike.
bool RodadaColeta::releia(const QByteArray& linha, QList<QByteArray>& leituras)
{
    if (leituras.contains(linha))
        return false;
    leituras.append(linha);
    sujo_ = sujo_ || leituras.size() < LeiturasAteRecusar;
    return leituras.size() < LeiturasAteRecusar;
}

// --- places taken and decided --------------------------------------------------------------------

void RodadaColeta::toma(const RegistroAFD& r, Leitura& l)
{
    (conferido_.nsr ? retidos_ : l.registros).append(r);
    ++tomados_;
    ancora_ = r;
    passa(r.nsr);
}

void RodadaColeta::decide(const FaixaNsr& faixa, const QList<QByteArray>& linhas, const QString& motivo,
                          Leitura& l)
{
    RegistrosRecusados arquivo(db_, idColetor_, opcoes_.arquivoRecusados);
    l.avisos << arquivo.anota({{faixa, linhas.value(0), motivo}});
    for (qsizetype i = 1; i < linhas.size(); ++i)
        arquivo.guardaLinha(linhas[i], motivo);
    linhaRecusada_.insert(faixa.inicio, linhas.value(0));
    if (linhas.isEmpty()) {
        const auto antes = [](const FaixaNsr& a, const FaixaNsr& b) { return a.inicio < b.inicio; };
        pulados_.insert(std::upper_bound(pulados_.begin(), pulados_.end(), faixa, antes), faixa);
    }
    recusadas_.unite(QSet<QByteArray>(linhas.cbegin(), linhas.cend()));
    passa(faixa.fim);
}

// The place of the doubt refused with every line read there.
void RodadaColeta::recusaVistas(const QString& motivo, Leitura& l)
{
    QList<QByteArray> vistas = duvida_->leituras;
    vistas.removeAll(QByteArray());
    decide({duvida_->nsr, duvida_->nsr}, vistas, motivo, l);
}

// Places up to `ate` taken or decided: the doubt is over.
void RodadaColeta::passa(int ate)
{
    if (std::exchange(duvida_, std::nullopt))
        guardaDuvida();
    lugar_ = qMax(faixa(ate + 1).inicio, ate + 1);
}

// Replaces the clock's row in tbafdduvida with the open doubt (none: drops it).
void RodadaColeta::guardaDuvida()
{
    ExecutaSQL(db_, QStringLiteral("Apagando a dúvida da coleta"),
               QStringLiteral("delete from tbafdduvida where idcoletor = :pidcoletor"),
               {{"pidcoletor", idColetor_}});
    if (!duvida_)
        return;
    const Duvida& d = *duvida_;
    QByteArray vistos;
    QDataStream s(&vistos, QIODevice::WriteOnly);
    s << d.alvo << d.salto << d.leituras << qint8(passaDoPedido_ ? int(*passaDoPedido_) : -1)
      << d.depoisDoSalto << d.copia;
    ExecutaSQL(db_, QStringLiteral("Gravando a dúvida da coleta"),
               QStringLiteral("insert into tbafdduvida (idcoletor, nsr, rodadas, vistos, datahora) values "
                              "(:pidcoletor, :pnsr, :prodadas, :pvistos, :pdatahora)"),
               {{"pidcoletor", idColetor_},
                {"pnsr", d.nsr},
                {"prodadas", int(d.leituras.size())},
                {"pvistos", QString::fromLatin1(vistos.toHex())},
                {"pdatahora", QDateTime::currentDateTime()}});
}

// --- the places -----------------------------------------------------------------------------------

// The record of place `nsr` that `linha` is: it says `nsr` and is well-formed.
std::optional<RegistroAFD> RodadaColeta::registro(const QByteArray& linha, int nsr) const
{
    if (NsrDaLinha(linha) != nsr)
        return std::nullopt;
    try {
        return RegistroRecebido(linha, nsr, opcoes_.semTipo);
    } catch (const ErroSistema&) {
        return std::nullopt;
    }
}

// The run of open places that holds `nsr`, else the first past it ({Infinito, Infinito}: none).
// In punch-only numbering every NSR is a run of its own.
FaixaNsr RodadaColeta::faixa(int nsr) const
{
    if (pontos())
        return {nsr, nsr};
    const auto f = std::find_if(faltantes_.cbegin(), faltantes_.cend(),
                                [nsr](const FaixaNsr& x) { return x.fim >= nsr; });
    return f == faltantes_.cend() ? FaixaNsr{Infinito, Infinito} : *f;
}

// Past the runs recorded as skipped (in order) that hold `nsr`.
int RodadaColeta::semPulados(int nsr) const
{
    for (const FaixaNsr& f : pulados_) {
        if (f.inicio <= nsr && nsr <= f.fim)
            nsr = f.fim == Infinito ? Infinito : f.fim + 1;
    }
    return nsr;
}
