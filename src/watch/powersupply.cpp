/*
 * Follows UPower's OnBattery property on the system bus. The constructor subscribes to UPower's
 * PropertiesChanged signal, watches for the service registering again, and asks once at once with
 * an asynchronous Get. Every answer, whether from a Get reply or from a signal, goes through
 * take(), which marks the state known and emits changed() only when the value differs. With no
 * system bus connection nothing is subscribed, so the object stays unknown and on mains.
 */
#include "powersupply.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString Service = QStringLiteral("org.freedesktop.UPower");
const QString Path = QStringLiteral("/org/freedesktop/UPower");
const QString Interface = QStringLiteral("org.freedesktop.UPower");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

PowerSupply::PowerSupply(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // The old-style SLOT string must match the slot's signature exactly, or the match silently
    // never fires.
    bus.connect(Service, Path, Properties, QStringLiteral("PropertiesChanged"), this,
                SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    // UPower started (again) after this program: asked afresh.
    auto *service = new QDBusServiceWatcher(Service, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(service, &QDBusServiceWatcher::serviceRegistered, this, &PowerSupply::ask);
    ask();
}

bool PowerSupply::isAvailable()
{
    QDBusConnectionInterface *bus = QDBusConnection::systemBus().interface();
    if (!bus)
        return false;
    if (bus->isServiceRegistered(Service))
        return true;
    // A service the bus can start on demand counts as available even while it is not running.
    const QDBusReply<QStringList> startable = bus->call(QStringLiteral("ListActivatableNames"));
    return startable.isValid() && startable.value().contains(Service);
}

void PowerSupply::ask()
{
    QDBusMessage get = QDBusMessage::createMethodCall(Service, Path, Properties, QStringLiteral("Get"));
    get << Interface << QStringLiteral("OnBattery");
    // Not waited for: the window does not hang on a slow bus.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        // An error reply (UPower gone, property missing) leaves the last known state untouched;
        // the reply wraps the value in a variant.
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (!reply.isError())
            take(reply.value().variant().toBool());
    });
}

void PowerSupply::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                      const QStringList &invalidated)
{
    if (interface != Interface)
        return;
    // A changed value comes with the signal; an invalidated one is only named, so it is asked for
    // afresh.
    if (changed.contains(QStringLiteral("OnBattery")))
        take(changed.value(QStringLiteral("OnBattery")).toBool());
    else if (invalidated.contains(QStringLiteral("OnBattery")))
        ask();
}

void PowerSupply::take(bool onBattery)
{
    m_known = true;
    // The first answer "on mains" sets m_known but emits nothing, since m_onBattery already starts
    // false.
    if (onBattery == m_onBattery)
        return;
    m_onBattery = onBattery;
    emit changed(onBattery);
}
