#pragma once

#include "core/settings/IniFile.h"

// Every key of sistema.ini with its section and the default of the management
// program. Where another program reads a key with another default, that default
// stands beside it.
struct ChaveTexto
{
    const char* secao;
    const char* chave;
    const char* padrao;
};
struct ChaveInteiro
{
    const char* secao;
    const char* chave;
    int padrao;
};
struct ChaveBooleano
{
    const char* secao;
    const char* chave;
    bool padrao;
};

namespace Chaves {

// [DADOS]
inline constexpr ChaveTexto HostName{"DADOS", "HostName", ""};
inline constexpr const char* HostNameServicoPadrao = "localhost";
inline constexpr ChaveTexto Database{"DADOS", "database", ""};
inline constexpr const char* DatabaseServicoPadrao = "kyv";
inline constexpr ChaveInteiro Porta{"DADOS", "porta", 0};
inline constexpr const char* PortaServicoPadrao = "3306";
inline constexpr ChaveInteiro QualBanco{"DADOS", "qualbanco", 0};
inline constexpr ChaveTexto Usuario{"DADOS", "usuario", ""};
inline constexpr ChaveTexto Senha{"DADOS", "senha", ""};
inline constexpr ChaveTexto Provider{"DADOS", "provider", "SQLNCLI.1"};
inline constexpr ChaveTexto Protocolo{"DADOS", "protocolo", "ado"};
inline constexpr ChaveTexto UsuarioTarv{"DADOS", "usuariotarv", ""};
inline constexpr ChaveTexto SenhaTarv{"DADOS", "senhatarv", ""};
inline constexpr ChaveTexto DatabaseTarv{"DADOS", "databasetarv", "tarvelonport"};
// Installation settings kept out of the program (plain text): the administrator
// password of the built-in connection, the first-run dialog's default administrator
// password per engine, the initial password of the operator ADMINISTRADOR, and the
// ODBC drivers of SQL Server and Oracle.
inline constexpr ChaveTexto SenhaAdminConexao{"DADOS", "senhaadminconexao", ""};
inline constexpr ChaveTexto SenhaAdminMySQL{"DADOS", "senhaadminmysql", ""};
inline constexpr ChaveTexto SenhaAdminSqlServer{"DADOS", "senhaadminsqlserver", ""};
inline constexpr ChaveTexto SenhaAdminOracle{"DADOS", "senhaadminoracle", ""};
inline constexpr ChaveTexto SenhaInicialAdministrador{"DADOS", "senhainicialadmin", ""};
inline constexpr ChaveTexto DriverOdbcSqlServer{"DADOS", "driverodbc", "FreeTDS"};
inline constexpr ChaveTexto DriverOdbcOracle{"DADOS", "driverodbcoracle", "Oracle"};
// MySQL accounts of the operators: the administrative login that manages them (plain
// text) and the host parts every account is made for, separated by ",".
inline constexpr ChaveTexto UsuarioAdminContas{"DADOS", "usuarioadmincontas", "root"};
inline constexpr ChaveTexto SenhaAdminContas{"DADOS", "senhaadmincontas", ""};
inline constexpr ChaveTexto HostsContas{"DADOS", "hostscontas", "localhost,%"};

// [CONFIG]
inline constexpr ChaveBooleano Debug{"CONFIG", "debug", false};
inline constexpr ChaveBooleano DebugCom{"CONFIG", "debugcom", false};
inline constexpr ChaveInteiro PortaCom{"CONFIG", "portacom", 1};
inline constexpr ChaveTexto NomeDepto{"CONFIG", "nomedepto", "Departamento"};
inline constexpr ChaveTexto NomeCCusto{"CONFIG", "nomeccusto", "Centro de custo"};
inline constexpr ChaveBooleano ExibirInativos{"CONFIG", "EXIBIRINATIVOS", true};
inline constexpr ChaveTexto Exibir{"CONFIG", "EXIBIR", "ICONE"};
inline constexpr ChaveTexto AfdFolder{"CONFIG", "AFDFOLDER", ""}; // default: the program folder
inline constexpr ChaveBooleano VerAfd{"CONFIG", "VERAFD", true};
inline constexpr ChaveBooleano ValidaPis{"CONFIG", "VALIDAPIS", true};
inline constexpr ChaveInteiro TipoIButton{"CONFIG", "TIPOIBUTTON", 1};
inline constexpr ChaveTexto NomeBancoTarvelon{"CONFIG", "NOMEBANCOTARVELON", "tarvelonport"};
inline constexpr ChaveTexto NomeBancoEmp{"CONFIG", "NOMEBANCOEMP", "emp"};
inline constexpr ChaveInteiro QualidadeMinima{"CONFIG", "qualidademinima", 80};
inline constexpr ChaveInteiro FormatoExporta{"CONFIG", "formatoexporta", 0};
inline constexpr ChaveBooleano ImportaTarvelon{"CONFIG", "IMPORTATARVELON", false};
inline constexpr ChaveInteiro PortaTcp{"CONFIG", "PORTATCP", 3000};
// drennic: a clock is served only from the address its tbcoletor.ip holds ("0": from
// any address), connections beyond MAXCONEXOES are refused at accept (0: sized from
// the open-file limit, never above it), and so are the peers of one address beyond
// MAXNAOIDENTIFICADOSPORIP not yet identified (0: a quarter of the cap, at least 64).
inline constexpr ChaveBooleano VerificaIpRelogio{"CONFIG", "VERIFICAIPRELOGIO", true};
inline constexpr ChaveInteiro MaximoConexoes{"CONFIG", "MAXCONEXOES", 0};
inline constexpr ChaveInteiro NaoIdentificadosPorIp{"CONFIG", "MAXNAOIDENTIFICADOSPORIP", 0};
// Passwords registered with every employee sent to iDClass, Top Data and Control iD clocks;
// the Control iD one is also that of the Control iD file for USB import.
inline constexpr ChaveTexto SenhaPadraoIDClass{"CONFIG", "SenhaPadraoIDClass", "926"};
inline constexpr ChaveTexto SenhaPadraoTopData{"CONFIG", "SenhaPadraoTopData", "8062"};
inline constexpr ChaveTexto SenhaPadraoControlID{"CONFIG", "SenhaPadraoControlID", "8062"};
// What the new-clock wizard proposes: the login and password of a Control iD 671 clock,
// and the key of a Top Data clock.
inline constexpr ChaveTexto LoginPadraoCI671{"CONFIG", "LoginPadraoCI671", "admin"};
inline constexpr ChaveTexto SenhaPadraoCI671{"CONFIG", "SenhaPadraoCI671", "velka"};
inline constexpr ChaveTexto ChavePadraoTopData{"CONFIG", "ChavePadraoTopData", "VORMESTIPLUQ"};
// The CPF (11 digits) of the person responsible, sent with the employer to Control iD 671
// clocks; none by default.
inline constexpr ChaveTexto CPFResponsavel{"CONFIG", "CPFResponsavel", ""};
// Seconds the AFD answer of a Control iD 671 clock may take while its bytes keep coming
// (a silence as long as a request's time-out ends it sooner).
inline constexpr ChaveInteiro TempoAFDCI671{"CONFIG", "TempoAFDCI671", 600};
// Login of the settings row the Hexa-family settings dialogs make for a clock.
inline constexpr ChaveTexto LoginConfigHexa{"CONFIG", "LoginConfigHexa", "rep"};
// Login and menu password of the settings row the Superfacil settings dialog makes
// for a clock: REPSUP clocks get the first login and no menu password.
inline constexpr ChaveTexto LoginConfigSuperfacil{"CONFIG", "LoginConfigSuperfacil", "rep"};
inline constexpr ChaveTexto LoginConfigSuperfacil671{"CONFIG", "LoginConfigSuperfacil671", "tijeyzgh"};
inline constexpr ChaveTexto SenhaMenuSuperfacil671{"CONFIG", "SenhaMenuSuperfacil671", "580796"};

// [COMUNICA]
inline constexpr ChaveInteiro NumRegistro{"COMUNICA", "NUMREGISTRO", 10};
inline constexpr ChaveInteiro NumRegistroHexa{"COMUNICA", "NUMREGISTROHEXA", 10};
inline constexpr int NumRegistroSFAdvancePadrao = 1;
inline constexpr ChaveInteiro TimeoutRecepcao{"COMUNICA", "timeoutrecepcao", 5000};
// Port of the Superfacil clocks' web page, where the driver reads the REP number.
inline constexpr ChaveInteiro PortaWebSuperfacil{"COMUNICA", "PORTAWEBSUPERFACIL", 80};

// [INTEGRA]
inline constexpr ChaveBooleano IntegraExibir{"INTEGRA", "EXIBIR", true};
inline constexpr ChaveInteiro IntegraNivel{"INTEGRA", "NIVEL", 1};
inline constexpr int IntegraNivelAfdPadrao = 0;
inline constexpr ChaveInteiro IntegraFormaImp{"INTEGRA", "FORMAIMP", 0};
inline constexpr ChaveTexto IntegraMultiEmp{"INTEGRA", "MULTIEMP", "N"};

// [LEITOR]
inline constexpr ChaveInteiro LeitorPorta{"LEITOR", "PORTA", 1};
inline constexpr ChaveInteiro LeitorPortaProx{"LEITOR", "PORTAPROX", 1};

// [DS9]
inline constexpr ChaveInteiro Ds9Inicio{"DS9", "INICIO", 7};
inline constexpr ChaveInteiro Ds9Tamanho{"DS9", "TAMANHO", 6};

// [IMPORTA]: start and length of name, registration number, PIS and CPF.
inline constexpr ChaveTexto ImportaPN{"IMPORTA", "PN", "1"};
inline constexpr ChaveTexto ImportaTN{"IMPORTA", "TN", "40"};
inline constexpr ChaveTexto ImportaPM{"IMPORTA", "PM", "41"};
inline constexpr ChaveTexto ImportaTM{"IMPORTA", "TM", "20"};
inline constexpr ChaveTexto ImportaPP{"IMPORTA", "PP", "61"};
inline constexpr ChaveTexto ImportaTP{"IMPORTA", "TP", "20"};
inline constexpr ChaveTexto ImportaPC{"IMPORTA", "PC", "0"};
inline constexpr ChaveTexto ImportaTC{"IMPORTA", "TC", "0"};

// [PESQLIMIT] and [Pesquisa]: one key per table.
inline constexpr const char* SecaoPesqLimit = "PESQLIMIT";
inline constexpr const char* PesqLimitPadrao = "100";
inline constexpr const char* SecaoPesquisa = "Pesquisa";
inline constexpr int PesquisaOrdemPadrao = 0;

// [bkp]
inline constexpr ChaveTexto BkpFormatoData{"bkp", "formatodata", "yyyy-mm-dd"};

// [QUILLOM]
inline constexpr ChaveTexto QuillomInitialDir{"QUILLOM", "INITIALDIR", ""}; // default: the program folder

} // namespace Chaves

QString ler(const IniFile& ini, const ChaveTexto& chave);
QString ler(const IniFile& ini, const ChaveTexto& chave, const QString& padrao);
int ler(const IniFile& ini, const ChaveInteiro& chave);
bool ler(const IniFile& ini, const ChaveBooleano& chave);
void gravar(IniFile& ini, const ChaveTexto& chave, const QString& valor);
void gravar(IniFile& ini, const ChaveInteiro& chave, int valor);
void gravar(IniFile& ini, const ChaveBooleano& chave, bool valor);

// Database credentials, kept in Base64 in [DADOS].
struct Credenciais
{
    QString usuario;
    QString senha;
};
Credenciais lerCredenciais(const IniFile& ini);
Credenciais lerCredenciaisTarvelon(const IniFile& ini);
void gravarCredenciais(IniFile& ini, const Credenciais& credenciais);
