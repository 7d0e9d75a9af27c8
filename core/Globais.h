#pragma once

#include <QString>
#include <QVariant>

#include <array>

// Process-wide values of the management program, set by the start-up and the login
// and read by every subsystem. Programs other than kyv set the ones they use.
namespace Globais {

inline QString PastaSistema;  // folder of the program file, ending in "/"
inline QString VersaoSistema; // major.minor.release.build
inline bool ModoDebug = false;
inline bool ModoDebugCom = false;
inline int PortaCom = 1;
inline QString RetornoREP; // result of the last serial-line REP operation: code, ";", text
inline QString RotuloDepto = QStringLiteral("Departamento");
inline QString RotuloCCusto = QStringLiteral("Centro de custo");
inline QString HostBanco;
inline QString NomeBanco;
inline int PortaBanco = 0;
inline int TipoBanco = 0; // 0 MySQL, 1 SQL Server, 2 Oracle
inline QString SufixoNoLock;
inline QString LoginUsuario;
inline QString SenhaDigitada; // cleared once the login is checked
inline int IdPermissoAtual = 0;
inline bool AcessoTodasEmpresas = false;
inline bool FiltraRelogiosEmpresa = false;
inline QString TipoUsuarioAtual;
inline int IdEmpresaAtual = 0;
inline std::array<QVariant, 6> RetornoPesquisa; // element 0 null when nothing was chosen
inline QString DadosComando;                    // payload of the pending Henry-family command

} // namespace Globais

namespace TiposBanco {
inline constexpr int MySQL = 0;
inline constexpr int SqlServer = 1;
inline constexpr int Oracle = 2;
} // namespace TiposBanco
