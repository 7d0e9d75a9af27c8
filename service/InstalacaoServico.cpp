/*
 * Installs the program as a systemd service and removes it again. Installation builds the unit
 * text first, so an unacceptable path stops it before anything changes; then come the user and
 * group, the ownership of the files, the unit file and the systemctl calls. Files are checked and
 * changed through the same open descriptors, so a path swapped in between has no effect on what is
 * changed. Failures leave as exceptions, and steps already done are not rolled back. Creating the
 * user and giving files to root need root's rights.
 */
#include "service/InstalacaoServico.h"

#include "core/util/Erros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstalacaoServico {

namespace {

// Runs a program to its end, for up to 60 seconds. The arguments go as a list with no shell
// between, so blanks in a path need no quoting.
void Executa(const QString& programa, const QStringList& argumentos)
{
    QProcess processo;
    processo.start(programa, argumentos);
    // waitForFinished is also false when the program could not start, and the exit status is
    // tested first because the exit code means nothing after a crash.
    if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        throw ErroSistema(QStringLiteral("Falha ao executar %1 %2: %3")
                              .arg(programa, argumentos.join(u' '),
                                   QString::fromLocal8Bit(processo.readAllStandardError()).trimmed()));
}

// What no line of a unit can carry: quotes, backslashes and control characters (and a
// name Qt could not decode). systemd also drops the blanks that end a line, so a folder
// written unquoted must not end in one.
void ExigeRepresentavel(const QString& programa, const QString& pasta)
{
    const auto improprio = [](QChar c) {
        return c == u'"' || c == u'\\' || c == u'\'' || c.unicode() < 0x20 || c.unicode() == 0x7F ||
               c == QChar::ReplacementCharacter;
    };
    // The program's path contains the folder's, so one scan covers both. The final blank matters
    // for the folder alone, as WorkingDirectory is written unquoted and ExecStart in quotes.
    if (std::any_of(programa.cbegin(), programa.cend(), improprio) || pasta.endsWith(u' '))
        throw ErroSistema(QStringLiteral("O caminho %1 não cabe na unidade do serviço: aspas, barras "
                                         "invertidas, caracteres de controle e espaço no fim do nome da "
                                         "pasta não são aceitos.")
                              .arg(programa));
}

// `caminho` with systemd's specifiers kept literal. The program of ExecStart and the
// paths of other settings are taken literally apart from these ("$" is replaced only
// in the arguments of a command line).
QString SemEspecificadores(QString caminho)
{
    // "/opt/50%/rep" is written as "/opt/50%%/rep", which systemd reads back with a single sign.
    return caminho.replace(u'%', QStringLiteral("%%"));
}

// Whether `pasta` lies in the home folders ProtectHome=yes hides (the unit makes them
// read-only instead).
bool EmPastaPessoal(const QString& pasta)
{
    // The slash is added before comparing so that "/homero/rep" does not count as lying in
    // "/home".
    for (const QLatin1String raiz :
         {QLatin1String("/home"), QLatin1String("/root"), QLatin1String("/run/user")})
        if (pasta == raiz || pasta.startsWith(raiz + u'/'))
            return true;
    return false;
}

// Text of the current errno; it must be taken right after the failed call, before another one
// overwrites it.
QString Erro()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Owns one descriptor and closes it at the end of its scope, also when an exception passes. It may
// hold the -1 of a failed open, which Exige reports. Copies are forbidden because two owners would
// close the same number twice, perhaps after it was reused.
class Descritor
{
public:
    explicit Descritor(int fd) : fd_(fd) {}
    ~Descritor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The open file `fd`, shown as `caminho`, of the kind `tipo`; its stat.
struct stat Exige(const Descritor& arquivo, const QString& caminho, mode_t tipo)
{
    struct stat st = {};
    // A negative descriptor is tested first, so fstat is not called and errno still tells why the
    // open failed.
    if (arquivo.fd() < 0 || ::fstat(arquivo.fd(), &st) != 0)
        throw ErroArquivo(QStringLiteral("Não foi possível abrir %1: %2").arg(caminho, Erro()));
    if ((st.st_mode & S_IFMT) != tipo)
        throw ErroArquivo(QStringLiteral("%1 não é %2.")
                              .arg(caminho, tipo == S_IFDIR ? QStringLiteral("uma pasta")
                                                            : QStringLiteral("um arquivo comum")));
    return st;
}

void Entrega(const Descritor& arquivo, const QString& caminho, gid_t grupo, mode_t modo)
{
    // The owner changes before the mode, so when the permissions open to the group it is already
    // the new one.
    if (::fchown(arquivo.fd(), 0, grupo) != 0 || ::fchmod(arquivo.fd(), modo) != 0)
        throw ErroArquivo(
            QStringLiteral("Não foi possível ajustar o dono e as permissões de %1: %2").arg(caminho, Erro()));
}

// The program becomes root's (0755), its folder root's and open to the group `grupo`
// alone (0750), and sistema.ini, when there, root's and readable by that group (0640).
// Each is opened without following a link and changed through its descriptor; nothing
// is changed unless all three pass.
void ProtegePasta(const QString& programa, gid_t grupo)
{
    const QFileInfo info(programa);
    const QString pasta = info.absolutePath();
    const Descritor dir(
        ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Exige(dir, pasta, S_IFDIR);
    const auto abre = [&](const QString& nome) {
        // Opened relative to the folder's descriptor, so both files come from the folder checked
        // above even if its path is renamed meanwhile. O_NONBLOCK keeps a FIFO of that name from
        // blocking the open; Exige then refuses it as not a regular file.
        return Descritor(::openat(dir.fd(), QFile::encodeName(nome).constData(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    };
    const Descritor executavel = abre(info.fileName());
    Exige(executavel, info.absoluteFilePath(), S_IFREG);

    const QString ini = QDir(pasta).filePath(QStringLiteral("sistema.ini"));
    const Descritor configuracao = abre(QStringLiteral("sistema.ini"));
    // Saved at once, as later calls may change errno; ELOOP is what O_NOFOLLOW gives for a
    // symbolic link.
    const int erroIni = configuracao.fd() < 0 ? errno : 0;
    if (erroIni == ELOOP)
        throw ErroArquivo(
            QStringLiteral("%1 é um link: coloque na pasta do serviço o arquivo em si.").arg(ini));
    // ENOENT alone means there is no sistema.ini. Another failure, such as EACCES, counts as
    // present, so Exige throws instead of the file being skipped silently.
    const bool temIni = erroIni != ENOENT;
    // Owner and mode belong to the file, not to its name, so with a second hard link the change
    // would also reach the name outside this folder.
    if (temIni && Exige(configuracao, ini, S_IFREG).st_nlink != 1)
        throw ErroArquivo(
            QStringLiteral(
                "%1 tem outros nomes (link físico): coloque na pasta do serviço um arquivo só dela.")
                .arg(ini));

    // The folder goes first: once it is root's with 0750, ordinary users can no longer replace the
    // names in it.
    Entrega(dir, pasta, grupo, 0750);
    Entrega(executavel, info.absoluteFilePath(), 0, 0755);
    if (temIni)
        Entrega(configuracao, ini, grupo, 0640);
}

// The user, created as a system user without login when missing, and his group.
gid_t PreparaUsuario(const QString& usuario, const QString& pasta, const QString& useradd)
{
    const QByteArray nome = usuario.toLocal8Bit();
    if (!getpwnam(nome.constData()))
        Executa(useradd, {QStringLiteral("--system"), QStringLiteral("--user-group"),
                          QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"), pasta,
                          QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), usuario});
    // Looked up again even after useradd reported success, since the unit depends on the name
    // being resolvable.
    if (!getpwnam(nome.constData()))
        throw ErroSistema(QStringLiteral("O usuário %1 do serviço não existe").arg(usuario));
    // The group is looked up by the user's name, not taken from his account, because the unit
    // writes the same name in User and Group; an existing user without such a group is refused.
    const group* grupo = getgrnam(nome.constData());
    if (!grupo)
        throw ErroSistema(QStringLiteral("O grupo %1 do serviço não existe").arg(usuario));
    return grupo->gr_gid;
}

} // namespace

Acao AcaoDe(const QStringList& argumentos)
{
    // The first item is the program itself, so a switch in a later position than the second is
    // ignored.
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
    const QString pasta = info.absolutePath();
    ExigeRepresentavel(info.absoluteFilePath(), pasta);
    // The values are filled in by one arg call, not a chain, so a "%1" inside a path is not taken
    // for a place marker. ProtectSystem=strict leaves the file system read-only to the service,
    // and LogsDirectory gives it a folder to write in; writing elsewhere would need another
    // setting here. A program under a home folder gets ProtectHome=read-only, because "yes" would
    // hide the program itself.
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "After=network.target mariadb.service\n"
                          "\n"
                          "[Service]\n"
                          "Type=simple\n"
                          "User=%2\n"
                          "Group=%2\n"
                          "ExecStart=\"%3\"\n"
                          "WorkingDirectory=%4\n"
                          "LogsDirectory=%5\n"
                          "LogsDirectoryMode=0700\n"
                          "Restart=on-failure\n"
                          "LimitNOFILE=65536\n"
                          "UMask=0077\n"
                          "NoNewPrivileges=yes\n"
                          "CapabilityBoundingSet=\n"
                          "ProtectSystem=strict\n"
                          "ProtectHome=%6\n"
                          "PrivateTmp=yes\n"
                          "PrivateDevices=yes\n"
                          "ProtectKernelTunables=yes\n"
                          "ProtectKernelModules=yes\n"
                          "ProtectKernelLogs=yes\n"
                          "ProtectControlGroups=yes\n"
                          "ProtectClock=yes\n"
                          "ProtectHostname=yes\n"
                          "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX\n"
                          "RestrictNamespaces=yes\n"
                          "LockPersonality=yes\n"
                          "RestrictRealtime=yes\n"
                          "RestrictSUIDSGID=yes\n"
                          "SystemCallFilter=@system-service\n"
                          "SystemCallErrorNumber=EPERM\n"
                          "SystemCallArchitectures=native\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=multi-user.target\n")
        .arg(NomeExibicao, usuario, SemEspecificadores(info.absoluteFilePath()), SemEspecificadores(pasta),
             PastaLogs, EmPastaPessoal(pasta) ? QStringLiteral("read-only") : QStringLiteral("yes"));
}

QString PastaGravacao(const QString& pastaPrograma)
{
    const QString logs = qEnvironmentVariable(VariavelPastaLogs);
    // An unset variable does not give an absolute path, so it leads to the program's folder. The
    // final slash lets a caller append a file name directly: "/var/log/x" becomes "/var/log/x/".
    if (!QDir::isAbsolutePath(logs))
        return pastaPrograma.endsWith(u'/') ? pastaPrograma : pastaPrograma + u'/';
    return logs.endsWith(u'/') ? logs : logs + u'/';
}

void Instala(const QString& pastaUnidades, const QString& programa, const Ferramentas& ferramentas,
             const QString& usuario)
{
    const QString texto = TextoUnidade(programa, usuario);
    // The user is prepared while the arguments are evaluated, so his group exists before the
    // folder is handed to it.
    ProtegePasta(programa, PreparaUsuario(usuario, QFileInfo(programa).absolutePath(), ferramentas.useradd));
    const QString caminho = QDir(pastaUnidades).filePath(NomeUnidade);
    // QSaveFile writes to a temporary file and replaces the unit at commit, so a failed write
    // leaves an earlier unit intact.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(texto.toUtf8()) < 0 || !arquivo.commit())
        throw ErroArquivo(
            QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, arquivo.errorString()));
    // Reloaded first so that systemd knows the new text when enabling. Enabling makes the service
    // start at boot; it is not started here.
    Executa(ferramentas.systemctl, {QStringLiteral("daemon-reload")});
    Executa(ferramentas.systemctl, {QStringLiteral("enable"), NomeUnidade});
}

void Desinstala(const QString& pastaUnidades, const QString& systemctl)
{
    const QString caminho = QDir(pastaUnidades).filePath(NomeUnidade);
    // Disabled while the unit file still exists, since systemctl needs it to find the links to
    // undo. With no file the step is skipped, so uninstalling twice succeeds.
    if (QFile::exists(caminho))
        Executa(systemctl, {QStringLiteral("disable"), NomeUnidade});
    if (QFile::exists(caminho) && !QFile::remove(caminho))
        throw ErroArquivo(QStringLiteral("Não foi possível remover %1").arg(caminho));
    // Makes systemd forget the removed unit. The user, the logs and the ownership set by Instala
    // stay as they are.
    Executa(systemctl, {QStringLiteral("daemon-reload")});
}

} // namespace InstalacaoServico
