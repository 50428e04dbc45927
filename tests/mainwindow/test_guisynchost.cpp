/*
 * Checks the SyncProgress that GuiSyncHost gathers from a run's calls. Each data row holds a
 * lambda of host calls, which is run on a fresh host after prepare(); takeProgress then yields
 * optional maximum, value and percent text fields for comparison. Once file progress is reported,
 * each set's step is widened to 1000 units, so the files done fill part of the current set's step.
 */
#include "cancelgate.h"
#include "guisynchost.h"

#include <QTest>

#include <functional>

// What the main window's bar shows of a run: one step per set, and within the step of a set
// that includes subfolders, its files done.
class TestGuiSyncHost : public QObject
{
    Q_OBJECT

private slots:
    void barFollowsSetsAndFiles_data();
    void barFollowsSetsAndFiles();
};

using HostCalls = std::function<void(GuiSyncHost &)>;
// Lets addColumn and QFETCH carry a std::function inside a QVariant.
Q_DECLARE_METATYPE(HostCalls)

void TestGuiSyncHost::barFollowsSetsAndFiles_data()
{
    QTest::addColumn<HostCalls>("calls");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("percent");

    QTest::newRow("sets without subfolders: one step each") << HostCalls([](GuiSyncHost &host) {
        host.setProgressRange(3);
        host.setProgressValue(1);
        host.setPercentText(QStringLiteral("33% Completed."));
    }) << 3 << 1 << QStringLiteral("33% Completed.");
    QTest::newRow("half the files of the second of three sets") << HostCalls([](GuiSyncHost &host) {
        host.setProgressRange(3);
        host.setProgressValue(1);
        // Three sets become 3000 units. One finished set plus 50 of 100 files, less one unit,
        // gives 1000 + 500 − 1 = 1499. 1499 of 3000 is 49.97%, which is cut down to 49.
        host.setFilesProgress(50, 100);
    }) << 3000 << 1499 << QStringLiteral("49% Completed.");
    QTest::newRow("every file copied: one short until the set ends") << HostCalls([](GuiSyncHost &host) {
        host.setProgressRange(2);
        // All 10 files done still gives 1000 − 1 = 999 of 2000, so the bar stops one short of the
        // set's full step.
        host.setFilesProgress(10, 10);
    }) << 2000 << 999 << QStringLiteral("49% Completed.");
    QTest::newRow("the set ended: its whole step") << HostCalls([](GuiSyncHost &host) {
        host.setProgressRange(2);
        host.setFilesProgress(10, 10);
        // Ending the set sets value 1, which becomes 1000 of the 2000 units.
        host.setProgressValue(1);
        host.setPercentText(QStringLiteral("50% Completed."));
    }) << 2000 << 1000 << QStringLiteral("50% Completed.");
    QTest::newRow("a tree with nothing to copy") << HostCalls([](GuiSyncHost &host) {
        host.setProgressRange(1);
        // 0 of 0 files yields value 0 and 0%, with no division by zero.
        host.setFilesProgress(0, 0);
    }) << 1000 << 0 << QStringLiteral("0% Completed.");
    QTest::newRow("the next run starts with sets again") << HostCalls([](GuiSyncHost &host) {
        host.setProgressRange(2);
        host.setFilesProgress(1, 2);
        // A new range without file progress returns to plain set steps, so maximum is 4 rather
        // than 4000.
        host.setProgressRange(4);
        host.setProgressValue(1);
        host.setPercentText(QStringLiteral("25% Completed."));
    }) << 4 << 1 << QStringLiteral("25% Completed.");
}

void TestGuiSyncHost::barFollowsSetsAndFiles()
{
    QFETCH(HostCalls, calls);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, percent);
    CancelGate gate;
    GuiSyncHost host(gate);
    host.prepare();
    calls(host);
    const SyncProgress progress = host.takeProgress();
    // value_or(-1) and an empty QString make a field that was never set fail against the expected
    // numbers and text.
    QCOMPARE(progress.maximum.value_or(-1), maximum);
    QCOMPARE(progress.value.value_or(-1), value);
    QCOMPARE(progress.percentText.value_or(QString()), percent);
}

QTEST_GUILESS_MAIN(TestGuiSyncHost)
#include "test_guisynchost.moc"
