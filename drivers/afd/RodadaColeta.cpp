#include "drivers/afd/RodadaColeta.h"

#include "core/db/ErroBanco.h"
#include "core/util/Erros.h"
#include "drivers/afd/CamposRegistroAFD.h"
#include "drivers/afd/DuvidaColeta.h"
#include "drivers/afd/RegistrosRecusados.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr int LeiturasAteRecusar = 5;
constexpr int SemRespostaAteEncerrar = 5;
constexpr int Infinito = std::numeric_limits<int>::max();
const QString SemRegistro = QStringLiteral("S");

QString Forma(const std::optional<QByteArray>& linha)
{
    return linha ? QLatin1Char('L') + QString::fromLatin1(linha->toHex()) : SemRegistro;
}

// The record of place `nsr` that `linha` is: it says `nsr` and is well-formed.
std::optional<RegistroAFD> Registro(const QByteArray& linha, int nsr, RegistroSemTipo semTipo)
{
    if (NsrDaLinha(linha) != nsr)
        return std::nullopt;
    try {
        return RegistroRecebido(linha, nsr, semTipo);
    } catch (const ErroSistema&) {
        return std::nullopt;
    }
}

QString Motivo(const QByteArray& linha, int nsr, RegistroSemTipo semTipo)
{
    const std::optional<int> dito = NsrDaLinha(linha);
    if (!dito)
        return QStringLiteral("O equipamento enviou no lugar do NSR %1 uma linha sem NSR válido.").arg(nsr);
    if (*dito != nsr)
        return QStringLiteral("O equipamento enviou no lugar do NSR %1 o registro numerado %2.")
            .arg(nsr)
            .arg(*dito);
    try {
        RegistroRecebido(linha, nsr, semTipo);
    } catch (const ErroSistema& e) {
        return e.mensagem();
    }
    return {};
}

// A header or trailer line, which says no NSR of its own.
bool Moldura(const QByteArray& linha)
{
    return linha.startsWith("000000000") || linha.startsWith("999999999");
}

// The line after line `i`, past its copies (a line sent twice); empty at the end.
QByteArray Seguinte(const QList<QByteArray>& linhas, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < linhas.size() && linhas[j] == linhas[i])
        ++j;
    return linhas.value(j);
}

QList<QByteArray> SemVazias(QList<QByteArray> linhas)
{
    linhas.removeAll(QByteArray());
    return linhas;
}

// A whole-AFD answer without its frame: the header line that opens it, the last trailer line
// and what follows it (the signature).
QList<QByteArray> SemMoldura(QList<QByteArray> linhas)
{
    if (!linhas.isEmpty() && linhas.constFirst().startsWith("000000000"))
        linhas.removeFirst();
    for (qsizetype i = linhas.size() - 1; i >= 0; --i) {
        if (linhas[i].startsWith("999999999")) {
            linhas.resize(i);
            break;
        }
    }
    return linhas;
}

} // namespace

RodadaColeta::RodadaColeta(QSqlDatabase db, int idColetor, Opcoes opcoes)
    : db_(std::move(db)), idColetor_(idColetor), opcoes_(std::move(opcoes))
{
    opcoes_.tamanhoLote = qMax(opcoes_.tamanhoLote, 1);
    if (opcoes_.arquivoRecusados.isEmpty())
        opcoes_.arquivoRecusados = ArquivoRecusados(idColetor_);
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("select nsrinicial, nsrfinal from tbafdrecusado where idcoletor = :pidcoletor and "
                       "conteudo is null order by nsrinicial"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor_);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Lendo os NSRs que o equipamento não deu"), q.lastError());
    while (q.next())
        pulados_.append({q.value(0).toInt(), q.value(1).toInt()});
    if (pontos()) {
        lugar_ = UltimoNsrDado(db_, idColetor_) + 1;
        recusadas_ = LinhasRecusadas(db_, idColetor_);
    }
    else {
        faltantes_ = NsrsFaltantes(db_, idColetor_, opcoes_.ultimoNsr.value_or(Infinito));
        lugar_ = proximoLugar(1);
    }
    conferido_ = ArmazenadoAbaixoDe(db_, idColetor_, Infinito);
    ancora_ = conferido_.nsr < lugar_ ? conferido_ : ArmazenadoAbaixoDe(db_, idColetor_, lugar_);

    if (std::optional<DuvidaColeta> d = LeDuvida(db_, idColetor_)) {
        duvidaGravada_ = true;
        if (d->nsr != lugar_) // decided since, by another program
            apagaDuvida();
        else {
            duvida_ = d;
            passaDoPedido_ = d->passaDoPedido;
        }
    }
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
    Pedido p = pedido();
    p.renova = p.renova || sujo_;
    return p;
}

RodadaColeta::Pedido RodadaColeta::pedido() const
{
    const bool fresco = duvida_ && respondido_;
    if (pontos())
        return {conferir() ? conferido_.nsr : lugar_, 0, fresco};
    if (pedeSalto()) // a whole-AFD clock from m (past k: from m - 1)
        return {passaDoPedido_.value_or(false) ? duvida_->alvo - 1 : duvida_->alvo, inteiro() ? 0 : 1,
                fresco};
    if (inteiro() && prova_.nsr && !conferido_.nsr && !passaDoPedido_)
        return {prova_.nsr, 0}; // decides nothing
    if (inteiro())              // a doubt read first in a run: in the whole AFD, which no anchor can misplace
        return {desde1_ || (duvida_ && !respondido_) ? 0 : ancora_.nsr, 0, fresco};
    if (conferir())
        return {conferido_.nsr, 1, fresco};
    if (duvida_)
        return {duvida_->alvo, 1, fresco};
    if (lugar_ <= unicosAte_)
        return {lugar_, 1};
    const qint64 fim = qMin<qint64>(qint64(lugar_) + opcoes_.tamanhoLote - 1, fimDaFaixa(lugar_));
    return {lugar_, int(fim - lugar_ + 1)};
}

RodadaColeta::Leitura RodadaColeta::linhas(const QList<QByteArray>& linhas, bool reenviado)
{
    return recebe(SemVazias(linhas), reenviado);
}

RodadaColeta::Leitura RodadaColeta::semRegistro(bool reenviado)
{
    return recebe({}, reenviado);
}

RodadaColeta::Leitura RodadaColeta::afd(const QList<QByteArray>& linhas, bool reenviado)
{
    return recebe(SemMoldura(SemVazias(linhas)), reenviado);
}

RodadaColeta::Leitura RodadaColeta::recebe(const QList<QByteArray>& linhas, bool reenviado)
{
    Leitura l;
    const std::optional<Pedido> pedido = proximo();
    if (!pedido)
        return l;
    sujo_ = false;
    semResposta_ = 0;
    if (pontos())
        lePontos(linhas, l);
    else if (inteiro())
        leInteiro(linhas, *pedido, l);
    else
        leLotes(linhas, *pedido, l);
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
        duvida_ = DuvidaColeta::em(lugar_); // asked alone
    if (++semResposta_ >= SemRespostaAteEncerrar)
        encerra(motivo);
}

void RodadaColeta::encerra(const QString& motivo)
{
    if (estado_ != Estado::Andando)
        return;
    estado_ = Estado::Encerrada;
    motivo_ = motivo;
    if (!retidos_.isEmpty()) { // taken before the check that never passed: not handed over
        lugar_ = retidos_.constFirst().nsr;
        tomados_ -= int(retidos_.size());
        retidos_.clear();
    }
    if (duvida_) {
        duvida_->passaDoPedido = passaDoPedido_;
        GravaDuvida(db_, idColetor_, duvida_);
    }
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

void RodadaColeta::leLotes(const QList<QByteArray>& linhas, const Pedido& pedido, Leitura& l)
{
    const std::optional<QByteArray> primeira =
        linhas.isEmpty() ? std::nullopt : std::optional<QByteArray>(linhas.constFirst());
    if (pedeSalto())
        leSalto(primeira, l);
    else if (conferir())
        confere(primeira, l);
    else if (duvida_ && !duvida_->vazios.empty())
        leSonda(primeira, l);
    else if (!primeira && pedido.quantidade > 1 && opcoes_.ultimoNsr)
        unicosAte_ = pedido.nsr + pedido.quantidade - 1; // a clock may deny a batch for one hole in it
    else if (!primeira)
        leLugar(std::nullopt, l);
    else
        le(linhas, pedido.nsr, pedido.nsr + pedido.quantidade - 1, l);
}

void RodadaColeta::leInteiro(const QList<QByteArray>& linhas, const Pedido& pedido, Leitura& l)
{
    const auto acha = [&linhas](auto&& criterio) {
        return std::find_if(linhas.cbegin(), linhas.cend(), criterio) - linhas.cbegin();
    };
    qsizetype i = 0;
    int inicio = 1;
    if (prova_.nsr && pedido.nsr == prova_.nsr && !passaDoPedido_) {
        // From k, the answer starts with the record (a first record listed before it aside);
        // past k, with the line that followed it.
        const qsizetype k = linhas.indexOf(prova_.linha), depois = linhas.indexOf(depoisDaProva_);
        if (k == 0 || k == 1 || ((depois == 0 || depois == 1) && k < 0))
            passaDoPedido_ = k < 0;
        prova_ = {};
        return;
    }
    if (pedeSalto()) {
        // The answer from m: its first line from the NSR asked on is the line read at m.
        // Asked before the check, the next answer is read from the same anchor, for the check.
        const RegistroAFD ancora = ancora_;
        const qsizetype k = linhas.indexOf(duvida_->salto), depois = linhas.indexOf(duvida_->depoisDoSalto);
        if (!passaDoPedido_ && (k == 0 || k == 1))
            passaDoPedido_ = false;
        else if (!passaDoPedido_ && (depois == 0 || depois == 1)) {
            passaDoPedido_ = true; // asked again from m - 1
            return;
        }
        i = acha([&](const QByteArray& x) { return NsrDaLinha(x).value_or(0) >= pedido.nsr; });
        const bool lido = leSalto(i < linhas.size() ? std::optional<QByteArray>(linhas[i]) : std::nullopt, l);
        if (conferido_.nsr)
            ancora_ = ancora;
        if (!lido || conferido_.nsr)
            return;
        inicio = ancora_.nsr + 1;
        ++i;
    } else {
        if (pedido.nsr > 0) {
            i = acha(
                [this](const QByteArray& x) { return CamposRegistroAFD::MesmoRegistro(x, ancora_.linha); });
            inicio = ancora_.nsr;
            if (duvida_ && !conferido_.nsr && !passaDoPedido_ && (i <= 1 || i == linhas.size()))
                passaDoPedido_ = i == linhas.size(); // asked fresh from the anchor: a clock from k sends it
            if (i == linhas.size()) { // past k: its first line must say the NSR after it
                inicio = semPulados(ancora_.nsr + 1);
                i = linhas.isEmpty() || NsrDaLinha(linhas.constFirst()) != inicio ? linhas.size() : 0;
            }
            if (i == linhas.size()) {
                desde1_ = true; // neither: asked again whole
                return;
            }
            if (ancora_.nsr == conferido_.nsr)
                confirma(l); // the anchor is the highest stored record: the same clock
        }
        // A record amid five (else three) consecutive NSRs: asked from, it tells whether the
        // clock answers from k or past k (an anchor beside a hole may stand one place off). Past
        // the second line, where a late copy of this answer cannot pass for the answer.
        for (int raio = 2; raio >= 0 && !passaDoPedido_ && !prova_.nsr; --raio) {
            qsizetype copias = 0; // lines sent twice before j: no place of their own
            for (qsizetype j = 1; !prova_.nsr && j + raio < linhas.size(); ++j) {
                copias += linhas[j] == linhas[j - 1];
                if (j < qMax<qsizetype>(i + raio, 2))
                    continue;
                const std::optional<int> n = NsrDaLinha(linhas[j]);
                bool seguidos = n && Registro(linhas[j], *n, opcoes_.semTipo) &&
                                (raio || (!pedido.nsr && *n == j + 1 - copias && linhas[j] != linhas[j - 1]));
                for (int d = -raio; d <= raio && seguidos; ++d)
                    seguidos = NsrDaLinha(linhas[j + d]) == *n + d;
                if (seguidos && !Seguinte(linhas, j).isEmpty()) {
                    prova_ = {*n, linhas[j]};
                    depoisDaProva_ = Seguinte(linhas, j);
                }
            }
        }
    }
    const bool leu = le(linhas.mid(i), inicio, Infinito, l);
    if (!prova_.nsr && !passaDoPedido_ && duvida_ && !duvida_->salto.isEmpty()) {
        // None: the leap's own answer from m tells, by the line after it (the last: from m).
        const qsizetype s = linhas.indexOf(duvida_->salto);
        duvida_->depoisDoSalto = s >= 0 ? Seguinte(linhas, s) : QByteArray();
        if (duvida_->depoisDoSalto.isEmpty())
            passaDoPedido_ = false;
    }
    if (!leu || estado_ != Estado::Andando)
        return;
    // The answer is the clock's whole rest: no line for the next place is "no record" there.
    if (conferido_.nsr)
        confere(std::nullopt, l);
    else
        leLugar(std::nullopt, l);
}

// Reads the lines of an answer whose first line stands in place `inicio`, up to place `ate`;
// true when every line was read.
bool RodadaColeta::le(const QList<QByteArray>& linhas, int inicio, int ate, Leitura& l)
{
    int p = inicio;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        // Sent twice: no place of its own, unless it is a header or trailer line (the same in any
        // place) and the line after it does not say the place.
        if (i > 0 && linhas[i] == linhas[i - 1] &&
            (!Moldura(linhas[i]) || i + 1 == linhas.size() || NsrDaLinha(linhas[i + 1]) == semPulados(p)))
            continue;
        p = semPulados(p);
        if (p > ate || alemDoUltimo(p) || estado_ != Estado::Andando)
            return false; // past the batch; past the last NSR: a punch made since
        if (p == conferido_.nsr) {
            if (!confere(linhas[i], l))
                return false;
        } else if (p == lugar_ && ((duvida_ && !duvida_->salto.isEmpty()) || !leLugar(linhas[i], l)))
            return false; // a leap is read in the answer from its own NSR
        ++p;              // a place stored or decided before takes its line
    }
    return true;
}

void RodadaColeta::lePontos(const QList<QByteArray>& linhas, Leitura& l)
{
    if (conferir()) {
        const auto igual = std::find_if(linhas.cbegin(), linhas.cend(), [this](const QByteArray& x) {
            return CamposRegistroAFD::MesmoRegistro(x, conferido_.linha);
        });
        confere(igual != linhas.cend() ? std::optional<QByteArray>(*igual)
                : linhas.isEmpty()     ? std::nullopt
                                       : std::optional<QByteArray>(linhas.constFirst()),
                l);
        return; // the punches are read from the place on: no line refused before comes again
    }
    // An open doubt whose lines the clock stops sending: read again; gone twice, they are
    // refused in its place, before any punch after them is taken.
    if (duvida_ && std::none_of(linhas.cbegin(), linhas.cend(), [this](const QByteArray& x) {
            return duvida_->leituras.contains(Forma(x));
        })) {
        if (!repetida(std::nullopt, duvida_->leituras)) {
            sujo_ = true;
            return;
        }
        recusaVistas(QStringLiteral("O equipamento deixou de enviar a linha lida depois do NSR %1.")
                         .arg(duvida_->nsr - 1),
                     l);
    }
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const std::optional<int> nsr = NsrDaLinha(linhas[i]);
        if ((i > 0 && linhas[i] == linhas[i - 1]) || (nsr && *nsr < lugar_) || recusadas_.contains(linhas[i]))
            continue; // sent twice; sent again from before the place; refused before, in its own place
        std::optional<int> seguinte;
        for (qsizetype j = i + 1; j < linhas.size() && !seguinte; ++j)
            seguinte = linhas[j] == linhas[i] ? std::nullopt : NsrDaLinha(linhas[j]);
        if (std::all_of(linhas.cbegin() + i, linhas.cend(),
                        [this](const QByteArray& x) { return alemDoUltimo(NsrDaLinha(x).value_or(0)); }))
            break; // punches made since the clock announced its last NSR
        const bool sobe = nsr && !alemDoUltimo(*nsr) && (!seguinte || *seguinte > *nsr);
        if (const std::optional<RegistroAFD> r =
                sobe ? Registro(linhas[i], *nsr, opcoes_.semTipo) : std::nullopt) {
            toma(*r, l);
            continue;
        }
        if (!duvida_)
            duvida_ = DuvidaColeta::em(lugar_);
        if (!repetida(linhas[i], duvida_->leituras)) {
            if (duvida_->leituras.size() < LeiturasAteRecusar) {
                sujo_ = true;
                return;
            }
            recusaVistas({}, l);
            continue;
        }
        decide({lugar_, lugar_}, {linhas[i]},
               nsr && !sobe
                   ? QStringLiteral(
                         "O equipamento enviou depois do NSR %1 o registro numerado %2, fora da ordem.")
                         .arg(lugar_ - 1)
                         .arg(*nsr)
                   : Motivo(linhas[i], nsr.value_or(lugar_), opcoes_.semTipo),
               l);
    }
    if (!conferido_.nsr)
        estado_ = Estado::Concluida;
}

// --- one place, read alone -----------------------------------------------------------------------

// A reading of place n (lugar_); true when n was taken or decided and the answer goes on.
bool RodadaColeta::leLugar(const std::optional<QByteArray>& linha, Leitura& l)
{
    const int n = lugar_;
    if (alemDoUltimo(n)) {
        estado_ = Estado::Concluida;
        return false;
    }
    if (const std::optional<RegistroAFD> r = linha ? Registro(*linha, n, opcoes_.semTipo) : std::nullopt) {
        toma(*r, l);
        return true;
    }
    if (!duvida_)
        duvida_ = DuvidaColeta::em(n);
    if (!repetida(linha, duvida_->leituras)) {
        if (duvida_->leituras.size() < LeiturasAteRecusar) {
            sujo_ = true;
            return false;
        }
        recusaVistas({}, l);
        return true;
    }
    if (!linha && !opcoes_.ultimoNsr) { // the clock's records end here
        apagaDuvida();
        estado_ = Estado::Concluida;
        return false;
    }
    if (!linha && inteiro()) { // the clock's whole rest, twice: the announced NSRs it lacks
        decide({n, fimDaFaixa(n)}, {}, QStringLiteral("O equipamento não tem estes registros."), l);
        return false;
    }
    if (!linha) {
        duvida_->vazios = {n};
        duvida_->leituras.clear();
        proximaSonda(l);
        return false;
    }
    const std::optional<int> m = NsrDaLinha(*linha);
    if (m && *m > n && (*m <= fimDaFaixa(n) || fimDaFaixa(n) == opcoes_.ultimoNsr) &&
        Registro(*linha, *m, opcoes_.semTipo)) { // past the announced last: a punch made since
        duvida_->salto = *linha;
        duvida_->alvo = *m;
        duvida_->leituras.clear();
        return false;
    }
    decide({n, n}, {*linha}, Motivo(*linha, n, opcoes_.semTipo), l);
    return true;
}

// A reading of m, the NSR a line read twice at n says: the same line shows that the clock
// skipped n..m-1; anything else read twice refuses the line in place n.
bool RodadaColeta::leSalto(const std::optional<QByteArray>& linha, Leitura& l)
{
    const int n = duvida_->nsr, m = duvida_->alvo;
    const QByteArray salto = duvida_->salto;
    if (linha == salto) {
        decide({n, qMin(m - 1, opcoes_.ultimoNsr.value_or(m))}, {},
               QStringLiteral("O equipamento pulou estes NSRs na sua numeração."), l);
        if (!alemDoUltimo(m))
            toma(*Registro(salto, m, opcoes_.semTipo), l);
        return true;
    }
    if (!repetida(linha, duvida_->leituras) && duvida_->leituras.size() < LeiturasAteRecusar) {
        sujo_ = true;
        return false;
    }
    decide({n, n}, {salto}, Motivo(salto, n, opcoes_.semTipo), l);
    return false;
}

// A reading of a probe of the search for the first NSR past n that the clock answers.
void RodadaColeta::leSonda(const std::optional<QByteArray>& linha, Leitura& l)
{
    DuvidaColeta& d = *duvida_;
    if (linha) {
        d.achado = d.alvo;
        d.linhaAchada = *linha;
    } else if (!repetida(linha, d.leituras)) {
        sujo_ = true;
        return;
    } else
        d.vazios.insert(d.alvo);
    d.leituras.clear();
    proximaSonda(l);
}

void RodadaColeta::proximaSonda(Leitura& l)
{
    DuvidaColeta& d = *duvida_;
    const int n = d.nsr;
    const int limite = fimDaFaixa(n);
    if (!d.achado) {
        if (const int ultima = *d.vazios.rbegin(); ultima < limite) {
            d.alvo = int(qMin<qint64>(limite, n + qMax<qint64>(1, 2 * (qint64(ultima) - n))));
            return;
        }
        d.achado = limite + 1; // none answered up to the end of the run of places
    }
    int q = n + 1; // the NSRs not asked below the first that answered
    for (auto it = d.vazios.upper_bound(n); it != d.vazios.end() && *it == q; ++it)
        ++q;
    if (q < d.achado) {
        d.alvo = q;
        return;
    }
    const int achado = d.achado;
    const QByteArray linha = d.linhaAchada;
    decide({n, achado - 1}, {}, QStringLiteral("O equipamento respondeu que não tem estes registros."), l);
    if (!linha.isEmpty() && lugar_ == achado)
        leLugar(linha, l); // the first line met, read in its own place
}

// The check that the clock still holds the highest stored record; true when it does. "No
// record" there contradicts nothing (a stored line beside a hole may stand a place off).
bool RodadaColeta::confere(const std::optional<QByteArray>& linha, Leitura& l)
{
    if ((!linha && !inteiro() && !pontos()) ||
        (linha && CamposRegistroAFD::MesmoRegistro(*linha, conferido_.linha))) {
        confirma(l);
        return true;
    }
    if (!repetida(linha, leiturasConferido_) && leiturasConferido_.size() < LeiturasAteRecusar) {
        sujo_ = true;
        return false;
    }
    estado_ = Estado::OutroRelogio;
    tomados_ -= int(retidos_.size());
    retidos_.clear();
    l.avisos << mensagem();
    return false;
}

// The same clock: the records taken before the check are handed over.
void RodadaColeta::confirma(Leitura& l)
{
    conferido_ = {};
    l.registros = retidos_ + l.registros;
    retidos_.clear();
}

// The form of a reading when it was read before; else it is kept and none.
std::optional<QString> RodadaColeta::repetida(const std::optional<QByteArray>& linha, QStringList& leituras)
{
    const QString forma = Forma(linha);
    if (leituras.contains(forma))
        return forma;
    leituras.append(forma);
    return std::nullopt;
}

// --- places taken and decided --------------------------------------------------------------------

void RodadaColeta::toma(const RegistroAFD& r, Leitura& l)
{
    (conferido_.nsr ? retidos_ : l.registros).append(r);
    ++tomados_;
    ancora_ = r;
    if (duvida_)
        apagaDuvida();
    lugar_ = pontos() ? r.nsr + 1 : proximoLugar(r.nsr + 1);
}

void RodadaColeta::decide(const FaixaNsr& faixa, const QList<QByteArray>& linhas, const QString& motivo,
                          Leitura& l)
{
    RegistrosRecusados arquivo(db_, idColetor_, opcoes_.arquivoRecusados);
    l.avisos << arquivo.anota({{faixa, linhas.value(0), motivo}});
    for (qsizetype i = 1; i < linhas.size(); ++i)
        arquivo.guardaLinha(linhas[i], motivo);
    if (linhas.isEmpty())
        pulados_.append(faixa);
    for (const QByteArray& linha : linhas)
        recusadas_.insert(linha);
    if (duvida_)
        apagaDuvida();
    lugar_ = pontos() ? faixa.fim + 1 : proximoLugar(faixa.fim + 1);
}

// Five readings, no two alike (or `motivo`): the place is refused with every line seen there.
void RodadaColeta::recusaVistas(const QString& motivo, Leitura& l)
{
    QList<QByteArray> vistas;
    for (const QString& forma : std::as_const(duvida_->leituras)) {
        if (forma != SemRegistro)
            vistas.append(QByteArray::fromHex(forma.mid(1).toLatin1()));
    }
    const int n = duvida_->nsr;
    decide({n, n}, vistas,
           motivo.isEmpty() ? QStringLiteral("%1 leituras do NSR %2, nenhuma igual a outra.")
                                  .arg(duvida_->leituras.size())
                                  .arg(n)
                            : motivo,
           l);
}

void RodadaColeta::apagaDuvida()
{
    duvida_.reset();
    if (std::exchange(duvidaGravada_, false))
        GravaDuvida(db_, idColetor_, std::nullopt);
}

// --- the places -----------------------------------------------------------------------------------

bool RodadaColeta::pedeSalto() const
{
    return duvida_ && !duvida_->salto.isEmpty() && !conferir() &&
           (!inteiro() || passaDoPedido_ || !duvida_->depoisDoSalto.isEmpty());
}

int RodadaColeta::proximoLugar(int desde) const
{
    for (const FaixaNsr& f : faltantes_) {
        if (f.fim >= desde)
            return qMax(f.inicio, desde);
    }
    return Infinito;
}

// The end of the run of open places that holds `nsr`.
int RodadaColeta::fimDaFaixa(int nsr) const
{
    for (const FaixaNsr& f : faltantes_) {
        if (f.inicio <= nsr && nsr <= f.fim)
            return f.fim;
    }
    return nsr;
}

int RodadaColeta::semPulados(int nsr) const
{
    for (bool mudou = true; mudou;) {
        mudou = false;
        for (const FaixaNsr& f : pulados_) {
            if (f.inicio <= nsr && nsr <= f.fim) {
                nsr = f.fim == Infinito ? Infinito : f.fim + 1;
                mudou = true;
            }
        }
    }
    return nsr;
}

bool RodadaColeta::alemDoUltimo(int nsr) const
{
    return nsr == Infinito || (opcoes_.ultimoNsr && nsr > *opcoes_.ultimoNsr);
}
