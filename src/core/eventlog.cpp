/*
 * Formats event lines in the system locale and appends them, ending in CR LF, to the log file
 * named in the settings. logEvent builds the line and appends it under a mutex, then reports any
 * failure without logging it. appendLine uses POSIX open with O_APPEND and cuts the file back to
 * its old length when a write fails.
 */
#include "eventlog.h"

#include "clock.h"
#include "errorreport.h"
#include "globals.h"
#include "settingsrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Serialises appends from this process's threads; it does nothing about other processes writing
// the same file.
QMutex logMutex;

RunError appendLine(const QString &fileName, const QByteArray &bytes)
{
    if (fileName.trimmed().isEmpty())
        return runError(ErrorNumber::BadFileName, QStringLiteral("no event log file is set"));
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        // ENOENT is reported as PathNotFound only when the folder itself is missing; every other
        // failure maps from errno.
        if (err == ENOENT && !QFileInfo(fileName).absoluteDir().exists())
            return runError(ErrorNumber::PathNotFound, fileName);
        return errorFromErrno(err, fileName);
    }
    // A line that cannot be written whole is taken back, so the log never holds half a line.
    const off_t start = ::lseek(fd, 0, SEEK_END);
    RunError result;
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 is treated as ENOSPC rather than retried, so the loop cannot
            // spin forever.
            result = errorFromErrno(n < 0 ? errno : ENOSPC, fileName);
            if (start >= 0 && ::ftruncate(fd, start) != 0)
                result.description += QStringLiteral(" (a partial line remains)");
            break;
        }
        p += n;
        left -= n;
    }
    // A close error is reported only when no earlier error exists, so the first failure is the one
    // kept.
    if (::close(fd) != 0 && !result.isError())
        result = errorFromErrno(errno, fileName);
    return result;
}

} // namespace

QString eventText(int code)
{
    switch (code) {
    case EventCode::StartingUp: return QStringLiteral("Folvex is starting up...");
    case EventCode::Shutdown: return QStringLiteral("Folvex shutdown");
    case EventCode::UnexpectedError: return QStringLiteral("Unexpected error has occured");
    case EventCode::StartSynchronization: return QStringLiteral("Start synchronization operation");
    case EventCode::StopSynchronization: return QStringLiteral("Stop synchronization operation");
    case EventCode::StartupSuccessful: return QStringLiteral("Folvex startup successful");
    case EventCode::SynchronizationError: return QStringLiteral("Error occured while synchronizing");
    default: return QString();
    }
}

QString eventLine(const QDateTime &moment, int code, const QString &extra)
{
    const QLocale locale = QLocale::system();
    QString line = locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   locale.toString(moment.time(), QLocale::LongFormat) + QStringLiteral(" - ");
    const QString text = eventText(code);
    // Code 0 writes the extra text alone. An unknown code has empty text, so only the date and
    // time and " - " are written and the extra text is dropped.
    if (code == EventCode::None)
        line += extra;
    else if (!text.isEmpty()) {
        line += text;
        if (!extra.isEmpty())
            line += QStringLiteral(" - ") + extra;
    }
    return line;
}

int logEvent(int code, const QString &extra)
{
    // A copy of the settings is taken, so the enabled check and the file name come from the same
    // moment.
    const EventLogSettings settings = gSettings.advanced.eventLog;
    if (!settings.enabled)
        return -1;
    const QByteArray bytes = (eventLine(programClock().now(), code, extra) + QStringLiteral("\r\n")).toUtf8();
    RunError error;
    {
        QMutexLocker lock(&logMutex);
        error = appendLine(settings.fileName, bytes);
    }
    if (error.isError())
        reportUnexpectedError(error, true);
    return 0;
}
