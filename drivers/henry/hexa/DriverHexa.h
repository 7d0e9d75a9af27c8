#pragma once

#include "drivers/afd/ColetaAFD.h"
#include "drivers/afd/RegistrosPendentes.h"
#include "drivers/afd/RodadaColeta.h"
#include "drivers/henry/hexa/LogHexa.h"
#include "drivers/henry/hexa/SessaoHexa.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <optional>

class IniFile;

// What sets the drivers of the Hexa family apart (Hexa, SF Advance, Morvenza).
struct PerfilHexa
{
    QString titulo = QStringLiteral("Comunicação com REP Hexa");
    QString arquivoLog = QStringLiteral("loghexa.txt");
    bool logaBytes = true;             // byte by byte log of what arrives, with [CONFIG] debugcom
    int registrosPorLotePadrao = 10;   // without [COMUNICA] NUMREGISTROHEXA
    std::optional<int> respostaFixaMs; // a reply interval of its own; [COMUNICA] timeoutrecepcao is not read
    bool fechaAposFalha = false;       // a step that ends with a code other than 0 closes the connection
    int pausaAposFalhaMs = 1000;       // and then waits this long
    bool leDigitaisPorDedo = true;     // RD with the letters T and Q
    bool layoutPorVersao = true; // AFD in the 671 layout when tbconfighexa.versao_produto starts with "3"
    QString janelaConfiguracao = QStringLiteral("Configurações Hexa"); // shows the clock's REP number
};

// The operations of a Hexa-family clock over its secure session. A step runs the
// request in Globais::DadosComando (a whole request text, "01+RH+00") and the chain
// that its reply starts, read as TipoComando says ("R" collection, "U" users, "D"
// template owners or one employee's templates, "T" one per-finger template, "Q" the
// number of fingers, "E" result only), and ends with CodigoRetorno and TextoRetorno;
// reply lines are in mmRetorno. A collection asks what RodadaColeta says (batches of
// RegistrosPorLote from the first NSR not stored nor decided; a new connection and login
// first where it says so), hands it each reply and whether its request was resent, and
// stores the records it gives; it writes the AFD file the collection window asked for,
// reading the REP number and the product version from the clock (RC "NR_REP" and
// "VERSAO_PRODUTO", kept in tbconfighexa) when the window knows no number. A run the clock
// stops answering (in any step, the REP number's too) writes the file of what is stored
// and ends with the run's message: what it stored, where the next one goes on. One that
// meets another clock's records stores nothing and writes no file. The connection and the
// login outlive any other step.
class DriverHexa : public QObject
{
    Q_OBJECT
public:
    explicit DriverHexa(PerfilHexa perfil = {}, QObject* parent = nullptr);

    const PerfilHexa& perfil() const { return perfil_; }
    SessaoHexa& sessao() { return sessao_; }
    LogHexa& log() { return log_; }
    const LogHexa& log() const { return log_; }

    // [COMUNICA] timeoutrecepcao (unless the profile fixes the interval; a value below 1
    // keeps the default) and NUMREGISTROHEXA (empty or missing keeps the profile's
    // default; a value that is not a number from 1 to MaximoRegistrosPorLote refuses
    // the next collection with a message naming it).
    void LeSistemaIni(const IniFile& ini);
    void ConfiguraConexao(const QString& host, int porta, const QString& login, const QString& senha);
    // The clock served (its tbcoletor.idcoletor) and the connection of its rows. Its
    // public key is pinned in tbconfighexa.chave_publica on first use.
    void DefineColetor(int idColetor, const QSqlDatabase& banco);
    int IdColetor() const { return idColetor_; }
    // What the AFD collection window hands over for the file of a collection.
    void DefineColeta(const ColetaAFD& coleta) { coleta_ = coleta; }
    // The clock of the collection time and of the AFD header (tests fix it).
    void defineRelogio(std::function<QDateTime()> agora) { agora_ = std::move(agora); }

    int RegistrosPorLote() const { return registrosPorLote_; }
    const QString& TipoComando() const { return tipoComando_; }
    void setTipoComando(const QString& letra) { tipoComando_ = letra; }

    // One step.
    void Executa();

    const Retorno& retorno() const { return sessao_.retorno(); }
    int CodigoRetorno() const { return sessao_.CodigoRetorno(); }
    const QString& TextoRetorno() const { return sessao_.TextoRetorno(); }
    const QStringList& mmRetorno() const { return mmRetorno_; }
    // The notices of the records refused and the NSRs recorded as skipped in this step.
    const QStringList& avisos() const { return avisos_; }
    int UsuariosLidos() const { return usuariosLidos_; }
    int TotalUsuarios() const { return totalUsuarios_; }
    int ItensLista() const { return itensLista_; }
    int TotalDigitais() const { return totalDigitais_; }
    // The first NSR not stored nor decided, where the collection goes on.
    int ProximoNSR() const { return rodada_ ? rodada_->lugar() : 0; }
    int UltimoNSR() const { return ultimoNsr_; }

    // Records one RR reply may carry: a frame holds at most 65535 bytes, and a thousand
    // 671 punches already take 52000.
    static constexpr int MaximoRegistrosPorLote = 1000;

signals:
    void status(const QString& texto);
    // The items of a chain (records, users); a maximum of 0 hides the bar.
    void progresso(int posicao, int maximo);

private:
    using Proximo = std::optional<QString>; // the next request of a chain

    Proximo trata(const Hexa::RespostaHexa& r);
    Proximo termina(int codigo);
    Proximo trataListaRetorno(const Hexa::RespostaHexa& r, const QString& prefixo);
    Proximo trataConfiguracoes(const Hexa::RespostaHexa& r);
    Proximo trataStatus(const Hexa::RespostaHexa& r);
    Proximo trataRegistros(const Hexa::RespostaHexa& r);
    Proximo trataUsuarios(const Hexa::RespostaHexa& r);
    Proximo trataDigitais(const Hexa::RespostaHexa& r);
    Proximo proximoLote();
    Proximo concluiColeta();
    Proximo trataNumeroREP(const Hexa::RespostaHexa& r);
    // The file in the layout of the clock's product version: `versaoLida` from the clock,
    // or when empty the one stored in tbconfighexa.
    Proximo gravaArquivo(const QString& versaoLida = {});
    LayoutAFD layout(const QString& versao) const;
    // A collection the step ended before its end: the run's message, and the file of what
    // is stored.
    void terminaColetaIncompleta();
    // Stores the records received.
    void gravaPendentes();
    void exigeColetor() const;
    QString versaoProduto() const;
    std::optional<QString> verificaChave(const Hexa::ChavePublica& chave);
    // The reply's data as the log shows it; empty while the log is off.
    QString dadosParaLog(const Hexa::RespostaHexa& r) const;
    void encerraPasso();

    PerfilHexa perfil_;
    LogHexa log_;
    SessaoHexa sessao_;
    int idColetor_ = 0;
    QSqlDatabase banco_;
    std::optional<ColetaAFD> coleta_;
    std::function<QDateTime()> agora_ = [] { return QDateTime::currentDateTime(); };
    int registrosPorLote_;
    QString loteInvalido_; // why NUMREGISTROHEXA cannot be used; empty when it can
    QString tipoComando_;
    QStringList mmRetorno_;
    QStringList avisos_;
    int usuariosLidos_ = 0;
    int totalUsuarios_ = 0;
    int itensLista_ = 0;
    int totalDigitais_ = 0;
    int ultimoNsr_ = 0;
    int inicioColeta_ = 0; // first place of the collection
    std::optional<RodadaColeta> rodada_; // the collection running or last run
    bool pediuNumeroREP_ = false; // the RC in flight asks the REP number of a collection
    bool renova_ = false;         // the next request goes on a new connection
    // Of the step running; a chain that stops early stores what it gathered.
    std::optional<RegistrosPendentes> pendentes_;
};
