/*
 * Writes or removes an XDG autostart desktop entry that starts the program with " /loadsilent".
 * The executable path is checked for characters an entry cannot carry. It is then quoted at the
 * argument level and escaped at the string-value level, in that order, because the file's reader
 * unescapes the string level before it reads the quoting. The path comes from a test override, or
 * else from the application's own path. The entry is written through saveFileSafely, and turning
 * autostart off deletes the file.
 */
#include "autostart.h"

#include "safesave.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace {

QString &executableOverride()
{
    // Function-local static that holds the test override; empty means no override is set.
    static QString path;
    return path;
}

bool isRepresentable(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\n' || u == u'\r')
        return true;
    // Rejects control characters below 0x20 other than tab, LF and CR, and rejects DEL (0x7f).
    return u >= 0x20 && u != 0x7f;
}

// The argument level: enclose in double quotes; ", `, $ and \ get a backslash inside them.
// A literal "%" is doubled, as field codes are expanded inside quotes too.
QString quotedArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        else if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return quoted + u'"';
}

// The string-value level of the file, which is unescaped before the quoting is read.
QString escapedStringValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\': escaped += QStringLiteral("\\\\"); break;
        case u'\n': escaped += QStringLiteral("\\n"); break;
        case u'\t': escaped += QStringLiteral("\\t"); break;
        case u'\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString autostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/folvex.desktop");
}

QString autostartExecValue(const QString &sExecutable)
{
    if (sExecutable.isEmpty())
        return QString();
    for (const QChar c : sExecutable) {
        if (!isRepresentable(c))
            return QString();
    }
    // The two levels stack, so one backslash in the path becomes four. For path a\b,
    // quotedArgument gives "a\\b" and escapedStringValue then doubles each backslash to "a\\\\b".
    return escapedStringValue(quotedArgument(sExecutable) + QStringLiteral(" /loadsilent"));
}

QByteArray autostartEntryText(const QString &sExecutable)
{
    const QString exec = autostartExecValue(sExecutable);
    if (exec.isEmpty())
        return QByteArray();
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Folvex\n"
                                        "Comment=Keeps one-way copies of files up to date\n"
                                        "Icon=folvex\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(exec);
    return text.toUtf8();
}

QString autostartExecutable()
{
    const QString &path = executableOverride();
    return path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
}

void setAutostartExecutable(const QString &sExecutable)
{
    executableOverride() = sExecutable;
}

void setStartWithWindows(bool bStart)
{
    const QString path = autostartEntryPath();
    // Removal happens before any entry is built, so turning autostart off still works when the
    // executable path cannot be represented.
    if (!bStart) {
        QFile::remove(path);
        return;
    }
    const QByteArray entry = autostartEntryText(autostartExecutable());
    // An empty entry means the path cannot be represented; nothing is written, and any existing
    // entry is left in place.
    if (!entry.isEmpty())
        saveFileSafely(path, entry);
}
