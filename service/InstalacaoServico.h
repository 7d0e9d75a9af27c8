#pragma once

#include <QString>
#include <QStringList>

// The systemd unit of the service: "/INSTALL" writes it and enables it, "/UNINSTALL"
// disables and removes it. systemctl is started by absolute path with its arguments.
namespace InstalacaoServico {

inline const QString NomeUnidade = QStringLiteral("ServidorRepTCP.service");
inline const QString NomeExibicao = QStringLiteral("Tarvelon - Servidor REP Superfacil TCP/IP");

enum class Acao
{
    Nenhuma,
    Instalar,
    Desinstalar
};
// "/INSTALL" or "/UNINSTALL" as the first argument after the program, any case.
Acao AcaoDe(const QStringList& argumentos);

// The unit text for the program at `programa` (absolute path).
QString TextoUnidade(const QString& programa);

// Throw ErroSistema naming the file or the systemctl call that failed.
void Instala(const QString& pastaUnidades, const QString& programa, const QString& systemctl);
void Desinstala(const QString& pastaUnidades, const QString& systemctl);

} // namespace InstalacaoServico
