#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

// A serial-line REP on a pseudo-terminal: the driver opens `dispositivo()`, the fake
// answers on the other side in the test's own event loop. "#" gets "!", then each
// command is answered from the memory; failures are given on demand; every byte
// received is kept.
class RelogioSerialFake : public QObject
{
    Q_OBJECT
public:
    enum class Falha
    {
        Silencio,       // "#" gets no answer
        ApertoComExtra, // "#" gets "!" and two more bytes in the same write
        SomaErrada,     // a memory block goes with a wrong sum
        MR,             // "CLK", "FU" or "EM" answered "!MR"
        ME,             // ... "!ME"
        MT,             // ... "!MT"
        Excesso,        // "TCM" answered with 600 bytes
        Interminavel,   // "LMT" answered by work-memory lines every 5 ms, never "!OK"
        LinhaSemFim,    // "LMT" answered by 5000 bytes without CR LF
    };
    static constexpr int Sempre = -1;

    struct Memoria
    {
        QDateTime relogio{QDate(2025, 1, 14), QTime(15, 30, 0)};
        QByteArray nsr = "000000123";
        QByteArray serie = "00004000000000123";
        quint16 bateria = 0x0BB8;
        bool statusLongo = false; // a 52-byte status block in place of 50 bytes
        // The employer block's fields at their full widths: '1' CNPJ, another byte CPF.
        char tipoEmpregador = '1';
        QByteArray razaoSocial = QByteArray("EMPRESA SERIAL LTDA;").leftJustified(150, ' ');
        QByteArray cpfCnpj = "12345678000195";
        QByteArray cei = "000000000000";
        QByteArray local = QByteArray("RUA DO RELOGIO 10;").leftJustified(100, ' ');
        QList<QByteArray> listaMT; // work-memory lines, without CR LF
        QByteArray mrp;            // punch memory, read in 512-byte blocks
        quint32 enderecoFinal = 0;
        QByteArray cache;
        bool cacheComFim = false; // the cache goes with 2 more bytes, CR LF
    };

    struct Comando
    {
        QByteArray bytes;
        bool somaOk = true; // payload commands: the last 4 characters match the payload's sum
    };

    explicit RelogioSerialFake(QObject* parent = nullptr);
    ~RelogioSerialFake() override;

    QString dispositivo() const { return dispositivo_; }
    Memoria memoria;

    // The failure on its next `vezes` occasions (Sempre: on every one).
    void falha(Falha falha, int vezes = 1);
    void limpaFalhas() { falhas_.clear(); }

    const QByteArray& recebidos() const { return recebidos_; }
    const QList<Comando>& comandos() const { return comandos_; }
    // The addresses of the "MRP" commands, in order.
    QList<quint32> enderecosPedidos() const;
    // Payloads of the "FU" commands, action letter first.
    const QList<QByteArray>& funcionarios() const { return funcionarios_; }

    // The 16-bit sum of a block's 512 bytes.
    static quint16 SomaBloco(const QByteArray& bloco);

private:
    void le();
    void trata(char byte);
    void tentaComando();
    void responde(const QByteArray& comando);
    void escreve(const QByteArray& bytes);
    bool consome(Falha falha);
    void jorra();
    QByteArray blocoStatus() const;
    QByteArray blocoEmpregador() const;
    QByteArray blocoMemoria(quint32 endereco);

    int mestre_ = -1;
    int escravo_ = -1;
    QString dispositivo_;
    QSocketNotifier* notificador_ = nullptr;
    QTimer* fluxo_ = nullptr;
    bool aguardaComando_ = false;
    QByteArray pendente_;
    QByteArray recebidos_;
    QList<Comando> comandos_;
    QList<QByteArray> funcionarios_;
    QMap<Falha, int> falhas_;
};
