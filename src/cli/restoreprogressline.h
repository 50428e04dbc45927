#pragma once

#include "restorer.h"

#include <QDateTime>
#include <QString>

class Console;

// "12/340 files | report.doc | 1.5 MiB of 4.0 MiB | 30.2 MiB/s | 0:07 left" in width
// columns; bytesPerSecond below zero while not yet known. The time left is the whole
// restore's.
QString formatRestoreProgressLine(const RestoreProgress &progress, double bytesPerSecond, int width);

// Rewrites the console's progress line from a restore's progress, about ten times a second
// at most.
class RestoreProgressLine
{
public:
    explicit RestoreProgressLine(Console &console);
    void update(const RestoreProgress &progress);

private:
    Console &m_console;
    QDateTime m_started;
    QDateTime m_lastShown;
};
