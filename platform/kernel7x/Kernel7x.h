#pragma once

#include "platform/kernel7x/Kernel7xTipos.h"

#include <QByteArray>
#include <QObject>

// The 7X clock component. One object holds the links of every registered clock; every
// later call names its clock by the device index the registration gave and returns
// whether it succeeded. Lists are read by a receive, then read-next until false, and sent
// by one add per item, then a send (the adds stay queued until that send, whatever its
// result). Events are raised through the event loop of the thread that owns the object;
// their pThreadIndex is the device index.
class Kernel7x : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString LeVersao() = 0;

    virtual bool RegistraEquipamento(const SComConfig& conexao, int& indice) = 0;
    virtual bool RemoveEquipamento(int indice) = 0;
    // Releases the USB links so that their clocks can be unplugged.
    virtual bool DesativaUSB() = 0;

    virtual bool LeQtdeRegistros(int indice, int& quantidade) = 0;
    virtual bool DetectaVelocidade(int indice, int& velocidade) = 0;
    virtual bool DefineVelocidade(int indice, int velocidade) = 0;
    // Kind 0 "Liberado", 1 "Negado".
    virtual bool EnviaBip(int indice, int tipo) = 0;

    // Punches not yet collected, packet by packet; the packet just read is deleted by
    // ApagaPacote; RecuperaRegistros makes the deleted punches collectable again.
    virtual bool RecebePacote(int indice) = 0;
    virtual bool LeProximoRegistro(int indice, SRegistro& registro) = 0;
    virtual bool ApagaPacote(int indice) = 0;
    virtual bool RecuperaRegistros(int indice) = 0;

    // Start the download of the clock's AFD into the file and return at once; progress
    // comes as OnProgresso and the end as OnColetaEventos.
    virtual bool RecebeAFD(int indice, const QString& caminho) = 0;
    virtual bool RecebeAFDPorData(int indice, const QString& caminho, const SEmpregador& empregador,
                                  const QDateTime& inicio) = 0;

    // The punch announced by OnRegistro, and the answer to it.
    virtual bool LeRegistroOnline(int pThreadIndex, SRegistro& registro) = 0;
    virtual bool EnviaResposta(int pThreadIndex, const SResposta& resposta) = 0;

    // Open and close a batch of employee sends, template deletions or access-list changes.
    virtual bool IniciaAtualizacao(int indice) = 0;
    virtual bool FinalizaAtualizacao(int indice) = 0;

    virtual bool EnviaColaborador(int indice, const SUsuarioEquipamento& colaborador) = 0;
    virtual bool RecebeColaboradores(int indice) = 0;
    virtual bool LeProximoColaborador(int indice, SUsuarioEquipamento& colaborador) = 0;

    // Template identifier of kind 3 for a matricula (at most 20 digits) and a finger
    // index 0 to 9: the matricula left-padded with "0" to 20 characters, then the finger;
    // characters 13 to 20 are the owner part. A later EnviaDigital for that owner stores
    // its template under that finger.
    virtual bool MontaIdDigital(int tipo, const QString& matricula, int dedo, QString& id) = 0;
    // True when the clock holds the template of the identifier (an owner part alone: any
    // template of that owner).
    virtual bool ExisteDigital(int indice, const QString& id) = 0;
    // Deletes every template of the identifier's owner; `modo` -1 before a replacement,
    // 0 for a plain deletion.
    virtual bool ExcluiDigital(int indice, const QString& id, int modo) = 0;
    virtual bool EnviaDigital(int indice, const QByteArray& digital) = 0;
    virtual bool CancelaEnvio(int indice) = 0;
    virtual bool RecebeUsuariosBio(int indice) = 0;
    virtual bool LeProximoUsuarioBio(int indice, SUsuarioBioEx& usuario) = 0;
    virtual bool RecebeDigital(int indice, int numeroDigital, QByteArray& digital) = 0;

    virtual bool EnviaDataHora(int indice, const QDateTime& dataHora) = 0;
    virtual bool EnviaDataHoraVerao(int indice, const SDataHora& dataHora) = 0;
    virtual bool RecebeDataHora(int indice, SDataHora& dataHora) = 0;

    virtual bool EnviaEmpregador(int indice, const SEmpregador& empregador) = 0;
    virtual bool RecebeEmpregador(int indice, SEmpregador& empregador) = 0;

    virtual bool EnviaConfiguracoes(int indice, const SConfiguracao& configuracao) = 0;
    virtual bool RecebeConfiguracoes(int indice, SConfiguracao& configuracao) = 0;
    virtual bool RecebeConfigBiometria(int indice, SConfigBiometria& biometria) = 0;

    virtual bool EnviaFormatacao(int indice, const SFormatacao& formatacao) = 0;
    virtual bool RecebeFormatacao(int indice, SFormatacao& formatacao) = 0;

    virtual bool AdicionaAcionamento(int indice, const SAcionamento& acionamento) = 0;
    virtual bool EnviaAcionamentos(int indice) = 0;
    virtual bool RecebeAcionamentos(int indice) = 0;
    virtual bool LeProximoAcionamento(int indice, SAcionamento& acionamento) = 0;

    virtual bool EnviaMsgPadrao(int indice, const SMsgPadrao& mensagens) = 0;
    virtual bool RecebeMsgPadrao(int indice, SMsgPadrao& mensagens) = 0;
    virtual bool AdicionaMsgEspecifica(int indice, const SMsgEspecifica& mensagem) = 0;
    virtual bool EnviaMsgEspecificas(int indice) = 0;

    virtual bool AdicionaFeriado(int indice, const QDate& dia) = 0;
    virtual bool EnviaFeriados(int indice) = 0;
    virtual bool RecebeFeriados(int indice) = 0;
    virtual bool LeProximoFeriado(int indice, QDate& dia) = 0;

    virtual bool AdicionaItemAcesso(int indice, const SItemAcesso& item) = 0;
    virtual bool EnviaListaAcesso(int indice) = 0;
    virtual bool RecebeListaAcesso(int indice) = 0;
    virtual bool LeProximoItemAcesso(int indice, SItemAcesso& item) = 0;

signals:
    void OnRegistro(int pThreadIndex);
    void OnProgresso(int pThreadIndex, int pByte, int pByteMax, int pBuffer, int pBufferMax);
    void OnExistOff(int pThreadIndex, int pQtRegs, int pNumRel);
    void OnColetaEventos(int pThreadIndex, bool pResultado, int pQtdeEventosColetados,
                         const QString& pPathAFD);
};
