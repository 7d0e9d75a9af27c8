#pragma once

#include "platform/kernel7x/Kernel7x.h"
#include "platform/kernel7x/Relogio7xSimulado.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The 7X component as it runs here: every link reaches a simulated clock kept in memory
// (one clock per address, so a link registered again finds the same clock). A device
// index is the lowest one free. A link without address or port, a USB link after
// DesativaUSB and a serial link at another speed than the clock's do not answer.
// Failures on demand come from the clock (Relogio7xSimulado::defineFalha); a refused AFD
// download starts and ends with a false OnColetaEventos.
class Kernel7xSimulado final : public Kernel7x
{
    Q_OBJECT

public:
    explicit Kernel7xSimulado(QObject* pai = nullptr);
    ~Kernel7xSimulado() override;

    void defineVersao(const QString& versao) { versao_ = versao; }
    // Source of the computer's time (tests fix it).
    void defineFonteHora(std::function<QDateTime()> fonte) { fonteHora_ = std::move(fonte); }
    // AFD lines per progress event of a download.
    void defineLinhasPorBloco(int linhas) { linhasPorBloco_ = std::max(1, linhas); }

    // The clock a link reaches, made on first use.
    Relogio7xSimulado& relogio(const SComConfig& conexao);
    // The clock of a registered device; nullptr when the index is not registered.
    Relogio7xSimulado* relogio(int indice);
    // A punch at the clock's time delivered on line: raises OnRegistro.
    bool marcaOnline(int indice, const QString& matricula);
    // The clock reports punches waiting for collection: raises OnExistOff.
    bool avisaRegistrosOff(int indice);
    // Every call made, in order, as "Operacao(indice)".
    const QStringList& chamadas() const { return chamadas_; }

    QString LeVersao() override;
    bool RegistraEquipamento(const SComConfig& conexao, int& indice) override;
    bool RemoveEquipamento(int indice) override;
    bool DesativaUSB() override;
    bool LeQtdeRegistros(int indice, int& quantidade) override;
    bool DetectaVelocidade(int indice, int& velocidade) override;
    bool DefineVelocidade(int indice, int velocidade) override;
    bool EnviaBip(int indice, int tipo) override;
    bool RecebePacote(int indice) override;
    bool LeProximoRegistro(int indice, SRegistro& registro) override;
    bool ApagaPacote(int indice) override;
    bool RecuperaRegistros(int indice) override;
    bool RecebeAFD(int indice, const QString& caminho) override;
    bool RecebeAFDPorData(int indice, const QString& caminho, const SEmpregador& empregador,
                          const QDateTime& inicio) override;
    bool LeRegistroOnline(int pThreadIndex, SRegistro& registro) override;
    bool EnviaResposta(int pThreadIndex, const SResposta& resposta) override;
    bool IniciaAtualizacao(int indice) override;
    bool FinalizaAtualizacao(int indice) override;
    bool EnviaColaborador(int indice, const SUsuarioEquipamento& colaborador) override;
    bool RecebeColaboradores(int indice) override;
    bool LeProximoColaborador(int indice, SUsuarioEquipamento& colaborador) override;
    bool MontaIdDigital(int tipo, const QString& matricula, int dedo, QString& id) override;
    bool ExisteDigital(int indice, const QString& id) override;
    bool ExcluiDigital(int indice, const QString& id, int modo) override;
    bool EnviaDigital(int indice, const QByteArray& digital) override;
    bool CancelaEnvio(int indice) override;
    bool RecebeUsuariosBio(int indice) override;
    bool LeProximoUsuarioBio(int indice, SUsuarioBioEx& usuario) override;
    bool RecebeDigital(int indice, int numeroDigital, QByteArray& digital) override;
    bool EnviaDataHora(int indice, const QDateTime& dataHora) override;
    bool EnviaDataHoraVerao(int indice, const SDataHora& dataHora) override;
    bool RecebeDataHora(int indice, SDataHora& dataHora) override;
    bool EnviaEmpregador(int indice, const SEmpregador& empregador) override;
    bool RecebeEmpregador(int indice, SEmpregador& empregador) override;
    bool EnviaConfiguracoes(int indice, const SConfiguracao& configuracao) override;
    bool RecebeConfiguracoes(int indice, SConfiguracao& configuracao) override;
    bool RecebeConfigBiometria(int indice, SConfigBiometria& biometria) override;
    bool EnviaFormatacao(int indice, const SFormatacao& formatacao) override;
    bool RecebeFormatacao(int indice, SFormatacao& formatacao) override;
    bool AdicionaAcionamento(int indice, const SAcionamento& acionamento) override;
    bool EnviaAcionamentos(int indice) override;
    bool RecebeAcionamentos(int indice) override;
    bool LeProximoAcionamento(int indice, SAcionamento& acionamento) override;
    bool EnviaMsgPadrao(int indice, const SMsgPadrao& mensagens) override;
    bool RecebeMsgPadrao(int indice, SMsgPadrao& mensagens) override;
    bool AdicionaMsgEspecifica(int indice, const SMsgEspecifica& mensagem) override;
    bool EnviaMsgEspecificas(int indice) override;
    bool AdicionaFeriado(int indice, const QDate& dia) override;
    bool EnviaFeriados(int indice) override;
    bool RecebeFeriados(int indice) override;
    bool LeProximoFeriado(int indice, QDate& dia) override;
    bool AdicionaItemAcesso(int indice, const SItemAcesso& item) override;
    bool EnviaListaAcesso(int indice) override;
    bool RecebeListaAcesso(int indice) override;
    bool LeProximoItemAcesso(int indice, SItemAcesso& item) override;

private:
    struct Dispositivo;
    struct Download;

    QDateTime agora() const { return fonteHora_(); }
    QDateTime horaDoRelogio(const Dispositivo& dispositivo) const;
    bool responde(const Dispositivo& dispositivo, bool exigeVelocidade) const;
    // Records the call and finds the device; `falha` tells whether the call must fail.
    // A call that reaches the clock fails when the link does not answer.
    Dispositivo* verifica(const char* operacao, int indice, bool alcancaRelogio, Falha7x& falha,
                          bool exigeVelocidade = true);
    Dispositivo* troca(const char* operacao, int indice); // nullptr when the call fails
    Dispositivo* local(const char* operacao, int indice); // a call kept in the component
    bool iniciaDownload(const char* operacao, int indice, const QString& caminho,
                        const std::optional<QDateTime>& desde);
    void continuaDownload(const std::shared_ptr<Download>& download);

    template <class T, class Fila> bool adiciona(const char* operacao, int indice, Fila fila, const T& item);
    template <class Fila, class Lista> bool envia(const char* operacao, int indice, Fila fila, Lista lista);
    template <class Leitura, class Lista>
    bool recebe(const char* operacao, int indice, Leitura leitura, Lista lista);
    template <class T> bool leValor(const char* operacao, int indice, T Relogio7xSimulado::*valor, T& saida);
    template <class T, class Leitura>
    bool leProximo(const char* operacao, int indice, Leitura leitura, T& item);

    struct DigitalPendente
    {
        quint32 dono = 0;
        int dedo = 0;
    };

    QString versao_ = QStringLiteral("7.2.0.47");
    std::function<QDateTime()> fonteHora_ = [] { return QDateTime::currentDateTime(); };
    int linhasPorBloco_ = 200;
    std::map<QString, std::unique_ptr<Relogio7xSimulado>> relogios_;
    std::map<int, std::unique_ptr<Dispositivo>> dispositivos_;
    quint64 ultimoRegistro_ = 0;
    std::optional<DigitalPendente> digitalPendente_;
    QStringList chamadas_;
};
