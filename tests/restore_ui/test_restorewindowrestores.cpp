/*
 * Runs restores from the Restore window and checks their effect on disk, in the message boxes, the
 * status label and the log. Each test builds a RestoreWindowFixture, may put files in the way
 * first, and answers the window's questions through the fixture's scripted boxes before clicking a
 * restore button. Restores to a folder must leave the destination unchanged; restores to the
 * original place must keep a changed source file first, as a revision or under a new name, and
 * only after a Yes. A held run lock must refuse a restore without blocking the next one, and
 * Cancel must stop a restore midway.
 */
#include "restoretexts.h"
#include "restorewindowfixture.h"
#include "userlock.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QRegularExpression>

// Restores started from the Restore window: into a folder, with and without a name taken
// there, back to the original place after the question, refused while another run holds the
// lock, logged, and cancelled.
class TestRestoreWindowRestores : public QObject
{
    Q_OBJECT

private slots:
    void toAFolder_data();
    void toAFolder();
    void toTheOriginalPlace_data();
    void toTheOriginalPlace();
    void refusedWhileARunHoldsTheLock();
    void cancelStopsIt();
};

void TestRestoreWindowRestores::toAFolder_data()
{
    // Each entry is "path|content|minute", written into the chosen folder before the window opens.
    QTest::addColumn<QStringList>("there");    // in the chosen folder before
    QTest::addColumn<bool>("replace");         // "Replace files that are there"
    QTest::addColumn<int>("asOf");             // a minute, or -1
    QTest::addColumn<QStringList>("selected"); // rows selected; none: every file shown
    QTest::addColumn<QStringList>("chosenAfter");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("detail"); // a line the report's details hold

    const QStringList all{"notes.doc|n1", "r.txt|r3", "sub/deeper/t.doc|t1", "sub/s.txt|s1"};
    // No rows are selected, so every shown file is restored, r.txt as its newest copy r3, into a
    // chosen folder that starts empty.
    QTest::newRow("every file shown") << QStringList() << false << -1 << QStringList() << all
                                      << "Restore of set 1: 4 files restored, 0 kept first, 0 not restored."
                                      << "";
    QTest::newRow("a taken name fails with its reason")
        << QStringList{"r.txt|mine|50"} << false << -1 << QStringList()
        << QStringList{"notes.doc|n1", "r.txt|mine", "sub/deeper/t.doc|t1", "sub/s.txt|s1"}
        << "Restore of set 1: 3 files restored, 0 kept first, 1 not restored."
        << "A file of this name is there already.";
    QTest::newRow("a taken name replaced when ticked")
        << QStringList{"r.txt|mine|50"} << true << -1 << QStringList() << all
        << "Restore of set 1: 4 files restored, 0 kept first, 0 not restored."
        << "";
    QTest::newRow("selected rows as of a moment")
        << QStringList() << false << 15 << QStringList{"r.txt", "sub/deeper"} << QStringList{"r.txt|r2"}
        << "Restore of set 1: 1 file restored, 0 kept first, 0 not restored."
        << "Did not exist yet: sub/deeper/t.doc";
}

void TestRestoreWindowRestores::toAFolder()
{
    QFETCH(QStringList, there);
    QFETCH(bool, replace);
    QFETCH(int, asOf);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, chosenAfter);
    QFETCH(QString, report);
    QFETCH(QString, detail);
    RestoreWindowFixture f;
    for (const QString &spec : there)
        writeTimedFile(f.chosen, spec, RestoreWindowFixture::firstCopy);
    // Taken before the restore so that the restore into a folder can be shown to leave the
    // destination untouched.
    const QStringList destinationBefore = filesBelow(f.destination);
    f.config.enableLogging();
    f.open();
    // Set after open(), which works because the chooser reads chooserAnswer when it runs;
    // chopped(1) drops the trailing '/', and the warning below still expects f.chosen + "r.txt".
    f.chooserAnswer = f.chosen.chopped(1);
    f.child<QCheckBox>("chkRestoreReplace")->setChecked(replace);
    if (asOf >= 0)
        f.setAsOf(asOf);
    for (const QString &row : selected)
        f.fileRow(row)->setSelected(true);
    f.click("cmdRestoreToFolder");

    QCOMPARE(filesBelow(f.chosen), chosenAfter);
    QCOMPARE(filesBelow(f.destination), destinationBefore);
    const QList<ScriptedMessageBoxes::Shown> shown = f.boxes.shown();
    QCOMPARE(shown.size(), 1);
    // A file not restored is named in the box itself, with its reason.
    const QString failed = shown.first().icon == MessageIcon::Warning
                               ? QStringLiteral("\n\n") + f.chosen + QStringLiteral("r.txt: ") + detail
                               : QString();
    QCOMPARE(shown.first().text, report + failed);
    QCOMPARE(shown.first().icon,
             detail.startsWith(QStringLiteral("A file")) ? MessageIcon::Warning : MessageIcon::Information);
    QVERIFY2(shown.first().details.contains(detail), qPrintable(shown.first().details));
    // The status label shows the same text as the box.
    QCOMPARE(f.child<QLabel>("lblRestoreStatus")->text(), report + failed);
    const QStringList log = f.config.logLines();
    QVERIFY2(log.size() >= 2, qPrintable(log.join(QLatin1Char('\n'))));
    // The log ends with two lines: the start of the restore of set 1, then its report.
    QVERIFY(log.at(log.size() - 2).endsWith(QStringLiteral(" - Restore of set 1")));
    QVERIFY(log.last().endsWith(QStringLiteral(" - ") + report));
}

void TestRestoreWindowRestores::toTheOriginalPlace_data()
{
    QTest::addColumn<int>("set");
    // The source file is written before the window opens, at minute 45, with content that differs
    // from the newest copy.
    QTest::addColumn<QString>("changed"); // a source file that differs from its copy
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("sourceAfter"); // patterns of "path|content"
    QTest::addColumn<QStringList>("addedToDestination");

    QTest::newRow("kept first as a revision")
        << 0 << "r.txt|changed|45" << true
        << "Restore 4 files to the original place, SOURCE?\n\n1 file there now differs from its copy and "
           "will be "
           "kept first as a new revision in the destination."
        << QStringList{"notes.doc|n1", "r.txt|r3", "sub/deeper/t.doc|t1", "sub/s.txt|s1"}
        << QStringList{"r_4.txt|changed"};
    QTest::newRow("kept first renamed beside itself")
        << 1 << "b.txt|changed|45" << true
        << "Restore 2 files to the original place, SOURCE?\n\n1 file there now differs from its copy and "
           "will be "
           "kept first under a name with \"(before restore ...)\" beside it."
        << QStringList{"b (before restore *).txt|changed", "b.txt|b1", "c.txt|c1"} << QStringList();
    QTest::newRow("answering No changes nothing") << 0 << "r.txt|changed|45" << false
                                                  << "Restore 4 files to the original place, SOURCE?\n\n1 "
                                                     "file there now differs from its copy and will be "
                                                     "kept first as a new revision in the destination."
                                                  << QStringList{"r.txt|changed"} << QStringList();
}

void TestRestoreWindowRestores::toTheOriginalPlace()
{
    QFETCH(int, set);
    QFETCH(QString, changed);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(QStringList, sourceAfter);
    QFETCH(QStringList, addedToDestination);
    RestoreWindowFixture f;
    const QString source = set == 0 ? f.source : f.plainSource;
    const QString destination = set == 0 ? f.destination : f.plainDestination;
    // Set 0 is the tree set and set 1 the plain one, matching the rows chooseSet selects.
    writeTimedFile(source, changed, RestoreWindowFixture::firstCopy);
    const QStringList destinationBefore = filesBelow(destination);
    f.open();
    f.chooseSet(set);
    // Queued before the click, because the question is asked while the click is handled.
    f.boxes.answerNext(yes ? MessageAnswer::Yes : MessageAnswer::No);
    f.click("cmdRestoreToOriginal");

    const QList<ScriptedMessageBoxes::Shown> shown = f.boxes.shown();
    QVERIFY(!shown.isEmpty());
    // SOURCE in the expected question stands for the set's source path, which ends in '/'.
    QCOMPARE(shown.first().text, QString(question).replace(QStringLiteral("SOURCE"), source));
    QCOMPARE(shown.first().buttons, MessageButtons::YesNo);
    QCOMPARE(shown.first().icon, MessageIcon::Question);
    // The question's details name each file kept first.
    QVERIFY2(shown.first().details.contains(QStringLiteral("Kept first: ") + source +
                                            changed.section(QLatin1Char('|'), 0, 0)),
             qPrintable(shown.first().details));
    // Yes brings the question and then the report; No brings only the question.
    QCOMPARE(shown.size(), yes ? 2 : 1);

    const QStringList after = filesBelow(source);
    QCOMPARE(after.size(), sourceAfter.size());
    // Compared by position, each pattern must match the whole path, which keeps "b (before restore
    // *).txt" from matching any other name.
    for (qsizetype i = 0; i < after.size(); ++i)
        QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(sourceAfter.at(i)))
                     .match(after.at(i))
                     .hasMatch(),
                 qPrintable(after.join(QLatin1Char(','))));
    // Sorted so the expected list lines up with filesBelow's result.
    QStringList expectedDestination = destinationBefore + addedToDestination;
    expectedDestination.sort();
    QCOMPARE(filesBelow(destination), expectedDestination);
}

void TestRestoreWindowRestores::refusedWhileARunHoldsTheLock()
{
    RestoreWindowFixture f;
    f.open();
    // The test holds the run lock itself, as a running synchronization would.
    UserLock run(runLockName());
    QVERIFY(run.tryLock());
    f.click("cmdRestoreToOriginal");
    QCOMPARE(f.boxes.texts(), QStringList{runUnderWayMessage()});
    // The source folder stays empty, so nothing was written.
    QCOMPARE(filesBelow(f.source), QStringList());
    // Nothing is left waiting: once the run is over, the restore starts.
    QVERIFY(f.child<QPushButton>("cmdRestoreToOriginal")->isEnabled());
    run.unlock();
    // The boxes are cleared so that only the second attempt's boxes are left, and its question is
    // answered Yes ahead of time.
    f.boxes.clear();
    f.boxes.answerNext(MessageAnswer::Yes);
    f.click("cmdRestoreToOriginal");
    // With the lock free, all four files of set 1 come back into the source.
    QCOMPARE(filesBelow(f.source).size(), 4);
}

void TestRestoreWindowRestores::cancelStopsIt()
{
    RestoreWindowFixture f;
    f.open();
    f.chooserAnswer = f.chosen;
    auto *job = f.child<RestoreJob>("restoreJob");
    // Both start true so the checks below fail if the writing signal never fires and the lambda
    // never runs.
    bool closeWasOffered = true;
    bool escapeClosed = true;
    // The user cancels as soon as the files begin to be written.
    connect(job, &RestoreJob::writing, this, [&] {
        closeWasOffered = f.child<QPushButton>("cmdClose")->isEnabled();
        // Escape while the restore is working must not close the window.
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        escapeClosed = !f.window->isVisible();
        QTest::mouseClick(f.child<QPushButton>("cmdRestoreCancel"), Qt::LeftButton);
    });
    f.click("cmdRestoreToFolder");

    QVERIFY(!closeWasOffered);
    QVERIFY(!escapeClosed);
    // The job reports the restore as cancelled and the chosen folder stays empty.
    QVERIFY(job->outcome().cancelled);
    QCOMPARE(filesBelow(f.chosen), QStringList());
    // The one box shows the cancellation and the report with zero counts.
    QCOMPARE(f.boxes.texts(),
             QStringList{"The restore was cancelled. Restore of set 1: 0 files restored, 0 kept first, 0 not "
                         "restored."});
    // Afterwards Cancel is disabled and Close is offered again.
    QVERIFY(!f.child<QPushButton>("cmdRestoreCancel")->isEnabled());
    QVERIFY(f.child<QPushButton>("cmdClose")->isEnabled());
}

// The moc include is needed because the test class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestRestoreWindowRestores)
#include "test_restorewindowrestores.moc"
