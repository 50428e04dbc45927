#pragma once

#include <QProcess>
#include <QStringList>
#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>

// The built folvex-sync (FOLVEX_SYNC_PATH, defined for the tests that drive it) started to
// be killed at some moment, as the kill series do.

// A count or seed of a series from the environment; fallback where it names no positive number.
inline int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Starts folvex-sync with arguments, the files it writes limited to fileSizeLimit bytes
// (a write past it kills the process with SIGXFSZ); whether it started.
inline bool startSyncProgram(QProcess &process, const QStringList &arguments,
                             rlim_t fileSizeLimit = RLIM_INFINITY)
{
    if (fileSizeLimit != RLIM_INFINITY) {
        process.setChildProcessModifier([fileSizeLimit] {
            const struct rlimit limit {
                fileSizeLimit, fileSizeLimit
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
#ifdef FOLVEX_SYNC_PATH
    process.start(QStringLiteral(FOLVEX_SYNC_PATH), arguments);
#else
    Q_UNUSED(arguments);
#endif
    process.closeWriteChannel();
    return process.waitForStarted();
}

inline bool stillRunning(QProcess &process)
{
    return !process.waitForFinished(0) && process.state() != QProcess::NotRunning;
}

// Kills folvex-sync with SIGKILL where it still runs, and waits for its end; whether it
// was still running.
inline bool killIfRunning(QProcess &process)
{
    const bool running = stillRunning(process);
    // The process id is 0 once it has ended, and kill(0) would hit this test itself.
    if (running && process.processId() > 0)
        ::kill(pid_t(process.processId()), SIGKILL);
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished();
    return running;
}
