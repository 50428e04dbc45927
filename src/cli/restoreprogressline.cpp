/*
 * Draws the progress line of a restore with the same byte, duration and fitting helpers as a run's
 * progress line. RestoreProgressLine::update throttles redraws and works out the speed from the
 * bytes done since its first call. formatRestoreProgressLine then lays the line out, naming only
 * the file part of the path.
 */
#include "restoreprogressline.h"

#include "clock.h"
#include "console.h"
#include "filenames.h"
#include "progressline.h"

#include <QStringList>

#include <cmath>

namespace {
constexpr qint64 MinimumMillisecondsBetweenLines = 100;
// Until then the speed says more about the start than about the restore.
constexpr qint64 MillisecondsBeforeSpeed = 500;
} // namespace

QString formatRestoreProgressLine(const RestoreProgress &progress, double bytesPerSecond, int width)
{
    const QString head = QStringLiteral("%1/%2 files").arg(progress.filesDone).arg(progress.fileCount);
    QStringList after;
    if (!progress.file.isEmpty()) {
        after << formatBytes(progress.fileBytesDone) + QStringLiteral(" of ") +
                     formatBytes(progress.fileBytes);
        if (bytesPerSecond > 0) {
            after << formatBytes(qint64(bytesPerSecond)) + QStringLiteral("/s");
            // The time left covers all of the restore's remaining bytes, not just this file's.
            // qMax keeps it at zero should bytesDone pass bytesTotal. For example, 60 MiB left at
            // 30 MiB/s gives "0:02 left".
            const double left =
                double(qMax<qint64>(0, progress.bytesTotal - progress.bytesDone)) / bytesPerSecond;
            after << formatDuration(qint64(std::ceil(left))) + QStringLiteral(" left");
        }
    }
    return fitProgressLine(head, fileNameOf(progress.file), after, width);
}

RestoreProgressLine::RestoreProgressLine(Console &console) : m_console(console)
{}

void RestoreProgressLine::update(const RestoreProgress &progress)
{
    if (!m_console.showsProgress())
        return;
    const QDateTime now = programClock().now();
    if (!m_started.isValid())
        m_started = now;
    // The final update, with every file done and none in progress, is drawn even within 100 ms of
    // the one before. This way the line ends on the full count.
    const bool last = progress.filesDone == progress.fileCount && progress.file.isEmpty();
    if (!last && m_lastShown.isValid() && m_lastShown.msecsTo(now) < MinimumMillisecondsBetweenLines)
        return;
    m_lastShown = now;
    // Measured from this object's first update, so the speed is the restore's average, e.g. 90 MiB
    // in 3000 ms gives 30 MiB/s.
    const qint64 elapsed = m_started.msecsTo(now);
    const double speed =
        elapsed >= MillisecondsBeforeSpeed ? double(progress.bytesDone) * 1000.0 / double(elapsed) : -1;
    m_console.progress(formatRestoreProgressLine(progress, speed, progressLineWidth()));
}
