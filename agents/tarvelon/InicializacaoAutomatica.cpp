/*
 * Writes the XDG autostart entry that starts a program at login, and finds the folder such entries
 * live in. GravaRegistroInicializacao creates the folder if needed, quotes the program path
 * through Citado and replaces the entry in one step at commit.
 */
#include "agents/tarvelon/InicializacaoAutomatica.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// An Exec argument quoted as the desktop entry format wants it.
QString Citado(const QString& argumento)
{
    QString citado;
    for (const QChar c : argumento) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            citado += u'\\';
        citado += c;
    }
    // Doubled because % starts a field code in an Exec line: a$b 5% comes out as "a\$b 5%%".
    citado.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return u'"' + citado + u'"';
}

} // namespace

bool GravaRegistroInicializacao(const QString& pastaAutostart, const QString& programa)
{
    if (!QDir().mkpath(pastaAutostart))
        return false;
    QSaveFile arquivo(QDir(pastaAutostart).filePath(QStringLiteral("agenda-coleta-afd.desktop")));
    if (!arquivo.open(QIODevice::WriteOnly))
        return false;
    const QString entrada = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=Agenda Coleta AFD\n"
                                           "Exec=%1\n"
                                           "Terminal=false\n"
                                           "X-GNOME-Autostart-enabled=true\n")
                                .arg(Citado(programa));
    arquivo.write(entrada.toUtf8());
    // commit also fails after a failed write, so the result of write needs no check of its own.
    return arquivo.commit();
}

QString PastaAutostart()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}
