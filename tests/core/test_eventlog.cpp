/*
 * Tests the event log: the text of a line for each event code, appending to the log file with CRLF
 * endings, and what happens when logging is off or the file cannot be written. TempConfig gives a
 * temporary folder, and enableLogging turns logging on for a file in it. ScriptedMessageBoxes
 * records warning boxes instead of showing them. logEvent returns 0 when logging is enabled, even
 * if the write fails, and -1 when it is off.
 */
#include "clock.h"
#include "errorreport.h"
#include "eventlog.h"
#include "globals.h"
#include "scriptedmessageboxes.h"
#include "settingsrecord.h"
#include "tempconfig.h"

#include <QFile>
#include <QLocale>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

class TestEventLog : public QObject
{
    Q_OBJECT
private slots:
    void linesByCode_data();
    void linesByCode();
    void appendsWithCrLf();
    void loggingOffTouchesNothing();
    void unwritableLogShowsABoxOnly_data();
    void unwritableLogShowsABoxOnly();
    void unexpectedErrorBoxAndLine();
    void unexpectedErrorWithoutLogging();
    void writeFailingMidwayLeavesNoHalfLine();
};

// A line is the stamp, then " - " and the event's text, then " - " and the extra text only when
// that is not empty. Code 0 has no text of its own, so the extra follows directly. Code 3 matches
// no event and drops its extra, leaving just the separator.
void TestEventLog::linesByCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("ending");
    QTest::newRow("start-up silent") << 1 << "Windows startup"
                                     << " - Folvex is starting up... - Windows startup";
    QTest::newRow("start-up") << 1 << ""
                              << " - Folvex is starting up...";
    QTest::newRow("shutdown") << 2 << ""
                              << " - Folvex shutdown";
    QTest::newRow("error") << 4 << "53 - File not found - Folvex"
                           << " - Unexpected error has occured - 53 - File not found - Folvex";
    QTest::newRow("sync start") << 8 << ""
                                << " - Start synchronization operation";
    QTest::newRow("sync stop") << 16 << "Synchronization cancelled by user"
                               << " - Stop synchronization operation - Synchronization cancelled by user";
    QTest::newRow("started") << 32 << ""
                             << " - Folvex startup successful";
    QTest::newRow("sync error") << 64 << "x"
                                << " - Error occured while synchronizing - x";
    QTest::newRow("code 0 alone") << 0 << "abc"
                                  << " - abc";
    QTest::newRow("unknown code") << 3 << "ignored"
                                  << " - ";
}

void TestEventLog::linesByCode()
{
    QFETCH(int, code);
    QFETCH(QString, extra);
    QFETCH(QString, ending);
    const QDateTime moment(QDate(2026, 12, 13), QTime(9, 5, 7));
    // The stamp is built here from the system locale's short date plus its long time, so the
    // expected line follows whatever locale the test runs under.
    const QLocale locale = QLocale::system();
    const QString stamp = locale.toString(moment.date(), QLocale::ShortFormat) + ' ' +
                          locale.toString(moment.time(), QLocale::LongFormat);
    QCOMPARE(eventLine(moment, code, extra), stamp + ending);
}

void TestEventLog::appendsWithCrLf()
{
    TempConfig config;
    // The mock clock fixes the moment both logged lines carry. It is unhooked before comparing, so
    // later code sees the real time again.
    MockClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    setClock(&clock);
    const QString log = config.enableLogging();
    // Lines already in the file stay in front, and each new line is appended with CR LF.
    config.writeFile(log, "earlier line\r\n");
    QCOMPARE(logEvent(EventCode::StartingUp, "Windows startup"), 0);
    QCOMPARE(logEvent(EventCode::StartupSuccessful), 0);
    setClock(nullptr);
    const QString expected = "earlier line\r\n" + eventLine(clock.now(), 1, "Windows startup") + "\r\n" +
                             eventLine(clock.now(), 32, "") + "\r\n";
    QCOMPARE(QString::fromUtf8(TempConfig::readFile(log)), expected);
}

void TestEventLog::loggingOffTouchesNothing()
{
    TempConfig config;
    ScriptedMessageBoxes boxes;
    // With logging off the file name does not matter: neither a real path nor an empty one is
    // touched or reported.
    gSettings.advanced.eventLog.enabled = false;
    gSettings.advanced.eventLog.fileName = config.root() + "/never.log";
    QCOMPARE(logEvent(EventCode::Shutdown), -1);
    gSettings.advanced.eventLog.fileName = "";
    QCOMPARE(logEvent(EventCode::Shutdown), -1);
    QVERIFY(!QFile::exists(config.root() + "/never.log"));
    QVERIFY(boxes.shown().isEmpty());
}

void TestEventLog::unwritableLogShowsABoxOnly_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("number");
    // Each way the file can fail to open puts its own error number at the start of the box text.
    QTest::newRow("empty name") << "" << 52;
    QTest::newRow("missing folder") << "/nonexistent-folder-of-folvex/x.log" << 76;
    QTest::newRow("a folder") << "/" << 21; // EISDIR keeps its own number
}

void TestEventLog::unwritableLogShowsABoxOnly()
{
    QFETCH(QString, fileName);
    QFETCH(int, number);
    TempConfig config;
    ScriptedMessageBoxes boxes;
    gSettings.advanced.eventLog.enabled = true;
    gSettings.advanced.eventLog.fileName = fileName;
    QCOMPARE(logEvent(EventCode::Shutdown), 0);
    QCOMPARE(logEvent(EventCode::Shutdown), 0); // again at every event
    QCOMPARE(boxes.texts().size(), 2);
    QVERIFY2(boxes.texts().first().startsWith(QString("An unexpected error has occured. %1 - ").arg(number)),
             qPrintable(boxes.texts().first()));
    QCOMPARE(boxes.shown().first().icon, MessageIcon::Warning);
}

void TestEventLog::unexpectedErrorBoxAndLine()
{
    TempConfig config;
    config.enableLogging();
    ScriptedMessageBoxes boxes;
    // Error 53 is shown as "File not found" with only an Ok button. The log line repeats the same
    // text and ends with " - Folvex", which the box leaves out.
    reportUnexpectedError(runError(53));
    QCOMPARE(boxes.texts(), QStringList{"An unexpected error has occured. 53 - File not found"});
    QCOMPARE(boxes.shown().first().buttons, MessageButtons::Ok);
    QCOMPARE(config.logLines().size(), 1);
    QVERIFY(
        config.logLines().first().endsWith(" - Unexpected error has occured - 53 - File not found - Folvex"));
}

void TestEventLog::unexpectedErrorWithoutLogging()
{
    TempConfig config;
    const QString log = config.enableLogging();
    ScriptedMessageBoxes boxes;
    // With true as the second argument the box still appears, but no log file is created. The
    // second report, with logging off, likewise only shows a box.
    reportUnexpectedError(runError(9), true);
    gSettings.advanced.eventLog.enabled = false;
    reportUnexpectedError(runError(13));
    QCOMPARE(boxes.texts().size(), 2);
    QVERIFY(!QFile::exists(log));
}

// A file size limit lets the line's first bytes in and refuses the rest, as a disk that
// fills up during the write does: the bytes that went in are taken back.
void TestEventLog::writeFailingMidwayLeavesNoHalfLine()
{
    TempConfig config;
    ScriptedMessageBoxes boxes;
    const QString log = config.enableLogging();
    const QByteArray earlier = "earlier line\r\n";
    config.writeFile(log, earlier);
    struct rlimit old;
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    struct rlimit small = old;
    // The earlier content is 14 bytes, so the limit of 24 lets 10 bytes of the new line in before
    // the write fails.
    small.rlim_cur = rlim_t(earlier.size() + 10);
    // Ignoring SIGXFSZ turns a write past the limit into an EFBIG error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    const int logged =
        logEvent(EventCode::StopSynchronization, "Synchronization operation completed successfully");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(logged, 0);
    QCOMPARE(TempConfig::readFile(log), earlier);
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().startsWith(QString("An unexpected error has occured. %1 - ").arg(EFBIG)),
             qPrintable(boxes.texts().first()));
}

QTEST_GUILESS_MAIN(TestEventLog)
#include "test_eventlog.moc"
