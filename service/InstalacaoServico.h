#pragma once

#include <QString>
#include <QStringList>

// The systemd unit of the service: "/INSTALL" writes it and enables it, "/UNINSTALL"
// disables and removes it. The service runs as a system user of its own
// (UsuarioServico, created by "/INSTALL" when missing) that may read its program and
// sistema.ini and write only in the unit's logs folder (PastaLogs); the program, its
// folder and sistema.ini are root's. systemctl and useradd are started by absolute path with their
// arguments.
namespace InstalacaoServico {

inline const QString NomeUnidade = QStringLiteral("ServidorRepTCP.service");
inline const QString NomeExibicao = QStringLiteral("Tarvelon - Servidor REP Superfacil TCP/IP");
inline const QString UsuarioServico = QStringLiteral("drennic");
// The unit's LogsDirectory: systemd makes /var/log/<PastaLogs> the user's and names it
// in the service's environment (VariavelPastaLogs).
inline const QString PastaLogs = QStringLiteral("ServidorRepTCP");
inline constexpr char VariavelPastaLogs[] = "LOGS_DIRECTORY";

enum class Acao
{
    Nenhuma,
    Instalar,
    Desinstalar
};
// "/INSTALL" or "/UNINSTALL" as the first argument after the program, any case.
Acao AcaoDe(const QStringList& argumentos);

// The unit text for the program at `programa` (absolute path) run as `usuario`. Throws
// ErroSistema for a path the unit cannot hold (quotes, backslashes, control characters,
// a folder whose name ends in a blank).
QString TextoUnidade(const QString& programa, const QString& usuario = UsuarioServico);

// Where the service writes (connection logs, refused records), ending in "/": the logs
// folder systemd gave it, else `pastaPrograma` (run by hand or by tests).
QString PastaGravacao(const QString& pastaPrograma);

// The programs /INSTALL and /UNINSTALL run.
struct Ferramentas
{
    QString systemctl = QStringLiteral("/usr/bin/systemctl");
    QString useradd = QStringLiteral("/usr/sbin/useradd");
};

// Makes the program root's (0755), its folder root's and open to the group `usuario`
// alone (0750), and sistema.ini root's, readable by that group only (0640); links are
// never followed, and a sistema.ini that is a link (symbolic or hard) is refused. Then writes the unit and
// enables it. Throw ErroSistema naming the file or the call that failed.
void Instala(const QString& pastaUnidades, const QString& programa, const Ferramentas& ferramentas,
             const QString& usuario = UsuarioServico);
void Desinstala(const QString& pastaUnidades, const QString& systemctl);

} // namespace InstalacaoServico
