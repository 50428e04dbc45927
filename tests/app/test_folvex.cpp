#include "scratchmount.h"
#include "settingsstore.h"
#include "skippedtests.h"
#include "tempconfig.h"

#include <QProcess>
#include <QTest>

// Runs the real folvex executable without a display.
class TestFolvex : public QObject
{
    Q_OBJECT
private slots:
    void startSecondInstanceAndShutdown_data();
    void startSecondInstanceAndShutdown();
    void withoutAnyRuntimeFolderItSaysWhy();

private:
    QProcessEnvironment environment(const TempConfig &config) const;
    bool waitForLogLines(const TempConfig &config, int count) const;
};

QProcessEnvironment TestFolvex::environment(const TempConfig &config) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.configHome());
    env.insert("XDG_RUNTIME_DIR", qEnvironmentVariable("XDG_RUNTIME_DIR"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

bool TestFolvex::waitForLogLines(const TempConfig &config, int count) const
{
    for (int i = 0; i < 300; ++i) {
        if (config.logLines().size() >= count)
            return true;
        QTest::qWait(100);
    }
    return false;
}

void TestFolvex::startSecondInstanceAndShutdown_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLineEnd");
    QTest::newRow("normal") << QStringList() << " - Folvex is starting up...";
    QTest::newRow("silent") << QStringList{"/loadsilent"} << " - Folvex is starting up... - Windows startup";
}

void TestFolvex::startSecondInstanceAndShutdown()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLineEnd);
    TempConfig config;
    const QString log = config.enableLogging();
    saveSetting("advevlo", true);
    saveSetting("advevfi", log);
    saveSetting("advstar", false);

    QProcess first;
    first.setProcessEnvironment(environment(config));
    first.start(FOLVEX_EXECUTABLE, arguments);
    QVERIFY(first.waitForStarted());
    QVERIFY2(waitForLogLines(config, 2), qPrintable(first.readAllStandardError()));
    QStringList lines = config.logLines();
    QVERIFY2(lines[0].endsWith(firstLineEnd), qPrintable(lines[0]));
    QVERIFY(lines[1].endsWith(" - Folvex startup successful"));

    // A second start ends at once, without a window, a message or a log line.
    QProcess second;
    second.setProcessEnvironment(environment(config));
    second.start(FOLVEX_EXECUTABLE, arguments);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(config.logLines(), lines);
    QCOMPARE(first.state(), QProcess::Running);

    // The session's end (SIGTERM) runs the exit sequence.
    first.terminate();
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    lines = config.logLines();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[2].endsWith(" - Folvex shutdown"));
}

// No session folder, the shared one in /tmp taken by another user and no room in the home:
// no instance lock can be had, and the program must say so instead of ending silently as
// when another instance runs.
void TestFolvex::withoutAnyRuntimeFolderItSaysWhy()
{
    if (const QString why = NoRuntimeFolder::whyNot(); !why.isEmpty())
        QSKIP(qPrintable(why));
    TempConfig config;
    const QString log = config.enableLogging();
    saveSetting("advevlo", true);
    saveSetting("advevfi", log);

    NoRuntimeFolder noRuntimeFolder;
    QVERIFY(noRuntimeFolder.ready());
    QProcessEnvironment env = environment(config);
    env.remove("XDG_RUNTIME_DIR");

    QProcess folvex;
    folvex.setProcessEnvironment(env);
    folvex.start(FOLVEX_EXECUTABLE, QStringList());
    QVERIFY(folvex.waitForStarted());
    // The message waits in a box for the user; its text also goes to the standard error
    // (after whatever Qt's platform prints there of its own).
    const QByteArray expected = "Folvex cannot start: its instance lock cannot be taken (no private "
                                "runtime folder could be found or made for this user).\n";
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += folvex.readAllStandardError()).contains(expected), 20000);
    QCOMPARE(folvex.state(), QProcess::Running); // the box is up
    folvex.kill();
    QVERIFY(folvex.waitForFinished(20000));
    QVERIFY(config.logLines().isEmpty()); // it never started
}

FOLVEX_TEST_GUILESS_MAIN(TestFolvex)
#include "test_folvex.moc"
