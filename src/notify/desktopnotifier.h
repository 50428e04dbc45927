#pragma once

#include <QObject>
#include <QString>

// Whether the caller waits for the notification server's answer: a program with an event
// loop need not; one about to end must, or the notification may never leave.
enum class NotifyWait { No, UntilAnswered };

// Shows a desktop notification from Folvex through the freedesktop notification service on
// the session bus. Where there is no session bus or no notification server, the user is not
// troubled: one line in the event log says why the notification was not shown.
void notifyDesktop(const QString &summary, const QString &body, NotifyWait wait = NotifyWait::No);

// A notification that stands for the latest of a kind of news: each newer one replaces the
// one shown before on the desktop (the server's replaces_id) instead of standing beside it.
class ReplaceableNotice : public QObject
{
public:
    using QObject::QObject;
    void show(const QString &summary, const QString &body);
    // The server's number of the notification shown last; 0 before its answer came.
    uint shownId() const { return m_id; }

private:
    uint m_id = 0;
};

// The event-log text for a notification that could not be shown.
QString notificationFailedLogText(const QString &summary, const QString &reason);
