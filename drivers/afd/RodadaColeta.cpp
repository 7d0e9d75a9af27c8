#include "drivers/afd/RodadaColeta.h"

#include "core/db/ErroBanco.h"
#include "core/util/Erros.h"
#include "drivers/afd/RegistrosRecusados.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include <limits>
#include <utility>

namespace {

constexpr int RodadasAteRecusar = 5;
constexpr int Infinito = std::numeric_limits<int>::max();

// The forms a doubt is seen in, as kept in tbafdduvida.vistos (one per line): a line as
// "L" and its bytes in hexadecimal, "no record" as "S", a reply that does not answer the
// request as "N". Only the first two decide.
const QString SemRegistroVisto = QStringLiteral("S");
const QString NaoRespondeVisto = QStringLiteral("N");

QString FormaDaLinha(const QByteArray& linha)
{
    return QLatin1Char('L') + QString::fromLatin1(linha.toHex());
}

std::optional<QByteArray> LinhaDaForma(const QString& forma)
{
    if (!forma.startsWith(QLatin1Char('L')))
        return std::nullopt;
    return QByteArray::fromHex(forma.mid(1).toLatin1());
}

// "O equipamento enviou ... inválido." as a clause of the stop message.
QString Clausula(QString texto)
{
    while (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    if (!texto.isEmpty())
        texto[0] = texto[0].toLower();
    return texto;
}

bool Cabecalho(const QByteArray& linha)
{
    return linha.startsWith("0000000001");
}

bool Trailer(const QByteArray& linha)
{
    return linha.startsWith("999999999");
}

} // namespace

RodadaColeta::RodadaColeta(QSqlDatabase db, int idColetor, Opcoes opcoes)
    : db_(std::move(db)), idColetor_(idColetor), opcoes_(std::move(opcoes))
{
    opcoes_.tamanhoLote = qMax(opcoes_.tamanhoLote, 1);
    if (opcoes_.arquivoRecusados.isEmpty())
        opcoes_.arquivoRecusados = ArquivoRecusados(idColetor_);
    {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select nsrinicial, nsrfinal, conteudo from tbafdrecusado where idcoletor = "
                                 ":pidcoletor order by nsrinicial"));
        q.bindValue(QStringLiteral(":pidcoletor"), idColetor_);
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Lendo os NSRs que o equipamento não deu"), q.lastError());
        while (q.next()) {
            const FaixaNsr faixa{q.value(0).toInt(), q.value(1).toInt()};
            if (q.value(2).isNull())
                pulados_.append(faixa);
            else
                comLinha_.append(faixa);
        }
    }
    if (opcoes_.numeracao == Numeracao::SoPontos)
        lugar_ = UltimoNsrDado(db_, idColetor_) + 1;
    else {
        faltantes_ = NsrsFaltantes(db_, idColetor_, opcoes_.ultimoNsr.value_or(Infinito));
        lugar_ = proximoLugar(1);
    }
    {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select nsr, rodadas, vistos from tbafdduvida where idcoletor = :pidcoletor"));
        q.bindValue(QStringLiteral(":pidcoletor"), idColetor_);
        if (!q.exec())
            throw ErroBanco(QStringLiteral("Lendo a dúvida da última coleta"), q.lastError());
        if (q.next()) {
            duvida_ = Duvida{q.value(0).toInt(), q.value(1).toInt(),
                             q.value(2).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
        }
    }
    // A doubt whose place was taken or decided since (by another program) is over.
    if (duvida_ && duvida_->nsr < lugar_)
        apagaDuvida();
    if (alemDoUltimo(lugar_))
        concluida_ = true;
}

std::optional<RodadaColeta::Pedido> RodadaColeta::proximo() const
{
    if (parada_ || concluida_)
        return std::nullopt;
    switch (fase_) {
    case Fase::Busca:
    case Fase::Volta:
        return Pedido{sonda_, 1};
    case Fase::Lotes:
        break;
    }
    if (lugar_ <= unicosAte_)
        return Pedido{lugar_, 1};
    // A batch stops short of a place stored or decided; the last asks for a whole batch, as
    // ever: the clock sends what it has.
    qint64 fim = qint64(lugar_) + opcoes_.tamanhoLote - 1;
    if (const int fimFaixa = fimDaFaixa(lugar_);
        opcoes_.numeracao == Numeracao::Continua && fimFaixa < opcoes_.ultimoNsr.value_or(Infinito))
        fim = qMin<qint64>(fim, fimFaixa);
    return Pedido{lugar_, int(qMax<qint64>(1, fim - lugar_ + 1))};
}

bool RodadaColeta::concluida() const
{
    return concluida_;
}

// --- reading what arrived ----------------------------------------------------------------

RodadaColeta::Leitura RodadaColeta::linhas(const QList<QByteArray>& linhas, bool reenviado)
{
    Leitura leitura;
    const std::optional<Pedido> pedido = proximo();
    if (!pedido)
        return leitura;
    QList<QByteArray> cheias;
    for (const QByteArray& l : linhas) {
        if (!l.isEmpty())
            cheias.append(l);
    }
    if (cheias.isEmpty())
        return semRegistro(reenviado);
    reenvioRecente_ = reenviado;
    if (fase_ != Fase::Lotes)
        return sondaRespondida(cheias.constFirst(), reenviado);
    if (opcoes_.numeracao == Numeracao::SoPontos)
        return lePontos(cheias);
    leLinhas(cheias, pedido->nsr, pedido->nsr + pedido->quantidade - 1, leitura);
    return leitura;
}

RodadaColeta::Leitura RodadaColeta::semRegistro(bool reenviado)
{
    Leitura leitura;
    const std::optional<Pedido> pedido = proximo();
    if (!pedido)
        return leitura;
    reenvioRecente_ = reenvioRecente_ || reenviado;
    if (fase_ != Fase::Lotes)
        return sondaRespondida(std::nullopt, reenviado);
    // Without an announced last NSR, "no record" is where the clock's records end.
    if (!opcoes_.ultimoNsr || opcoes_.numeracao == Numeracao::SoPontos) {
        concluida_ = true;
        return leitura;
    }
    if (pedido->quantidade > 1) {
        // A clock may deny a whole batch for one hole in it: its NSRs are asked one by one.
        unicosAte_ = pedido->nsr + pedido->quantidade - 1;
        return leitura;
    }
    if (!decide(SemRegistroVisto)) {
        paraComDuvida(SemRegistroVisto, QStringLiteral("o equipamento respondeu que não tem o registro"),
                      leitura.avisos);
        return leitura;
    }
    if (reenvioRecente_) {
        para(QStringLiteral("o equipamento respondeu que não tem o registro a um pedido reenviado, resposta que "
                            "pode ser de outro pedido; nada foi decidido"));
        return leitura;
    }
    // Met twice: the search for the next record the clock holds.
    origemBusca_ = lugar_;
    vazios_ = {lugar_};
    encontrado_ = 0;
    linhaEncontrada_.clear();
    fase_ = Fase::Busca;
    sonda_ = lugar_;
    proximaSonda(leitura);
    return leitura;
}

void RodadaColeta::naoResponde(const QString& motivo)
{
    QStringList avisos;
    if (!proximo())
        return;
    if (fase_ != Fase::Lotes) {
        paraNaBusca(motivo);
        return;
    }
    paraComDuvida(NaoRespondeVisto, motivo, avisos);
}

RodadaColeta::Leitura RodadaColeta::afd(const QList<QByteArray>& linhas, int inicio)
{
    Leitura leitura;
    if (parada_ || concluida_)
        return leitura;
    QList<QByteArray> registros;
    for (const QByteArray& l : linhas) {
        if (l.isEmpty() || Cabecalho(l))
            continue;
        if (Trailer(l))
            break; // what follows the trailer is its signature
        registros.append(l);
    }
    if (opcoes_.numeracao == Numeracao::SoPontos)
        leitura = lePontos(registros);
    else
        leLinhas(registros, qMax(inicio, 1), Infinito, leitura);
    if (!parada_)
        concluida_ = true;
    return leitura;
}

// The lines of an answer whose first stands in place `inicio`, read up to place `ate`.
void RodadaColeta::leLinhas(const QList<QByteArray>& linhas, int inicio, int ate, Leitura& leitura)
{
    int lugar = inicio;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QByteArray& bytes = linhas[i];
        if (temUltimaLinha_ && bytes == ultimaLinha_)
            continue; // sent twice: no record of its own
        lugar = semPulados(lugar);
        if (lugar > ate || alemDoUltimo(lugar))
            return; // past the batch asked; past the last NSR: a punch made since
        const std::optional<int> nsr = NsrDaLinha(bytes);
        if (lugar < lugar_ || !faltante(lugar)) {
            // A place stored or decided before: the line passes, when it is that place's.
            if (nsr != lugar && !recusadoComLinha(lugar)) {
                naoResponde(QStringLiteral("a resposta pedida a partir do NSR %1 traz no lugar do NSR %2, já "
                                           "armazenado, o registro numerado %3")
                                .arg(inicio)
                                .arg(lugar)
                                .arg(nsr ? QString::number(*nsr) : QStringLiteral("sem NSR")));
                return;
            }
            ultimaLinha_ = bytes;
            temUltimaLinha_ = true;
            ++lugar;
            continue;
        }
        // Place n = lugar_.
        QString motivo;
        if (nsr == lugar) {
            try {
                toma(RegistroRecebido(bytes, lugar, opcoes_.semTipo), leitura);
                ++lugar;
                continue;
            } catch (const ErroSistema& e) {
                motivo = e.mensagem();
            }
        } else if (!nsr)
            motivo = QStringLiteral("O equipamento enviou no lugar do NSR %1 uma linha sem NSR válido.").arg(lugar);
        else
            motivo = QStringLiteral("O equipamento enviou no lugar do NSR %1 o registro numerado %2.").arg(lugar).arg(*nsr);
        const QString forma = FormaDaLinha(bytes);
        if (!decide(forma)) {
            paraComDuvida(forma, motivo, leitura.avisos);
            return;
        }
        // Seen here twice: a leap that the next line confirms is a run the clock's numbering
        // skipped; anything else is refused in this place.
        const std::optional<int> seguinte = i + 1 < linhas.size() ? NsrDaLinha(linhas[i + 1]) : std::nullopt;
        if (nsr && *nsr > lugar && seguinte && *seguinte == *nsr + 1 && !alemDoUltimo(*nsr) &&
            fimDaFaixa(lugar) >= *nsr - 1) {
            decidido({lugar, *nsr - 1}, {}, QStringLiteral("o equipamento pulou o NSR na sua numeração"),
                     leitura.avisos);
            lugar = *nsr;
            ate = Infinito; // the answer goes on in the clock's numbering, past the batch asked
            --i;            // the line, read again in its place
            continue;
        }
        decidido({lugar, lugar}, bytes, motivo, leitura.avisos);
        ++lugar;
    }
}

RodadaColeta::Leitura RodadaColeta::lePontos(const QList<QByteArray>& linhas)
{
    Leitura leitura;
    int anterior = 0; // the NSR of the line read before
    for (const QByteArray& bytes : linhas) {
        if (temUltimaLinha_ && bytes == ultimaLinha_)
            continue;
        const std::optional<int> nsr = NsrDaLinha(bytes);
        const bool sobe = nsr && *nsr > anterior;
        if (sobe && *nsr < lugar_) {
            anterior = *nsr;
            continue; // what the clock sends again from before the last NSR given
        }
        if (sobe && alemDoUltimo(*nsr))
            break; // a punch made since the clock announced its last NSR
        QString motivo;
        if (sobe) {
            anterior = *nsr;
            try {
                toma(RegistroRecebido(bytes, lugar_, opcoes_.semTipo), leitura);
                continue;
            } catch (const ErroSistema& e) {
                motivo = e.mensagem();
            }
        } else if (!nsr)
            motivo = QStringLiteral("O equipamento enviou depois do NSR %1 uma linha sem NSR válido.").arg(lugar_ - 1);
        else
            motivo = QStringLiteral("O equipamento enviou depois do NSR %1 o registro numerado %2, fora da ordem.")
                         .arg(lugar_ - 1)
                         .arg(*nsr);
        const QString forma = FormaDaLinha(bytes);
        if (!decide(forma)) {
            paraComDuvida(forma, motivo, leitura.avisos);
            return leitura;
        }
        decidido({lugar_, lugar_}, bytes, motivo, leitura.avisos);
        anterior = qMax(anterior, lugar_ - 1);
    }
    return leitura;
}

// --- the search for the next record the clock holds ------------------------------------------

RodadaColeta::Leitura RodadaColeta::sondaRespondida(const std::optional<QByteArray>& linha, bool reenviado)
{
    Leitura leitura;
    if (reenviado) {
        paraNaBusca(QStringLiteral("o pedido do NSR %1 foi reenviado durante a busca do registro seguinte, e uma "
                                   "resposta sem registro pode ser de outro pedido; nada foi decidido")
                        .arg(sonda_));
        return leitura;
    }
    if (!linha) {
        vazios_.insert(sonda_);
        proximaSonda(leitura);
        return leitura;
    }
    if (NsrDaLinha(*linha) != sonda_) {
        paraNaBusca(QStringLiteral("procurando o registro seguinte, o equipamento enviou para o NSR %1 %2")
                        .arg(sonda_)
                        .arg(NsrDaLinha(*linha) ? QStringLiteral("o registro numerado %1").arg(*NsrDaLinha(*linha))
                                                : QStringLiteral("uma linha sem NSR válido")));
        return leitura;
    }
    if (fase_ == Fase::Busca) {
        encontrado_ = sonda_;
        linhaEncontrada_ = *linha;
        fase_ = Fase::Volta;
        sonda_ = origemBusca_;
        proximaSonda(leitura);
        return leitura;
    }
    encontrado_ = sonda_; // Volta: the first record past the place
    linhaEncontrada_ = *linha;
    pula(leitura);
    return leitura;
}

void RodadaColeta::proximaSonda(Leitura& leitura)
{
    // The search keeps within the run of places: the record after it is one the clock holds.
    const int fimFaixa = fimDaFaixa(origemBusca_);
    const int ultimo = qMin(opcoes_.ultimoNsr.value_or(Infinito), fimFaixa);
    if (fase_ == Fase::Busca) {
        const qint64 proxima =
            sonda_ == origemBusca_ ? qint64(origemBusca_) + 1 : qint64(origemBusca_) + 2 * (qint64(sonda_) - origemBusca_);
        if (sonda_ >= ultimo) {
            if (fimFaixa < opcoes_.ultimoNsr.value_or(Infinito)) {
                encontrado_ = fimFaixa + 1;
                linhaEncontrada_.clear();
                fase_ = Fase::Volta;
                sonda_ = origemBusca_;
                proximaSonda(leitura);
                return;
            }
            paraNaBusca(QStringLiteral("o equipamento respondeu que não tem o registro, nem nenhum até o NSR %1, "
                                       "o último que anunciou")
                            .arg(ultimo));
            return;
        }
        sonda_ = int(qMin<qint64>(proxima, ultimo));
        return;
    }
    // Volta: the NSRs below the one found that were not asked, in order.
    int s = sonda_ + 1;
    while (s < encontrado_ && vazios_.count(s))
        ++s;
    if (s >= encontrado_) {
        pula(leitura);
        return;
    }
    sonda_ = s;
}

void RodadaColeta::pula(Leitura& leitura)
{
    fase_ = Fase::Lotes;
    unicosAte_ = 0;
    const FaixaNsr faixa{origemBusca_, encontrado_ - 1};
    decidido(faixa, {}, QStringLiteral("o equipamento respondeu que não tem o registro"), leitura.avisos);
    // The record found stands in its place now: read, not asked again (the same request
    // would bring the same bytes, which an exchange may take for a twin).
    if (!linhaEncontrada_.isEmpty() && lugar_ == encontrado_)
        leLinhas({std::exchange(linhaEncontrada_, {})}, encontrado_, encontrado_, leitura);
}

// --- places, doubts and decisions ------------------------------------------------------------

void RodadaColeta::toma(const RegistroAFD& r, Leitura& leitura)
{
    leitura.registros.append(r);
    ++tomados_;
    ultimaLinha_ = r.linha;
    temUltimaLinha_ = true;
    if (duvida_ && duvida_->nsr == r.nsr)
        apagaDuvida();
    avanca(r.nsr + 1);
}

void RodadaColeta::decidido(const FaixaNsr& faixa, const QByteArray& linha, const QString& motivo,
                            QStringList& avisos)
{
    avisos << RegistrosRecusados(db_, idColetor_, opcoes_.arquivoRecusados).anota({{faixa, linha, motivo}});
    if (linha.isEmpty())
        pulados_.append(faixa);
    else
        comLinha_.append(faixa);
    if (duvida_ && duvida_->nsr >= faixa.inicio && duvida_->nsr <= faixa.fim)
        apagaDuvida();
    avanca(faixa.fim + 1);
}

void RodadaColeta::avanca(int desde)
{
    lugar_ = opcoes_.numeracao == Numeracao::SoPontos ? desde : proximoLugar(desde);
    if (alemDoUltimo(lugar_))
        concluida_ = true;
}

bool RodadaColeta::decide(const QString& forma) const
{
    return duvida_ && duvida_->nsr == lugar_ && forma != NaoRespondeVisto && duvida_->vistos.contains(forma);
}

void RodadaColeta::para(const QString& motivo)
{
    parada_ = Parada{lugar_, motivo};
}

void RodadaColeta::paraNaBusca(const QString& motivo)
{
    fase_ = Fase::Lotes;
    lugar_ = origemBusca_;
    if (duvida_ && duvida_->nsr == lugar_) {
        ++duvida_->rodadas;
        gravaDuvida();
    }
    para(motivo);
}

void RodadaColeta::paraComDuvida(const QString& forma, const QString& motivo, QStringList& avisos)
{
    if (!duvida_ || duvida_->nsr != lugar_)
        duvida_ = Duvida{lugar_, 0, {}};
    ++duvida_->rodadas;
    if (!duvida_->vistos.contains(forma) && duvida_->vistos.size() < RodadasAteRecusar)
        duvida_->vistos.append(forma);
    if (duvida_->rodadas < RodadasAteRecusar) {
        gravaDuvida();
        para(motivo);
        return;
    }
    // Asked five times and never the same: refused, with every line seen kept.
    QList<QByteArray> vistas;
    for (const QString& v : std::as_const(duvida_->vistos)) {
        if (const std::optional<QByteArray> l = LinhaDaForma(v))
            vistas.append(*l);
    }
    const QString porque =
        QStringLiteral("%1 coletas pararam neste NSR, cada uma com uma resposta diferente (a última: %2).")
            .arg(duvida_->rodadas)
            .arg(Clausula(motivo));
    const int nsr = lugar_;
    const QByteArray primeira = vistas.isEmpty() ? QByteArray() : vistas.takeLast();
    // A row with no line would read as a run the clock skipped; "no record" never seen
    // in another form is kept as a line-less refusal all the same.
    decidido({nsr, nsr}, primeira, porque, avisos);
    RegistrosRecusados arquivo(db_, idColetor_, opcoes_.arquivoRecusados);
    for (const QByteArray& l : std::as_const(vistas))
        arquivo.guardaLinha(l, porque);
}

void RodadaColeta::gravaDuvida()
{
    QSqlQuery apaga(db_);
    apaga.prepare(QStringLiteral("delete from tbafdduvida where idcoletor = :pidcoletor"));
    apaga.bindValue(QStringLiteral(":pidcoletor"), idColetor_);
    if (!apaga.exec())
        throw ErroBanco(QStringLiteral("Gravando a dúvida da coleta"), apaga.lastError());
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("insert into tbafdduvida (idcoletor, nsr, rodadas, vistos, datahora) values "
                             "(:pidcoletor, :pnsr, :prodadas, :pvistos, :pdatahora)"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor_);
    q.bindValue(QStringLiteral(":pnsr"), duvida_->nsr);
    q.bindValue(QStringLiteral(":prodadas"), duvida_->rodadas);
    q.bindValue(QStringLiteral(":pvistos"), duvida_->vistos.join(QLatin1Char('\n')));
    q.bindValue(QStringLiteral(":pdatahora"), QDateTime::currentDateTime());
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Gravando a dúvida da coleta"), q.lastError());
}

void RodadaColeta::apagaDuvida()
{
    duvida_.reset();
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("delete from tbafdduvida where idcoletor = :pidcoletor"));
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor_);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Apagando a dúvida da coleta"), q.lastError());
}

int RodadaColeta::proximoLugar(int desde) const
{
    for (const FaixaNsr& f : faltantes_) {
        if (f.fim >= desde)
            return qMax(f.inicio, desde);
    }
    return Infinito;
}

int RodadaColeta::fimDaFaixa(int nsr) const
{
    for (const FaixaNsr& f : faltantes_) {
        if (f.inicio <= nsr && nsr <= f.fim)
            return f.fim;
    }
    return nsr;
}

bool RodadaColeta::faltante(int nsr) const
{
    if (opcoes_.numeracao == Numeracao::SoPontos)
        return true;
    for (const FaixaNsr& f : faltantes_) {
        if (f.inicio <= nsr && nsr <= f.fim)
            return !recusadoComLinha(nsr) && semPulados(nsr) == nsr;
    }
    return false;
}

bool RodadaColeta::recusadoComLinha(int nsr) const
{
    for (const FaixaNsr& f : comLinha_) {
        if (f.inicio <= nsr && nsr <= f.fim)
            return true;
    }
    return false;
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

// --- messages -------------------------------------------------------------------------------

QString RodadaColeta::mensagemParada() const
{
    if (!parada_)
        return {};
    return QStringLiteral("%1 registros gravados; a coleta parou no NSR %2: %3; a próxima coleta pergunta de novo.")
        .arg(tomados_)
        .arg(parada_->nsr)
        .arg(Clausula(parada_->motivo));
}

QString RodadaColeta::interrompida(const QString& motivo) const
{
    QString texto = motivo.trimmed();
    while (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return QStringLiteral("%1. %2 registros gravados; a próxima coleta continua do NSR %3.")
        .arg(texto)
        .arg(tomados_)
        .arg(lugar_ == Infinito ? (opcoes_.ultimoNsr.value_or(0) + 1) : lugar_);
}
