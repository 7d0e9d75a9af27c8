/*
 * Answers the clock component's calls from clocks kept in one table for the whole process, keyed
 * by "address:port". Tests reach a clock through relogio() and the component through Conecta, so
 * both work on the same object. Conecta must succeed first; the other calls, except Desconecta,
 * pass through chamada, which checks the connection, logs the name and raises the failure a test
 * has set. Employees and templates are read by a start call followed by repeated next calls, with
 * the reading position held in the component, not in the clock.
 */
#include "platform/repcid/RepCidSimulado.h"

#include "core/Globais.h"
#include "core/util/ArquivoPrivado.h"

#include <QHash>

namespace {

// A static inside the function is built on first use, whatever the order in which other statics
// are initialised.
QHash<QString, std::shared_ptr<RelogioRepCid>>& RelogiosRepCid()
{
    static QHash<QString, std::shared_ptr<RelogioRepCid>> relogios;
    return relogios;
}

std::shared_ptr<RelogioRepCid> RelogioRepCidDe(const QString& enderecoPorta)
{
    // For a new key, operator[] inserts an empty pointer; holding it by reference makes the
    // assignment below fill the table entry itself.
    std::shared_ptr<RelogioRepCid>& relogio = RelogiosRepCid()[enderecoPorta];
    if (!relogio)
        relogio = std::make_shared<RelogioRepCid>();
    return relogio;
}

void Registra(RelogioRepCid& relogio, const char* nome)
{
    relogio.chamadas << QLatin1String(nome);
    ArquivoPrivado::Grava(RepCidSimulado::arquivoLog(), QByteArray(nome) + "\r\n");
}

qsizetype Posicao(const RelogioRepCid& relogio, qint64 pis)
{
    for (qsizetype i = 0; i < relogio.colaboradores.size(); ++i) {
        if (relogio.colaboradores.at(i).pis == pis)
            return i;
    }
    return -1;
}

// A 1510 header and trailer around the records, lines ending in CR LF.
QString TextoAfd(const RelogioRepCid& relogio)
{
    // The first 187 characters stand for the fields before the REP number (9 + 1 + 1 + 14 + 12 +
    // 150). With 17 for that number and 28 for two dates and a timestamp, the line has 232.
    QByteArray texto = QByteArray("000000000").append('1').leftJustified(187, ' ') +
                       relogio.numeroRep.toLatin1().rightJustified(17, '0') + QByteArray(28, '0') + "\r\n";
    for (const QByteArray& linha : relogio.registros)
        texto += linha + "\r\n";
    texto += QByteArray("999999999").leftJustified(55, '0') + "9\r\n";
    return QString::fromLatin1(texto);
}

} // namespace

RelogioRepCid& RepCidSimulado::relogio(const QString& endereco, int porta)
{
    // The table owns the clock, so the reference holds until limpa. A component still connected
    // keeps its own share and goes on using the old clock, apart from any new one made at the same
    // address.
    return *RelogioRepCidDe(endereco + u':' + QString::number(porta));
}

void RepCidSimulado::limpa()
{
    RelogiosRepCid().clear();
}

QString RepCidSimulado::arquivoLog()
{
    return Globais::PastaSistema + QStringLiteral("log-RepCID-iDClass.txt");
}

RelogioRepCid& RepCidSimulado::chamada(const char* nome)
{
    if (!relogio_)
        throw ErroRepCid(QStringLiteral("RepCid: %1 sem conexão").arg(QLatin1String(nome)));
    // Logged before the failure is raised, so a failing call also shows in `chamadas`. The callers
    // change the clock only after this returns, so a failure leaves it untouched. The failure
    // stays set until the test clears it.
    Registra(*relogio_, nome);
    if (relogio_->falha == QLatin1String(nome))
        throw ErroRepCid(QStringLiteral("RepCid: falha em %1").arg(QLatin1String(nome)));
    return *relogio_;
}

EmpregadorRepCid RepCidSimulado::LeEmpregador()
{
    return chamada("LeEmpregador").empregador.value_or(EmpregadorRepCid{});
}

ResultadoRepCid RepCidSimulado::GravaEmpregador(const QString& documento, int tipo, const QString& cei,
                                                const QString& razaoSocial, const QString& local)
{
    chamada("GravaEmpregador").empregador = EmpregadorRepCid{documento, tipo, cei, razaoSocial, local, 0};
    return {true, 0};
}

ResultadoRepCid RepCidSimulado::ApagaDigitais(qint64 pis)
{
    // Answers false when the PIS had no entry to remove.
    return {chamada("ApagaDigitais").digitais.remove(pis) > 0, 0};
}

ResultadoRepCid RepCidSimulado::GravaDigital(qint64 pis, const QString& digital)
{
    RelogioRepCid& r = chamada("GravaDigital");
    // A template needs an employee already stored under its PIS.
    if (Posicao(r, pis) < 0 || digital.isEmpty())
        return {false, 1};
    r.digitais[pis] << digital;
    return {true, 0};
}

LeituraDigitaisRepCid RepCidSimulado::IniciaLeituraDigitais(qint64 pis)
{
    RelogioRepCid& r = chamada("IniciaLeituraDigitais");
    // A copy, so templates stored later do not alter a reading in progress. value() adds no entry
    // for an unknown PIS, which keeps the contains() test below true to the clock.
    digitaisLidas_ = r.digitais.value(pis);
    return {int(digitaisLidas_.size()), r.digitais.contains(pis)};
}

DigitalRepCid RepCidSimulado::ProximaDigital()
{
    // Called for its log entry and its exceptions; the templates come from the copy.
    chamada("ProximaDigital");
    if (digitaisLidas_.isEmpty())
        return {};
    return {digitaisLidas_.takeFirst(), true};
}

InformacaoRepCid RepCidSimulado::InformacaoDispositivo()
{
    RelogioRepCid& r = chamada("InformacaoDispositivo");
    InformacaoRepCid info{r.numeroRep, {}};
    info.valores = {int(r.registros.size()), int(r.colaboradores.size()), 0, 0, 0, 1, 0};
    return info;
}

ResultadoRepCid RepCidSimulado::AcertaDataHora(int ano, int mes, int dia, int hora, int minuto, int segundo)
{
    RelogioRepCid& r = chamada("AcertaDataHora");
    const QDateTime quando(QDate(ano, mes, dia), QTime(hora, minuto, segundo));
    // An impossible date, such as 31 February, is refused and the offset stays as it was.
    if (!quando.isValid())
        return {false, 1};
    r.desvioSegundos = QDateTime::currentDateTime().secsTo(quando);
    return {true, 0};
}

ListaRepCid RepCidSimulado::IniciaListaColaboradores(int)
{
    proximoColaborador_ = 0;
    return {int(chamada("IniciaListaColaboradores").colaboradores.size()), 0};
}

ColaboradorRepCid RepCidSimulado::ProximoColaborador()
{
    RelogioRepCid& r = chamada("ProximoColaborador");
    // The default answer has PIS 0, which marks the end of the list. GravaColaborador refuses a
    // PIS of 0 or less, so an employee it stored cannot be mistaken for that end.
    if (proximoColaborador_ >= r.colaboradores.size())
        return {};
    // Reads the live list, not a copy: deleting the employee just read moves the next one into its
    // place, and the listing then skips it.
    const RelogioRepCid::Colaborador& c = r.colaboradores.at(proximoColaborador_++);
    ColaboradorRepCid lido;
    lido.pis = c.pis;
    lido.nome = c.nome;
    // The position has already advanced, so the first employee gets 1.
    lido.codigo = int(proximoColaborador_);
    lido.cartao = c.proximidade;
    return lido;
}

ResultadoRepCid RepCidSimulado::GravaColaborador(qint64 pis, const QString& nome, qint64 ibutton,
                                                 qint32 proximidade, const QString& senha,
                                                 const QString& ibuttonTexto, qint32 proximidade2, int, int)
{
    RelogioRepCid& r = chamada("GravaColaborador");
    if (pis <= 0)
        return {false, 1};
    const RelogioRepCid::Colaborador c{pis, nome, ibutton, proximidade, senha, ibuttonTexto, proximidade2};
    const qsizetype posicao = Posicao(r, pis);
    if (posicao < 0)
        r.colaboradores << c;
    else
        r.colaboradores[posicao] = c;
    return {true, 0};
}

ResultadoRepCid RepCidSimulado::ApagaColaborador(qint64 pis)
{
    RelogioRepCid& r = chamada("ApagaColaborador");
    const qsizetype posicao = Posicao(r, pis);
    if (posicao < 0)
        return {false, 1};
    r.colaboradores.removeAt(posicao);
    // The templates go too; otherwise an employee added later with the same PIS would inherit
    // them.
    r.digitais.remove(pis);
    return {true, 0};
}

int RepCidSimulado::Conecta(const QString& enderecoPorta, const QString& login, const QString& senha)
{
    // The old connection goes first, so a refused attempt leaves the component disconnected.
    relogio_.reset();
    std::shared_ptr<RelogioRepCid> r = RelogioRepCidDe(enderecoPorta);
    Registra(*r, "Conecta");
    if (r->recusaConexao || (!r->login.isEmpty() && (login != r->login || senha != r->senha)))
        return 0;
    relogio_ = std::move(r);
    return 1;
}

void RepCidSimulado::Desconecta()
{
    // Does not use chamada, which would throw here; disconnecting twice is allowed.
    if (relogio_)
        Registra(*relogio_, "Desconecta");
    relogio_.reset();
}

QString RepCidSimulado::LeAFD()
{
    return TextoAfd(chamada("LeAFD"));
}
