#include "cliarguments.h"
#include "console.h"
#include "exitstatus.h"
#include "outcome.h"
#include "progressline.h"
#include "questionanswerer.h"

#include <QTest>

// The pieces of folvex-sync that need no process: arguments, exit statuses, the text of
// the progress line and of answers.
class TestCliParts : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void versionText();
    void exitStatus_data();
    void exitStatus();
    void yesReplies_data();
    void yesReplies();
    void answerModes();
    void bytes_data();
    void bytes();
    void durations_data();
    void durations();
    void progressLineFitsTheWidth_data();
    void progressLineFitsTheWidth();
    void terminalTextHasPlainLineBreaks();
};

void TestCliParts::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");

    QTest::newRow("none") << QStringList() << true << false << false << false << false;
    QTest::newRow("yes and quiet") << QStringList{QStringLiteral("--yes"), QStringLiteral("-q")} << true
                                   << true << true << false << false;
    QTest::newRow("short yes") << QStringList{QStringLiteral("-y")} << true << true << false << false
                               << false;
    QTest::newRow("help") << QStringList{QStringLiteral("-h")} << true << false << false << true << false;
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << true << false << false << false
                             << true;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--force")} << false << false << false
                                    << false << false;
    QTest::newRow("stray argument") << QStringList{QStringLiteral("now")} << false << false << false << false
                                    << false;
}

void TestCliParts::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    CliOptions options;
    QString error;
    QCOMPARE(parseArguments(arguments, options, error), valid);
    QCOMPARE(error.isEmpty(), valid);
    if (!valid) {
        QVERIFY(error.contains(arguments.last()));
        return;
    }
    QTEST(options.yes, "yes");
    QTEST(options.quiet, "quiet");
    QTEST(options.help, "help");
    QTEST(options.version, "version");
}

void TestCliParts::versionText()
{
    const QString expected = QString::asprintf("folvex-sync %d.%02d.%04d", FOLVEX_VERSION_MAJOR,
                                               FOLVEX_VERSION_MINOR, FOLVEX_VERSION_PATCH);
    QCOMPARE(::versionText(), expected);
}

void TestCliParts::exitStatus_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("status");
    QTest::newRow("success") << Outcome::Success << 0;
    QTest::newRow("cancelled") << Outcome::Cancelled << 1;
    QTest::newRow("no sets") << Outcome::NoSets << 2;
    QTest::newRow("warning answered No") << Outcome::WarningDeclined << 3;
    QTest::newRow("files failed") << Outcome::FilesFailed << 4;
    QTest::newRow("drive check declined") << Outcome::DriveCheckDeclined << 4;
    QTest::newRow("no drive") << Outcome::DriveMissing << 4;
    QTest::newRow("file not found") << 53 << 4;
    QTest::newRow("path not found") << 76 << 4;
}

void TestCliParts::exitStatus()
{
    QFETCH(int, outcome);
    QTEST(exitStatusFor(outcome), "status");
}

void TestCliParts::yesReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("yes");
    QTest::newRow("y") << QStringLiteral("y") << true;
    QTest::newRow("YES with spaces") << QStringLiteral("  YES ") << true;
    QTest::newRow("n") << QStringLiteral("n") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("yep") << QStringLiteral("yep") << false;
}

void TestCliParts::yesReplies()
{
    QFETCH(QString, reply);
    QTEST(QuestionAnswerer::isYes(reply), "yes");
}

void TestCliParts::answerModes()
{
    QCOMPARE(QuestionAnswerer::modeFor(false, true), QuestionAnswerer::Mode::AskTerminal);
    QCOMPARE(QuestionAnswerer::modeFor(false, false), QuestionAnswerer::Mode::AnswerNo);
    QCOMPARE(QuestionAnswerer::modeFor(true, false), QuestionAnswerer::Mode::AnswerYes);
    QCOMPARE(QuestionAnswerer::modeFor(true, true), QuestionAnswerer::Mode::AnswerYes);
}

void TestCliParts::bytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << qint64(512) << QStringLiteral("512 B");
    QTest::newRow("KiB") << qint64(1536) << QStringLiteral("1.5 KiB");
    QTest::newRow("MiB") << qint64(12.3 * 1024 * 1024) << QStringLiteral("12.3 MiB");
    QTest::newRow("small GiB") << (qint64(6) << 29) << QStringLiteral("3.00 GiB");
}

void TestCliParts::bytes()
{
    QFETCH(qint64, bytes);
    QTEST(formatBytes(bytes), "text");
}

void TestCliParts::durations_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds") << qint64(5) << QStringLiteral("0:05");
    QTest::newRow("minutes") << qint64(754) << QStringLiteral("12:34");
    QTest::newRow("hours") << qint64(3723) << QStringLiteral("1:02:03");
}

void TestCliParts::durations()
{
    QFETCH(qint64, seconds);
    QTEST(formatDuration(seconds), "text");
}

void TestCliParts::progressLineFitsTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");
    const QString name = QStringLiteral("a-rather-long-file-name-of-the-quarterly-report.pdf");
    QTest::newRow("wide") << 200
                          << QStringLiteral("1/3 sets done | ") + name +
                                 QStringLiteral(" | 5.0 MiB of 10.0 MiB | 1.0 MiB/s | 0:05 left");
    QTest::newRow("narrow: the name loses its middle")
        << 80
        << QStringLiteral("1/3 sets done | a-rather…port.pdf | 5.0 MiB of 10.0 MiB | 1.0 MiB/s | 0:05 left");
}

void TestCliParts::progressLineFitsTheWidth()
{
    QFETCH(int, width);
    QFETCH(QString, line);
    ProgressSnapshot snapshot;
    snapshot.setsDone = 1;
    snapshot.setCount = 3;
    snapshot.fileName = QStringLiteral("a-rather-long-file-name-of-the-quarterly-report.pdf");
    snapshot.fileDone = qint64(5) << 20;
    snapshot.fileTotal = qint64(10) << 20;
    snapshot.bytesPerSecond = double(1 << 20);
    const QString shown = formatProgressLine(snapshot, width);
    QCOMPARE(shown, line);
    QVERIFY(shown.size() < width);
}

void TestCliParts::terminalTextHasPlainLineBreaks()
{
    QCOMPARE(Console::terminalText(QStringLiteral("a\r\n\r\nb")), QStringLiteral("a\n\nb"));
}

QTEST_GUILESS_MAIN(TestCliParts)
#include "test_cliparts.moc"
