#pragma once

#include "pseudoterminal.h"
#include "settingsstore.h"
#include "syncset.h"
#include "tempconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>

// How one run of the built folvex-sync ended.
struct SyncRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs folvex-sync in this process's environment, which TempConfig points at its own
// configuration and runtime folders. Input is empty and not a terminal.
inline SyncRun runFolvexSync(const QStringList &arguments = {})
{
    QProcess process;
    process.start(QStringLiteral(FOLVEX_SYNC_PATH), arguments);
    process.closeWriteChannel();
    SyncRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Starts folvex-sync with the terminal standing in for the streams fds; input that is not
// the terminal is closed at once.
inline void startOnTerminal(QProcess &process, const PseudoTerminal &terminal, const QList<int> &fds,
                            const QStringList &arguments = {})
{
    terminal.attach(process, fds);
    // Whatever terminal the tests run from, this one can rewrite a line in place.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(FOLVEX_SYNC_PATH), arguments);
    if (!fds.contains(STDIN_FILENO))
        process.closeWriteChannel();
}

// Saves the settings folvex-sync reads: event logging into the config's log file, and
// the three warnings.
inline void saveRunSettings(TempConfig &config, bool warnings = true)
{
    const QString log = config.enableLogging();
    QCOMPARE(saveSetting(QStringLiteral("advevlo"), true), 0);
    QCOMPARE(saveSetting(QStringLiteral("advevfi"), log), 0);
    for (const char *name : {"wars404", "ward404", "wardful"})
        QCOMPARE(saveSetting(QString::fromLatin1(name), warnings), 0);
}

inline SyncSet cliSet(const QString &source, const QString &destination)
{
    SyncSet set;
    set.id = 1;
    set.source = source;
    set.destination = destination;
    return set;
}

// The log lines without their date and time.
inline QStringList logTexts(const TempConfig &config)
{
    QStringList texts;
    for (const QString &line : config.logLines())
        texts.append(line.mid(line.indexOf(QStringLiteral(" - ")) + 3));
    return texts;
}

// Every entry of a folder, hidden ones too, sorted.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}
