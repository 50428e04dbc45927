/*
 * Builds and throttles the one-line progress display of a synchronization run. ProgressTracker
 * keeps a ProgressSnapshot that the run's callbacks update, and show turns it into text.
 * formatProgressLine writes the sets and files counts and the file's bytes, speed and time left,
 * and fitProgressLine shortens the file name to the terminal width from progressLineWidth. Nothing
 * is drawn unless the console shows progress. Lines come at least 100 ms apart, except when
 * setSetCount forces one.
 */
#include "progressline.h"

#include "clock.h"
#include "console.h"
#include "filenames.h"

#include <cmath>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr qint64 minimumMillisecondsBetweenLines = 100;
constexpr int shortestFileName = 12;

// Keeps both ends of a name, which tell most about it.
QString elideMiddle(const QString &text, int width)
{
    // For width 7 and "abcdefghij", tail is 3 and the head 3, giving "abc…hij": seven characters,
    // the ellipsis included. At width 1 or less there is no room for the ellipsis, so only the
    // start is kept.
    if (text.size() <= width)
        return text;
    if (width <= 1)
        return text.left(width);
    const int tail = (width - 1) / 2;
    return text.left(width - 1 - tail) + QChar(0x2026) + text.right(tail);
}

} // namespace

int progressLineWidth()
{
    winsize size{};
    // Falls back to 80 columns when stderr reports no window size, as when it is not a terminal.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

QString formatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // The loop stops at PiB, so larger counts stay in PiB. Two decimals are used only from GiB up
    // for values under 10: 1610612736 bytes gives "1.50 GiB", while 5242880 gives "5.0 MiB".
    static const char *const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    const int decimals = unit >= 2 && value < 10.0 ? 2 : 1;
    return QString::number(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString formatDuration(qint64 seconds)
{
    // 3723 seconds gives 1 hour, 2 minutes and 3 seconds: "1:02:03". Under an hour the minutes are
    // not padded, so 65 gives "1:05".
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secondsText);
    return QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
}

QString formatProgressLine(const ProgressSnapshot &snapshot, int width)
{
    QString sets = QStringLiteral("%1/%2 sets done").arg(snapshot.setsDone).arg(snapshot.setCount);
    // The files count shows only while fileCount is not below zero; setSetsDone sets it back to -1
    // for each new set.
    if (snapshot.fileCount >= 0)
        sets += QStringLiteral(", %1/%2 files").arg(snapshot.filesDone).arg(snapshot.fileCount);
    QStringList after;
    if (!snapshot.fileName.isEmpty()) {
        after << formatBytes(snapshot.fileDone) + QStringLiteral(" of ") + formatBytes(snapshot.fileTotal);
        // Speed and time left appear only once a speed is known. The time left is this file's
        // remaining bytes over the run's average speed, rounded up to whole seconds.
        if (snapshot.bytesPerSecond > 0) {
            after << formatBytes(qint64(snapshot.bytesPerSecond)) + QStringLiteral("/s");
            const double left = double(snapshot.fileTotal - snapshot.fileDone) / snapshot.bytesPerSecond;
            after << formatDuration(qint64(std::ceil(left))) + QStringLiteral(" left");
        }
    }
    return fitProgressLine(sets, snapshot.fileName, after, width);
}

QString fitProgressLine(const QString &head, const QString &fileName, const QStringList &after, int width)
{
    const QString separator = QStringLiteral(" | ");
    QString line = head;
    if (!fileName.isEmpty()) {
        const QString rest = after.isEmpty() ? QString() : separator + after.join(separator);
        // The last column stays empty: writing into it makes some terminals wrap.
        const int room = width - 1 - int(head.size() + separator.size() + rest.size());
        line += separator + elideMiddle(fileName, qMax(room, shortestFileName)) + rest;
    }
    return line.left(qMax(width - 1, 0));
}

ProgressTracker::ProgressTracker(Console &console) : m_console(console)
{}

void ProgressTracker::setSetCount(int count)
{
    m_state.setCount = count;
    show(true);
}

void ProgressTracker::setSetsDone(int done)
{
    m_state.setsDone = done;
    m_state.fileCount = -1;
    show(false);
}

void ProgressTracker::setFilesDone(int done, int total)
{
    m_state.filesDone = done;
    m_state.fileCount = total;
    show(false);
}

void ProgressTracker::startFile(const QString &source)
{
    // The clock starts at the first file, so time spent before any copy does not lower the speed.
    if (!m_started.isValid())
        m_started = programClock().now();
    // Adds the previous file's last reported bytes, so the run's bytes so far are this sum plus
    // the current file's. A file whose last report fell short of its size counts only what was
    // reported.
    m_bytesBeforeFile += m_state.fileDone;
    m_state.fileName = fileNameOf(source);
    m_state.fileDone = 0;
    m_state.fileTotal = 0;
    show(false);
}

void ProgressTracker::fileProgress(qint64 done, qint64 total)
{
    m_state.fileDone = done;
    m_state.fileTotal = total;
    show(false);
}

void ProgressTracker::show(bool force)
{
    if (!m_console.showsProgress())
        return;
    const QDateTime now = programClock().now();
    // Throttling needs an earlier line to measure from; the first line is always drawn, and so is
    // a forced one.
    if (!force && m_lastShown.isValid() && m_lastShown.msecsTo(now) < minimumMillisecondsBetweenLines)
        return;
    m_lastShown = now;
    const qint64 elapsed = m_started.isValid() ? m_started.msecsTo(now) : 0;
    // Over the whole run so far: steadier than the speed of one chunk.
    m_state.bytesPerSecond =
        elapsed >= 500 ? double(m_bytesBeforeFile + m_state.fileDone) * 1000.0 / double(elapsed) : -1;
    m_console.progress(formatProgressLine(m_state, progressLineWidth()));
}
