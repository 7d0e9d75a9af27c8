/*
 * Carries out one collection: finds the schedule and its clock, reserves a file name, branches on
 * the clock's model and logs an outcome other than success. The result object is passed down by
 * reference and filled in along the way. Each branch holds the clock's lock from before it
 * contacts the clock until it returns, hand-over included. The PRISMA branch stores records in the
 * database and builds the file from there, while the 7X branch has the kernel component download
 * into the file. A failed hand-over is only logged and does not change the result.
 */
#include "agents/quillom/ColetaQuillom.h"

#include "agents/quillom/ArquivosColetor.h"

#include "core/db/ErroBanco.h"
#include "core/db/MotorBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/relogios/ModelosRelogio.h"
#include "core/util/EsperaLocal.h"
#include "core/util/Erros.h"
#include "drivers/afd/ColetaAFD.h"
#include "drivers/henry/prisma/ColetaPrisma.h"
#include "operations/coleta/EmpregadorColeta.h"
#include "platform/kernel7x/Kernel7x.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QVariant>

namespace {

// Prepares, binds and runs one statement, turning a failure into an ErroBanco that names the step,
// so callers use the query without checking it. The result is forward only: rows can be read once,
// with next().
QSqlQuery Executa(const QSqlDatabase& db, const QString& sql, const QList<std::pair<QString, QVariant>>& valores,
                  const QString& passo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const auto& [nome, valor] : valores)
        q.bindValue(nome, valor);
    if (!q.exec())
        throw ErroBanco(passo, q.lastError());
    return q;
}

// The 7X link of the clock row, by the first character of tipocomunicacao.
SComConfig Ligacao7x(const QSqlRecord& c)
{
    const auto texto = [&c](const char* campo) { return c.value(QLatin1String(campo)).toString(); };
    SComConfig s;
    // toInt gives 0 for blank or non-numeric text, here and for the other numbers of the row.
    s.modo = texto("modocom").trimmed().toInt();
    s.catraca = texto("catraca") == u"S";
    const QString porta = QStringLiteral("COM") + texto("com").trimmed();
    const QString tipo = texto("tipocomunicacao");
    // A blank stands in for an empty type, since at(0) needs at least one character. It reaches
    // the default case, which leaves the connection type as SComConfig sets it.
    switch (tipo.isEmpty() ? u' ' : tipo.at(0).unicode()) {
    case u'2':
    case u'4':
        s.tipoConexao = tipo.startsWith(u'2') ? SComConfig::Serial232 : SComConfig::Serial485;
        s.serial.porta = porta;
        s.serial.velocidade = texto("velocidade").trimmed().toInt();
        s.serial.numeroRelogio = static_cast<quint8>(texto("numrel").trimmed().toInt());
        break;
    case u'M':
        s.tipoConexao = SComConfig::Modem;
        s.modem.telefone = texto("telefone");
        s.modem.porta = porta;
        break;
    case u'T':
        s.tipoConexao = SComConfig::TcpIp;
        s.tcpip.ip = texto("ip");
        s.tcpip.porta = texto("portaip").trimmed().toInt();
        break;
    case u'U':
        s.tipoConexao = SComConfig::Usb;
        break;
    default:
        break;
    }
    return s;
}

} // namespace

// The clock held for one run: a named lock of the server on the run's connection.
class ColetaQuillom::Trava
{
public:
    // The copied QSqlDatabase refers to the same connection, to which the lock belongs. The engine
    // is kept by reference and must outlive this object.
    Trava(QSqlDatabase db, const MotorBanco& motor, QString nome) : db_(std::move(db)), motor_(motor), nome_(std::move(nome))
    {
    }
    ~Trava()
    {
        // A run that gave up waiting has nothing to release.
        if (!obtida_)
            return;
        QSqlQuery q(db_);
        q.prepare(motor_.sqlLiberaTrava());
        q.bindValue(QStringLiteral(":pnome"), nome_);
        q.exec(); // closing the connection releases it as well
    }
    // A copy would release the same lock a second time, possibly while the first holder still
    // relies on it.
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;

    // The waiting happens inside the server's statement, so this call blocks for up to `segundos`.
    // Only the value 1 counts as held; no row, null or another number means the clock was not
    // obtained.
    bool obtem(int segundos)
    {
        QSqlQuery q = Executa(db_, motor_.sqlObtemTrava(),
                              {{QStringLiteral(":pnome"), nome_}, {QStringLiteral(":psegundos"), segundos}},
                              QStringLiteral("Aguardando outra coleta do equipamento"));
        obtida_ = q.next() && q.value(0).toInt() == 1;
        return obtida_;
    }

private:
    QSqlDatabase db_;
    const MotorBanco& motor_;
    QString nome_;
    bool obtida_ = false;
};

ColetaQuillom::ColetaQuillom(QSqlDatabase db, const MotorBanco& motor, Kernel7x& kernel, Opcoes opcoes, Log log,
                             Entrega entrega)
    : db_(std::move(db)), motor_(motor), kernel_(kernel), opcoes_(std::move(opcoes)), log_(std::move(log)),
      entrega_(std::move(entrega))
{
}

ResultadoQuillom ColetaQuillom::executa(int idAgendamento)
{
    ResultadoQuillom r;
    QSqlQuery agendamento = Executa(
        db_, QStringLiteral("select idcoletor, inicio from tbagendamento where idagendamento = :pid"),
        {{QStringLiteral(":pid"), idAgendamento}}, QStringLiteral("Lendo o agendamento"));
    if (!agendamento.next()) {
        r.fim = ResultadoQuillom::Fim::SemAgendamento;
        log_(QStringLiteral("Agendamento %1 não encontrado.").arg(idAgendamento));
        return r;
    }
    const int idColetor = agendamento.value(0).toInt();
    const QDate inicio = agendamento.value(1).toDate();

    QSqlQuery coletor = Executa(db_, QStringLiteral("select *  from tbcoletor where idcoletor = :pid"),
                                {{QStringLiteral(":pid"), idColetor}}, QStringLiteral("Lendo o coletor"));
    if (!coletor.next()) {
        r.fim = ResultadoQuillom::Fim::SemColetor;
        log_(QStringLiteral("Agendamento %1: coletor %2 não encontrado.").arg(idAgendamento).arg(idColetor));
        return r;
    }
    const QSqlRecord linha = coletor.record();
    const QString modelo = linha.value(QStringLiteral("tipoequipamento")).toString().trimmed();

    const QString pasta = opcoes_.pastaSistema + QStringLiteral("AFD");
    QDir().mkpath(pasta);
    // A clock described as "Portaria 1" gives "<time>_portaria.txt". The time has a resolution of
    // one second, so clocks whose descriptions share the same letters can propose the same name.
    const QString proposto = pasta + u'/' + opcoes_.agora().toString(QStringLiteral("yyyyMMddHHmmss")) +
                             u'_' + ApenasLetras(linha.value(QStringLiteral("descricao")).toString()) +
                             QStringLiteral(".txt");
    // This creates the file empty at once, before it is known whether the clock will give any
    // lines.
    r.caminhoAFD = ReservaArquivoLivre(proposto);
    if (r.caminhoAFD != proposto) // never replaced: the file goes beside it
        log_(QStringLiteral("Agendamento %1, coletor %2: o arquivo %3 já existe; o AFD vai para %4.")
                 .arg(idAgendamento)
                 .arg(idColetor)
                 .arg(proposto, r.caminhoAFD));
    // The name stays reserved only for a file written.
    const auto liberaNome = qScopeGuard([&r] {
        // Runs on every way out of the function, exceptions included. size() is also 0 for a file
        // that does not exist, and removing that does nothing.
        if (QFileInfo(r.caminhoAFD).size() == 0)
            QFile::remove(r.caminhoAFD);
    });

    if (modelo == Modelo::PRISMA)
        coletaPrisma(r, idColetor, linha.value(QStringLiteral("ip")).toString(),
                     linha.value(QStringLiteral("portaip")).toString().trimmed().toInt());
    else if (modelo == Modelo::M7X)
        coleta7x(r, idColetor, linha, inicio);
    else {
        r.fim = ResultadoQuillom::Fim::ModeloNaoColetado;
        r.texto = QStringLiteral("modelo %1 não é coletado por agendamento").arg(modelo);
    }

    if (r.fim != ResultadoQuillom::Fim::Sucesso)
        log_(QStringLiteral("Agendamento %1, coletor %2: coleta não realizada (%3).")
                 .arg(idAgendamento)
                 .arg(idColetor)
                 .arg(r.texto));
    return r;
}

void ColetaQuillom::registraColeta(ResultadoQuillom& r, int idColetor)
{
    // The row starts as 'N' and only concluiRegistro changes it, so a run that is killed midway
    // remains recorded as unsuccessful.
    QSqlQuery q = Executa(db_,
                          QStringLiteral("insert into tblogcoleta (datahorainicio, idcoletor, sucesso) values "
                                         "(:pinicio, :pidcoletor, 'N')"),
                          {{QStringLiteral(":pinicio"), opcoes_.agora()}, {QStringLiteral(":pidcoletor"), idColetor}},
                          QStringLiteral("Registrando a coleta"));
    // concluiRegistro finds the row again by this key.
    r.idLogColeta = q.lastInsertId().toInt();
}

bool ColetaQuillom::obtemTrava(ResultadoQuillom& r, int idColetor, std::optional<Trava>& trava)
{
    // Clock 7 of database "ponto" gives "kyv_coleta_7_ponto"; the database name keeps equal ids of
    // two databases on one server apart. The cut to 64 characters takes from the end of the
    // database name, never from the id. The lock lives in the caller's optional, so it stays held
    // after this method returns.
    trava.emplace(db_, motor_, QStringLiteral("kyv_coleta_%1_%2").arg(idColetor).arg(db_.databaseName()).left(64));
    if (trava->obtem(opcoes_.esperaTravaSegundos))
        return true;
    r.fim = ResultadoQuillom::Fim::Ocupado;
    r.texto = QStringLiteral("outra coleta do equipamento não terminou em %1 s").arg(opcoes_.esperaTravaSegundos);
    return false;
}

void ColetaQuillom::concluiRegistro(int idLogColeta)
{
    Executa(db_,
            QStringLiteral("update tblogcoleta set datahorafim = :pfim, sucesso = 'S' where idlogcoleta = :pid"),
            {{QStringLiteral(":pfim"), opcoes_.agora()}, {QStringLiteral(":pid"), idLogColeta}},
            QStringLiteral("Concluindo o registro da coleta"));
}

void ColetaQuillom::coletaPrisma(ResultadoQuillom& r, int idColetor, const QString& ip, int porta)
{
    // Appended before the wait, so a run that never gets the clock still has its 'N' row.
    registraColeta(r, idColetor);
    std::optional<Trava> trava;
    if (!obtemTrava(r, idColetor, trava))
        return;
    ColetaAFD coleta;
    coleta.arquivo = r.caminhoAFD;
    {
        // The inner block closes this result before the collection starts working on the same
        // connection.
        QSqlQuery empregador = Executa(db_, RemoveNoLock(*SqlLocalizaEmpresa(Modelo::PRISMA), motor_.tipo()),
                                       {{QStringLiteral(":pidcoletor"), idColetor}},
                                       QStringLiteral("Lendo o empregador do coletor"));
        // A clock without an employer row gets the employer made from an empty record; the
        // collection goes on.
        coleta.empregador = EmpregadorDoRegistro(empregador.next() ? empregador.record() : QSqlRecord());
    }
    TrocaPrisma troca;
    troca.defineTempos(opcoes_.tempos);
    // Stays empty when the connection fails. An empty optional is not equal to OutroRelogio, so
    // lines left by earlier runs are still written to a file below.
    std::optional<RodadaColeta::Estado> estado;
    if (troca.Conecta(ip, porta)) {
        // New records get the mark that gravaArquivo selects further down, which is how they find
        // their way into the file.
        ContextoPrisma contexto{
            .troca = troca,
            .db = db_,
            .idColetor = idColetor,
            .agora = [this] { return horaServidor(); },
            .arquivoRecusados = opcoes_.pastaSistema + QStringLiteral("prisma%1.err").arg(idColetor),
            .marcaEntrega = ArquivosColetor::NoArquivo,
            .avisa = [this, idColetor](const QStringList& avisos) {
                for (const QString& aviso : avisos)
                    log_(QStringLiteral("Coletor %1: %2").arg(idColetor).arg(aviso));
            }};
        estado = Prisma::RecebeAFD(contexto, 50, coleta, Prisma::LinhasArquivoAFD::Nenhuma);
    }
    troca.Desconecta();
    // Failure is assumed here and replaced only after the return code is checked, so the early
    // returns below need to set no outcome.
    r.fim = ResultadoQuillom::Fim::Falha;
    r.texto = troca.TextoRetorno();
    if (estado == RodadaColeta::Estado::OutroRelogio)
        return; // another clock's records: nothing was stored, and no file is written
    // What was stored goes to a file whatever the outcome, also what a run that failed
    // or was killed before left behind.
    ArquivosColetor arquivos(db_, idColetor);
    try {
        // Without a hand-over function the lines are marked done as soon as the file is written,
        // so they do not pile up waiting for one.
        arquivos.gravaArquivo(coleta, bool(entrega_), opcoes_.agora());
    } catch (const ErroSistema& e) {
        r.texto = QStringLiteral("%1; arquivo AFD não gravado: %2").arg(r.texto, e.mensagem());
        return;
    }
    // Lines from an incomplete collection are already in the file by now. If they are marked "E",
    // they wait for a later successful run to hand them over.
    if (troca.CodigoRetorno() != 0)
        return;
    // The row is closed before the hand-over, so a failure there leaves the collection recorded as
    // 'S'.
    concluiRegistro(r.idLogColeta);
    r.fim = ResultadoQuillom::Fim::Sucesso;
    if (!entrega_)
        return;
    try {
        // Called even when gravaArquivo had nothing to write, because lines of an earlier failed
        // hand-over may still be waiting.
        arquivos.entrega(coleta, r.caminhoAFD, entrega_, opcoes_.agora());
    } catch (const ErroSistema& e) {
        log_(QStringLiteral("Falha ao entregar as batidas de %1 ao Tarvelon RH (a próxima coleta tenta de novo): %2")
                 .arg(r.caminhoAFD, e.mensagem()));
    }
}

QDateTime ColetaQuillom::horaServidor() const
{
    const QString agora = motor_.agoraServidor();
    if (agora.isEmpty())
        return opcoes_.agora();
    QSqlQuery q = Executa(db_, QStringLiteral("select ") + agora, {}, QStringLiteral("Lendo a hora do servidor"));
    if (!q.next())
        throw ErroBanco(QStringLiteral("Lendo a hora do servidor"));
    return q.value(0).toDateTime();
}

void ColetaQuillom::coleta7x(ResultadoQuillom& r, int idColetor, const QSqlRecord& coletor, const QDate& inicio)
{
    r.fim = ResultadoQuillom::Fim::Falha;
    // Nothing goes to the clock before the run holds it.
    std::optional<Trava> trava;
    // Unlike in the PRISMA branch, the row is appended here only when the wait fails; otherwise it
    // comes after the clock has answered. If registering or reaching the clock fails, no row is
    // made and idLogColeta stays 0.
    if (!obtemTrava(r, idColetor, trava)) {
        registraColeta(r, idColetor);
        return;
    }
    int indice = 0;
    if (!kernel_.RegistraEquipamento(Ligacao7x(coletor), indice)) {
        r.texto = QStringLiteral("não foi possível registrar o equipamento");
        return;
    }
    // Declared after the lock and so run before its release: the equipment is removed from the
    // component while this run still holds the clock.
    const auto remove = qScopeGuard([&] { kernel_.RemoveEquipamento(indice); });
    if (!kernel_.EnviaBip(indice, 0)) {
        r.texto = QStringLiteral("o equipamento não respondeu");
        return;
    }
    registraColeta(r, idColetor);

    enum class Fim
    {
        Nenhum,
        Coletado,
        Falhou,
        Esgotado,
    };
    EsperaLocal<Fim> espera;
    QTimer prazo;
    prazo.setSingleShot(true);
    QObject::connect(&prazo, &QTimer::timeout, [&espera] { espera.termina(Fim::Esgotado); });
    // Connected before the download is requested, so a result signalled during that call is not
    // missed.
    const QMetaObject::Connection conexao = QObject::connect(
        &kernel_, &Kernel7x::OnColetaEventos, [&](int pThreadIndex, bool pResultado, int, const QString&) {
            // The signal is shared by all equipment of the component; results for another index
            // must not end this wait.
            if (pThreadIndex == indice)
                espera.termina(pResultado ? Fim::Coletado : Fim::Falhou);
        });
    const bool iniciado = kernel_.RecebeAFDPorData(indice, r.caminhoAFD, SEmpregador{}, inicio.startOfDay());
    // The deadline counts from the moment the request returned, not from the connection to the
    // clock.
    prazo.start(opcoes_.esperaColeta7xMs);
    const Fim fim = iniciado ? espera.aguarda() : Fim::Falhou;
    // The handler refers to local variables, while the component outlives this method, so it must
    // not be called after the return.
    QObject::disconnect(conexao);
    if (fim != Fim::Coletado) {
        r.texto = !iniciado          ? QStringLiteral("a coleta do AFD não iniciou")
                  : fim == Fim::Esgotado ? QStringLiteral("a coleta do AFD não terminou em %1 s")
                                               .arg(opcoes_.esperaColeta7xMs / 1000)
                                         : QStringLiteral("falha na coleta do AFD");
        return;
    }
    concluiRegistro(r.idLogColeta);
    r.fim = ResultadoQuillom::Fim::Sucesso;
    // The row is already 'S' here, so a clock that does not answer this call changes only whether
    // the hand-over takes place.
    if (!kernel_.EnviaBip(indice, 1))
        return; // the run ends at once, without the hand-over
    QEventLoop pausa;
    QTimer::singleShot(opcoes_.pausaFinal7xMs, &pausa, &QEventLoop::quit);
    // Other events are still processed during the pause, but user input is held back until it
    // ends.
    pausa.exec(QEventLoop::ExcludeUserInputEvents);
    if (!entrega_)
        return;
    try {
        // The downloaded file itself is passed on; this branch does not use the marks of tbafd.
        entrega_(r.caminhoAFD);
    } catch (const ErroSistema& e) {
        log_(QStringLiteral("Falha ao entregar as batidas de %1 ao Tarvelon RH: %2").arg(r.caminhoAFD, e.mensagem()));
    }
}

std::optional<int> IdAgendamentoDosArgumentos(const QStringList& argumentos)
{
    if (argumentos.size() != 1)
        return std::nullopt;
    bool numero = false;
    // The flag is false for text such as "12a" and for numbers beyond the range of int, so neither
    // is mistaken for the id 0.
    const int id = argumentos.first().toInt(&numero);
    return numero ? std::optional<int>(id) : std::nullopt;
}

QString ApenasLetras(const QString& texto)
{
    QString letras;
    // Lowering the case first keeps capitals, while digits, spaces and accented letters are
    // dropped: "Portão 2" becomes "porto".
    for (const QChar c : texto.toLower()) {
        if (c >= u'a' && c <= u'z')
            letras += c;
    }
    return letras;
}
