#include "autostarts.h"
#include "batteryhold.h"
#include "form1testbase.h"
#include "formadvsettings.h"
#include "powersupply.h"
#include "skippedtests.h"

#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>

namespace {

// A system bus of the test's own, on which a mock of UPower (python3-dbusmock) may run.
class PrivateSystemBus
{
public:
    PrivateSystemBus()
    {
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000))
            return;
        m_address = QString::fromLatin1(m_bus.readLine().trimmed());
    }
    ~PrivateSystemBus()
    {
        stopUPower();
        m_bus.kill();
        m_bus.waitForFinished();
    }
    QString address() const { return m_address; }

    // UPower's mock, on battery or on mains; false when it cannot be started here.
    bool startUPower(bool onBattery)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
        m_upower.setProcessEnvironment(environment);
        m_upower.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's python3, where python3-dbusmock is installed.
        m_upower.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                        QStringLiteral("--template"), QStringLiteral("upower"),
                        QStringLiteral("--parameters"),
                        onBattery ? QStringLiteral("{\"OnBattery\": true}") : QStringLiteral("{}")});
        if (!m_upower.waitForStarted())
            return false;
        QDBusConnectionInterface *bus = QDBusConnection::systemBus().interface();
        for (int tenth = 0; tenth < 100; ++tenth) {
            if (bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.UPower")))
                return true;
            if (m_upower.waitForFinished(100))
                return false;
        }
        return false;
    }
    void stopUPower()
    {
        if (m_upower.state() == QProcess::NotRunning)
            return;
        m_upower.terminate();
        m_upower.waitForFinished();
    }

private:
    QProcess m_bus;
    QProcess m_upower;
    QString m_address;
};

bool setOnBattery(bool onBattery)
{
    QDBusMessage set = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.freedesktop.UPower") << QStringLiteral("OnBattery")
        << QVariant::fromValue(QDBusVariant(onBattery));
    return QDBusConnection::systemBus().call(set).type() == QDBusMessage::ReplyMessage;
}

} // namespace

// Scheduled runs held while UPower says the computer runs on battery, with a mock of UPower on
// a system bus of the test's own: held and logged, one run made up on mains, forced runs
// started all the same; without UPower the option does nothing and its tip says so.
class TestBatteryHold : public Form1TestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void heldOnBatteryMadeUpOnMains();
    void optionOffStartsOnBattery();
    void withoutUPowerTheOptionDoesNothing();

private:
    PowerSupply &power() const { return form->autoStarts().powerSupply(); }
    int logged(const QString &text) const { return int(config->logLines().filter(text).size()); }

    std::unique_ptr<PrivateSystemBus> m_bus;
};

void TestBatteryHold::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed");
    m_bus = std::make_unique<PrivateSystemBus>();
    if (m_bus->address().isEmpty())
        QSKIP("no bus of the test's own could be started");
    // Read when the program first asks for the system bus, which is below.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus->address().toLatin1());
    QVERIFY(QDBusConnection::systemBus().isConnected());
}

void TestBatteryHold::init()
{
    setUpEach();
    gSettings.enabled = true;
    gSettings.timing.recursiveMinutes = 60;
    gSettings.advanced.holdOnBattery = true;
}

void TestBatteryHold::cleanup()
{
    tearDownEach();
    m_bus->stopUPower();
}

void TestBatteryHold::heldOnBatteryMadeUpOnMains()
{
    if (!m_bus->startUPower(true))
        QSKIP("python3-dbusmock cannot mock UPower here");
    Form1 &f = makeForm();
    QTRY_VERIFY(power().isKnown());
    QVERIFY(power().onBattery());
    QSignalSpy started(&f.syncCommand(), &SyncCommand::started);
    QSignalSpy finished(&f.syncCommand(), &SyncCommand::finished);

    // Two scheduled runs due on battery: neither starts, one line says so.
    startRun(f, true);
    startRun(f, true);
    QCOMPARE(started.size(), 0);
    QCOMPARE(logged(BatteryHold::heldLogText()), 1);
    QVERIFY(f.autoStarts().batteryHold().isHolding());
    // A run the user forces starts whatever the power.
    startRun(f, false);
    QCOMPARE(started.size(), 1);
    QVERIFY(waitForRunEnd(finished));
    finished.clear();

    // On mains: one run makes up for both, as the schedule's, and says so.
    QVERIFY(setOnBattery(false));
    QTRY_VERIFY(!power().onBattery());
    QCOMPARE(started.size(), 2);
    QCOMPARE(f.syncCommand().lastTrigger(), SyncTrigger::Schedule);
    QVERIFY(waitForRunEnd(finished));
    QCOMPARE(logged(BatteryHold::madeUpLogText()), 1);
    QVERIFY(!f.autoStarts().batteryHold().isHolding());
    // On battery and back again with nothing held: nothing more.
    QVERIFY(setOnBattery(true));
    QTRY_VERIFY(power().onBattery());
    QVERIFY(setOnBattery(false));
    QTRY_VERIFY(!power().onBattery());
    QCOMPARE(started.size(), 2);
    QCOMPARE(logged(BatteryHold::madeUpLogText()), 1);
}

void TestBatteryHold::optionOffStartsOnBattery()
{
    if (!m_bus->startUPower(true))
        QSKIP("python3-dbusmock cannot mock UPower here");
    gSettings.advanced.holdOnBattery = false;
    Form1 &f = makeForm();
    QTRY_VERIFY(power().isKnown());
    QVERIFY(power().onBattery());
    QSignalSpy started(&f.syncCommand(), &SyncCommand::started);
    startRun(f, true);
    QCOMPARE(started.size(), 1);
    QCOMPARE(logged(BatteryHold::heldLogText()), 0);
}

void TestBatteryHold::withoutUPowerTheOptionDoesNothing()
{
    // The bus knows no UPower, neither running nor to be started.
    QVERIFY(!PowerSupply::isAvailable());
    Form1 &f = makeForm();
    QSignalSpy started(&f.syncCommand(), &SyncCommand::started);
    startRun(f, true);
    QCOMPARE(started.size(), 1);
    QVERIFY(!power().isKnown());

    formAdvSettings dialog;
    auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("chkBattery"));
    QVERIFY(box);
    QVERIFY2(box->toolTip().contains(QStringLiteral("this option has no effect")),
             qPrintable(box->toolTip()));
    // With UPower there, the tip says what the option does.
    if (!m_bus->startUPower(false))
        QSKIP("python3-dbusmock cannot mock UPower here");
    formAdvSettings withUPower;
    const QString tip = withUPower.findChild<QCheckBox *>(QStringLiteral("chkBattery"))->toolTip();
    QVERIFY2(!tip.contains(QStringLiteral("no effect")), qPrintable(tip));
}

FOLVEX_TEST_MAIN(TestBatteryHold)
#include "test_batteryhold.moc"
