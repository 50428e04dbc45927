#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Console;

// What the progress line of a run shows.
struct ProgressSnapshot {
    int setsDone = 0;
    int setCount = 0;
    int filesDone = 0;  // in a set that includes subfolders
    int fileCount = -1; // below zero for a set that does not
    QString fileName;   // the file being copied; empty before the first
    qint64 fileDone = 0;
    qint64 fileTotal = 0;
    double bytesPerSecond = -1; // below zero while not yet known
};

// "512 B", "1.5 KiB", "12.3 MiB", "1.20 GiB".
QString formatBytes(qint64 bytes);
// "0:05", "12:34", "1:02:03".
QString formatDuration(qint64 seconds);
// One line that fits width columns: sets done, the file, its bytes, speed and time left.
QString formatProgressLine(const ProgressSnapshot &snapshot, int width);
// head, then the file's name shortened in its middle to what room is left, then the columns
// after it, all in width columns.
QString fitProgressLine(const QString &head, const QString &fileName, const QStringList &after, int width);
// The width of the terminal the progress line goes to.
int progressLineWidth();

// Follows a run's progress and rewrites the console's progress line about ten times a
// second at most.
class ProgressTracker
{
public:
    explicit ProgressTracker(Console &console);

    void setSetCount(int count);
    void setSetsDone(int done);
    void setFilesDone(int done, int total);
    void startFile(const QString &source);
    void fileProgress(qint64 done, qint64 total);

private:
    void show(bool force);

    Console &m_console;
    ProgressSnapshot m_state;
    QDateTime m_started; // when the first copy began
    QDateTime m_lastShown;
    qint64 m_bytesBeforeFile = 0;
};
