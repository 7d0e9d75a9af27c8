#include "service/InstalacaoServico.h"

#include "core/util/Erros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <pwd.h>
#include <unistd.h>

namespace InstalacaoServico {

namespace {

void Executa(const QString& programa, const QStringList& argumentos)
{
    QProcess processo;
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        throw ErroSistema(QStringLiteral("Falha ao executar %1 %2: %3")
                              .arg(programa, argumentos.join(u' '),
                                   QString::fromLocal8Bit(processo.readAllStandardError()).trimmed()));
}

// A path as one quoted word of a unit file, with systemd's specifiers and variables kept
// literal.
QString Citado(const QString& caminho)
{
    for (const QChar c : caminho)
        if (c == u'"' || c == u'\\' || c == u'\'' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw ErroSistema(QStringLiteral("Caminho impróprio para a unidade do serviço: %1").arg(caminho));
    QString citado = caminho;
    citado.replace(u'%', QStringLiteral("%%"));
    citado.replace(u'$', QStringLiteral("$$"));
    return u'"' + citado + u'"';
}

// The user, created as a system user without login when missing; the folder and its
// sistema.ini become his.
void PreparaUsuario(const QString& usuario, const QString& pasta, const QString& useradd)
{
    const QByteArray nome = usuario.toLocal8Bit();
    if (!getpwnam(nome.constData()))
        Executa(useradd, {QStringLiteral("--system"), QStringLiteral("--user-group"),
                          QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"), pasta,
                          QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), usuario});
    const passwd* conta = getpwnam(nome.constData());
    if (!conta)
        throw ErroSistema(QStringLiteral("O usuário %1 do serviço não existe").arg(usuario));
    for (const QString& caminho : {pasta, QDir(pasta).filePath(QStringLiteral("sistema.ini"))}) {
        if (!QFileInfo::exists(caminho))
            continue;
        if (::chown(QFile::encodeName(caminho).constData(), conta->pw_uid, conta->pw_gid) != 0)
            throw ErroArquivo(
                QStringLiteral("Não foi possível entregar %1 ao usuário %2").arg(caminho, usuario));
    }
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

QString TextoUnidade(const QString& programa, const QString& usuario)
{
    const QFileInfo info(programa);
    const QString pasta = Citado(info.absolutePath());
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "After=network.target mariadb.service\n"
                          "\n"
                          "[Service]\n"
                          "Type=simple\n"
                          "User=%2\n"
                          "Group=%2\n"
                          "ExecStart=%3\n"
                          "WorkingDirectory=%4\n"
                          "Restart=on-failure\n"
                          "LimitNOFILE=65536\n"
                          "NoNewPrivileges=yes\n"
                          "ProtectSystem=strict\n"
                          "PrivateTmp=yes\n"
                          "ReadWritePaths=%4\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=multi-user.target\n")
        .arg(NomeExibicao, usuario, Citado(info.absoluteFilePath()), pasta);
}

void Instala(const QString& pastaUnidades, const QString& programa, const Ferramentas& ferramentas,
             const QString& usuario)
{
    const QString texto = TextoUnidade(programa, usuario);
    PreparaUsuario(usuario, QFileInfo(programa).absolutePath(), ferramentas.useradd);
    const QString caminho = QDir(pastaUnidades).filePath(NomeUnidade);
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(texto.toUtf8()) < 0 || !arquivo.commit())
        throw ErroArquivo(
            QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, arquivo.errorString()));
    Executa(ferramentas.systemctl, {QStringLiteral("daemon-reload")});
    Executa(ferramentas.systemctl, {QStringLiteral("enable"), NomeUnidade});
}

void Desinstala(const QString& pastaUnidades, const QString& systemctl)
{
    const QString caminho = QDir(pastaUnidades).filePath(NomeUnidade);
    if (QFile::exists(caminho))
        Executa(systemctl, {QStringLiteral("disable"), NomeUnidade});
    if (QFile::exists(caminho) && !QFile::remove(caminho))
        throw ErroArquivo(QStringLiteral("Não foi possível remover %1").arg(caminho));
    Executa(systemctl, {QStringLiteral("daemon-reload")});
}

} // namespace InstalacaoServico
