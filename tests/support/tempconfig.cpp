/*
 * Redirects the XDG configuration, runtime and state variables into a temporary folder for the
 * life of a TempConfig and resets the program's global settings and sync state at both ends. It
 * also offers helpers to write files below that folder, read them back and read the event log line
 * by line.
 */
#include "tempconfig.h"

#include "globals.h"
#include "paths.h"
#include "settingsrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempConfig::TempConfig()
    : m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_oldRuntime(qgetenv("XDG_RUNTIME_DIR")),
      m_oldState(qgetenv("XDG_STATE_HOME"))
{
    QDir().mkpath(configHome());
    const QString runtime = m_dir.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // The runtime folder is limited to its owner (0700).
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome()));
    // The globals are reset only after the environment points at the temporary folders.
    gSettings = SettingsRecord();
    gSyncSets.clear();
    gCancelSync = false;
    gSyncing = false;
}

TempConfig::~TempConfig()
{
    gSettings = SettingsRecord();
    gSyncSets.clear();
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    // Only XDG_STATE_HOME is unset when it had no value before. The other two are always set back
    // with qputenv.
    if (m_oldState.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", m_oldState);
}

QString TempConfig::settingsFile() const
{
    return settingsFilePath();
}

QString TempConfig::setFile() const
{
    return syncSetFilePath();
}

QString TempConfig::writeFile(const QString &relativePath, const QByteArray &data) const
{
    // An absolute path is used as given, so it may lie outside the root. A relative one is joined
    // below the root, for example "a/b.txt" becomes <root>/a/b.txt.
    const QString path = relativePath.startsWith(QLatin1Char('/'))
                             ? relativePath
                             : m_dir.path() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed open or a short write stops the run through qFatal rather than returning a partial
    // path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        qFatal("cannot write test file %s", qPrintable(path));
    return path;
}

QByteArray TempConfig::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString TempConfig::enableLogging()
{
    m_logFile = m_dir.path() + QStringLiteral("/events.log");
    gSettings.advanced.eventLog.enabled = true;
    gSettings.advanced.eventLog.fileName = m_logFile;
    return m_logFile;
}

QStringList TempConfig::logLines() const
{
    const QString text = QString::fromUtf8(readFile(m_logFile));
    // Lines end in CR LF, so the text after the last one is empty and is dropped: "x\r\ny\r\n"
    // gives x and y. Before enableLogging the path is empty, the read fails, and no lines come
    // back.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
