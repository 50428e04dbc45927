#pragma once

#include <QObject>
#include <QVariantMap>

// Whether the computer runs on battery, as UPower tells it on the system bus (its OnBattery
// property), followed as it changes. Without UPower, or until it has answered, the computer
// counts as on mains.
class PowerSupply : public QObject
{
    Q_OBJECT
public:
    explicit PowerSupply(QObject *parent = nullptr);

    bool onBattery() const { return m_onBattery; }
    // Whether UPower has answered.
    bool isKnown() const { return m_known; }

    // Whether UPower is there on this computer's system bus, running or to be started by the
    // bus; asks the bus now.
    static bool isAvailable();

signals:
    void changed(bool onBattery);

private slots:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                             const QStringList &invalidated);

private:
    void ask();
    void take(bool onBattery);

    bool m_onBattery = false;
    bool m_known = false;
};
