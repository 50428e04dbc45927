#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points the per-user configuration, state and runtime folders at a fresh temporary folder and
// resets the program's globals; everything is put back when it goes.
class TempConfig
{
public:
    TempConfig();
    ~TempConfig();

    QString root() const { return m_dir.path(); }
    QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }
    QString stateHome() const { return m_dir.path() + QStringLiteral("/state"); }
    QString settingsFile() const;
    QString setFile() const;

    // Writes raw bytes into a file below the root and returns its path.
    QString writeFile(const QString &relativePath, const QByteArray &data) const;
    static QByteArray readFile(const QString &path);

    // Turns event logging on in gSettings, into a file below the root; returns its path.
    QString enableLogging();
    // The lines of the event log, without their CR LF.
    QStringList logLines() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    QByteArray m_oldRuntime;
    QByteArray m_oldState;
    QString m_logFile;
};
