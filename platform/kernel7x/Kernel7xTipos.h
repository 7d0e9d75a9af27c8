#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <array>

// Records exchanged with the 7X clock component. Texts are the component's wide strings,
// flags its Booleans, dates and times its date values (a null value stands for date 0).

struct SComTcpip
{
    QString ip;
    int porta = 0;
};

struct SComSerial
{
    quint8 numeroRelogio = 0;
    QString porta; // "COM" + port number
    int velocidade = 0;
};

struct SComModem
{
    QString telefone;
    QString porta;
};

// The link of one clock, handed to the registration.
struct SComConfig
{
    static constexpr int Serial232 = 0;
    static constexpr int TcpIp = 1;
    static constexpr int Usb = 2;
    static constexpr int Modem = 3;
    static constexpr int Serial485 = 4;

    SComTcpip tcpip;
    SComSerial serial;
    int modo = 0; // tbcoletor.modocom
    SComModem modem;
    int tipoConexao = Serial232;
    bool catraca = false;
};

// One punch as the clock keeps it.
struct SRegistro
{
    QString matricula; // employee number
    QDateTime dataHora;
    quint8 funcao = 0;
    int flag = 0;
    quint8 numeroRelogio = 0;
    bool saida = false;
    bool masterLiberou = false;
    int fonteEntrada = 0;
    bool funcaoLiberou = false;
    bool acessoNegado = false;
    int tipoNegado = 0;
    quint8 idControlador = 0;
    quint8 idSensor = 0;
};

// Answer to an on-line punch.
struct SResposta
{
    int codigo = 0;
    QString texto;
    quint8 valor = 0;
};

// Employer stored in the clock. `tipo` is the character code of "1" (CPF) or "2" (CNPJ).
struct SEmpregador
{
    int tipo = 0;
    QString cpfcnpj;
    QString cei;
    QString razaosocial;
    QString localtrabalho;
};

// One employee of the clock.
struct SUsuarioEquipamento
{
    static constexpr int Inclusao = 0;
    static constexpr int Alteracao = 1;
    static constexpr int Exclusao = 2;

    QString codigos; // the matricula, then further codes each after ";"
    QString pis;
    QString nome;
    bool verificaDigital = false;
    int operacao = Inclusao;
};

// One entry of the clock's list of users with templates.
struct SUsuarioBioEx
{
    QString idUsuario;
    int dedo = 0;          // finger index from 0
    int numeroDigital = 0; // the template's number in the clock
};

// Clock time with its daylight-saving period.
struct SDataHora
{
    QDateTime dataHora;
    bool horarioVerao = false;
    QDateTime inicioVerao;
    QDateTime fimVerao;
};

// Settings of a 7X clock; members are named after the tbcoletor columns they travel to.
// The record's bar-code text, digit mask, company names and trailing text are left empty
// by the system and have no member here.
struct SConfiguracao
{
    QString versao; // firmware, read only
    int placa = 0;  // board, read only
    bool expansao = false;
    int modocom = 0;
    int teclado = 0;
    int rele1 = 0, rele2 = 0, rele3 = 0, rele4 = 0, rele5 = 0;
    int estado1 = 0, estado2 = 0, estado3 = 0, estado4 = 0, estado5 = 0;
    quint8 temporele1 = 0, temporele2 = 0, temporele3 = 0, temporele4 = 0, temporele5 = 0;
    int leitor1 = 0, leitor2 = 0, leitor3 = 0;
    bool padraod = false;
    bool letras = false;
    bool padraolivre = false;
    bool digitosautomaticos = false;
    bool ocultardigitos = false;
    quint8 digitos = 0;
    int revista = 0;
    quint8 porcentagemrevista = 0;
    bool senhaajustes = false;
    QString senha;
    int valor128 = 0; // 3 when autoonbiometrico is 1
    int ctrlacesso = 0;
    int gravacaoreg = 0;
    bool ativarmaster = false;
    bool sinaliza = false;
    bool catraca = false;
    bool modocatracainvertida = false;
    bool catracaduploacionamento = false;
    bool trataperiodo = false;
    bool verificardigitaisonline = false;
    bool funcoesespecificas = false;
    bool biometriaamboslados = false;
    bool habilitarvisitantes = false;
    bool flag163 = false; // always sent true
    int autoonbiometrico = 0;
    bool bloquear1n = false;
    bool leitorasnaoverificamdigital = false;
    bool antipassback = false;
    bool modoentradasaida = false;
    quint8 tempobloqueio = 0;
};

// Biometric parameters of the clock's reader.
struct SConfigBiometria
{
    quint8 securitylevel = 0;
    quint8 fastmode = 0;
    quint8 imagequality = 0;
    quint8 sensitivity = 0;
    bool lightingcondition = false;
};

// Memory layout: the start of each section, 0 for a section that is not present.
struct SFormatacao
{
    enum Secao
    {
        Funcoes,
        Feriados,
        Acionamentos,
        ListaAcesso,
        Periodos,
        Horarios,
        Mensagens,
        Registros
    };
    std::array<quint16, 8> posicoes{};
};

// One bell entry.
struct SAcionamento
{
    QTime hora;
    quint8 duracao = 0; // seconds
    bool domingo = false, segunda = false, terca = false, quarta = false, quinta = false, sexta = false,
         sabado = false, feriado = false;
};

// One display message: style code, two lines of 16 characters, seconds shown.
struct SMensagem
{
    int estilo = 0;
    QString linha1;
    QString linha2;
    quint8 duracao = 0;
};

struct SMsgPadrao
{
    SMensagem padrao;
    SMensagem entrada;
    SMensagem saida;
};

struct SMsgEspecifica
{
    SMensagem mensagem;
    QDate data;
    bool todoDia = false;
    QString colaboradores; // matriculas left-filled with "0" to 20 characters, one after the other
};

// One access-list entry.
struct SItemAcesso
{
    QString matricula;
    int acesso = 0;
    bool usaDigital = false;
    bool periodoBloqueio = false;
    QDateTime bloqueioIni;
    QDateTime bloqueioFim;
    bool rele1 = false, rele2 = false, rele3 = false;
    bool master = false;
    bool visitante = false;
};
