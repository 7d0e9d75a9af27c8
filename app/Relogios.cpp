/*
 * Turns rows of tbcoletor into what the clock list and its details panel show. ConsultaColetores()
 * builds the query, DadosColetor::de() copies a row into a plain struct, and the other functions
 * derive the picture, the "Local" text, the link settings and the panel texts from that copy. The
 * choice usually depends on the model first and, for the 7X, on the type of link. GravaEndereco()
 * is the one function here that writes to the database.
 */
#include "app/Relogios.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/db/MomentoArmazenado.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/relogios/RelogiosVisiveis.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "drivers/vendor/controlid671/OperacoesID671.h"

#include <QSqlQuery>

namespace {

// Takes pointers so that the model names are not copied into the list. The comparison is exact,
// including case.
bool umDe(const QString& modelo, std::initializer_list<const QString*> modelos)
{
    for (const QString* m : modelos) {
        if (modelo == *m)
            return true;
    }
    return false;
}

// The first character of the link type, a blank when there is none.
QChar tipoLigacao(const DadosColetor& c)
{
    // The blank matches no case of the switches that use it, so a row without a link type takes
    // their default branch.
    return c.tipocomunicacao.isEmpty() ? QChar(u' ') : c.tipocomunicacao.at(0);
}

QString portaCom(const DadosColetor& c)
{
    return QStringLiteral("COM") + c.com;
}

QString enderecoEPorta(const DadosColetor& c)
{
    return c.ip + u':' + c.portaip;
}

} // namespace

// The dataset must stand on the wanted row. The result is a copy, so it stays valid when the
// dataset moves on or closes.
DadosColetor DadosColetor::de(const Dataset& l)
{
    DadosColetor c;
    c.idcoletor = l.inteiro(QStringLiteral("idcoletor"));
    c.descricao = l.texto(QStringLiteral("descricao"));
    c.tipoequipamento = l.texto(QStringLiteral("tipoequipamento"));
    c.ativo = l.texto(QStringLiteral("ativo"));
    c.tipocomunicacao = l.texto(QStringLiteral("tipocomunicacao"));
    c.ip = l.texto(QStringLiteral("ip"));
    c.portaip = l.texto(QStringLiteral("portaip"));
    c.com = l.texto(QStringLiteral("com"));
    c.numrel = l.texto(QStringLiteral("numrel"));
    c.velocidade = l.inteiro(QStringLiteral("velocidade"));
    c.modocom = l.texto(QStringLiteral("modocom"));
    c.telefone = l.texto(QStringLiteral("telefone"));
    c.catraca = l.texto(QStringLiteral("catraca"));
    c.placa = l.inteiro(QStringLiteral("placa"));
    c.recebeuconfig = l.texto(QStringLiteral("recebeuconfig"));
    c.url = l.texto(QStringLiteral("url"));
    c.ipdinamico = l.texto(QStringLiteral("ipdinamico"));
    c.codigocoletor = l.texto(QStringLiteral("codigocoletor"));
    c.qtderegistros = l.inteiro(QStringLiteral("qtderegistros"));
    // May be invalid, which DetalhesDoColetor() tests before showing a date.
    c.ultimacoleta = MomentoArmazenado(l.campo(QStringLiteral("ultimacoleta")));
    c.dadosultimacoleta = l.texto(QStringLiteral("dadosultimacoleta"));
    return c;
}

namespace ListaRelogios {

// The condition refers to its values by parameter, so whoever runs the query must also bind
// `parametros`. Without a condition the "where" is left out and all rows are read.
Consulta ConsultaColetores()
{
    const FiltroRelogios filtro = RelogiosVisiveis();
    Consulta c{QStringLiteral("select *  from tbcoletor ") + Globais::SufixoNoLock, filtro.parametros};
    if (!filtro.condicao.isEmpty())
        c.sql += QStringLiteral(" where ") + filtro.condicao;
    // Clocks of one model stay together in the result, then those with the same link type, then by
    // description.
    c.sql += QStringLiteral(" order by TIPOEQUIPAMENTO, tipocomunicacao, descricao");
    return c;
}

// Most models have a pair of pictures, the even number for an active clock and the odd one for an
// inactive clock: an inactive HEXA gives 12 + 1 = 13. The 7X does not look at `ativo`, and TOPD
// has a single picture.
int Imagem(const DadosColetor& c)
{
    const QString& m = c.tipoequipamento;
    const int inativo = c.ativo == QLatin1String("S") ? 0 : 1;
    if (m == Modelo::M7X) {
        // Board 3 takes precedence over the `catraca` flag. With placa 1, catraca "S" and
        // recebeuconfig "S" the result is 2 + 1 = 3; with placa 3 it is 4 + 1 = 5.
        const int base = c.placa == 3 ? 4 : c.catraca == QLatin1String("S") ? 2 : 0;
        return base + (c.recebeuconfig == QLatin1String("S") ? 1 : 0);
    }
    if (umDe(m, {&Modelo::PRISMA, &Modelo::REPSUP, &Modelo::REPSUP671, &Modelo::SFADV}))
        return 6 + inativo;
    if (m == Modelo::REPIP)
        return 8 + inativo;
    if (m == Modelo::MDREP)
        return 10 + inativo;
    if (m == Modelo::HEXA)
        return 12 + inativo;
    if (m == Modelo::COMPAC)
        return 14 + inativo;
    if (umDe(m, {&Modelo::CI671, &Modelo::CLASS}))
        return 16 + inativo;
    if (m == Modelo::TOPD)
        return 18;
    return SemImagem;
}

// An empty text and nullopt differ: a 7X with an unknown link type has an empty "Local", while an
// unknown model has none at all.
std::optional<QString> Local(const DadosColetor& c)
{
    const QString& m = c.tipoequipamento;
    if (umDe(m, {&Modelo::PRISMA, &Modelo::REPSUP, &Modelo::REPSUP671, &Modelo::HEXA, &Modelo::SFADV,
                 &Modelo::COMPAC, &Modelo::MDREP, &Modelo::CLASS, &Modelo::TOPD}))
        return enderecoEPorta(c);
    if (m == Modelo::CI671)
        return OperacoesID671::Endereco(c.ip, c.portaip.trimmed().toInt());
    if (m == Modelo::REPIP)
        return portaCom(c);
    if (m != Modelo::M7X)
        return std::nullopt;
    switch (tipoLigacao(c).unicode()) {
    case u'T':
        return enderecoEPorta(c);
    case u'2':
    case u'4':
    case u'M':
        return portaCom(c);
    case u'U':
        return QStringLiteral("USB");
    default:
        return QString();
    }
}

// Fills only the part of the settings that belongs to the link type and leaves the others at their
// defaults. Numbers stored as text are trimmed first, and a text that is no number gives 0.
SComConfig Conexao(const DadosColetor& c)
{
    SComConfig s;
    switch (tipoLigacao(c).unicode()) {
    case u'T':
        s.tipoConexao = SComConfig::TcpIp;
        s.tcpip.ip = c.ip;
        s.tcpip.porta = c.portaip.trimmed().toInt();
        break;
    case u'2':
    case u'4':
        // Both serial links share the port, speed and clock number, so only the type separates
        // them: "2" gives Serial232 and "4" gives Serial485.
        s.tipoConexao =
            c.tipocomunicacao == QLatin1String("2") ? SComConfig::Serial232 : SComConfig::Serial485;
        s.serial.porta = portaCom(c);
        s.serial.velocidade = c.velocidade;
        // Narrowed to eight bits, so the stored clock number has to be from 0 to 255.
        s.serial.numeroRelogio = static_cast<quint8>(c.numrel.trimmed().toInt());
        break;
    case u'M':
        s.tipoConexao = SComConfig::Modem;
        s.modem.telefone = c.telefone;
        s.modem.porta = portaCom(c);
        break;
    case u'U':
        s.tipoConexao = SComConfig::Usb;
        break;
    // An unknown or missing link type is treated as Serial232, with no port filled in.
    default:
        s.tipoConexao = SComConfig::Serial232;
        break;
    }
    s.modo = c.modocom.trimmed().toInt(); // 0 when it is not a number
    s.catraca = c.catraca == QLatin1String("S");
    return s;
}

// The models Local() has a text for, except the 7X and TOPD. A model added there needs a decision
// here as well.
bool RefrescaLocal(const QString& m)
{
    return umDe(m, {&Modelo::PRISMA, &Modelo::REPSUP, &Modelo::REPSUP671, &Modelo::HEXA, &Modelo::SFADV,
                    &Modelo::COMPAC, &Modelo::MDREP, &Modelo::CLASS, &Modelo::CI671, &Modelo::REPIP});
}

// The 7X is added because its picture changes with recebeuconfig. TOPD needs no refresh, as
// Imagem() gives it 18 whatever its columns hold.
bool RefrescaImagem(const QString& m)
{
    return RefrescaLocal(m) || m == Modelo::M7X;
}

// For the 7X the link type decides. The other models listed count whatever their link type is.
bool ResolveAoIncluir(const DadosColetor& c)
{
    if (c.tipoequipamento == Modelo::M7X)
        return tipoLigacao(c) == u'T';
    return umDe(c.tipoequipamento, {&Modelo::PRISMA, &Modelo::REPSUP, &Modelo::REPSUP671, &Modelo::HEXA,
                                    &Modelo::SFADV, &Modelo::COMPAC});
}

// Changes the ip column alone. An idcoletor that matches no row updates nothing and does not
// throw, since only a failed statement does.
void GravaEndereco(const QSqlDatabase& banco, int idcoletor, const QString& ip)
{
    QSqlQuery q(banco);
    q.prepare(QStringLiteral("update tbcoletor set ip = :pip where idcoletor = :pidcoletor"));
    q.bindValue(QStringLiteral(":pip"), ip);
    q.bindValue(QStringLiteral(":pidcoletor"), idcoletor);
    if (!q.exec())
        throw ErroBanco(QStringLiteral("Falha ao gravar o endereço do equipamento %1").arg(idcoletor),
                        q.lastError());
}

// Fills the texts in the general way first and then replaces some of them for certain models, so
// the model part must stay last. Here the whole link text is compared, and an unknown one leaves
// both link fields unset.
Detalhes DetalhesDoColetor(const DadosColetor& c)
{
    Detalhes d;
    d.descricao = TextoDoModelo(c.tipoequipamento, c.descricao);
    const QString& ligacao = c.tipocomunicacao;
    if (ligacao == QLatin1String("T")) {
        d.ligacao = QStringLiteral("IP: ") + enderecoEPorta(c);
        d.imagemLigacao = 0;
    } else if (ligacao == QLatin1String("2")) {
        d.ligacao = QStringLiteral("Serial 232 - COM ") + c.com;
        d.imagemLigacao = 1;
    } else if (ligacao == QLatin1String("4")) {
        d.ligacao = QStringLiteral("Serial 485 - COM ") + c.com;
        d.imagemLigacao = 1;
    } else if (ligacao == QLatin1String("U")) {
        d.ligacao = QStringLiteral("USB");
        d.imagemLigacao = 3;
    } else if (ligacao == QLatin1String("M")) {
        d.ligacao = QStringLiteral("Modem - Tel: ") + c.telefone;
        d.imagemLigacao = 2;
    }

    static const QStringList modos = {QStringLiteral("Offline"), QStringLiteral("Online"),
                                      QStringLiteral("On/offline"), QStringLiteral("On/Off ctrl")};
    bool numero = false;
    const int modo = c.modocom.toInt(&numero);
    // Only a single digit from 0 to 3 names a mode: "2" gives "On/offline", while "7" or "02"
    // leaves the mode unset.
    if (numero && c.modocom.size() == 1 && modo >= 0 && modo < modos.size())
        d.modo = modos.at(modo);
    // Padded with zeros to six digits, so 42 becomes "000042 registros"; a longer number is shown
    // in full.
    d.registros = QStringLiteral("%1 registros").arg(c.qtderegistros, 6, 10, QChar(u'0'));
    // Without a valid date both collection fields stay unset, even if dadosultimacoleta has text.
    if (c.ultimacoleta.isValid()) {
        d.dataColeta = QStringLiteral("Data: ") + c.ultimacoleta.toString(QStringLiteral("dd/MM/yyyy"));
        d.dadosColeta = c.dadosultimacoleta;
    }

    if (c.tipoequipamento == Modelo::PRISMA) {
        // Sets a present but empty text, which is not the same as leaving the optional unset.
        d.modo = QString();
        d.registros.clear();
    } else if (umDe(c.tipoequipamento, {&Modelo::REPIP, &Modelo::MDREP})) {
        // For these models the field carries the collector code in place of the working mode.
        d.modo = c.codigocoletor;
        d.registros.clear();
    }
    return d;
}

} // namespace ListaRelogios
