/*
 * Runs one command against a clock, together with the further requests that its replies call for.
 * Executa sends a request, trata picks a handler by the reply's command, and the handler returns
 * the next request or nothing to end the chain. Fields such as tipoComando_, the counters and
 * pediuNumeroREP_ carry the state between replies, because a reply alone does not tell which step
 * it belongs to. A collection goes from the status reply through batches of records to the AFD
 * file, with the records written to the database before the file is made from it.
 */
#include "drivers/henry/hexa/DriverHexa.h"

#include "core/Globais.h"
#include "core/db/ErroBanco.h"
#include "core/db/ServicosBanco.h"
#include "core/settings/ChavesIni.h"
#include "core/util/Erros.h"
#include "drivers/afd/GravaRegistrosAFD.h"
#include "drivers/henry/hexa/ComandosHexa.h"
#include "drivers/henry/hexa/RedacaoHexa.h"
#include "drivers/henry/prisma/NumeroREPPrisma.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <utility>

using namespace Hexa;

namespace {

const QString PrefixoImpressao = QStringLiteral("SHA256:");
constexpr int CodigoSemRegistro = 113; // "Não encontrou registro com NSR informado"
const QString ChaveVersaoProduto = QStringLiteral("VERSAO_PRODUTO");
constexpr qsizetype LarguraVersaoProduto = 20; // tbconfighexa.versao_produto

// Binds :pchave only when a key is given, so a statement without that marker can share this
// function. The result stands before its first row, and callers must call next() to read it.
QSqlQuery consulta(const QSqlDatabase& banco, const QString& sql, int idColetor, const QString& passo,
                   const QString& chave = {})
{
    QSqlQuery q(banco);
    q.prepare(sql);
    q.bindValue(QStringLiteral(":pidcoletor"), idColetor);
    if (!chave.isNull())
        q.bindValue(QStringLiteral(":pchave"), chave);
    if (!q.exec())
        throw ErroBanco(passo, q.lastError());
    return q;
}

} // namespace

DriverHexa::DriverHexa(PerfilHexa perfil, QObject* parent)
    : QObject(parent), perfil_(std::move(perfil)), log_(perfil_.arquivoLog, perfil_.logaBytes), sessao_(log_),
      registrosPorLote_(perfil_.registrosPorLotePadrao)
{
    // A fixed timeout in the profile wins; LeSistemaIni then leaves the ini value unread.
    if (perfil_.respostaFixaMs)
        sessao_.tempos().respostaMs = *perfil_.respostaFixaMs;
    // The session calls back into this object to judge the clock's key: nothing returned accepts
    // it, a text refuses it with that reason.
    sessao_.defineVerificaChave([this](const ChavePublica& chave) { return verificaChave(chave); });
    connect(&sessao_, &SessaoHexa::status, this, &DriverHexa::status);
}

// Can be called again: the batch size and its error start afresh each time. A bad batch size does
// not throw here but is kept as a message, which stops only a collection and leaves the other
// commands usable.
void DriverHexa::LeSistemaIni(const IniFile& ini)
{
    if (!perfil_.respostaFixaMs) {
        // Zero or a negative timeout falls back to the default.
        const int resposta = ler(ini, Chaves::TimeoutRecepcao);
        sessao_.tempos().respostaMs = resposta > 0 ? resposta : Chaves::TimeoutRecepcao.padrao;
    }
    const QString valor = ini.lerTexto(QString::fromLatin1(Chaves::NumRegistroHexa.secao),
                                       QString::fromLatin1(Chaves::NumRegistroHexa.chave))
                              .trimmed();
    const std::optional<qint64> registros = IniFile::converterInteiro(valor);
    registrosPorLote_ = perfil_.registrosPorLotePadrao;
    loteInvalido_.clear();
    if (valor.isEmpty())
        return;
    if (registros && *registros >= 1 && *registros <= MaximoRegistrosPorLote)
        registrosPorLote_ = static_cast<int>(*registros);
    else
        loteInvalido_ = QStringLiteral("Quantidade de registros por lote inválida: %1 ([COMUNICA] "
                                       "NUMREGISTROHEXA; de 1 a %2).")
                            .arg(valor)
                            .arg(MaximoRegistrosPorLote);
}

void DriverHexa::ConfiguraConexao(const QString& host, int porta, const QString& login, const QString& senha)
{
    sessao_.ConfiguraConexao(host, porta, login, senha);
}

void DriverHexa::DefineColetor(int idColetor, const QSqlDatabase& banco)
{
    idColetor_ = idColetor;
    banco_ = banco;
}

// Clears what the previous command left, then loops while the handlers return a request. The
// outcome stays in the session as a code and a text.
void DriverHexa::Executa()
{
    mmRetorno_.clear();
    avisos_.clear();
    pediuNumeroREP_ = false;
    renova_ = false;
    rodada_.reset();
    // Made anew for each run, with the database and clock id set at that moment, so DefineColetor
    // has to come first.
    pendentes_.emplace(banco_, idColetor_, [this] { return agora_(); });
    const QString dados = Globais::DadosComando;
    if (dados.isEmpty()) {
        sessao_.Falha(-1, QStringLiteral("Não foi definido o comando!"));
    } else if (sessao_.Inicia()) {
        std::optional<QString> pedido = dados;
        while (pedido) {
            Globais::DadosComando = *pedido;
            // toLatin1 cannot represent characters above 0xFF and would alter them, so the clock
            // would get another text than the one asked for.
            if (std::any_of(pedido->cbegin(), pedido->cend(), [](QChar c) { return c.unicode() > 0xFF; })) {
                sessao_.Falha(-1, QStringLiteral("O comando contém caracteres que não podem ser enviados ao "
                                                 "equipamento."));
                break;
            }
            // The exchange clears the flag, so the session is renewed once, just before the batch
            // that asked for it.
            if (std::exchange(renova_, false) && !sessao_.Renova())
                break;
            const std::optional<RespostaHexa> resposta = sessao_.Envia(pedido->toLatin1());
            if (!resposta)
                break;
            // An error while handling a reply ends the chain with code 9, but control still
            // reaches the storing of records below.
            try {
                pedido = trata(*resposta);
            } catch (const ErroSistema& e) {
                log_.GravaLog(QStringLiteral("FALHA AO TRATAR BUFFER DE ENTRADA: ") + e.mensagem());
                sessao_.Falha(9, e.mensagem());
                pedido.reset();
            }
        }
    }
    // A chain that stopped early keeps the records it received; the step has its
    // outcome already, so a failure here goes to the log only.
    try {
        // Pending records go in first, because the incomplete run may still write its file from
        // what the database holds.
        gravaPendentes();
        if (rodada_ && sessao_.CodigoRetorno() != 0)
            terminaColetaIncompleta();
    } catch (const ErroSistema& e) {
        log_.GravaLog(QStringLiteral("Registros recebidos não gravados: ") + e.mensagem());
    }
    pendentes_.reset();
    encerraPasso();
}

// Completes the message, and the file where possible, of a collection that ended with a failure
// code. It acts when the run stopped midway, or when all records came but the request for the REP
// number failed.
void DriverHexa::terminaColetaIncompleta()
{
    // Taken before anything else because the last Falha call replaces this text.
    const QString motivo = sessao_.TextoRetorno();
    QString falha;
    if (rodada_->estado() == RodadaColeta::Estado::Andando)
        rodada_->encerra(motivo);
    if (rodada_->estado() == RodadaColeta::Estado::Encerrada)
        falha = rodada_->mensagem();
    else if (rodada_->concluida() && pediuNumeroREP_) // the clock stopped answering after the last batch
        falha = Prisma::ColetaSemNumeroREP(motivo, rodada_->tomados(), ultimoNsr_ + 1);
    if (falha.isEmpty())
        return;
    log_.GravaLog(falha);
    // What is stored goes to the file whether or not the run got to its end.
    if (coleta_) {
        // The clock cannot be asked now, so the number stored from an earlier exchange is used.
        if (!NumeroREPInformado(coleta_->empregador.codigoColetor))
            coleta_->empregador.codigoColetor =
                Prisma::NumeroREPGuardado(banco_, QStringLiteral("tbconfighexa"), idColetor_);
        // A file failure is added to the message and does not hide why the collection stopped.
        try {
            GravaArquivoAFD(*coleta_, layout(versaoProduto()), LinhasArmazenadas(banco_, idColetor_),
                            agora_());
        } catch (const ErroSistema& e) {
            falha += QStringLiteral(" Arquivo AFD não gravado: ") + e.mensagem();
        }
    }
    // The code stays as it was; only the text grows.
    sessao_.Falha(sessao_.CodigoRetorno(), falha);
}

// Resets the progress in every case, but closes the connection and waits only after a failure and
// only for profiles that ask for it.
void DriverHexa::encerraPasso()
{
    emit progresso(0, 0);
    if (!perfil_.fechaAposFalha || sessao_.CodigoRetorno() == 0)
        return;
    sessao_.Fecha();
    SessaoHexa::Pausa(perfil_.pausaAposFalhaMs);
}

// Sets the outcome from a protocol code and ends the chain, since an empty result stops the loop
// in Executa.
DriverHexa::Proximo DriverHexa::termina(int codigo)
{
    sessao_.MensagemRetorno(codigo);
    return std::nullopt;
}

// The redacted text is built only when the log is active.
QString DriverHexa::dadosParaLog(const RespostaHexa& r) const
{
    return log_.Ativo() ? RespostaParaLog(r.texto, r.inicioDados) : QString();
}

// Chooses by the command in the reply, not by the one sent. A command not listed ends the chain as
// a communication failure.
DriverHexa::Proximo DriverHexa::trata(const RespostaHexa& r)
{
    log_.GravaLog(QStringLiteral("Vou verificar comando: ") + QString::fromLatin1(r.comando));
    const QByteArray& c = r.comando;
    if (c == "EC" || c == "EE" || c == "EH" || c == "RO")
        return termina(r.codigo);
    if (c == "ED")
        return trataListaRetorno(r, QStringLiteral("Retorno enviadigitais: "));
    if (c == "EU")
        return trataListaRetorno(r, QStringLiteral("Retorno enviausuario: "));
    if (c == "RH" || c == "RE")
        return trataListaRetorno(r, QStringLiteral("Retorno: "));
    if (c == "RC")
        return trataConfiguracoes(r);
    if (c == "RQ")
        return trataStatus(r);
    if (c == "RR")
        return trataRegistros(r);
    if (c == "RU")
        return trataUsuarios(r);
    if (c == "RD")
        return trataDigitais(r);
    sessao_.Falha(-1, QStringLiteral("Falha na comunicação. Favor tentar novamente"));
    return std::nullopt;
}

DriverHexa::Proximo DriverHexa::trataListaRetorno(const RespostaHexa& r, const QString& prefixo)
{
    log_.GravaLog(prefixo + dadosParaLog(r));
    mmRetorno_ = LeListaRetorno(r.dados);
    return termina(r.codigo);
}

DriverHexa::Proximo DriverHexa::trataConfiguracoes(const RespostaHexa& r)
{
    log_.GravaLog(QStringLiteral("Retorno: ") + dadosParaLog(r));
    // The same RC reply serves a request by the caller and the driver's own question at the end of
    // a collection; the flag tells them apart.
    if (pediuNumeroREP_)
        return trataNumeroREP(r);
    mmRetorno_ = LeConfiguracoes(r.dados);
    return termina(r.codigo);
}

// The count in a status reply opens one of three chains: template owners, users or records. For
// another type the reply's code is the whole outcome.
DriverHexa::Proximo DriverHexa::trataStatus(const RespostaHexa& r)
{
    log_.GravaLog(QStringLiteral("Retorno RecebeStatus: ") + dadosParaLog(r));
    mmRetorno_.clear();
    if (r.codigo != 0)
        return termina(r.codigo);
    if (tipoComando_ == u"D") {
        if (Aparado(r.dados) == "D]0")
            return termina(r.codigo);
        totalDigitais_ = LeContagem(r.dados);
        itensLista_ = 0;
        if (totalDigitais_ <= 0)
            return termina(r.codigo);
        // The pages come back as RD replies, and trataDigitais knows them by this "L".
        tipoComando_ = QStringLiteral("L");
        return RequisicaoDonosDigitais(itensLista_);
    }
    if (tipoComando_ == u"U") {
        totalUsuarios_ = LeContagem(r.dados);
        usuariosLidos_ = 0;
        emit progresso(0, qMax(totalUsuarios_, 0));
        if (totalUsuarios_ <= 0)
            return termina(r.codigo);
        return RequisicaoUsuarios(usuariosLidos_);
    }
    if (tipoComando_ == u"R") {
        // Both checks come before the first batch is asked for, so a collection that cannot be
        // stored or sized takes no records.
        exigeColetor();
        if (!loteInvalido_.isEmpty()) {
            sessao_.Falha(-1, loteInvalido_);
            return std::nullopt;
        }
        ultimoNsr_ = LeContagem(r.dados);
        RodadaColeta::Opcoes opcoes;
        opcoes.ultimoNsr = ultimoNsr_;
        opcoes.tamanhoLote = registrosPorLote_;
        rodada_.emplace(banco_, idColetor_, opcoes);
        // The progress counts from where this run begins: with last NSR 500 and a start at 401,
        // 100 records remain. When nothing is new the difference could fall below zero, hence the
        // qMax.
        inicioColeta_ = rodada_->lugar();
        emit progresso(0, qMax(ultimoNsr_ - inicioColeta_ + 1, 0));
        return proximoLote();
    }
    return termina(r.codigo);
}

// Turns the state of the run into the next step: another batch, the closing of a complete
// collection, or a failure with the run's own message.
DriverHexa::Proximo DriverHexa::proximoLote()
{
    if (const std::optional<RodadaColeta::Pedido> pedido = rodada_->proximo()) {
        // Only noted here; Executa renews the session before it sends the request returned below.
        renova_ = pedido->renova;
        return RequisicaoRegistros(pedido->quantidade, pedido->nsr);
    }
    if (rodada_->concluida())
        return concluiColeta();
    gravaPendentes();
    sessao_.Falha(-1, rodada_->mensagem()); // another clock's records: nothing stored, no file
    return std::nullopt;
}

DriverHexa::Proximo DriverHexa::trataRegistros(const RespostaHexa& r)
{
    if (Globais::ModoDebug) // the redacted copy of every batch is built only to be logged
        log_.GravaLog(QStringLiteral("Retorno: ") + dadosParaLog(r));
    // Code 113 is an answer about one NSR and not a failure, so it goes on as a batch without
    // lines. Other codes end the chain, and Executa then stores what had been received.
    if (r.codigo != 0 && r.codigo != CodigoSemRegistro)
        return termina(r.codigo);
    const QList<QByteArray> linhas = r.codigo == 0 ? LeRegistros(r.dados) : QList<QByteArray>();
    // The run is told whether the request had to be sent again, as it takes this into account when
    // it judges the reply.
    const bool reenviado = sessao_.reenviado();
    const RodadaColeta::Leitura leitura =
        linhas.isEmpty() ? rodada_->semRegistro(reenviado) : rodada_->linhas(linhas, reenviado);
    // Must come before proximoLote, which may store the pending records and write the file at
    // once.
    pendentes_->recebe(leitura.registros);
    avisos_ << leitura.avisos;
    emit status(QStringLiteral("Faltam %1").arg(qMax(ultimoNsr_ - rodada_->lugar() + 1, 0)));
    // Both values are relative to the start: from 401 to 500, with the run now at 451, this
    // reports 50 of 100.
    emit progresso(rodada_->lugar() - inicioColeta_, ultimoNsr_ + 1 - inicioColeta_);
    return proximoLote();
}

void DriverHexa::gravaPendentes()
{
    if (pendentes_)
        pendentes_->grava();
}

// Stores the last records before all else, since the file is made from the stored lines. A REP
// number already known leads straight to the file; otherwise one more request goes out, and
// trataNumeroREP finishes the work.
DriverHexa::Proximo DriverHexa::concluiColeta()
{
    gravaPendentes();
    if (!coleta_) {
        sessao_.Falha(-1, QStringLiteral("A janela de coleta não informou o arquivo AFD."));
        return std::nullopt;
    }
    if (!NumeroREPInformado(coleta_->empregador.codigoColetor)) {
        // A clock without its settings row: its product version, which picks the layout,
        // is unknown too.
        pediuNumeroREP_ = true;
        QStringList chaves = {Prisma::ChaveNumeroREP};
        if (perfil_.layoutPorVersao)
            chaves << ChaveVersaoProduto;
        return RequisicaoLeConfiguracoes(chaves);
    }
    return gravaArquivo();
}

DriverHexa::Proximo DriverHexa::trataNumeroREP(const RespostaHexa& r)
{
    // Cleared at once, so that a refusal by the clock is not taken in Executa for a clock that
    // stopped answering.
    pediuNumeroREP_ = false;
    const QString numero = r.codigo == 0 ? Prisma::NumeroREPDaResposta(r.dados) : QString();
    if (!NumeroREPInformado(numero)) {
        QString motivo;
        if (r.codigo != 0) {
            // Called for its text only: it puts the meaning of the code in the session, and the
            // Falha below replaces it with the full message.
            sessao_.MensagemRetorno(r.codigo);
            motivo = QStringLiteral(" (%1)").arg(sessao_.TextoRetorno());
        }
        sessao_.Falha(
            r.codigo != 0 ? r.codigo : -1,
            QStringLiteral("O equipamento não informou o número do REP%1: receba-o em \"%2\" e colete "
                           "de novo. O arquivo AFD não foi gerado.")
                .arg(motivo, perfil_.janelaConfiguracao));
        return std::nullopt;
    }
    // Kept in the database so that a later collection that breaks off can still name the REP in
    // its file.
    Prisma::GuardaNumeroREP(banco_, QStringLiteral("tbconfighexa"), idColetor_, numero);
    coleta_->empregador.codigoColetor = numero;
    const QString versao =
        perfil_.layoutPorVersao ? Prisma::ConfiguracaoDaResposta(r.dados, ChaveVersaoProduto) : QString();
    // A version of more than 20 characters does not fit the column and is only logged, yet it
    // still chooses the layout of this file.
    if (versao.size() > LarguraVersaoProduto)
        log_.GravaLog(QStringLiteral("Versão do equipamento longa demais para guardar: ") + versao);
    else if (!versao.isEmpty())
        ExecutaSQL(banco_, QStringLiteral("Gravando a versão do equipamento"),
                   QStringLiteral("update tbconfighexa set versao_produto = :pversao where idcoletor = :pidcoletor"),
                   {{"pversao", versao}, {"pidcoletor", idColetor_}});
    return gravaArquivo(versao);
}

// With a profile that goes by version, "3.01" gives the 671 layout, while "2.5" or an empty
// version gives the 1510 one.
LayoutAFD DriverHexa::layout(const QString& versao) const
{
    return perfil_.layoutPorVersao && versao.startsWith(u'3') ? LayoutAFD::Portaria671
                                                              : LayoutAFD::Portaria1510;
}

DriverHexa::Proximo DriverHexa::gravaArquivo(const QString& versaoLida)
{
    // The version just read from the clock comes before the stored one, which may be missing or
    // could not be stored.
    const QString versao = !perfil_.layoutPorVersao ? QString()
                           : versaoLida.isEmpty()   ? versaoProduto()
                                                    : versaoLida;
    try {
        GravaArquivoAFD(*coleta_, layout(versao), LinhasArmazenadas(banco_, idColetor_), agora_());
    } catch (const ErroSistema& e) {
        // The file failed, not the clock: no code of the protocol.
        sessao_.Falha(-1, e.mensagem());
        return std::nullopt;
    }
    // Sets success explicitly, as the last reply may have been a code 113 that the collection
    // accepted.
    return termina(0);
}

// Adds one page to the result and asks for the next from the new offset until the announced total
// is reached. With 70 users in full pages of 30, the requests start at 0, 30 and 60.
DriverHexa::Proximo DriverHexa::trataUsuarios(const RespostaHexa& r)
{
    log_.GravaLog(QStringLiteral("Retorno: ") + dadosParaLog(r));
    if (r.codigo != 0)
        return termina(r.codigo);
    const Pagina pagina = LeUsuarios(r.dados);
    mmRetorno_ << pagina.linhas;
    usuariosLidos_ += pagina.avanco;
    emit progresso(qMin(usuariosLidos_, totalUsuarios_), totalUsuarios_);
    emit status(QStringLiteral("Faltam %1").arg(totalUsuarios_ - usuariosLidos_));
    if (usuariosLidos_ < totalUsuarios_)
        return RequisicaoUsuarios(usuariosLidos_);
    return termina(0);
}

// Handles the owner list, which runs over several pages, and the single replies about templates.
// The list ends at an empty page and not at the announced total, so one request more than the
// filled pages is normal.
DriverHexa::Proximo DriverHexa::trataDigitais(const RespostaHexa& r)
{
    log_.GravaLog(QStringLiteral("Retorno: ") + dadosParaLog(r));
    const bool porDedo = perfil_.leDigitaisPorDedo;
    if (tipoComando_ == u"L") {
        if (r.codigo != 0)
            return termina(r.codigo);
        const Pagina pagina = LeDonosDigitais(r.dados);
        if (pagina.vazia)
            return termina(r.codigo);
        mmRetorno_ << pagina.linhas;
        itensLista_ += pagina.avanco;
        // A clock that never sends its empty page would keep the chain going for ever.
        if (itensLista_ > totalDigitais_ + 50)
            throw ErroSistema(QStringLiteral("O equipamento listou mais digitais do que informou (%1).")
                                  .arg(totalDigitais_));
        return RequisicaoDonosDigitais(itensLista_);
    }
    // The parser follows the type of the request. The "T" and "Q" forms count only for profiles
    // that read finger by finger, and "Q" is read whatever the code.
    if (r.codigo == 0 && tipoComando_ == u"D")
        mmRetorno_ = LeDigitais(r.dados);
    else if (r.codigo == 0 && porDedo && tipoComando_ == u"T")
        mmRetorno_ = QStringList{LeDigitalPorDedo(r.dados)};
    else if (porDedo && tipoComando_ == u"Q")
        mmRetorno_ = LeQuantidadeDedos(r.dados);
    return termina(r.codigo);
}

// Needs a positive clock id and an open database, because the key check and the collection both
// depend on that clock's rows.
void DriverHexa::exigeColetor() const
{
    if (idColetor_ <= 0 || !banco_.isOpen())
        throw ErroSistema(QStringLiteral("O equipamento não foi identificado no banco de dados."));
}

// Gives an empty text when the clock has no settings row, which layout takes as the 1510 form.
QString DriverHexa::versaoProduto() const
{
    QSqlQuery q = consulta(
        banco_, QStringLiteral("select versao_produto from tbconfighexa where idcoletor = :pidcoletor"),
        idColetor_, QStringLiteral("Lendo a versão do equipamento"));
    return q.next() ? q.value(0).toString() : QString();
}

// Compares the clock's key with the fingerprint registered for it. The first key seen is
// registered and accepted; after that a different one is refused until the stored value is
// cleared.
std::optional<QString> DriverHexa::verificaChave(const ChavePublica& chave)
{
    exigeColetor();
    const QString impressao = chave.impressaoDigital();
    QSqlQuery q = consulta(
        banco_, QStringLiteral("select chave_publica from tbconfighexa where idcoletor = :pidcoletor"),
        idColetor_, QStringLiteral("Lendo a chave pública registrada"));
    // Whether the row exists is kept apart from its value, because an empty key in an existing row
    // needs an update and a missing row an insert.
    const bool temLinha = q.next();
    const QString registrada = temLinha ? q.value(0).toString().trimmed() : QString();
    if (registrada == impressao)
        return std::nullopt;
    // Only a value with the fingerprint prefix counts as registered; an empty or otherwise formed
    // one is replaced below.
    if (registrada.startsWith(PrefixoImpressao))
        return QStringLiteral(
            "A chave pública do equipamento não é a registrada para ele. Se o equipamento foi "
            "substituído, limpe a chave pública nas configurações do equipamento e tente "
            "novamente.");
    consulta(
        banco_,
        temLinha
            ? QStringLiteral("update tbconfighexa set chave_publica = :pchave where idcoletor = :pidcoletor")
            : QStringLiteral(
                  "insert into tbconfighexa (idcoletor, chave_publica) values (:pidcoletor, :pchave)"),
        idColetor_, QStringLiteral("Registrando a chave pública do equipamento"), impressao);
    log_.GravaLog(QStringLiteral("Chave pública registrada: ") + impressao);
    return std::nullopt;
}
