#include "desktopnotifier.h"

#include "eventlog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

// A server that does not answer within this time is taken as none (the bus's own default).
constexpr int AnswerTimeoutMs = 25000;

void logFailure(const QString &summary, const QString &reason)
{
    logEvent(EventCode::None, notificationFailedLogText(summary, reason));
}

QDBusMessage notifyCall(const QString &summary, const QString &body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("folvex"));
    // "normal": a failed backup is worth seeing, not an emergency that stays on the screen.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    call << QStringLiteral("Folvex") << uint(0) << QStringLiteral("folvex") << summary << body
         << QStringList() << hints << int(-1);
    return call;
}

} // namespace

QString notificationFailedLogText(const QString &summary, const QString &reason)
{
    return QStringLiteral("Desktop notification not shown (") + summary + QStringLiteral("): ") + reason;
}

void notifyDesktop(const QString &summary, const QString &body, NotifyWait wait)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        const QString reason = bus.lastError().message();
        logFailure(summary, reason.isEmpty() ? QStringLiteral("no session bus") : reason);
        return;
    }
    QDBusPendingCall pending = bus.asyncCall(notifyCall(summary, body), AnswerTimeoutMs);
    if (wait == NotifyWait::UntilAnswered || !QCoreApplication::instance()) {
        pending.waitForFinished();
        if (pending.isError())
            logFailure(summary, pending.error().message());
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(pending, QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [summary](QDBusPendingCallWatcher *call) {
                         if (call->isError())
                             logFailure(summary, call->error().message());
                         call->deleteLater();
                     });
}
