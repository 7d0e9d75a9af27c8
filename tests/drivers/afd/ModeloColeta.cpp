/*
 * Builds a clock's records from a seed, spoils some of them and answers collection requests, so
 * that a run can be driven without a device. Gera draws the options and the NSRs held, then Monta
 * fills the map of lines and applies the defects. For each request responde reads that map, and
 * Transporte decides which reply arrives and when. The map key is a line's true place while its
 * first nine bytes are what it claims, and several defects make the two disagree. Adding or moving
 * a random draw changes the worlds that existing seeds produce.
 */
#include "tests/drivers/afd/ModeloColeta.h"

#include "core/util/Erros.h"
#include "tests/drivers/afd/DadosAFD.h"

#include <QStringList>

namespace ModeloColeta {

namespace {

QByteArray Dois(int n)
{
    return QByteArray::number(n).rightJustified(2, '0');
}

QByteArray Nsr(int n)
{
    return QByteArray::number(n).rightJustified(9, '0');
}

// The reference records that are whole records of their layout.
QList<QByteArray> Modelos(bool portaria671)
{
    QList<QByteArray> modelos;
    for (const QByteArray& l : portaria671 ? Linhas671 : Linhas1510) {
        // A reference line that RegistroRecebido refuses is left out, so Registro starts from
        // whole records. Each reference line must begin with a readable NSR, since the result is
        // dereferenced unchecked.
        if (RegistroDoLugar(l, *NsrDaLinha(l)))
            modelos << l;
    }
    return modelos;
}

const char* NomeDefeito(Defeito d)
{
    // Indexed by the value of Defeito, so the names must stay in the enum's order.
    static const char* const nomes[] = {"próximo",   "anterior",  "longe",     "além do fim",
                                        "cortada",   "tipo ruim", "data ruim", "hora ruim",
                                        "cabeçalho", "trailer",   "troca",     "dois seguidos"};
    return nomes[int(d)];
}

double Sorteio(std::mt19937& g)
{
    return std::uniform_real_distribution<double>(0, 1)(g);
}

} // namespace

QByteArray Registro(int nsr, bool portaria671, int relogio)
{
    static const QList<QByteArray> modelos[2] = {Modelos(false), Modelos(true)};
    const QList<QByteArray>& lista = modelos[portaria671];
    QByteArray l = lista[(nsr * 7) % lista.size()];
    l.replace(0, 9, Nsr(nsr));
    // The time follows the NSR and the day follows the clock: NSR 130 of clock 9 gets 02:10 on day
    // 10. The day stays within 1 to 28, so it exists in every month.
    const QByteArray hora = Dois((nsr / 60) % 24), minuto = Dois(nsr % 60), dia = Dois(1 + relogio % 28);
    if (portaria671) {
        l.replace(18, 2, dia);
        l.replace(21, 2, hora);
        l.replace(24, 2, minuto);
    } else {
        l.replace(10, 2, dia);
        l.replace(18, 2, hora);
        l.replace(20, 2, minuto);
    }
    return l;
}

bool RegistroDoLugar(const QByteArray& linha, int nsr)
{
    // An unreadable NSR is an empty optional, which differs from every int, so it is turned down
    // here too.
    if (NsrDaLinha(linha) != nsr)
        return false;
    try {
        RegistroRecebido(linha, nsr);
        return true;
    } catch (const ErroSistema&) {
        return false;
    }
}

std::optional<int> Mundo::anunciado() const
{
    if (semAnuncio)
        return std::nullopt;
    return ultimo() + aMais;
}

Resposta Mundo::responde(const RodadaColeta::Pedido& p) const
{
    Resposta r;
    const bool inteiro = resposta == RodadaColeta::Resposta::AfdInteiro;
    // Punch-only and whole-AFD clocks ignore the quantity and answer up to their last record. A
    // batch ends at its last NSR, inclusive: 10 records from 11 end at 20.
    const bool ate = numeracao == RodadaColeta::Numeracao::SoPontos || inteiro;
    const int fim = ate ? ultimo() : p.nsr + p.quantidade - 1;
    if (!ate && falta != Falta::Seguinte && !linhas.count(p.nsr))
        return {Resposta::Tipo::SemRegistro, {}};
    if (!ate && falta == Falta::Lote113) {
        // Stops at the last record, so a batch that runs past the end is not refused for NSRs the
        // clock has not reached.
        for (int n = p.nsr; n <= qMin(fim, ultimo()); ++n) {
            if (!linhas.count(n))
                return {Resposta::Tipo::SemRegistro, {}};
        }
    }
    if (inteiro) {
        r.linhas << "0000000001" + QByteArray(40, '0');
        if (listaPrimeiro && !linhas.empty())
            r.linhas << linhas.begin()->second;
    }
    const int desde = inteiro && passaDoPedido && p.nsr > 0 ? p.nsr + 1 : p.nsr;
    for (auto it = linhas.lower_bound(desde); it != linhas.end(); ++it) {
        // The quantity counts lines, so a repeated line takes the place of a later record. The
        // copy is added after this check, so a request for 1 can bring 2 lines.
        if (!ate && (it->first > fim || r.linhas.size() >= p.quantidade))
            break;
        r.linhas << it->second;
        if (repetidas.count(it->first))
            r.linhas << it->second;
    }
    // A whole AFD is never "no record": its header and trailer come even when no record lies
    // between them.
    if (inteiro)
        r.linhas << "999999999" + QByteArray(40, '0') << "ASSINATURA";
    else if (r.linhas.isEmpty())
        r.tipo = Resposta::Tipo::SemRegistro;
    return r;
}

void Mundo::marca()
{
    // The punch goes past the NSRs already announced: with last 19 and one extra it becomes 21,
    // and 20 stays a hole.
    const int nsr = ultimo() + aMais + 1;
    linhas[nsr] = Registro(nsr, portaria671, relogio);
}

QString Mundo::descreve() const
{
    QStringList partes;
    partes << QStringLiteral("semente %1").arg(semente)
           << (numeracao == RodadaColeta::Numeracao::SoPontos   ? QStringLiteral("só pontos")
               : resposta == RodadaColeta::Resposta::AfdInteiro ? QStringLiteral("AFD inteiro")
                                                                : QStringLiteral("lotes de %1").arg(lote))
           << (portaria671 ? QStringLiteral("671") : QStringLiteral("1510"))
           << QStringLiteral("falta: %1")
                  .arg(falta == Falta::Seguinte ? "seguinte"
                       : falta == Falta::Sem113 ? "113"
                                                : "113 por lote")
           << QStringLiteral("último %1%2")
                  .arg(ultimo())
                  .arg(semAnuncio ? QStringLiteral(" sem anúncio")
                                  : QStringLiteral(", anunciado %1").arg(*anunciado()));
    QStringList pulados, comDefeito, repete;
    for (int n = 1; n <= ultimo(); ++n) {
        if (!linhas.count(n) && numeracao == RodadaColeta::Numeracao::Continua)
            pulados << QString::number(n);
    }
    for (const auto& [n, d] : defeitos)
        comDefeito << QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(NomeDefeito(d)));
    for (int n : repetidas)
        repete << QString::number(n);
    partes << QStringLiteral("pulados {%1}").arg(pulados.join(QLatin1Char(',')))
           << QStringLiteral("defeitos {%1}").arg(comDefeito.join(QLatin1Char(',')))
           << QStringLiteral("repetidas {%1}").arg(repete.join(QLatin1Char(',')));
    if (passaDoPedido)
        partes << QStringLiteral("responde depois do NSR pedido");
    if (listaPrimeiro)
        partes << QStringLiteral("lista o primeiro antes");
    partes << QStringLiteral("transporte: perde %1, atrasa %2, duplica %3, outro comando %4, marcações %5%6")
                  .arg(perde)
                  .arg(atrasa)
                  .arg(duplica)
                  .arg(outroComando)
                  .arg(pontosDurante)
                  .arg(renovaNaRodada ? QString() : QStringLiteral(", renova só na rodada seguinte"));
    return partes.join(QStringLiteral("; "));
}

void Monta(Mundo& m, const std::set<int>& nsrs)
{
    m.linhas.clear();
    for (int n : nsrs)
        m.linhas[n] = Registro(n, m.portaria671, m.relogio);
    // Worked out from the fields because anunciado() is empty for a clock that announces nothing.
    const int anunciado = m.ultimo() + m.aMais;
    // Ascending NSR order matters: a swap at 5 changes the line at 6 before the defect of 6 itself
    // is applied.
    for (const auto& [n, d] : m.defeitos) {
        if (!m.linhas.count(n))
            continue;
        QByteArray& l = m.linhas[n];
        const auto proxima = m.linhas.upper_bound(n);
        switch (d) {
        case Defeito::Proximo:
            l.replace(0, 9, Nsr(n + 1));
            break;
        case Defeito::Anterior:
            // NSR 1 has no previous one and keeps its number, so the defect changes nothing there.
            l.replace(0, 9, Nsr(qMax(1, n - 1)));
            break;
        case Defeito::Longe:
            l.replace(0, 9, Nsr(n + 1000));
            break;
        case Defeito::AlemDoFim:
            l.replace(0, 9, Nsr(anunciado + 3));
            break;
        case Defeito::Cortada:
            l = l.left(20);
            break;
        case Defeito::TipoRuim:
            l[9] = '9';
            break;
        case Defeito::DataRuim:
            l.replace(m.portaria671 ? 18 : 10, 2, "32");
            break;
        case Defeito::HoraRuim:
            l.replace(m.portaria671 ? 21 : 18, 2, "25");
            break;
        case Defeito::Cabecalho:
            l = "0000000001" + QByteArray(40, '0');
            break;
        case Defeito::Trailer:
            l = "999999999" + QByteArray(40, '0');
            break;
        case Defeito::Troca:
            // The lines change places under unchanged keys, so each sits at the other's NSR. The
            // last record has no partner and stays as it was.
            if (proxima != m.linhas.end())
                std::swap(l, proxima->second);
            break;
        case Defeito::DoisSeguidos:
            // With 55 and 56 held, they read 56 and 57: still consecutive, but both one too high.
            l.replace(0, 9, Nsr(n + 1));
            if (proxima != m.linhas.end())
                proxima->second.replace(0, 9, Nsr(proxima->first + 1));
            break;
        }
    }
}

Mundo Gera(quint32 semente)
{
    std::mt19937 g(semente);
    const auto entre = [&g](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };
    Mundo m;
    m.semente = semente;
    // 0 to 5 give batches, 6 to 8 a whole AFD, and 9 batches with punch-only numbering.
    const int tipo = entre(0, 9);
    m.resposta = tipo >= 6 && tipo < 9 ? RodadaColeta::Resposta::AfdInteiro : RodadaColeta::Resposta::Lotes;
    m.numeracao = tipo == 9 ? RodadaColeta::Numeracao::SoPontos : RodadaColeta::Numeracao::Continua;
    m.portaria671 = entre(0, 1);
    m.relogio = entre(0, 27);
    m.lote = std::array{1, 3, 10, 50}[entre(0, 3)];
    m.falta = Falta(entre(0, 2));
    const int total = entre(5, 60);
    std::set<int> nsrs;
    if (m.numeracao == RodadaColeta::Numeracao::SoPontos) {
        // Punches among other records: their faults never the last punch.
        for (int n = entre(1, 3); int(nsrs.size()) < total; n += entre(1, 4))
            nsrs.insert(n);
        for (int n : nsrs) {
            if (n != *nsrs.rbegin() && Sorteio(g) < 0.08)
                m.defeitos[n] = std::array{Defeito::Longe, Defeito::Cortada, Defeito::TipoRuim}[entre(0, 2)];
        }
        m.aMais = entre(0, 2);
    } else {
        // Hole and defect are drawn separately, so a defect may fall on an NSR the clock lacks;
        // Monta passes over it.
        for (int n = 1; n <= total; ++n) {
            if (Sorteio(g) >= 0.07)
                nsrs.insert(n);
            if (Sorteio(g) < 0.07)
                m.defeitos[n] = Defeito(entre(0, int(Defeito::DoisSeguidos)));
        }
        // The choice of listaPrimeiro below dereferences nsrs.begin(), which needs at least one
        // NSR.
        if (nsrs.empty())
            nsrs.insert(total);
        m.aMais = Sorteio(g) < 0.1 ? 1 : 0;
        if (m.resposta == RodadaColeta::Resposta::AfdInteiro) {
            m.semAnuncio = entre(0, 1);
            m.aMais = m.semAnuncio ? 0 : m.aMais;
            m.passaDoPedido = entre(0, 1);
            // Listing its first record first, the clock answers from k (and that record is whole):
            // without an anchor, a leap read from that record's copy could not be told.
            m.listaPrimeiro = !m.passaDoPedido && !m.defeitos.count(*nsrs.begin()) && Sorteio(g) < 0.3;
        }
    }
    for (int n : nsrs) {
        if (Sorteio(g) < 0.03)
            m.repetidas.insert(n);
    }
    if (entre(0, 1)) {
        m.perde = 0.04;
        m.atrasa = 0.06;
        m.duplica = 0.06;
        m.outroComando = 0.02;
        m.pontosDurante = Sorteio(g) < 0.3 ? 0.03 : 0;
    }
    m.renovaNaRodada = Sorteio(g) >= 0.15;
    // Comes after the other choices because Monta reads the layout, the clock number, aMais and
    // the defects.
    Monta(m, nsrs);
    return m;
}

std::optional<Transporte::Chegada> Transporte::troca(const Resposta& certa, const Mundo& m, bool falhas,
                                                     std::mt19937& g)
{
    for (int envio = 1; envio <= 3; ++envio) {
        // One draw decides among all events by taking off each chance in turn. With 0.04, 0.02,
        // 0.06 and 0.06, a draw of 0.05 is another command, 0.10 a doubled reply and 0.15 a late
        // one. Without faults, 1 stays at zero or above while the chances add up to at most 1.
        double x = falhas ? Sorteio(g) : 1;
        bool atrasada = false;
        if ((x -= m.perde) < 0) {
            // lost: only what is on the way may come
        } else if ((x -= m.outroComando) < 0)
            caminho_.push_back({Resposta::Tipo::OutroComando, {}});
        else {
            caminho_.push_back(certa);
            if ((x -= m.duplica) < 0)
                caminho_.push_back(certa);
            else
                atrasada = (x -= m.atrasa) < 0;
        }
        // A late reply stays queued while the request is sent again. If every send is late, the
        // third hands over the first copy and two remain to meet later requests, until renova
        // clears them.
        if (caminho_.empty() || (atrasada && envio < 3))
            continue; // nothing before the deadline: sent again
        Chegada c{caminho_.front(), envio > 1};
        caminho_.pop_front();
        return c;
    }
    return std::nullopt;
}

} // namespace ModeloColeta
