/*
 * Tests the desktop autostart entry: how an executable path becomes the quoted Exec value, where
 * the entry is written and what it holds, and how turning the option on and off creates, rewrites
 * and deletes it. Each test runs inside a TempConfig, so the entry lands in a temporary config
 * folder. setAutostartExecutable overrides the program path that the entry names.
 * ScriptedMessageBoxes records any message box, so the tests can check that failures stay silent.
 */
#include "autostart.h"
#include "scriptedmessageboxes.h"
#include "tempconfig.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestAutostart : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test. Clearing the override makes the next test fall back to the running
    // program, which defaultExecutableIsTheRunningProgram relies on.
    void cleanup();
    void execValueQuotesAndEscapes_data();
    void execValueQuotesAndEscapes();
    void entryIsWrittenInTheConfigFolder();
    void secondRegistrationLeavesOneEntry();
    void movedExecutableIsWrittenAnew();
    void removalDeletesTheEntry();
    void removalWithoutEntryIsHarmless();
    void unwritableFolderStaysSilent();
    void unrepresentablePathWritesNothing();
    void defaultExecutableIsTheRunningProgram();

private:
    static QString execLineOf(const QByteArray &entry);
};

void TestAutostart::cleanup()
{
    setAutostartExecutable(QString());
}

// Returns the first line of the entry that starts with Exec=, or an empty string when none does,
// so a comparison against an expected line then fails.
QString TestAutostart::execLineOf(const QByteArray &entry)
{
    const QStringList lines = QString::fromUtf8(entry).split(u'\n');
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Exec=")))
            return line;
    }
    return QString();
}

// The path is always wrapped in double quotes and followed by /loadsilent. Inside the quotes a
// double quote, backtick, dollar sign or backslash gets a backslash, and that backslash is itself
// doubled: the raw expected text for a"b holds two backslashes before the quote, and a single
// backslash becomes four. A percent sign is doubled, a line feed or tab becomes the two characters
// backslash-n or backslash-t, and other shell characters and non-ASCII letters pass through
// unchanged.
void TestAutostart::execValueQuotesAndEscapes_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("exec");

    QTest::newRow("plain") << "/opt/folvex/folvex"
                           << R"("/opt/folvex/folvex" /loadsilent)";
    QTest::newRow("spaces") << "/home/ann/My Programs/folvex"
                            << R"("/home/ann/My Programs/folvex" /loadsilent)";
    QTest::newRow("double quote") << R"(/tmp/a"b/folvex)"
                                  << R"("/tmp/a\\"b/folvex" /loadsilent)";
    QTest::newRow("backtick") << "/tmp/a`b/folvex"
                              << R"("/tmp/a\\`b/folvex" /loadsilent)";
    QTest::newRow("dollar") << "/tmp/$HOME/folvex"
                            << R"("/tmp/\\$HOME/folvex" /loadsilent)";
    QTest::newRow("backslash") << R"(/tmp/a\b/folvex)"
                               << R"("/tmp/a\\\\b/folvex" /loadsilent)";
    QTest::newRow("percent") << "/tmp/100%u/folvex"
                             << R"("/tmp/100%%u/folvex" /loadsilent)";
    QTest::newRow("line feed and tab") << "/tmp/a\nb\tc/folvex"
                                       << R"("/tmp/a\nb\tc/folvex" /loadsilent)";
    QTest::newRow("other reserved characters") << "/tmp/it's (new) & <odd>; ~*?#|/folvex"
                                               << R"("/tmp/it's (new) & <odd>; ~*?#|/folvex" /loadsilent)";
    QTest::newRow("non-ASCII") << "/home/jürgen/Programme/folvex"
                               << R"("/home/jürgen/Programme/folvex" /loadsilent)";
}

void TestAutostart::execValueQuotesAndEscapes()
{
    QFETCH(QString, executable);
    QFETCH(QString, exec);
    QCOMPARE(autostartExecValue(executable), exec);
}

void TestAutostart::entryIsWrittenInTheConfigFolder()
{
    TempConfig config;
    ScriptedMessageBoxes boxes;
    setAutostartExecutable("/home/ann/My Programs/folvex");

    setStartWithWindows(true);

    // The entry's name and folder are fixed under the config home. The comparison below is byte
    // for byte, so field order and the final line feed matter.
    const QString path = config.configHome() + "/autostart/folvex.desktop";
    QCOMPARE(autostartEntryPath(), path);
    const QByteArray entry = TempConfig::readFile(path);
    QCOMPARE(entry, QByteArray("[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Folvex\n"
                               "Comment=Keeps one-way copies of files up to date\n"
                               "Icon=folvex\n"
                               "Exec=\"/home/ann/My Programs/folvex\" /loadsilent\n"
                               "Terminal=false\n"
                               "X-GNOME-Autostart-enabled=true\n"));
    QVERIFY(boxes.shown().isEmpty());
}

void TestAutostart::secondRegistrationLeavesOneEntry()
{
    TempConfig config;
    setAutostartExecutable("/opt/folvex/folvex");
    setStartWithWindows(true);
    const QByteArray first = TempConfig::readFile(autostartEntryPath());
    setStartWithWindows(true);

    QCOMPARE(TempConfig::readFile(autostartEntryPath()), first);
    // Hidden files are listed too, so any extra file left beside the entry would fail the
    // comparison.
    QCOMPARE(QDir(config.configHome() + "/autostart").entryList(QDir::Files | QDir::Hidden),
             QStringList{"folvex.desktop"});
}

void TestAutostart::movedExecutableIsWrittenAnew()
{
    TempConfig config;
    setAutostartExecutable("/opt/folvex/folvex");
    setStartWithWindows(true);
    // A changed executable path must replace the Exec line even though the option was already on.
    setAutostartExecutable("/usr/local/lib/folvex/folvex");
    setStartWithWindows(true);

    QCOMPARE(execLineOf(TempConfig::readFile(autostartEntryPath())),
             QString(R"(Exec="/usr/local/lib/folvex/folvex" /loadsilent)"));
}

void TestAutostart::removalDeletesTheEntry()
{
    TempConfig config;
    setAutostartExecutable("/opt/folvex/folvex");
    setStartWithWindows(true);
    QVERIFY(QFile::exists(autostartEntryPath()));

    setStartWithWindows(false);

    QVERIFY(!QFile::exists(autostartEntryPath()));
}

void TestAutostart::removalWithoutEntryIsHarmless()
{
    TempConfig config;
    ScriptedMessageBoxes boxes;
    // Another program's entry in the same folder must survive turning the option off when no entry
    // of its own exists.
    const QString other = config.writeFile("config/autostart/other.desktop", "[Desktop Entry]\n");

    setStartWithWindows(false);

    QVERIFY(!QFile::exists(autostartEntryPath()));
    QVERIFY(QFile::exists(other));
    QVERIFY(boxes.shown().isEmpty());
}

void TestAutostart::unwritableFolderStaysSilent()
{
    TempConfig config;
    ScriptedMessageBoxes boxes;
    // A file where the autostart folder belongs: the entry cannot be written.
    const QString blocker = config.writeFile("config/autostart", "not a folder");
    setAutostartExecutable("/opt/folvex/folvex");

    setStartWithWindows(true);
    setStartWithWindows(false);

    // Neither writing nor removing may replace the blocking file or show a box.
    QCOMPARE(TempConfig::readFile(blocker), QByteArray("not a folder"));
    QVERIFY(boxes.shown().isEmpty());
}

void TestAutostart::unrepresentablePathWritesNothing()
{
    TempConfig config;
    setAutostartExecutable("/opt/folvex/folvex");
    setStartWithWindows(true);
    const QByteArray before = TempConfig::readFile(autostartEntryPath());

    // An escape character makes the exec value empty. Registering with it must leave the earlier
    // entry unchanged byte for byte.
    setAutostartExecutable(QString("/tmp/a") + QChar(0x1b) + "b/folvex");
    QVERIFY(autostartExecValue(autostartExecutable()).isEmpty());
    setStartWithWindows(true);

    QCOMPARE(TempConfig::readFile(autostartEntryPath()), before);
}

void TestAutostart::defaultExecutableIsTheRunningProgram()
{
    TempConfig config;
    setStartWithWindows(true);

    const QString expected = QString("Exec=\"%1\" /loadsilent").arg(QCoreApplication::applicationFilePath());
    QCOMPARE(execLineOf(TempConfig::readFile(autostartEntryPath())), expected);
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
