/*
 * Turns each request for a serial REP into a chain of steps that runs on the signals of TrocaREP.
 * A request opens the port with comeca and starts one step; a handler parses the answer and either
 * starts the next step or sets the result and calls finaliza. coleta_ makes the status and
 * employer reads links of a collection instead of complete requests. serie_, empregador_ and
 * blocos_ carry what those steps read to aoCache, which stores the blocks and has the file made.
 */
#include "drivers/vendor/serialrep/OperacoesREP.h"

#include "core/Globais.h"
#include "core/data/Dataset.h"
#include "core/data/TdmDados.h"
#include "core/db/ErroBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/util/ArquivoPrivado.h"
#include "core/util/MomentoLocal.h"
#include "drivers/afd/GravaArquivoAFD.h"
#include "platform/serial/PortaCom.h"

#include <QSaveFile>
#include <QSqlQuery>

#include <atomic>

namespace {

const QString TextoPorta = QStringLiteral("1;Não foi possível abrir a porta de comunicação. Mensagem: ");
// The text must begin with the message table's entry for code 8, since only then does
// MensagemRetornoREP show this one, with the error at its end.
const QString TextoArquivo = QStringLiteral("8;Não foi possível gravar o arquivo. Mensagem: ");
const QString TextoBanco =
    QStringLiteral("24;Falha no banco de dados ao coletar a memória do REP. Mensagem: ");

// Lines as a list of text lines reads them: CR, LF or CR LF end a line; a last line
// without its end counts, an end at the very end adds no empty line.
QList<QByteArray> Linhas(const QByteArray& texto)
{
    // For example, A, CR LF, B, LF, LF, C gives four lines: A, B, an empty one and C.
    QList<QByteArray> linhas;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] != '\r' && texto[i] != '\n')
            continue;
        linhas += texto.mid(inicio, i - inicio);
        if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')
            ++i;
        inicio = i + 1;
    }
    if (inicio < texto.size())
        linhas += texto.mid(inicio);
    return linhas;
}

// Writes `dados` (the work memory's PIS) in place of the file, through a file beside it,
// for this program only. Throws ErroArquivo.
void GravaInteiro(const QString& arquivo, const QByteArray& dados)
{
    // QSaveFile leaves the old file in place until commit; a throw before that discards the new
    // one.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        throw ErroArquivo(saida.errorString());
    ArquivoPrivado::Restringe(saida, ArquivoPrivado::SoDono);
    if (saida.write(dados) != dados.size() || !saida.commit())
        throw ErroArquivo(saida.errorString());
}

std::optional<QDateTime> DataHoraDasPartes(const QString& dia, const QString& mes, const QString& ano,
                                           const QString& hora, const QString& minuto, const QString& segundo)
{
    bool ok[6] = {};
    int anoNumero = ano.trimmed().toInt(&ok[2]);
    // A year of one or two characters counts from 2000: "24" becomes 2024, while "2024" stays.
    if (ano.trimmed().size() <= 2)
        anoNumero += 2000;
    const QDate data(anoNumero, mes.trimmed().toInt(&ok[1]), dia.trimmed().toInt(&ok[0]));
    const QTime tempo(hora.trimmed().toInt(&ok[3]), minuto.trimmed().toInt(&ok[4]),
                      segundo.trimmed().toInt(&ok[5]));
    // toInt gives 0 for text that is no number, and 0 is a valid hour, minute and second, so
    // isValid alone would let it through.
    for (const bool b : ok)
        if (!b)
            return std::nullopt;
    if (!data.isValid() || !tempo.isValid())
        return std::nullopt;
    return MomentoLocal(data, tempo);
}

} // namespace

OperacoesREP::OperacoesREP(TdmDados& dados, QObject* parent) : QObject(parent), dados_(dados), troca_(this)
{
    connect(&troca_, &TrocaREP::legenda, this, &OperacoesREP::legenda);
    connect(&troca_, &TrocaREP::situacao, this, &OperacoesREP::situacao);
    connect(&troca_, &TrocaREP::resposta, this, &OperacoesREP::aoResponder);
    connect(&troca_, &TrocaREP::linhaMT, this, [this](const QByteArray& linha) { linhasMT_ += linha; });
    connect(&troca_, &TrocaREP::fimMT, this, &OperacoesREP::aoFimMT);
    connect(&troca_, &TrocaREP::bloco, this, &OperacoesREP::aoBloco);
    connect(&troca_, &TrocaREP::blocoInvalido, this, &OperacoesREP::aoBlocoInvalido);
    connect(&troca_, &TrocaREP::cache, this, &OperacoesREP::aoCache);
    // finaliza(false) keeps the reason TrocaREP has just shown on the status line. The result is
    // still empty from comeca, which MensagemRetornoREP reads as no answer from the terminal.
    connect(&troca_, &TrocaREP::semResposta, this, [this] { finaliza(false); });
}

void OperacoesREP::resultado(const QString& texto)
{
    Globais::RetornoREP = texto;
}

bool OperacoesREP::AbreConexao(int porta)
{
    // Kept for aoEmpregador, which opens the memory stage of a collection on this same port.
    Globais::PortaCom = porta;
    const QString nome = PortaCom::Nome(porta);
    emit titulo(QStringLiteral("Comunicação com REP - V1.0  -  ") + nome);
    QString erro;
    const QString dispositivo = PortaCom::Dispositivo(dados_.ArquivoIni, porta);
    if (dispositivo.isEmpty())
        erro = QStringLiteral("Porta %1 inexistente").arg(nome);
    else if (troca_.abre(dispositivo, erro))
        return true;
    resultado(TextoPorta + erro);
    return false;
}

// Empties the result and opens the port; on failure the exchange ends.
bool OperacoesREP::comeca(int porta)
{
    // Emptied before the port is opened, so that the error AbreConexao writes survives and a
    // terminal that stays silent leaves an empty result.
    resultado({});
    if (!AbreConexao(porta)) {
        finaliza();
        return false;
    }
    emAndamento_ = true;
    return true;
}

// The common end of success, refusal and failure. Callers set the result first, because terminou
// makes the window start closing and the result is read after that.
void OperacoesREP::finaliza(bool mostraFim)
{
    // The timers stop before the port closes, so no pending send or repeat writes to a closed
    // port.
    troca_.encerra();
    troca_.fecha();
    emAndamento_ = false;
    // Left set, it would make the next plain status read go on into a collection.
    coleta_ = false;
    if (mostraFim)
        emit situacao(QStringLiteral("Fim da comunicação"));
    emit progressoVisivel(false);
    // Hands out the wait and puts back 200 in one step: after an employee's 100 ms the following
    // operation waits 200 again.
    emit terminou(std::exchange(esperaFinal_, 200));
}

void OperacoesREP::LeStatus(int porta)
{
    // The running check comes first: comeca would empty the result and reopen the port under the
    // exchange in progress.
    if (emAndamento_ || !comeca(porta))
        return;
    troca_.inicia(TrocaREP::Estado::Status, ComandosREP::Status(), true);
}

void OperacoesREP::EnviaDataHora(int porta, const QString& dia, const QString& mes, const QString& ano,
                                 const QString& hora, const QString& minuto, const QString& segundo)
{
    if (emAndamento_)
        return;
    const auto momento = DataHoraDasPartes(dia, mes, ano, hora, minuto, segundo);
    if (!momento) {
        resultado(QStringLiteral("2;Formato de data/hora inválido"));
        finaliza();
        return;
    }
    if (!comeca(porta))
        return;
    troca_.inicia(TrocaREP::Estado::DataHora, ComandosREP::DataHora(*momento), true);
}

void OperacoesREP::EnviaColaboradores(int porta, const QString& codigo, const QString& matricula,
                                      const QString& pis, const QString& nome, int acao)
{
    if (emAndamento_)
        return;
    resultado({});
    // The first check that fails decides the refusal, and the port stays closed.
    // MensagemRetornoREP shows a text that starts with "Valor inválido" as it is, while a size
    // refusal gets the table's text for its code.
    QString recusa;
    if (ComandosREP::TemSeparador(codigo))
        recusa = QStringLiteral("3;Valor inválido para o campo CODIGO");
    else if (ComandosREP::TemSeparador(matricula))
        recusa = QStringLiteral("4;Valor inválido para o campo MATRICULA");
    else if (pis.size() > 12)
        recusa = QStringLiteral("5;Tamanho inválido para o campo PIS");
    else if (ComandosREP::TemSeparador(pis))
        recusa = QStringLiteral("5;Valor inválido para o campo PIS");
    else if (acao < 0 || acao > 2)
        recusa = QStringLiteral("6;Ação inválida");
    if (!recusa.isEmpty()) {
        resultado(recusa);
        finaliza();
        return;
    }
    esperaFinal_ = 100;
    if (!comeca(porta))
        return;
    // 0, 1 and 2 give N, A and E; the range check on acao above keeps the index inside the array.
    const char acoes[] = {'N', 'A', 'E'};
    troca_.inicia(TrocaREP::Estado::Funcionario,
                  ComandosREP::Funcionario(acoes[acao], codigo, matricula, pis, nome), true);
}

void OperacoesREP::RecebeColaboradores(int porta, const QString& arquivo)
{
    if (emAndamento_)
        return;
    if (arquivo.trimmed().isEmpty()) {
        resultado(QStringLiteral("7;Nome de arquivo inválido"));
        finaliza();
        return;
    }
    if (!comeca(porta))
        return;
    arquivo_ = arquivo;
    linhasMT_.clear();
    // Not repeated on a time-out: a second request would add its lines to those linhasMT_ already
    // holds.
    troca_.inicia(TrocaREP::Estado::LeituraMT, ComandosREP::LeMT(), false);
}

void OperacoesREP::EnviaEmpregador(int porta, const QString& razaoSocial, const QString& cpfCnpj,
                                   const QString& cei, const QString& local, int tipo)
{
    if (emAndamento_)
        return;
    resultado({});
    QString recusa;
    if (razaoSocial.size() > 150)
        recusa = QStringLiteral("9;Tamanho inválido para o campo Nome do Empregador");
    else if (cpfCnpj.size() > 14)
        recusa = QStringLiteral("10;Tamanho inválido para o CPF/CNPJ");
    else if (ComandosREP::TemSeparador(cpfCnpj))
        recusa = QStringLiteral("10;Valor inválido para o CPF/CNPJ");
    else if (cei.size() > 12)
        recusa = QStringLiteral("11;Tamanho inválido para o campo CEI");
    else if (ComandosREP::TemSeparador(cei))
        recusa = QStringLiteral("11;Valor inválido para o campo CEI");
    else if (tipo != 0 && tipo != 1)
        recusa = QStringLiteral("12;Valor inválido para o campo Tipo de Empregador");
    else if (local.size() > 100)
        recusa = QStringLiteral("13;Tamanho inválido para o campo Local de Trabalho");
    if (!recusa.isEmpty()) {
        resultado(recusa);
        finaliza();
        return;
    }
    if (!comeca(porta))
        return;
    // tipo 0 goes out as P and 1 as F. With repete false a time-out waits on without sending the
    // record again.
    troca_.inicia(TrocaREP::Estado::Empregador,
                  ComandosREP::Empregador(tipo == 0 ? 'P' : 'F', razaoSocial, cpfCnpj, cei, local), false);
}

void OperacoesREP::RecebeEmpregador(int porta)
{
    if (emAndamento_)
        return;
    coleta_ = false;
    leEmpregador(porta);
}

// Serves both the plain employer read and the second stage of a collection, where comeca closes
// the port and opens it again.
void OperacoesREP::leEmpregador(int porta)
{
    const bool coleta = coleta_;
    if (!comeca(porta))
        return;
    coleta_ = coleta;
    troca_.inicia(TrocaREP::Estado::LeEmpregador, ComandosREP::LeEmpregador(), false);
}

void OperacoesREP::RecebeAFD(int, const QString& arquivo, const QString& filtro, const QDate& primeiraData,
                             const QDate& ultimaData)
{
    if (emAndamento_)
        return;
    filtra_ = filtro == u"S";
    primeiraData_ = primeiraData;
    ultimaData_ = ultimaData;
    arquivo_ = arquivo;
    if (arquivo.trimmed().isEmpty()) {
        resultado(QStringLiteral("7;Nome de arquivo inválido"));
        finaliza();
        return;
    }
    blocos_.clear();
    if (!comeca(portaColetor()))
        return;
    // From here aoStatus leads to the employer, aoEmpregador to ColetaMRP, and that to the blocks
    // and the cache.
    coleta_ = true;
    troca_.inicia(TrocaREP::Estado::Status, ComandosREP::Status(), true);
}

// Gives 0 when the dataset is closed or empty, or when com is not a number.
int OperacoesREP::portaColetor() const
{
    return dados_.tbColetor->ativo() && !dados_.tbColetor->vazio()
               ? dados_.tbColetor->texto(QStringLiteral("com")).trimmed().toInt()
               : 0;
}

void OperacoesREP::aoResponder(TrocaREP::Estado estado, const QByteArray& bytes)
{
    using E = TrocaREP::Estado;
    struct Final
    {
        QByteArray resposta;
        QString texto;
    };
    const auto conclui = [&](std::initializer_list<Final> finais) {
        for (const Final& f : finais) {
            if (bytes == f.resposta) {
                resultado(f.texto);
                finaliza();
                return;
            }
        }
        // Any other answer ends nothing: the time-out repeats or ends the step.
    };
    switch (estado) {
    case E::Status:
        aoStatus(bytes);
        break;
    case E::DataHora:
        conclui(
            {{"!OK", QStringLiteral("0;Data/Hora acertadas")},
             {"!MR", QStringLiteral("16;MRP Cheia - data/hora não acertadas")},
             {"!ME", QStringLiteral("17;Erro na mrp - data/hora não acertadas - consulte seu fornecedor")}});
        break;
    case E::Funcionario:
        conclui(
            {{"!OK", QStringLiteral("0;Funcionário enviado")},
             {"!MT", QStringLiteral("18;MT cheia - funcionário não enviado - troque o rep")},
             {"!MR", QStringLiteral("19;MRP cheia - funcionário não enviado - troque o rep")},
             {"!ME", QStringLiteral("20;Erro na mrp - funcionário não enviado - consulte seu fornecedor")}});
        break;
    case E::Empregador:
        conclui({{"!OK", QStringLiteral("0;Empresa enviada")},
                 {"!MR", QStringLiteral("21;MRP cheia - empresa não enviada - troque o rep")},
                 {"!ME", QStringLiteral("22;Erro na mrp - empresa não enviada - consulte seu fornecedor")}});
        break;
    case E::LeEmpregador:
        aoEmpregador(bytes);
        break;
    case E::ColetaInicio:
        iniciaMemoria(bytes);
        break;
    case E::StatusCache:
        // The status is asked again after the last block, so the cache size is the current one.
        // TrocaREP needs it before the Cache step, to tell when that reply is complete.
        if (const auto status = ComandosREP::LeStatus(bytes)) {
            troca_.defineTamanhoCache(status->tamanhoCache);
            // An empty cache is not asked for; the file is then made from the stored blocks alone.
            if (status->tamanhoCache == 0)
                aoCache({});
            else
                pedeCache();
        }
        break;
    default:
        break;
    }
}

// Ends a plain status read or opens the second stage of a collection. An answer that does not
// parse is passed over, and the time-out asks again.
void OperacoesREP::aoStatus(const QByteArray& bytes)
{
    const auto status = ComandosREP::LeStatus(bytes);
    if (!status)
        return;
    resultado(ComandosREP::RetornoStatus(*status));
    serie_ = status->serie;
    if (coleta_)
        leEmpregador(portaColetor());
    else
        finaliza();
}

void OperacoesREP::aoEmpregador(const QByteArray& bytes)
{
    const auto empregador = ComandosREP::LeEmpregador(bytes);
    if (!empregador)
        return;
    empregador_ = *empregador;
    resultado(ComandosREP::RetornoEmpregador(*empregador));
    const bool semDocumento = empregador->cpfCnpj == QStringLiteral("00000000000000");
    if (semDocumento)
        resultado(QStringLiteral("23;Envie o empregador"));
    if (coleta_ && !semDocumento)
        ColetaMRP(Globais::PortaCom, arquivo_);
    else
        finaliza();
}

// Asks for the status once more, now under ColetaInicio, so that the answer goes to iniciaMemoria
// and not to aoStatus.
void OperacoesREP::ColetaMRP(int porta, const QString& arquivo)
{
    arquivo_ = arquivo;
    if (arquivo.trimmed().isEmpty()) {
        resultado(QStringLiteral("7;Nome de arquivo inválido"));
        finaliza();
        return;
    }
    if (!comeca(porta))
        return;
    coleta_ = true;
    troca_.inicia(TrocaREP::Estado::ColetaInicio, ComandosREP::Status(), true);
}

void OperacoesREP::iniciaMemoria(const QByteArray& status)
{
    const auto lido = ComandosREP::LeStatus(status);
    if (!lido)
        return;
    final_ = lido->enderecoFinal;
    blocos_.clear();
    repeticoes_ = 0;
    if (final_ == 0) {
        troca_.inicia(TrocaREP::Estado::StatusCache, ComandosREP::Status(), true);
        return;
    }
    // Gives each look-up a connection name of its own, ending in _maiormrp_0, then _maiormrp_1; Qt
    // replaces a connection whose name is used again.
    static std::atomic<int> sequencia{0};
    try {
        ::ConexaoBD propria(dados_.ConexaoBD.nome() +
                            QStringLiteral("_maiormrp_%1").arg(sequencia.fetch_add(1)));
        propria.configura(dados_.ConexaoBD.parametros());
        if (!propria.abre())
            throw ErroBanco(QStringLiteral("Memória do REP (conexão)"), propria.banco().lastError());
        QSqlQuery q(propria.banco());
        q.prepare(RemoveNoLock(QStringLiteral(
            "select max(mrp) as maximo from tbmemoriarep with (nolock) where idrep = :pidrep")));
        q.bindValue(QStringLiteral(":pidrep"), serie_);
        // max without group by yields one row even for a REP with no blocks, so a missing row is
        // an error.
        if (!q.exec() || !q.next())
            throw ErroBanco(QStringLiteral("Memória do REP (maior bloco)"), q.lastError());
        const QString maior = q.value(0).toString();
        const auto endereco = ComandosREP::Endereco(maior);
        // A null maximum reads as empty text and starts at address 0. Text that is no address
        // stops the collection instead of starting over from 0.
        if (!maior.isEmpty() && !endereco)
            throw ErroSistema(QStringLiteral("Endereço de bloco armazenado inválido: ") + maior);
        atual_ = endereco.value_or(0);
    } catch (const ErroSistema& e) {
        resultado(TextoBanco + e.mensagem());
        finaliza();
        return;
    }
    // Whole blocks still ahead; the test keeps the unsigned subtraction from wrapping when the end
    // is not beyond the stored block. With three and a half blocks left the maximum is 3: four are
    // read, and the last ends the stage without moving the bar.
    maximoProgresso_ = final_ > atual_ ? int((final_ - atual_) / ComandosREP::TamanhoBloco) : 0;
    emit progresso(0, maximoProgresso_);
    emit progressoVisivel(true);
    pedeBloco();
}

void OperacoesREP::pedeBloco()
{
    troca_.inicia(TrocaREP::Estado::Bloco, ComandosREP::Memoria(atual_), true);
}

void OperacoesREP::pedeCache()
{
    troca_.inicia(TrocaREP::Estado::Cache, ComandosREP::LeCache(), true);
}

void OperacoesREP::aoBloco(const QByteArray& memoria)
{
    // Blocks stay in memory until aoCache, so an exchange that breaks off before that stores none
    // of them.
    blocos_.append(Bloco{ComandosREP::Endereco(atual_), memoria});
    repeticoes_ = 0;
    // Added in 64 bits: in 32 the sum could wrap past 0xFFFFFFFF to a low address, and the reading
    // would start over.
    const quint64 seguinte = quint64(atual_) + quint64(ComandosREP::TamanhoBloco);
    if (seguinte >= final_ || seguinte > 0xFFFFFFFFu) {
        troca_.inicia(TrocaREP::Estado::StatusCache, ComandosREP::Status(), true);
        return;
    }
    atual_ = quint32(seguinte);
    emit progresso(int(blocos_.size()), maximoProgresso_);
    pedeBloco();
}

void OperacoesREP::aoBlocoInvalido()
{
    // Counts up before comparing: with RepeticoesBloco at 5, the first five bad sums ask again and
    // the sixth in a row for this address ends with 25.
    if (++repeticoes_ > RepeticoesBloco) {
        resultado(QStringLiteral("25;Soma inválida no bloco %1 da memória do REP")
                      .arg(ComandosREP::Endereco(atual_)));
        finaliza();
        return;
    }
    pedeBloco();
}

void OperacoesREP::aoCache(const QByteArray& cache)
{
    try {
        // Stored before the file is made, because GravaArquivoAFD reads the blocks back from the
        // table and not from blocos_.
        for (const Bloco& bloco : std::as_const(blocos_))
            dados_.GravaMemoriaREP(serie_, bloco.endereco, ComandosREP::DaLinha(bloco.memoria));
    } catch (const ErroSistema& e) {
        resultado(TextoBanco + e.mensagem());
        finaliza();
        return;
    }
    emit titulo(QStringLiteral("Fim da comunicação"));
    troca_.encerra();
    try {
        // Drops the last two bytes of the cache; qMin keeps the count within a shorter one, so an
        // empty cache drops 0.
        GravaArquivoAFD(cache.chopped(qMin<qsizetype>(2, cache.size())));
    } catch (const ErroSistema& e) {
        resultado(TextoArquivo + e.mensagem());
        finaliza();
        return;
    }
    resultado(QStringLiteral("0;AFD gerado com sucesso"));
    finaliza();
}

void OperacoesREP::GravaArquivoAFD(const QByteArray& cache)
{
    QByteArray memoria;
    Dataset& tb = *dados_.tbMemoriaREP;
    tb.setParametro(QStringLiteral("pidrep"), serie_);
    tb.abrir();
    for (tb.primeiro(); !tb.eof(); tb.proximo())
        memoria += ComandosREP::ParaLinha(tb.texto(QStringLiteral("conteudo")));
    tb.fechar();
    const QList<QByteArray> linhas = Linhas(memoria) + Linhas(cache);
    // With no lines, or a blank first one, the file is written empty and the collection still ends
    // with success.
    if (linhas.isEmpty() || linhas.constFirst().isEmpty()) {
        GravaInteiro(arquivo_, {});
        return;
    }
    // The leading :: in the call below selects the free function; the bare name would find this
    // method.
    EmpregadorAFD empregador;
    // The tipo read from the terminal is numbered differently from that of EnviaEmpregador: here 2
    // gives F, there 1 does.
    empregador.tipoPessoa = empregador_.tipo == 2 ? QStringLiteral("F") : QStringLiteral("J");
    empregador.cpfCnpj = empregador_.cpfCnpj;
    empregador.cei = empregador_.cei;
    empregador.razaoSocial = empregador_.razaoSocial;
    empregador.codigoColetor = serie_;
    ::GravaArquivoAFD(arquivo_, LayoutAFD::Portaria1510, empregador, linhas,
                      filtra_ ? FiltroAFD::Periodo(primeiraData_, ultimaData_) : FiltroAFD::Nenhum(),
                      Agora());
}

// Puts back the CR LF that TrocaREP cut from each line. No lines at all give an empty file and
// still success.
void OperacoesREP::aoFimMT()
{
    QByteArray texto;
    for (const QByteArray& linha : std::as_const(linhasMT_))
        texto += linha + "\r\n";
    try {
        GravaInteiro(arquivo_, texto);
        resultado(QStringLiteral("0;Leitura realizada com sucesso"));
    } catch (const ErroSistema& e) {
        resultado(TextoArquivo + e.mensagem());
    }
    finaliza();
}
