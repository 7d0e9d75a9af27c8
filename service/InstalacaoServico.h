#pragma once

#include <QString>
#include <QStringList>

// The systemd unit of the service: "/INSTALL" writes it and enables it, "/UNINSTALL"
// disables and removes it. The service runs as a system user of its own
// (UsuarioServico, created by "/INSTALL" when missing), which owns the program folder and
// its sistema.ini and may write nowhere else. systemctl and useradd are started by
// absolute path with their arguments.
namespace InstalacaoServico {

inline const QString NomeUnidade = QStringLiteral("ServidorRepTCP.service");
inline const QString NomeExibicao = QStringLiteral("Tarvelon - Servidor REP Superfacil TCP/IP");
inline const QString UsuarioServico = QStringLiteral("drennic");

enum class Acao
{
    Nenhuma,
    Instalar,
    Desinstalar
};
// "/INSTALL" or "/UNINSTALL" as the first argument after the program, any case.
Acao AcaoDe(const QStringList& argumentos);

// The unit text for the program at `programa` (absolute path) run as `usuario`. Throws
// ErroSistema for a path the unit cannot hold (quotes, backslashes, control characters).
QString TextoUnidade(const QString& programa, const QString& usuario = UsuarioServico);

// The programs /INSTALL and /UNINSTALL run.
struct Ferramentas
{
    QString systemctl = QStringLiteral("/usr/bin/systemctl");
    QString useradd = QStringLiteral("/usr/sbin/useradd");
};

// Throw ErroSistema naming the file or the call that failed.
void Instala(const QString& pastaUnidades, const QString& programa, const Ferramentas& ferramentas,
             const QString& usuario = UsuarioServico);
void Desinstala(const QString& pastaUnidades, const QString& systemctl);

} // namespace InstalacaoServico
