#pragma once

#include "drivers/vendor/controlid671/RespostaControlid671.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QWidget;

// The requests to a Control iD 671 clock: each builds its URL and body, posts it through
// one EnviaPost (one connection, one trust decision for the session) and applies its
// answer rule. Every URL but the login's ends with the session; the calls that take it as
// an argument get it from their caller (Sessao after the login). Synchronous. The session,
// login and password never go to a log or a message.
class OperacoesID671
{
public:
    OperacoesID671();
    virtual ~OperacoesID671();
    OperacoesID671(const OperacoesID671&) = delete;
    OperacoesID671& operator=(const OperacoesID671&) = delete;

    static constexpr int PortaHttps = 443;

    // The clock's address as its URLs carry it: the address alone when the port is the
    // HTTPS one or none (0), else "address:port".
    static QString Endereco(const QString& ip, int porta);

    QString Sessao;  // from the last successful login
    QString URLBase; // "https://" + the clock's address + "/"

    // The SHA-256 of the clock's certificate confirmed by the operator (empty: none).
    void DefineCertificado(const QString& impressao);
    // The time of a request, and the longest silence inside the AFD answer.
    void DefineTempo(int milissegundos);
    // The time the AFD answer may take while its bytes keep coming.
    void DefineTempoAFD(int milissegundos);
    // The control that takes the operator's input while a request waits.
    void DefineControleCancelamento(QWidget* controle);
    // Ends the request in progress; this session sends nothing more.
    void Cancela();
    // The next request goes over a new connection (the session stays).
    void RenovaConexao();

    TRespostaControlid671 AbreConexao(const QString& ip, const QString& login, const QString& senha);
    TRespostaControlid671 EnviaColaboradores(const QByteArray& usuarios, const QString& sessao);
    TRespostaControlid671 AtualizaColaboradores(const QByteArray& usuarios, const QString& sessao);
    TRespostaControlid671 ExcluiColaboradores(const QString& sessao, qint64 id);
    TRespostaControlid671 RecebeColaboradores(int deslocamento);
    TRespostaControlid671 ContaColaboradores(const QString& sessao);
    TRespostaControlid671 VerificaSessao();
    TRespostaControlid671 RecebeEmpregador();
    TRespostaControlid671 EnviaEmpregador(const QByteArray& empresa, const QString& sessao);
    TRespostaControlid671 EnviaDataHora(const QByteArray& corpo, const QString& sessao);
    TRespostaControlid671 RecebeDataHora();
    TRespostaControlid671 LeInfoSistema();
    TRespostaControlid671 LeInfoREP();
    // From the NSR given (as a number; none when empty); a text that is not a number
    // fails before anything is sent.
    TRespostaControlid671 RecebeAFD(const QString& nsrInicial, const QString& sessao);

    // One user object of the add and update calls; "templates" holds the non-empty
    // templates, template 1 first, and is left out when both are empty.
    static QByteArray MontaColaboradorJSON(bool usaCpf, const QString& nome, qint64 documento, qint64 cartao,
                                           const QString& barras, qint64 codigo, const QString& senha,
                                           bool administrador, const QString& template1,
                                           const QString& template2);

protected:
    // Shows what the driver is doing; the window paints it.
    virtual void MostraStatus(const QString& texto);
    // Called after a successful login.
    virtual void LoginFeito();

private:
    RespostaPost posta(const QString& endpoint, const QString& sessao, const QByteArray& corpo,
                       EnviaPost::Duracao duracao = EnviaPost::Duracao::Curta);

    std::unique_ptr<EnviaPost> post_;
};
