/*
 * Runs clock operations over a WatchComm component that talks through a TCPComm one, both built
 * for a single operation and dropped after it. Most operations hand their component calls as a
 * lambda to executa, which builds the pair, runs the calls, turns an ErroSistema into a message
 * and releases the pair; RecebeColaboradores does these steps itself. IP, Porta and TimeOut must
 * be set beforehand, as they are read when the pair is built. Results go into the Get* fields, the
 * output string and MSG, which the next operation overwrites. RecebeAFD also scales its progress
 * with the GetNsrAtual that RecebeConfiguracoes left.
 */
#include "drivers/vendor/TfREPDimep.h"

#include "core/ui/Mensagens.h"
#include "core/util/MomentoLocal.h"
#include "drivers/vendor/ComponentesFabricante.h"
#include "platform/watchcomm/WatchCommSimulado.h"

#include <cmath>

namespace {

// An invalid date gives an empty text in toString, so it leaves its summer time field empty.
const QString FormatoVerao = QStringLiteral("yyyyMMddHHmmss");

// A text of the clock without the punch text's separators and control characters.
QString SemSeparadores(const QString& texto)
{
    // One "?" replaces one character, so the length stays the same: "12;A" becomes "12?A".
    QString limpo;
    for (const QChar c : texto)
        limpo += c == u';' || c == u'|' || c.category() == QChar::Other_Control ? u'?' : c;
    return limpo;
}

} // namespace

TfREPDimep::TfREPDimep(QObject* pai) : QObject(pai)
{
    setObjectName(QStringLiteral("ModuloDimep"));
}

TfREPDimep::~TfREPDimep()
{
    // Usually there is nothing left to release; this covers a caller that used the public
    // CriaBibliotecas directly.
    LiberaBibliotecas();
}

bool TfREPDimep::CriaBibliotecas()
{
    if (!ComponenteDisponivel(ComponenteFabricante::WatchComm)) {
        MSG = TextoComponenteIndisponivel(ComponenteFabricante::WatchComm);
        return false;
    }
    auto tcp = std::make_unique<TCPCommSimulado>();
    tcp->DefineEndereco(IP, Porta, TimeOut);
    // watch_ is built on a reference to the object that tcp owns. Moving the pointer into tcp_
    // does not move that object, so the reference stays good.
    watch_ = std::make_unique<WatchCommSimulado>(*tcp);
    tcp_ = std::move(tcp);
    return watch_ && tcp_;
}

void TfREPDimep::LiberaBibliotecas()
{
    // The reverse of the creation order: watch_ was built on the connection in tcp_, so it has to
    // go first.
    watch_.reset();
    tcp_.reset();
}

// The lambda runs at once, inside this call, so callers may capture their locals by reference.
// When the pair cannot be created, MSG keeps the text CriaBibliotecas left and the lambda does not
// run.
bool TfREPDimep::executa(const QString& erro, const QString& sucesso, const std::function<void()>& chamadas)
{
    MSG.clear();
    if (!CriaBibliotecas())
        return false;
    bool ok = true;
    try {
        chamadas();
        // Reached when no call threw. An empty success text stays empty instead of receiving the
        // simulation mark, so MSG is then empty on success.
        MSG = sucesso.isEmpty() ? sucesso : MarcaSimulado(sucesso);
    } catch (const ErroSistema& e) {
        MSG = erro + e.mensagem() + QStringLiteral(" ) ");
        ok = false;
    }
    LiberaBibliotecas();
    return ok;
}

bool TfREPDimep::EnviaEmpregador(int tipo, const QString& documento, const QString& cei,
                                 const QString& razaoSocial, const QString& local)
{
    return executa(QStringLiteral("Erro ao alterar empregador ( "),
                   QStringLiteral("Dados do empregador atualizados com êxito."),
                   [&] { watch_->GravaEmpregador(tipo, documento, cei, razaoSocial, local); });
}

// Needs watch_, so it runs inside executa.
void TfREPDimep::leEmpregador()
{
    const EmpregadorWatch e = watch_->LeEmpregador();
    GetEmpregador = e.razaoSocial.trimmed();
    GetDocumento = e.documento.trimmed();
    GetCEI = e.cei.trimmed();
    GetLocal = e.local.trimmed();
    // Any other type leaves GetTipoDocumento as an earlier read set it.
    if (e.tipo == 1 || e.tipo == 2)
        GetTipoDocumento = QString::number(e.tipo);
}

bool TfREPDimep::RecebeEmpregador()
{
    return executa(QStringLiteral("Erro ao ler dados do empregador ( "),
                   QStringLiteral("Dados do empregador atualizados com êxito."), [this] { leEmpregador(); });
}

bool TfREPDimep::RecebeConfiguracoes()
{
    // This is an operation of its own, with its own connection. If it fails, its error text stays
    // in MSG and the configuration is not asked for.
    if (!RecebeEmpregador())
        return false;
    return executa(QStringLiteral("Erro ao consultar Configurações do relógio ( "),
                   QStringLiteral("Configurações consultadas com êxito com êxito."), [this] {
                       const ConfiguracaoWatch c = watch_->LeConfiguracao();
                       GetInicioHorarioVerao = c.inicioVerao.toString(FormatoVerao);
                       GetFimHorarioVerao = c.fimVerao.toString(FormatoVerao);
                       // These values are not taken from the configuration read here; they are
                       // emptied so that no older text remains in them.
                       for (QString* vazio : {&GetHorarioAtual, &GetMascaraRede, &GetRoteador, &GetMacAddress,
                                              &GetInicioOperacao, &GetUltimoRegistro, &GetRegistrosLivres,
                                              &GetTamanhoMRP, &GetEspacoLivre, &GetStatusPapel})
                           vazio->clear();
                       GetEnderecoIP = IP;
                       GetNsrAtual = c.nsrAtual;
                       GetQtdeEmpregados = QString::number(c.qtdeEmpregados);
                       GetNumeroSerieCompleto = c.numeroSerieCompleto;
                       // The full serial number is cut by position: "00004000070012345" gives
                       // manufacturer "00004" and model "00007".
                       GetNumeroModelo = c.numeroSerieCompleto.mid(5, 5);
                       GetNumeroFabricante = c.numeroSerieCompleto.left(5);
                       GetNumeroSerie = c.numeroSerie;
                   });
}

// Employee and badge go in two separate operations, and the badge is sent even when the employee
// failed. The last parameter is not used.
bool TfREPDimep::EnviaColaboradores(const QString& pis, const QString& nome, const QString& cracha, int)
{
    const QString aspas = u'"' + nome + u'"';
    const bool funcionario =
        executa(QStringLiteral("Erro ao registrar funcionário ") + aspas + QStringLiteral(" no relógio ( "),
                QStringLiteral("Funcionário registrado com êxito."), [&] {
                    watch_->AdicionaFuncionario(pis, nome, QStringLiteral(" "));
                    watch_->EnviaFuncionarios(0, 0);
                });
    const QString mensagemFuncionario = MSG;
    const bool crachaOk = executa(QStringLiteral("Erro ao registrar crachá do funcionário ") + aspas +
                                      QStringLiteral(" no relógio ( "),
                                  QStringLiteral("Funcionário registrado com êxito."), [&] {
                                      watch_->AdicionaCracha(cracha, pis, 0);
                                      watch_->EnviaCrachas(0);
                                  });
    // The badge operation has overwritten MSG, so the employee's error is put back when it is the
    // one that failed. When both fail, the badge's text remains.
    if (!funcionario && crachaOk)
        MSG = mensagemFuncionario;
    return funcionario && crachaOk;
}

bool TfREPDimep::ExcluiCracha(const QString& pis, const QString& cracha)
{
    return executa(QStringLiteral("Erro ao excluir crachá do relógio ( "),
                   QStringLiteral("Crachá excluido com êxito."), [&] {
                       watch_->AdicionaCracha(cracha, pis, 0);
                       watch_->ApagaCrachas();
                   });
}

bool TfREPDimep::ExcluiFuncionario(const QString& pis)
{
    return executa(QStringLiteral("Erro ao excluir funcionário do relógio ( "),
                   QStringLiteral("Funcionário excluido com êxito."), [&] {
                       watch_->AdicionaExclusao(pis);
                       watch_->ApagaFuncionarios();
                   });
}

bool TfREPDimep::ExcluiColaboradores(const QString& pis, const QString& cracha)
{
    // The badge goes first; if that fails, the employee is left on the clock and MSG tells of the
    // badge.
    return ExcluiCracha(pis, cracha) && ExcluiFuncionario(pis);
}

bool TfREPDimep::EnviaDataHora(const QDateTime& dataHora)
{
    return executa(QStringLiteral("Erro ao enviar data/hora para o relógio ( "),
                   QStringLiteral("Comando executado com êxito."), [&] { watch_->AcertaDataHora(dataHora); });
}

bool TfREPDimep::RecebeAFD(const QString& primeiraData, const QString& ultimaData, int primeiroNsr,
                           QString& saida)
{
    saida.clear();
    // The first date alone chooses the mode. With it filled and the last one empty, the period is
    // refused as invalid below.
    const bool porData = !primeiraData.trimmed().isEmpty();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    const QDateTime inicio = MomentoLocal(QDate::fromString(primeiraData.trimmed(), formato), QTime(0, 0));
    const QDateTime fim = MomentoLocal(QDate::fromString(ultimaData.trimmed(), formato), QTime(23, 59, 59));
    bool ok = false;
    // Example: GetNsrAtual "150" and primeiroNsr 101 give a span of 49, so NSR 101 reports 0
    // percent and NSR 150 reports 100. A text that is no number, or one not above primeiroNsr,
    // gives 1, which avoids dividing by zero.
    long long span = GetNsrAtual.toLongLong(&ok) - primeiroNsr;
    if (!ok || span <= 0)
        span = 1;
    emit progresso(0);
    return executa(QStringLiteral("Erro inquiryMRP ( "), QString(), [&] {
        if (porData) {
            // Checked inside the lambda so that the error is caught by executa and ends up in MSG.
            if (!inicio.isValid() || !fim.isValid())
                throw ErroSistema(QStringLiteral("período inválido: %1 a %2").arg(primeiraData, ultimaData));
            watch_->MarcacoesDesdeData(inicio);
        } else {
            watch_->MarcacoesDesdeNsr(QString::number(primeiroNsr));
        }
        for (auto m = watch_->PrimeiraMarcacao(0, 0, -1, 0); m; m = watch_->ProximaMarcacao()) {
            // The component is given the start alone, so the end is applied here. Reading stops at
            // the first punch past it, which relies on punches coming in time order.
            if (porData && m->dataHora > fim)
                break;
            bool numerico = false;
            const long long nsr = m->nsr.trimmed().toLongLong(&numerico);
            // An NSR that is no number goes as it came (its separators out), for the
            // collection to refuse in its place.
            const QString campoNsr = numerico ? QStringLiteral("%1").arg(nsr, 9, 10, QLatin1Char('0'))
                                              : SemSeparadores(m->nsr).rightJustified(9, u'0');
            // The four-argument arg replaces the markers in one pass, so a "%1" inside a value is
            // not expanded. NSR 42 is written as "000000042". Lines are appended as they are read,
            // which is why a later failure keeps them.
            saida += QStringLiteral("%1;3;%2;%3;%4|\r")
                         .arg(campoNsr, m->dataHora.toString(QStringLiteral("ddMMyyyy")),
                              m->dataHora.toString(QStringLiteral("HHmm")), m->pis);
            if (numerico)
                emit progresso(int(std::lround(double(nsr - primeiroNsr) * 100.0 / double(span))));
        }
    });
}

bool TfREPDimep::RecebeColaboradores(QString& saida)
{
    saida.clear();
    MSG.clear();
    if (!CriaBibliotecas())
        return false;
    bool ok = true;
    try {
        for (auto f = watch_->PrimeiroFuncionario(); f; f = watch_->ProximoFuncionario())
            saida += f->pis.trimmed() + u';' + f->nome.trimmed() + u'\r';
    } catch (const ErroWatchComm& e) {
        // A component error is shown through Mensagens and MSG stays empty; employees read before
        // it remain in saida.
        Mensagens::erro(QStringLiteral("ErroWatchComm Error: ") + e.mensagem() +
                        QStringLiteral(" WatchComm "));
        ok = false;
    }
    LiberaBibliotecas();
    return ok;
}
