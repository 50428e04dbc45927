#pragma once

#include <QString>

// Whether the caller waits for the notification server's answer: a program with an event
// loop need not; one about to end must, or the notification may never leave.
enum class NotifyWait { No, UntilAnswered };

// Shows a desktop notification from Folvex through the freedesktop notification service on
// the session bus. Where there is no session bus or no notification server, the user is not
// troubled: one line in the event log says why the notification was not shown.
void notifyDesktop(const QString &summary, const QString &body, NotifyWait wait = NotifyWait::No);

// The event-log text for a notification that could not be shown.
QString notificationFailedLogText(const QString &summary, const QString &reason);
