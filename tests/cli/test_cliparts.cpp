/*
 * Exercises the parts of folvex-sync that need no process: option parsing into CliOptions, the
 * version string, the mapping from a RunEnd to an exit status, the help's list of statuses, the
 * rules for yes replies and answer modes, and the byte, duration and progress-line formatters. Two
 * helpers read the usage text as a person would. exitStatusesInHelp collects the numbered entries
 * under "Exit status:", and statusHelpPromises finds the single status whose meaning mentions a
 * phrase. helpPromisesTheStatusOfEachEnd then checks that the phrase for each ending leads to the
 * status exitStatusFor really returns, so a change to either the help or the code shows up here.
 */
#include "cliarguments.h"
#include "console.h"
#include "exitstatus.h"
#include "outcome.h"
#include "progressline.h"
#include "questionanswerer.h"
#include "runerror.h"

#include <QMap>
#include <QRegularExpression>
#include <QTest>

// Lets CopyChoice values be stored in a QTest data column and read back with QTEST.
Q_DECLARE_METATYPE(CopyChoice)

namespace {

// The help's exit statuses and what each means, as a reader finds them: lines "  N  text"
// after "Exit status:", continued by lines indented further.
QMap<int, QString> exitStatusesInHelp(const QString &help)
{
    QMap<int, QString> meanings;
    const QStringList lines = help.split(QLatin1Char('\n'));
    // indexOf needs a whole line equal to "Exit status:", so an indented header or one with
    // trailing spaces gives an empty map.
    const qsizetype start = lines.indexOf(QStringLiteral("Exit status:"));
    if (start < 0)
        return meanings;
    // An entry starts with exactly two spaces and a number, so "  4  files not copied" gives 4
    // with "files not copied". A line with three leading spaces matches neither pattern and ends
    // the list.
    static const QRegularExpression entry(QStringLiteral("^  (\\d+)\\s+(\\S.*)$"));
    static const QRegularExpression continued(QStringLiteral("^\\s{4,}(\\S.*)$"));
    int status = -1;
    for (qsizetype i = start + 1; i < lines.size(); ++i) {
        if (const QRegularExpressionMatch m = entry.match(lines[i]); m.hasMatch()) {
            status = m.captured(1).toInt();
            meanings[status] = m.captured(2);
        } else if (const QRegularExpressionMatch c = continued.match(lines[i]); c.hasMatch() && status >= 0) {
            // Continuations join with one space: "  3  a warning" followed by "      answered No"
            // gives "a warning answered No".
            meanings[status] += QLatin1Char(' ') + c.captured(1);
        } else {
            // The first line that is neither kind, such as a blank line, ends the list.
            break;
        }
    }
    return meanings;
}

// The one status whose meaning in the help names the case; -1 for none or several.
int statusHelpPromises(const QString &theCase)
{
    int found = -1;
    // The usage text is parsed again on every call, so each row reads the help as it stands.
    const QMap<int, QString> meanings = exitStatusesInHelp(usageText());
    for (auto it = meanings.cbegin(); it != meanings.cend(); ++it) {
        if (!it.value().contains(theCase))
            continue;
        // A second status mentioning the phrase makes it ambiguous. The -1 returned then fails
        // every row, since none expects -1.
        if (found >= 0)
            return -1;
        found = it.key();
    }
    return found;
}

} // namespace

// The pieces of folvex-sync that need no process: arguments, exit statuses, the text of
// the progress line and of answers.
class TestCliParts : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void versionText();
    void statusOption_data();
    void statusOption();
    void exitStatus_data();
    void exitStatus();
    void helpPromisesTheStatusOfEachEnd_data();
    void helpPromisesTheStatusOfEachEnd();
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
    QTest::addColumn<bool>("notify");
    QTest::addColumn<CopyChoice>("copy");

    const CopyChoice asSet = CopyChoice::AsSet;
    QTest::newRow("none") << QStringList() << true << false << false << false << false << false << asSet;
    QTest::newRow("yes and quiet") << QStringList{QStringLiteral("--yes"), QStringLiteral("-q")} << true
                                   << true << true << false << false << false << asSet;
    QTest::newRow("short yes") << QStringList{QStringLiteral("-y")} << true << true << false << false << false
                               << false << asSet;
    QTest::newRow("help") << QStringList{QStringLiteral("-h")} << true << false << false << true << false
                          << false << asSet;
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << true << false << false << false
                             << true << false << asSet;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--force")} << false << false << false
                                    << false << false << false << asSet;
    QTest::newRow("stray argument") << QStringList{QStringLiteral("now")} << false << false << false << false
                                    << false << false << asSet;
    QTest::newRow("notify") << QStringList{QStringLiteral("--notify"), QStringLiteral("--quiet")} << true
                            << false << true << false << false << true << asSet;
    QTest::newRow("all") << QStringList{QStringLiteral("--all")} << true << false << false << false << false
                         << false << CopyChoice::All;
    QTest::newRow("changed only") << QStringList{QStringLiteral("--changed-only")} << true << false << false
                                  << false << false << false << CopyChoice::ChangedOnly;
    // A script may well add an option the command it extends already has.
    QTest::newRow("all twice") << QStringList{QStringLiteral("--all"), QStringLiteral("-y"),
                                              QStringLiteral("--all")}
                               << true << true << false << false << false << false << CopyChoice::All;
    QTest::newRow("changed only twice")
        << QStringList{QStringLiteral("--changed-only"), QStringLiteral("--changed-only")} << true << false
        << false << false << false << false << CopyChoice::ChangedOnly;
    // --all and --changed-only contradict each other, so the pair is refused. The error must name
    // --changed-only as the last argument.
    QTest::newRow("all and changed only")
        << QStringList{QStringLiteral("--all"), QStringLiteral("--changed-only")} << false << false << false
        << false << false << false << asSet;
}

void TestCliParts::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    CliOptions options;
    QString error;
    QCOMPARE(parseArguments(arguments, options, error), valid);
    // The error text is empty exactly when parsing succeeds.
    QCOMPARE(error.isEmpty(), valid);
    if (!valid) {
        // In every invalid row the offending argument is the last one, and the message must name
        // it.
        QVERIFY(error.contains(arguments.last()));
        return;
    }
    QTEST(options.yes, "yes");
    QTEST(options.quiet, "quiet");
    QTEST(options.help, "help");
    QTEST(options.version, "version");
    QTEST(options.notify, "notify");
    QTEST(options.copy, "copy");
}

void TestCliParts::statusOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::newRow("alone") << QStringList{QStringLiteral("--status")} << true;
    QTest::newRow("quiet") << QStringList{QStringLiteral("-q"), QStringLiteral("--status")} << true;
    // --status is accepted alone or with -q. With any option that acts on a run it is refused, and
    // the error names --status.
    QTest::newRow("with yes") << QStringList{QStringLiteral("--yes"), QStringLiteral("--status")} << false;
    QTest::newRow("with a dry run") << QStringList{QStringLiteral("-n"), QStringLiteral("--status")} << false;
    QTest::newRow("with all") << QStringList{QStringLiteral("--all"), QStringLiteral("--status")} << false;
    QTest::newRow("with notify") << QStringList{QStringLiteral("--notify"), QStringLiteral("--status")}
                                 << false;
}

void TestCliParts::statusOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    CliOptions options;
    QString error;
    QCOMPARE(parseArguments(arguments, options, error), valid);
    if (valid)
        QVERIFY(options.status);
    else
        QVERIFY(error.contains(QStringLiteral("--status")));
    // Every row also requires the help to mention --status.
    QVERIFY(usageText().contains(QStringLiteral("--status")));
}

void TestCliParts::versionText()
{
    // %02d and %04d pad the minor and patch numbers, so version 1.2.3 reads "folvex-sync
    // 1.02.0003".
    const QString expected = QString::asprintf("folvex-sync %d.%02d.%04d", FOLVEX_VERSION_MAJOR,
                                               FOLVEX_VERSION_MINOR, FOLVEX_VERSION_PATCH);
    // The leading :: reaches the free function, which the slot of the same name hides inside this
    // class.
    QCOMPARE(::versionText(), expected);
}

void TestCliParts::exitStatus_data()
{
    QTest::addColumn<RunEnd>("outcome");
    QTest::addColumn<int>("status");
    QTest::newRow("success") << RunEnd(Outcome::Success) << 0;
    QTest::newRow("cancelled") << RunEnd(Outcome::Cancelled) << 1;
    QTest::newRow("no sets") << RunEnd(Outcome::NoSets) << 2;
    QTest::newRow("warning answered No") << RunEnd(Outcome::WarningDeclined) << 3;
    QTest::newRow("files failed") << RunEnd(Outcome::FilesFailed) << 4;
    // A declined drive check, a missing drive and failed files all share status 4 with other
    // errors.
    QTest::newRow("drive check declined") << RunEnd(Outcome::DriveCheckDeclined) << 4;
    QTest::newRow("no drive") << RunEnd(Outcome::DriveMissing) << 4;
    // Error numbers such as 53 and 76 map to 4 whatever the number is.
    QTest::newRow("file not found") << RunEnd::failed(53) << 4;
    QTest::newRow("path not found") << RunEnd::failed(76) << 4;
    // An error whose number is that of another outcome is still an error.
    QTest::newRow("operation not permitted") << RunEnd::failed(1) << 4;
}

void TestCliParts::exitStatus()
{
    QFETCH(RunEnd, outcome);
    QTEST(exitStatusFor(outcome), "status");
}

// Each way a run can end, named as the help names it, with the status folvex-sync really
// gives: the help must promise that status and no other.
void TestCliParts::helpPromisesTheStatusOfEachEnd_data()
{
    QTest::addColumn<QString>("theCase");
    QTest::addColumn<int>("status");
    QTest::newRow("success") << "completed successfully" << exitStatusFor(Outcome::Success);
    QTest::newRow("cancelled") << "cancelled by Ctrl+C" << exitStatusFor(Outcome::Cancelled);
    // Ctrl+C and a TERM or HUP signal must both be promised the Cancelled status.
    QTest::newRow("stopped") << "TERM or HUP" << exitStatusFor(Outcome::Cancelled);
    QTest::newRow("no sets") << "no synchronization sets" << exitStatusFor(Outcome::NoSets);
    QTest::newRow("source warning") << "a source not found" << exitStatusFor(Outcome::WarningDeclined);
    QTest::newRow("destination warning")
        << "a destination disk not located" << exitStatusFor(Outcome::WarningDeclined);
    QTest::newRow("space warning") << "not enough space" << exitStatusFor(Outcome::WarningDeclined);
    QTest::newRow("drive check declined")
        << "No to the question after a failed check" << exitStatusFor(Outcome::DriveCheckDeclined);
    QTest::newRow("no drive") << "names no disk" << exitStatusFor(Outcome::DriveMissing);
    QTest::newRow("files failed") << "files not copied" << exitStatusFor(Outcome::FilesFailed);
    QTest::newRow("set skipped") << "a set skipped" << exitStatusFor(Outcome::FilesFailed);
    QTest::newRow("file not found") << "an unexpected error"
                                    << exitStatusFor(RunEnd::failed(ErrorNumber::FileNotFound));
    QTest::newRow("device error") << "an unexpected error"
                                  << exitStatusFor(RunEnd::failed(ErrorNumber::DeviceIo));
    // Endings that have no Outcome take their status straight from ExitStatus.
    QTest::newRow("another run") << "another synchronization is in progress"
                                 << int(ExitStatus::RunInProgress);
    QTest::newRow("no runtime folder") << "run lock that cannot be taken" << int(ExitStatus::Errors);
    QTest::newRow("bad usage") << "bad usage" << int(ExitStatus::Usage);
    QTest::newRow("stale copies") << "has not been copied completely" << int(ExitStatus::StaleCopies);
}

void TestCliParts::helpPromisesTheStatusOfEachEnd()
{
    QFETCH(QString, theCase);
    QFETCH(int, status);
    QCOMPARE(statusHelpPromises(theCase), status);
}

void TestCliParts::yesReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("yes");
    QTest::newRow("y") << QStringLiteral("y") << true;
    // "  YES " passes after trimming and case folding, while "yep" and the empty reply count as
    // No.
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
    // A true first argument always gives AnswerYes; otherwise the second argument chooses between
    // asking the terminal and answering No.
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
    // 1536 is 1.5 x 1024, shown with one decimal in KiB.
    QTest::newRow("KiB") << qint64(1536) << QStringLiteral("1.5 KiB");
    // 12.3 x 1048576 truncates to 12897484 bytes, which still rounds to 12.3 MiB.
    QTest::newRow("MiB") << qint64(12.3 * 1024 * 1024) << QStringLiteral("12.3 MiB");
    // 6 << 29 is 3221225472, exactly 3 x 2^30, shown with two decimals as 3.00 GiB.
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
    // 754 s is 12 min 34 s. An hour field appears only from 3600 s up, so 3723 s reads 1:02:03.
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
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<int>("filesDone");
    QTest::addColumn<QString>("line");
    const QString name = QStringLiteral("a-rather-long-file-name-of-the-quarterly-report.pdf");
    // A file count of -1 leaves the file count out of the line; the third row shows it as 120/4000
    // instead.
    QTest::newRow("wide") << 200 << -1 << 0
                          << QStringLiteral("1/3 sets done | ") + name +
                                 QStringLiteral(" | 5.0 MiB of 10.0 MiB | 1.0 MiB/s | 0:05 left");
    // At 80 columns the name keeps its start and end around an ellipsis, so the whole line fits.
    QTest::newRow("narrow: the name loses its middle")
        << 80 << -1 << 0
        << QStringLiteral("1/3 sets done | a-rather…port.pdf | 5.0 MiB of 10.0 MiB | 1.0 MiB/s | 0:05 left");
    QTest::newRow("a set with subfolders tells its files")
        << 200 << 4000 << 120
        << QStringLiteral("1/3 sets done, 120/4000 files | ") + name +
               QStringLiteral(" | 5.0 MiB of 10.0 MiB | 1.0 MiB/s | 0:05 left");
}

void TestCliParts::progressLineFitsTheWidth()
{
    QFETCH(int, width);
    QFETCH(int, fileCount);
    QFETCH(int, filesDone);
    QFETCH(QString, line);
    ProgressSnapshot snapshot;
    snapshot.setsDone = 1;
    snapshot.setCount = 3;
    snapshot.fileCount = fileCount;
    snapshot.filesDone = filesDone;
    snapshot.fileName = QStringLiteral("a-rather-long-file-name-of-the-quarterly-report.pdf");
    // 5 MiB done of 10 MiB at 1 MiB/s leaves 5 s, shown as 0:05 left.
    snapshot.fileDone = qint64(5) << 20;
    snapshot.fileTotal = qint64(10) << 20;
    snapshot.bytesPerSecond = double(1 << 20);
    const QString shown = formatProgressLine(snapshot, width);
    QCOMPARE(shown, line);
    // The line must be strictly shorter than the width, not merely equal to it.
    QVERIFY(shown.size() < width);
}

void TestCliParts::terminalTextHasPlainLineBreaks()
{
    // Each \r\n pair becomes \n and the blank line between them is kept.
    QCOMPARE(Console::terminalText(QStringLiteral("a\r\n\r\nb")), QStringLiteral("a\n\nb"));
}

QTEST_GUILESS_MAIN(TestCliParts)
#include "test_cliparts.moc"
