/*
 * Drives the settings dialog as a user would, pressing OK, Cancel or Escape, and checks what
 * reaches the global settings record, the global set list, the settings store and the set file on
 * disk. Before each test, init sets up the fixture, installs a fixed mock clock and stores sample
 * settings; cleanup undoes these in reverse order. Each test then builds its own formSettings.
 * Message boxes are scripted through m_boxes: answerNext queues the reply to the next box, and
 * texts or shown report what appeared. checkNothingWritten compares the state captured before a
 * dialog opened with the state after it closed.
 */
#include "clock.h"
#include "settingsdialogfixture.h"
#include "settingsrecord.h"
#include "settingsstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>

namespace {

// Keys read back by okWritesSettingsAndSets, in the same order as the values it expects, so both
// lists must keep the same length and order.
const QStringList nineSettings{"folvexe", "timrecb", "timrecm", "timsped", "timspeh",
                               "timspem", "ward404", "wardful", "wars404"};
// Compared whole against what the scripted boxes recorded, so any change to the dialog's wording
// has to be copied here.
const QString noSetsQuestion =
    QStringLiteral("There are no synchronization sets specified. Are you sure you wish to continue?");
const QString setFileQuestion =
    QStringLiteral("An error occured while Folvex was saving the synchronization set "
                   "data. This data may not have been saved correctly. Continue?");

} // namespace

// Private inheritance gives the tests the fixture's members (m_config, m_boxes, m_tree, control,
// getSetting) without exposing them; QTest runs only the methods declared under private slots.
class TestFormSettingsOkCancel : public QObject, private SettingsDialogFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void okWritesSettingsAndSets();
    void okSavesHoursAndMinutesAsTyped();
    void okWithoutSetsAsksFirst_data();
    void okWithoutSetsAsksFirst();
    void okRefusesAnUnusableTimingBox_data();
    void okRefusesAnUnusableTimingBox();
    void failedSetFileSave_data();
    void failedSetFileSave();
    void cancelDropsEverything_data();
    void cancelDropsEverything();
    void changedOnlyBoxIsSavedByOkOnly_data();
    void changedOnlyBoxIsSavedByOkOnly();
    void setsWritingOneFileAreWarnedOf_data();
    void setsWritingOneFileAreWarnedOf();

private:
    void makeSetFileUnwritable() const;
    void checkNothingWritten(const SettingsRecord &before, const QList<SyncSet> &setsBefore) const;

    // Owned here so it outlives every dialog a test creates; cleanup detaches it from setClock
    // before deleting it, so nothing keeps a pointer to a deleted clock.
    QScopedPointer<MockClock> m_clock;
};

void TestFormSettingsOkCancel::init()
{
    setUpFixture();
    // The clock is installed before the sample settings are stored and before any dialog exists,
    // so everything a test creates sees the same fixed time.
    m_clock.reset(new MockClock(QDateTime(QDate(2024, 3, 6), QTime(10, 14, 59))));
    setClock(m_clock.get());
    storeSampleSettings();
}

void TestFormSettingsOkCancel::cleanup()
{
    // Detaching before reset reverses init's order.
    setClock(nullptr);
    m_clock.reset();
    tearDownFixture();
}

// Where the set file's folder should be there is a file: no set file can be written.
void TestFormSettingsOkCancel::makeSetFileUnwritable() const
{
    // absolutePath gives the folder the set file would live in; replacing that folder with a plain
    // file makes every later attempt to create the set file there fail.
    const QString folder = QFileInfo(m_config->setFile()).absolutePath();
    QDir(folder).removeRecursively();
    m_config->writeFile(folder, "in the way");
}

// The program's state and both files are as they were before the dialog opened.
void TestFormSettingsOkCancel::checkNothingWritten(const SettingsRecord &before,
                                                   const QList<SyncSet> &setsBefore) const
{
    // Only the three fields that the calling tests change are compared. Both files being absent is
    // the sign that no save happened, so this check suits only tests that start without those
    // files.
    QCOMPARE(gSettings.enabled, before.enabled);
    QCOMPARE(gSettings.timing.recursiveMinutes, before.timing.recursiveMinutes);
    QCOMPARE(gSettings.warnDestinationNotFound, before.warnDestinationNotFound);
    QCOMPARE(gSyncSets, setsBefore);
    QVERIFY(!QFileInfo::exists(m_config->settingsFile()));
    QVERIFY(!QFileInfo::exists(m_config->setFile()));
}

void TestFormSettingsOkCancel::okWritesSettingsAndSets()
{
    formSettings dialog;
    QSignalSpy told(&dialog, &formSettings::syncStateChanged);
    dialog.show();
    // Tab index 4 holds the timing boxes; combo index 7 becomes the specified day and the typed 18
    // becomes its hour.
    control<QTabWidget>(&dialog, "TabStrip1")->setCurrentIndex(4);
    control<QLineEdit>(&dialog, "txtTimingRecursive")->setText(QStringLiteral("30"));
    control<QComboBox>(&dialog, "cboTimingSpecified")->setCurrentIndex(7);
    control<QLineEdit>(&dialog, "txtTimingSpecifiedHour")->setText(QStringLiteral("18"));
    control<QCheckBox>(&dialog, "chkWarningDFull")->setChecked(true);
    control<QCheckBox>(&dialog, "chkWarningS04")->setChecked(false);
    // Adds a third set to the dialog's working copy, on top of the two the sample settings
    // provide.
    dialog.AddNewSet(m_tree->path("docs/"), "/third/");

    QTest::mouseClick(control<QPushButton>(&dialog, "cmdOK"), Qt::LeftButton);

    // With valid input, OK raises no box, copies the working sets into gSyncSets and closes as
    // Accepted.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(gSyncSets, dialog.workingSets());
    QCOMPARE(gSyncSets.size(), 3);
    QCOMPARE(gSettings.timing.recursiveMinutes, 30);
    QCOMPARE(gSettings.timing.specified.day, 7);
    QCOMPARE(gSettings.timing.specified.hour, 18);
    QVERIFY(gSettings.warnDestinationFull);
    QVERIFY(!gSettings.warnSourceNotFound);

    // Worked example: "30" typed into txtTimingRecursive is stored as the third value, combo index
    // 7 as "7", and hour 18 as "18". The checked destination-full box reads "1" and the unchecked
    // source box "0". The "5" was not typed here, so it comes from the stored sample settings.
    const QStringList stored{"1", "1", "30", "7", "18", "5", "1", "1", "0"};
    for (qsizetype i = 0; i < nineSettings.size(); ++i)
        QCOMPARE(getSetting(nineSettings.at(i), QStringLiteral("missing")), stored.at(i));

    QList<SyncSet> fromFile;
    // loadSyncSets returns 0 on a successful read, and the file must round-trip to the same three
    // sets.
    QCOMPARE(loadSyncSets(fromFile), 0);
    QCOMPARE(fromFile, gSyncSets);

    // OK emits syncStateChanged once, carrying the enabled state, which is true here.
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toBool(), true);
}

void TestFormSettingsOkCancel::okSavesHoursAndMinutesAsTyped()
{
    formSettings dialog;
    control<QTabWidget>(&dialog, "TabStrip1")->setCurrentIndex(4);
    // Choosing specified timing turns the recursive flag off, which is stored as "0" under
    // timrecb.
    control<QRadioButton>(&dialog, "optTimingSpecified")->click();
    // An hour of 25 and a minute of 75 are accepted. OK checks only that each box holds a whole
    // number in the int range, not a clock range, and stores the text as typed.
    control<QLineEdit>(&dialog, "txtTimingSpecifiedHour")->setText(QStringLiteral("25"));
    control<QLineEdit>(&dialog, "txtTimingSpecifiedMinute")->setText(QStringLiteral("75"));
    control<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(getSetting("timrecb", "missing"), QStringLiteral("0"));
    QCOMPARE(getSetting("timspeh", "missing"), QStringLiteral("25"));
    QCOMPARE(getSetting("timspem", "missing"), QStringLiteral("75"));
}

void TestFormSettingsOkCancel::okWithoutSetsAsksFirst_data()
{
    // Only an enabled state triggers the question; when disabled, the empty list is saved without
    // asking, and a No answer keeps the dialog open.
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("enabled, answered No") << true << false << true << false;
    QTest::newRow("enabled, answered Yes") << true << true << true << true;
    QTest::newRow("disabled") << false << false << false << true;
}

void TestFormSettingsOkCancel::okWithoutSetsAsksFirst()
{
    QFETCH(bool, enabled);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    // A set file is written first and gSyncSets is then cleared, so the dialog opens with no sets
    // while a file still sits on disk; that file's removal later shows the empty list was saved.
    m_config->writeFile(m_config->setFile(), "1\x19/a/\x19/b/\x19"
                                             "False\x19\x19\r\n");
    gSyncSets.clear();
    m_boxes->answerNext(answerYes ? MessageAnswer::Yes : MessageAnswer::No);

    formSettings dialog;
    QSignalSpy told(&dialog, &formSettings::syncStateChanged);
    dialog.show();
    control<QRadioButton>(&dialog, enabled ? "optFolvexEnabled" : "optFolvexDisabled")->click();
    control<QPushButton>(&dialog, "cmdOK")->click();

    if (asked) {
        QCOMPARE(m_boxes->texts(), QStringList{noSetsQuestion});
        QCOMPARE(m_boxes->shown().first().icon, MessageIcon::Question);
        QCOMPARE(m_boxes->shown().first().buttons, MessageButtons::YesNo);
    } else {
        QVERIFY(m_boxes->texts().isEmpty());
    }
    QCOMPARE(dialog.isVisible(), !closed);
    QCOMPARE(told.count(), closed ? 1 : 0);
    // The set file goes only when the empty list is saved.
    QCOMPARE(QFileInfo::exists(m_config->setFile()), !closed);
    // When the dialog stays open nothing is saved, so the key is still absent and getSetting
    // returns its "missing" default.
    QCOMPARE(getSetting("folvexe", "missing"), closed ? QString(enabled ? "1" : "0") : QString("missing"));
    if (closed) {
        QList<SyncSet> fromFile;
        // With the set file removed, loadSyncSets returns 53, the same value the revisions tests
        // expect when no set file was written.
        QCOMPARE(loadSyncSets(fromFile), 53);
        QVERIFY(gSyncSets.isEmpty());
    }
}

void TestFormSettingsOkCancel::setsWritingOneFileAreWarnedOf_data()
{
    QTest::addColumn<QString>("source");      // of a third set, below the source tree
    QTest::addColumn<QString>("destination"); // of that set
    QTest::addColumn<bool>("revisions");
    QTest::addColumn<QString>("shared"); // the file named in the warning; empty for none
    // Each warning row expects sets 2 and 3 to clash, so set 2 already writes /backup/single.txt.
    // Copying the file to that path or into /backup/, or copying a folder holding single.txt,
    // lands on the same path. docs/a.txt lands on /backup/a.txt, and a set keeping revisions is
    // not counted, so those two rows show no warning.
    QTest::newRow("the same file") << "single.txt"
                                   << "/backup/single.txt" << false << "/backup/single.txt";
    QTest::newRow("into the folder of the file") << "single.txt"
                                                 << "/backup/" << false << "/backup/single.txt";
    QTest::newRow("a folder holding the name") << ""
                                               << "/backup/" << false << "/backup/single.txt";
    QTest::newRow("another file") << "docs/a.txt"
                                  << "/backup/" << false << "";
    QTest::newRow("keeping revisions") << ""
                                       << "/backup/" << true << "";
}

// Two sets that copy to one file replace each other's copy on every run: OK warns first,
// and No goes back to the dialog with nothing saved.
void TestFormSettingsOkCancel::setsWritingOneFileAreWarnedOf()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, revisions);
    QFETCH(QString, shared);
    SyncSet third = makeSet(3, m_tree->path(source), destination);
    third.saveRevisions = revisions;
    gSyncSets.append(third);
    const SettingsRecord before = gSettings;
    const QList<SyncSet> setsBefore = gSyncSets;
    // The first pass answers No and the second Yes, each on a fresh dialog. The No pass must leave
    // the state captured before the loop untouched, and only the Yes pass writes the file read at
    // the end.
    for (const bool answerYes : {false, true}) {
        // Cleared on each pass so that texts and shown hold only that pass's box.
        m_boxes->clear();
        m_boxes->answerNext(answerYes ? MessageAnswer::Yes : MessageAnswer::No);
        formSettings dialog;
        dialog.show();
        control<QPushButton>(&dialog, "cmdOK")->click();
        // With nothing shared, OK closes on the first pass without a box, so the test ends before
        // the Yes pass and the file check.
        if (shared.isEmpty()) {
            QCOMPARE(m_boxes->texts(), QStringList());
            QVERIFY(!dialog.isVisible());
            return;
        }
        QCOMPARE(m_boxes->texts().size(), 1);
        QVERIFY2(
            m_boxes->texts().first().contains(QStringLiteral("Sets 2 and 3: [") + shared + QLatin1Char(']')),
            qPrintable(m_boxes->texts().first()));
        QCOMPARE(m_boxes->shown().first().icon, MessageIcon::Warning);
        QCOMPARE(m_boxes->shown().first().buttons, MessageButtons::YesNo);
        QCOMPARE(dialog.isVisible(), !answerYes);
        if (!answerYes)
            checkNothingWritten(before, setsBefore);
    }
    QList<SyncSet> fromFile;
    QCOMPARE(loadSyncSets(fromFile), 0);
    QCOMPARE(fromFile.size(), 3);
}

void TestFormSettingsOkCancel::okRefusesAnUnusableTimingBox_data()
{
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    // 2147483647 is the int maximum; the row "2147483648" is one past it and is refused just like
    // an empty box.
    const QString minutes =
        QStringLiteral("Please enter the number of minutes between synchronizations as a whole "
                       "number from 0 to 2147483647.");
    const QString hour =
        QStringLiteral("Please enter the hour of the specified time as a whole number from 0 to 2147483647.");
    const QString minute = QStringLiteral(
        "Please enter the minute of the specified time as a whole number from 0 to 2147483647.");
    QTest::newRow("empty minutes") << true << "txtTimingRecursive"
                                   << "" << minutes << "txtTimingRecursive";
    QTest::newRow("too many minutes") << true << "txtTimingRecursive"
                                      << "2147483648" << minutes << "txtTimingRecursive";
    QTest::newRow("empty hour") << false << "txtTimingSpecifiedHour"
                                << "" << hour << "txtTimingSpecifiedHour";
    QTest::newRow("too large a minute") << false << "txtTimingSpecifiedMinute"
                                        << "99999999999" << minute << "txtTimingSpecifiedMinute";
    // Here the hour box is emptied while recursive timing is chosen. It is still checked, but
    // focus goes to the optTimingSpecified button instead of the box.
    QTest::newRow("empty hour while disabled") << true << "txtTimingSpecifiedHour"
                                               << "" << hour << "optTimingSpecified";
}

void TestFormSettingsOkCancel::okRefusesAnUnusableTimingBox()
{
    QFETCH(bool, recursive);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    gSettings.timing.recursive = recursive;
    const SettingsRecord before = gSettings;
    const QList<SyncSet> setsBefore = gSyncSets;
    formSettings dialog;
    QSignalSpy told(&dialog, &formSettings::syncStateChanged);
    dialog.show();
    // Waiting until the window is exposed lets focusWidget report a real focus change after the
    // refusal.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    control<QLineEdit>(&dialog, box)->setText(text);
    // A set is added so the test can see that the refusal drops it too.
    dialog.AddNewSet(m_tree->path("docs/"), "/third/");
    control<QPushButton>(&dialog, "cmdOK")->click();

    QCOMPARE(m_boxes->texts(), QStringList{message});
    QVERIFY(dialog.isVisible());
    // The dialog returns to the timing page, index 4, with focus on the control at fault.
    QCOMPARE(dialog.currentPage(), 4);
    QCOMPARE(dialog.focusWidget(), control<QWidget>(&dialog, focused));
    QCOMPARE(told.count(), 0);
    checkNothingWritten(before, setsBefore);
}

void TestFormSettingsOkCancel::failedSetFileSave_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("answered No: the dialog stays open") << false;
    QTest::newRow("answered Yes: it goes on as if saved") << true;
}

void TestFormSettingsOkCancel::failedSetFileSave()
{
    QFETCH(bool, answerYes);
    // The set file cannot be created, so saving it fails after the settings themselves have been
    // stored.
    makeSetFileUnwritable();
    m_boxes->answerNext(answerYes ? MessageAnswer::Yes : MessageAnswer::No);
    formSettings dialog;
    QSignalSpy told(&dialog, &formSettings::syncStateChanged);
    dialog.show();
    control<QRadioButton>(&dialog, "optFolvexDisabled")->click();
    dialog.AddNewSet(m_tree->path("docs/"), "/third/");
    control<QPushButton>(&dialog, "cmdOK")->click();

    const QList<ScriptedMessageBoxes::Shown> shown = m_boxes->shown();
    // Two boxes appear: a general error report, then the question whether to continue.
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown.at(0).text.startsWith(QStringLiteral("An unexpected error has occured. ")));
    QCOMPARE(shown.at(1).text, setFileQuestion);
    QCOMPARE(shown.at(1).icon, MessageIcon::Warning);
    QCOMPARE(shown.at(1).buttons, MessageButtons::YesNo);
    // Yes closes the dialog as though the save had worked and emits syncStateChanged; No leaves it
    // open without emitting.
    QCOMPARE(dialog.isVisible(), !answerYes);
    QCOMPARE(told.count(), answerYes ? 1 : 0);
    // What came before the set file is written either way, and a Cancel does not undo it.
    QCOMPARE(gSyncSets.size(), 3);
    QVERIFY(!gSettings.enabled);
    QCOMPARE(getSetting("folvexe", "missing"), QStringLiteral("0"));
    if (answerYes)
        return;
    // Cancel after a failed save does not roll back the settings already written or the updated
    // global set list.
    control<QPushButton>(&dialog, "cmdCancel")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(getSetting("folvexe", "missing"), QStringLiteral("0"));
    QCOMPARE(gSyncSets.size(), 3);
}

void TestFormSettingsOkCancel::cancelDropsEverything_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

void TestFormSettingsOkCancel::cancelDropsEverything()
{
    QFETCH(bool, escape);
    const SettingsRecord before = gSettings;
    const QList<SyncSet> setsBefore = gSyncSets;
    {
        formSettings dialog;
        QSignalSpy told(&dialog, &formSettings::syncStateChanged);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        control<QRadioButton>(&dialog, "optFolvexDisabled")->click();
        control<QLineEdit>(&dialog, "txtTimingRecursive")->setText(QStringLiteral("99"));
        control<QCheckBox>(&dialog, "chkWarningD04")->setChecked(false);
        dialog.AddNewSet(m_tree->path("docs/"), "/third/");
        // Escape is sent to a child control and still reaches the dialog, rejecting it just as
        // Cancel does.
        if (escape)
            QTest::keyClick(control<QRadioButton>(&dialog, "optFolvexDisabled"), Qt::Key_Escape);
        else
            control<QPushButton>(&dialog, "cmdCancel")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(told.count(), 0);
    }
    checkNothingWritten(before, setsBefore);

    // A new dialog reads the unchanged state: enabled, with the sample's 15 recursive minutes.
    formSettings again;
    QCOMPARE(again.workingSets(), setsBefore);
    QVERIFY(control<QRadioButton>(&again, "optFolvexEnabled")->isChecked());
    QCOMPARE(control<QLineEdit>(&again, "txtTimingRecursive")->text(), QStringLiteral("15"));
}

void TestFormSettingsOkCancel::changedOnlyBoxIsSavedByOkOnly_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("ok");
    // Each row flips the stored value, and only OK keeps the flip.
    QTest::newRow("off, checked, OK") << false << true;
    QTest::newRow("on, unchecked, OK") << true << true;
    QTest::newRow("off, checked, Cancel") << false << false;
    QTest::newRow("on, unchecked, Cancel") << true << false;
}

void TestFormSettingsOkCancel::changedOnlyBoxIsSavedByOkOnly()
{
    QFETCH(bool, stored);
    QFETCH(bool, ok);
    // Set only in gSettings and not stored, so the chgonly key stays missing unless OK saves it.
    gSettings.copyChangedOnly = stored;
    {
        formSettings dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *box = control<QCheckBox>(&dialog, "chkChangedOnly");
        QCOMPARE(box->text(), QStringLiteral("Copy only &new and changed files"));
        QCOMPARE(box->isChecked(), stored);
        // On the Main Control page, below its two option buttons.
        auto *disabled = control<QRadioButton>(&dialog, "optFolvexDisabled");
        // widget(0) is the first tab page. Comparing y positions mapped into dialog coordinates
        // checks that the box sits below the Disabled button.
        QCOMPARE(box->parentWidget(), control<QTabWidget>(&dialog, "TabStrip1")->widget(0));
        QVERIFY(box->isVisible());
        QVERIFY(box->mapTo(&dialog, QPoint()).y() > disabled->mapTo(&dialog, QPoint()).y());
        box->setChecked(!stored);
        control<QPushButton>(&dialog, ok ? "cmdOK" : "cmdCancel")->click();
    }
    // Worked example: stored true with OK expects false and "0" under chgonly; with Cancel it
    // expects true and the key still missing.
    const bool expected = ok ? !stored : stored;
    QCOMPARE(gSettings.copyChangedOnly, expected);
    QCOMPARE(getSetting(QStringLiteral("chgonly"), QStringLiteral("missing")),
             ok ? QString(expected ? "1" : "0") : QStringLiteral("missing"));
    formSettings again;
    QCOMPARE(control<QCheckBox>(&again, "chkChangedOnly")->isChecked(), expected);
}

QTEST_MAIN(TestFormSettingsOkCancel)
#include "test_formsettingsokcancel.moc"
