#pragma once

#include "platform/kernel7x/Kernel7xTipos.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// How a simulated clock fails on demand.
enum class Falha7x
{
    Nenhuma,
    Inacessivel, // the link does not answer
    Recusa       // the clock answers and refuses
};

// A template held by a simulated clock.
struct DigitalRelogio7x
{
    quint32 dono = 0;
    int dedo = 0;
    int numero = 0;
    QByteArray corpo;
};

// The memory of one simulated 7X clock. Tests seed and inspect its members directly.
// Every punch, employer, employee and time change is also written to the clock's AFD
// (Portaria 1510 layout) with the next NSR, as a REP does.
class Relogio7xSimulado
{
public:
    explicit Relogio7xSimulado(const QString& numeroRep);

    // `operacao` empty: every exchange with the clock fails; else only that operation
    // (also an operation that does not reach the clock, such as queueing). `vezes` -1
    // keeps the failure; n > 0 fails the next n calls.
    void defineFalha(Falha7x falha, const QString& operacao = {}, int vezes = -1);
    // The failure due for one call, counted as used.
    Falha7x consomeFalha(const QString& operacao, bool alcancaRelogio);

    // Clock time, kept as a distance from the computer's time.
    QDateTime agora(const QDateTime& sistema) const;
    void acertaHora(const QDateTime& novaHora, const QDateTime& sistema);

    void marca(const QString& matricula, const QDateTime& quando); // collectable punch
    SRegistro marcaOnline(const QString& matricula, const QDateTime& quando);
    bool gravaEmpregador(const SEmpregador& novo, const QDateTime& quando);
    bool gravaColaborador(const SUsuarioEquipamento& colaborador, const QDateTime& quando);
    // Stores a template under the finger given, or the lowest free one when none is.
    bool gravaDigital(quint32 dono, std::optional<int> dedo, const QByteArray& corpo);
    int excluiDigitais(quint32 dono);
    bool gravaFormatacao(const SFormatacao& nova);

    // The whole AFD file (header, records from `desde` on, trailer) without line ends.
    QList<QByteArray> arquivoAfd(const std::optional<QDateTime>& desde, const QDateTime& geracao) const;

    QString numeroRep;  // 17 digits
    int velocidade = 0; // serial speed the clock talks at; 0 answers at any speed
    int tamanhoPacote = 100;
    SConfiguracao configuracao;
    SConfigBiometria biometria;
    SFormatacao formatacao;
    std::optional<SEmpregador> empregador;
    QList<SUsuarioEquipamento> colaboradores; // by PIS
    QList<DigitalRelogio7x> digitais;
    QList<QDate> feriados;
    QList<SAcionamento> acionamentos;
    QList<SItemAcesso> listaAcesso;
    SMsgPadrao msgPadrao;
    QList<SMsgEspecifica> msgEspecificas;
    bool horarioVerao = false;
    QDateTime inicioVerao;
    QDateTime fimVerao;
    QList<QByteArray> afd;      // AFD records, NSR 1 first
    QList<SRegistro> pendentes; // punches not yet collected
    QList<SRegistro> coletados; // punches deleted by packet collections
    QList<int> bips;            // kinds signalled
    QList<SResposta> respostas; // answers to on-line punches

private:
    struct RegraFalha
    {
        Falha7x falha = Falha7x::Nenhuma;
        int vezes = -1;
    };

    QByteArray proximoNsr() const;
    QString pisDe(const QString& matricula) const;
    qsizetype posicaoColaborador(const QString& pis) const;

    QHash<QString, RegraFalha> falhas_;
    qint64 desvioMs_ = 0;
    int ultimoNumeroDigital_ = 0;
};
