/*
 * Drives runStartup with a recording UI and a temporary configuration. The tests check when the
 * command line asks for a silent start, which UI calls follow, what gets logged, and which
 * settings and sets land in the globals. They also check how an unreadable set file is reported
 * and when the start-with-session entry is created and stored. RecordingStartupUi only records its
 * calls as strings, so each test reads the order of splash and main window from one list. Each
 * test builds its own TempConfig before it saves settings.
 */
#include "autostart.h"
#include "clock.h"
#include "globals.h"
#include "scriptedmessageboxes.h"
#include "settingsrecord.h"
#include "settingsstore.h"
#include "startup.h"
#include "tempconfig.h"

#include <QFile>
#include <QTest>

namespace {

// Each call becomes one string in calls, with the silent flag spelled out, so a whole sequence
// compares in one QCOMPARE.
class RecordingStartupUi : public StartupUi
{
public:
    void showSplash() override { calls << "splash"; }
    void loadMainWindow(bool silent) override { calls << (silent ? "window hidden" : "window shown"); }
    QStringList calls;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void silentSwitch_data();
    void silentSwitch();
    void sequence_data();
    void sequence();
    void settingsAndSetsAreRead();
    void unreadableSetFileIsAnnounced();
    void firstStartKeepsTheStartWithSessionDefault_data();
    void firstStartKeepsTheStartWithSessionDefault();
};

void TestStartup::silentSwitch_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("silent");
    // The rows show that the switch is recognised as the last word, in any case and with spaces
    // around it, and that it needs its slash: "/loadsilent /x" is not silent while "x /loadsilent"
    // is.
    QTest::newRow("switch") << "/loadsilent" << true;
    QTest::newRow("mixed case") << "/LoadSilent" << true;
    QTest::newRow("after another word") << "x /loadsilent" << true;
    QTest::newRow("surrounding spaces") << "   /loadsilent   " << true;
    QTest::newRow("followed by another switch") << "/loadsilent /x" << false;
    QTest::newRow("without slash") << "loadsilent" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("spaces only") << "     " << false;
}

void TestStartup::silentSwitch()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, silent);
    QCOMPARE(isSilentStart(commandLine), silent);
}

void TestStartup::sequence_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("splashOption");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("firstLineEnd");
    // firstLineEnd is the end of the first log line, and a silent start appends " - Windows
    // startup". The splash shows on a normal start, but on a silent start only when advstsp is
    // saved as true.
    QTest::newRow("normal") << "" << false << QStringList{"splash", "window shown"}
                            << "Folvex is starting up...";
    QTest::newRow("silent") << "/loadsilent" << false << QStringList{"window hidden"}
                            << "Folvex is starting up... - Windows startup";
    QTest::newRow("silent with splash") << "/loadsilent" << true << QStringList{"splash", "window hidden"}
                                        << "Folvex is starting up... - Windows startup";
}

void TestStartup::sequence()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, splashOption);
    QFETCH(QStringList, calls);
    QFETCH(QString, firstLineEnd);
    TempConfig config;
    const QString log = config.root() + "/events.log";
    // These settings are saved before runStartup so that it reads them, and the log path is
    // compared afterwards with config.enableLogging().
    saveSetting("advevlo", true);
    saveSetting("advevfi", log);
    saveSetting("advstsp", splashOption);
    ScriptedMessageBoxes boxes;
    RecordingStartupUi ui;
    runStartup(commandLine, ui);
    QCOMPARE(ui.calls, calls);
    QVERIFY(boxes.shown().isEmpty()); // no set file: nothing to say
    QCOMPARE(config.enableLogging(), log);
    const QStringList lines = config.logLines();
    // Exactly two lines are expected: the start-up line and the success line.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith(" - " + firstLineEnd), qPrintable(lines[0]));
    QVERIFY(lines[1].endsWith(" - Folvex startup successful"));
    // runStartup also points gHelpFile at the help resource file.
    QVERIFY(gHelpFile.endsWith("/folvex-help.rcc"));
}

void TestStartup::settingsAndSetsAreRead()
{
    TempConfig config;
    // With no specified time stored, the test expects hour 6 and minute 7 from this clock. The
    // clock is reset to nullptr before the comparisons, so a failing check leaves no mock
    // installed.
    MockClock clock(QDateTime(QDate(2026, 3, 1), QTime(6, 7, 8)));
    setClock(&clock);
    saveSetting("folvexe", true);
    saveSetting("timrecm", qint32(42));
    saveSetting("advquis", true);
    SyncSet set;
    set.id = 1;
    set.source = "/s/";
    set.destination = "/d/";
    // A return of 0 means the save succeeded, and the same set must then come back in gSyncSets.
    QCOMPARE(saveSyncSets({set}), 0);
    RecordingStartupUi ui;
    runStartup("", ui);
    setClock(nullptr);
    QCOMPARE(gSettings.enabled, true);
    QCOMPARE(gSettings.timing.recursiveMinutes, 42);
    QCOMPARE(gSettings.advanced.quickSync, true);
    QCOMPARE(gSettings.timing.specified.hour, 6);
    QCOMPARE(gSettings.timing.specified.minute, 7);
    QCOMPARE(gSyncSets, QList<SyncSet>{set});
}

void TestStartup::unreadableSetFileIsAnnounced()
{
    TempConfig config;
    // Text without 0x19 separators makes the set load fail with error 9. Start-up shows that error
    // first, then the set-file message as an information box.
    config.writeFile(config.setFile(), "garbage without separators\r\n");
    ScriptedMessageBoxes boxes;
    RecordingStartupUi ui;
    runStartup("", ui);
    QCOMPARE(boxes.texts().size(), 2);
    QVERIFY(boxes.texts()[0].startsWith("An unexpected error has occured. 9 - "));
    QCOMPARE(boxes.texts()[1], setFileErrorMessage());
    QCOMPARE(boxes.shown()[1].icon, MessageIcon::Information);
    QCOMPARE(ui.calls.last(), QString("window shown")); // start-up goes on
}

void TestStartup::firstStartKeepsTheStartWithSessionDefault_data()
{
    QTest::addColumn<QString>("stored"); // "" for never stored
    QTest::addColumn<bool>("entryBefore");
    QTest::addColumn<bool>("entryAfter");
    QTest::addColumn<QString>("storedAfter");
    // Each row gives the advstar value before start-up, whether an autostart entry exists before
    // and after, and advstar after. Only a first start, with nothing stored, writes the entry and
    // stores "1".
    QTest::newRow("first start") << "" << false << true << "1";
    // Once stored, the entry follows only Advanced Settings' OK, whatever stands there now.
    QTest::newRow("stored on, entry removed by hand") << "1" << false << false << "1";
    QTest::newRow("stored off") << "0" << false << false << "0";
    QTest::newRow("stored off, entry left") << "0" << true << true << "0";
}

void TestStartup::firstStartKeepsTheStartWithSessionDefault()
{
    QFETCH(QString, stored);
    QFETCH(bool, entryBefore);
    QFETCH(bool, entryAfter);
    QFETCH(QString, storedAfter);
    TempConfig config;
    // It is saved as a string because the test later compares it with getSetting's string result.
    if (!stored.isEmpty())
        saveSetting("advstar", stored);
    if (entryBefore)
        config.writeFile(autostartEntryPath(), "[Desktop Entry]\n");
    RecordingStartupUi ui;
    runStartup("/loadsilent", ui);
    QCOMPARE(QFile::exists(autostartEntryPath()), entryAfter);
    QCOMPARE(getSetting("advstar", "missing"), storedAfter);
    // A freshly written entry must launch with the silent switch after a space.
    if (stored.isEmpty())
        QVERIFY(TempConfig::readFile(autostartEntryPath()).contains(" /loadsilent"));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
