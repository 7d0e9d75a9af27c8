#include "service/InstalacaoServico.h"

#include "core/util/Erros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace InstalacaoServico {

namespace {

void Systemctl(const QString& systemctl, const QStringList& argumentos)
{
    QProcess processo;
    processo.start(systemctl, argumentos);
    if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        throw ErroSistema(QStringLiteral("Falha ao executar %1 %2: %3")
                              .arg(systemctl, argumentos.join(u' '),
                                   QString::fromLocal8Bit(processo.readAllStandardError()).trimmed()));
}

} // namespace

Acao AcaoDe(const QStringList& argumentos)
{
    if (argumentos.size() < 2)
        return Acao::Nenhuma;
    const QString primeiro = argumentos.at(1).toUpper();
    if (primeiro == QLatin1String("/INSTALL"))
        return Acao::Instalar;
    if (primeiro == QLatin1String("/UNINSTALL"))
        return Acao::Desinstalar;
    return Acao::Nenhuma;
}

QString TextoUnidade(const QString& programa)
{
    const QFileInfo info(programa);
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "After=network.target mariadb.service\n"
                          "\n"
                          "[Service]\n"
                          "Type=simple\n"
                          "ExecStart=%2\n"
                          "WorkingDirectory=%3\n"
                          "Restart=on-failure\n"
                          "LimitNOFILE=65536\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=multi-user.target\n")
        .arg(NomeExibicao, info.absoluteFilePath(), info.absolutePath());
}

void Instala(const QString& pastaUnidades, const QString& programa, const QString& systemctl)
{
    const QString caminho = QDir(pastaUnidades).filePath(NomeUnidade);
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(TextoUnidade(programa).toUtf8()) < 0 ||
        !arquivo.commit())
        throw ErroArquivo(
            QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, arquivo.errorString()));
    Systemctl(systemctl, {QStringLiteral("daemon-reload")});
    Systemctl(systemctl, {QStringLiteral("enable"), NomeUnidade});
}

void Desinstala(const QString& pastaUnidades, const QString& systemctl)
{
    const QString caminho = QDir(pastaUnidades).filePath(NomeUnidade);
    if (QFile::exists(caminho))
        Systemctl(systemctl, {QStringLiteral("disable"), NomeUnidade});
    if (QFile::exists(caminho) && !QFile::remove(caminho))
        throw ErroArquivo(QStringLiteral("Não foi possível remover %1").arg(caminho));
    Systemctl(systemctl, {QStringLiteral("daemon-reload")});
}

} // namespace InstalacaoServico
