/*
 * Sends desktop notifications as Notify method calls on the session bus, and logs a line instead
 * when the bus or the server fails. notifyDesktop and ReplaceableNotice both go through
 * sendNotification, which either blocks for the answer or hands it to a watcher that the event
 * loop finishes later. ReplaceableNotice passes its last id, so the server replaces that
 * notification, and stores the new id from the answer.
 */
#include "desktopnotifier.h"

#include "eventlog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

#include <functional>

namespace {

// A server that does not answer within this time is taken as none (the bus's own default).
constexpr int AnswerTimeoutMs = 25000;

void logFailure(const QString &summary, const QString &reason)
{
    logEvent(EventCode::None, notificationFailedLogText(summary, reason));
}

QDBusMessage notifyCall(const QString &summary, const QString &body, uint replacesId)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("folvex"));
    // "normal": a failed backup is worth seeing, not an emergency that stays on the screen.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    // Notify's arguments in order: application name, the id to replace (0 asks for a new one),
    // icon, summary, body, no actions, hints, and -1 for the server's default expiry.
    call << QStringLiteral("Folvex") << replacesId << QStringLiteral("folvex") << summary << body
         << QStringList() << hints << int(-1);
    return call;
}

// Sends the notification; shown gets the server's number for it once it answers.
void sendNotification(const QString &summary, const QString &body, NotifyWait wait, uint replacesId,
                      const std::function<void(uint)> &shown)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        const QString reason = bus.lastError().message();
        logFailure(summary, reason.isEmpty() ? QStringLiteral("no session bus") : reason);
        return;
    }
    QDBusPendingCall pending = bus.asyncCall(notifyCall(summary, body, replacesId), AnswerTimeoutMs);
    const auto answered = [summary, shown](const QDBusPendingCall &call) {
        if (call.isError()) {
            logFailure(summary, call.error().message());
            return;
        }
        if (shown)
            shown(QDBusPendingReply<uint>(call).value());
    };
    // Without an application object no event loop would deliver the answer, so the call is waited
    // for here.
    if (wait == NotifyWait::UntilAnswered || !QCoreApplication::instance()) {
        pending.waitForFinished();
        answered(pending);
        return;
    }
    // The watcher lives under the application until the answer comes, and then deletes itself.
    auto *watcher = new QDBusPendingCallWatcher(pending, QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [answered](QDBusPendingCallWatcher *call) {
                         answered(*call);
                         call->deleteLater();
                     });
}

} // namespace

QString notificationFailedLogText(const QString &summary, const QString &reason)
{
    return QStringLiteral("Desktop notification not shown (") + summary + QStringLiteral("): ") + reason;
}

void notifyDesktop(const QString &summary, const QString &body, NotifyWait wait)
{
    sendNotification(summary, body, wait, 0, nullptr);
}

void ReplaceableNotice::show(const QString &summary, const QString &body)
{
    // The answer may arrive after this notice is deleted, and the guard keeps the callback from
    // writing into it.
    QPointer<ReplaceableNotice> self(this);
    sendNotification(summary, body, NotifyWait::No, m_id, [self](uint id) {
        if (self)
            self->m_id = id;
    });
}
