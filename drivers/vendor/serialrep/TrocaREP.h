#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

// The serial line to a REP: every command goes after the handshake "#", and only once
// the clock has answered it with a lone "!" (a "!" with more bytes in the same burst
// sends nothing). Bytes are read on readyRead and gathered by the state that awaits
// them. The time-out expires every `intervaloMs` of silence: a burst of more than one
// byte starts the count anew; a step that repeats is asked again from the handshake at
// each of the first five expiries; the sixth ends the exchange (`semResposta`), as does
// an expiry after the fifth repetition of one step. However the bytes come, a step ends
// the same way at its total deadline, past `MaximoBytesPasso` bytes, and when a reply
// outgrows its form (a work-memory line longer than `TamanhoLinhaMT`, a cache longer
// than its size). Each byte is looked at once.
class TrocaREP : public QObject
{
    Q_OBJECT
public:
    // What the line waits for; the numbers are the clock's own states.
    enum class Estado
    {
        Nenhum = 0,
        Status = 1,
        DataHora = 2,
        Funcionario = 3,
        IniciaMT = 4,
        LeituraMT = 5,
        Empregador = 6,
        ColetaInicio = 7,
        Bloco = 12,
        StatusCache = 13,
        Cache = 14,
        Aperto = 16, // the "!" of the handshake
        Ajuste = 18,
        IniciaMemoria = 19,
        LeEmpregador = 20,
    };
    Q_ENUM(Estado)

    static constexpr int Expiracoes = 6;
    static constexpr qsizetype TamanhoBuffer = 514;
    static constexpr qsizetype TamanhoLinhaMT = 1024;
    static constexpr qint64 MaximoBytesPasso = qint64(8) << 20;
    // The time-out of the exchanges created from now on (5000 ms).
    static int& IntervaloPadraoMs();
    // The total deadline of a step, repetitions included, for the exchanges created from
    // now on (300000 ms).
    static int& PrazoPassoPadraoMs();

    explicit TrocaREP(QObject* parent = nullptr);

    // Opens the device at 115200 baud, 8 data bits, no parity, 1 stop bit, no flow
    // control. False with the port's error text.
    bool abre(const QString& dispositivo, QString& erro);
    void fecha();

    // A new step: empties the reception, shows the step's caption, sends "#" and awaits
    // the "!". Starts the time-out when it is not running. `repete`: the first five
    // expiries ask the step again.
    void inicia(Estado estado, const QByteArray& comando, bool repete);
    // The cache text is complete at this size or at this size + 2.
    void defineTamanhoCache(int tamanho) { tamanhoCache_ = tamanho; }
    // Stops the time-out and zeroes its count; later bytes are read and dropped.
    void encerra();
    Estado estado() const { return estado_; }
    int intervaloMs() const { return timeout_.interval(); }

    // The caption of a state, as the command line shows it.
    static QString Legenda(Estado estado);

signals:
    void legenda(const QString& texto);  // the step, for the command line
    void situacao(const QString& texto); // what the line is doing, for the status line
    // A complete reply of a state: 3 bytes, a status block or the employer block.
    void resposta(TrocaREP::Estado estado, const QByteArray& bytes);
    void linhaMT(const QByteArray& linha);
    void fimMT();
    void bloco(const QByteArray& memoria); // 512 bytes whose sum matches
    void blocoInvalido();
    void cache(const QByteArray& texto);
    void semResposta();

private:
    void aoLer();
    void aoExpirar();
    void aperta();
    void envia();
    void recebe(char byte);
    void avaliaBuffer();
    void desiste(const QString& motivo);

    QSerialPort porta_;
    QTimer timeout_;
    QTimer envio_; // the 10 ms before a command goes
    QTimer prazo_; // the step's total deadline
    qint64 bytesPasso_ = 0;
    int tentativas_ = 0;
    Estado estado_ = Estado::Nenhum;
    Estado estadoComando_ = Estado::Nenhum;
    Estado passo_ = Estado::Nenhum; // the step a repetition asks again
    QByteArray comando_;
    bool repete_ = false;
    int repeticoes_ = 0; // of the step in progress
    QByteArray buffer_;  // reception buffer, at most TamanhoBuffer bytes
    qsizetype recebidos_ = 0;
    QByteArray memoria_;
    QByteArray linha_;
    bool linhaTemCR_ = false;
    bool linhaTemLF_ = false;
    QByteArray cache_;
    int tamanhoCache_ = 0;
};
