#pragma once

#include <QDateTime>
#include <QString>

namespace EventCode {
constexpr int None = 0;
constexpr int StartingUp = 1;
constexpr int Shutdown = 2;
constexpr int UnexpectedError = 4;
constexpr int StartSynchronization = 8;
constexpr int StopSynchronization = 16;
constexpr int StartupSuccessful = 32;
constexpr int SynchronizationError = 64;
} // namespace EventCode

// The fixed text of an event code; empty for 0 and unknown codes.
QString eventText(int code);

// The line logEvent writes for a moment, without its CR LF.
QString eventLine(const QDateTime &moment, int code, const QString &extra);

// Appends one line to the event log when logging is on. Returns -1 when logging is off,
// otherwise 0 (also after a failure, which is shown but never logged).
int logEvent(int code, const QString &extra = QString());
