#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Skips a whole test that drives folvex-sync where the build has none (from initTestCase).
#ifdef FOLVEX_SYNC_PATH
#define SKIP_WITHOUT_SYNC_PROGRAM()                                                                          \
    do {                                                                                                     \
    } while (false)
#else
#define SKIP_WITHOUT_SYNC_PROGRAM() QSKIP("folvex-sync is not part of this build")
#endif

// How one run of the built folvex-sync ended (exit code -1: it did not end normally).
struct FinishedSync {
    int exitCode = -1;
    QString errors;
};

// One run of the built folvex-sync (FOLVEX_SYNC_PATH, defined for the tests that drive
// it), started through launcher when one is given (a program and its arguments, e.g.
// setpriv to run it as another user). outputFile, when given, takes both output streams.
inline FinishedSync runSyncProgram(const QStringList &launcher = {}, const QString &outputFile = QString())
{
    FinishedSync finished;
#ifdef FOLVEX_SYNC_PATH
    QProcess process;
    if (!outputFile.isEmpty()) {
        process.setStandardOutputFile(outputFile);
        process.setStandardErrorFile(outputFile);
    }
    const QString program = QStringLiteral(FOLVEX_SYNC_PATH);
    if (launcher.isEmpty())
        process.start(program);
    else
        process.start(launcher.first(), launcher.mid(1) + QStringList{program});
    process.closeWriteChannel();
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit) {
        finished.exitCode = process.exitCode();
        if (outputFile.isEmpty())
            finished.errors = QString::fromLocal8Bit(process.readAllStandardError());
    }
#else
    Q_UNUSED(launcher);
    Q_UNUSED(outputFile);
#endif
    return finished;
}
