#include "clock.h"
#include "formsettings.h"
#include "globals.h"
#include "scriptedmessageboxes.h"
#include "settingsstore.h"
#include "settingstesting.h"
#include "tempconfig.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTabWidget>

namespace {

const QStringList nineSettings{"folvexe", "timrecb", "timrecm", "timsped", "timspeh",
                               "timspem", "ward404", "wardful", "wars404"};
const QString noSetsQuestion =
    QStringLiteral("There are no synchronization sets specified. Are you sure you wish to continue?");
const QString setFileQuestion =
    QStringLiteral("An error occured while Folvex was saving the synchronization set "
                   "data. This data may not have been saved correctly. Continue?");

} // namespace

class TestFormSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openingShowsTheStoredState();
    void openingShowsAnUnknownDayAsDay_data();
    void openingShowsAnUnknownDayAsDay();
    void windowHasNoCloseCommand();
    void clickingATabSwitchesAndRefreshesThePage_data();
    void clickingATabSwitchesAndRefreshesThePage();
    void ctrlTabWrapsAround_data();
    void ctrlTabWrapsAround();
    void f1OpensTheHelpOfThePage_data();
    void f1OpensTheHelpOfThePage();
    void timingEnablingRule();
    void timingBoxesTakeDigitsOnly_data();
    void timingBoxesTakeDigitsOnly();
    void enterDoesNotPressOK();
    void okWritesSettingsSetsAndSchedule();
    void okSavesHoursAndMinutesAsTyped();
    void okWithoutSetsAsksFirst_data();
    void okWithoutSetsAsksFirst();
    void okRefusesAnUnusableTimingBox_data();
    void okRefusesAnUnusableTimingBox();
    void failedSetFileSave_data();
    void failedSetFileSave();
    void cancelDropsEverything_data();
    void cancelDropsEverything();

private:
    void storeSettings();
    void makeSetFileUnwritable() const;

    QScopedPointer<TempConfig> m_config;
    QScopedPointer<ScriptedMessageBoxes> m_boxes;
    QScopedPointer<MockClock> m_clock;
    QScopedPointer<SourceTree> m_tree;
};

void TestFormSettings::init()
{
    m_config.reset(new TempConfig);
    m_boxes.reset(new ScriptedMessageBoxes);
    m_clock.reset(new MockClock(QDateTime(QDate(2024, 3, 6), QTime(10, 14, 59))));
    setClock(m_clock.get());
    m_tree.reset(new SourceTree);
    storeSettings();
}

void TestFormSettings::cleanup()
{
    setClock(nullptr);
    m_tree.reset();
    m_clock.reset();
    m_boxes.reset();
    m_config.reset();
}

void TestFormSettings::storeSettings()
{
    gSettings.enabled = true;
    gSettings.timing.recursive = true;
    gSettings.timing.recursiveMinutes = 15;
    gSettings.timing.specified = {3, 9, 5};
    gSettings.warnDestinationNotFound = true;
    gSettings.warnDestinationFull = false;
    gSettings.warnSourceNotFound = true;
    SyncSet first = makeSet(1, m_tree->path("docs/"), "/backup/docs/");
    first.saveRevisions = true;
    first.exclusionFilters = QStringList{"*.tmp", "*.bak"};
    gSyncSets = {first, makeSet(2, m_tree->path("single.txt"), "/backup/single.txt")};
}

// Where the set file's folder should be there is a file: no set file can be written.
void TestFormSettings::makeSetFileUnwritable() const
{
    const QString folder = QFileInfo(m_config->setFile()).absolutePath();
    QDir(folder).removeRecursively();
    m_config->writeFile(folder, "in the way");
}

void TestFormSettings::openingShowsTheStoredState()
{
    formSettings dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Folvex Settings"));
    QCOMPARE(dialog.size(), QSize(585, 372));
    QVERIFY(control<QRadioButton>(&dialog, "optFolvexEnabled")->isChecked());
    QVERIFY(control<QRadioButton>(&dialog, "optTimingRecursive")->isChecked());
    QCOMPARE(control<QLineEdit>(&dialog, "txtTimingRecursive")->text(), QStringLiteral("15"));
    QCOMPARE(control<QComboBox>(&dialog, "cboTimingSpecified")->currentText(), QStringLiteral("Wednesday"));
    QCOMPARE(control<QLineEdit>(&dialog, "txtTimingSpecifiedHour")->text(), QStringLiteral("9"));
    QCOMPARE(control<QLineEdit>(&dialog, "txtTimingSpecifiedMinute")->text(), QStringLiteral("5"));
    QVERIFY(control<QCheckBox>(&dialog, "chkWarningD04")->isChecked());
    QVERIFY(!control<QCheckBox>(&dialog, "chkWarningDFull")->isChecked());
    QVERIFY(control<QCheckBox>(&dialog, "chkWarningS04")->isChecked());
    QCOMPARE(dialog.workingSets(), gSyncSets);

    auto *lstSD = control<QTreeWidget>(&dialog, "lstSD");
    QCOMPARE(columnTexts(lstSD, 0), QStringList({"1", "2"}));
    QCOMPARE(columnTexts(lstSD, 3), QStringList({"Yes", "No"}));
    QCOMPARE(columnTexts(lstSD, 5), QStringList({"*.tmp;*.bak", ""}));
    for (int column = 3; column < 6; ++column)
        QVERIFY(lstSD->isColumnHidden(column));
    QCOMPARE(columnTexts(control<QTreeWidget>(&dialog, "lstRev"), 3), QStringList({"Yes", "No"}));
    QCOMPARE(columnTexts(control<QTreeWidget>(&dialog, "lstFilter"), 4), QStringList({"*.tmp;*.bak", ""}));

    auto *tabs = control<QTabWidget>(&dialog, "TabStrip1");
    QCOMPARE(tabs->count(), 6);
    const QStringList captions{"Main Control", "Sources and Destinations", "Revisions", "Filters", "Timing",
                               "Warnings"};
    for (int tab = 0; tab < tabs->count(); ++tab)
        QCOMPARE(tabs->tabText(tab), captions.at(tab));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(dialog.currentPage(), 0);
    QVERIFY(tabs->widget(0)->isEnabled());
    QVERIFY(!tabs->widget(1)->isEnabled());
}

void TestFormSettings::openingShowsAnUnknownDayAsDay_data()
{
    QTest::addColumn<int>("day");
    QTest::newRow("below 0") << -1;
    QTest::newRow("above 7") << 8;
}

void TestFormSettings::openingShowsAnUnknownDayAsDay()
{
    QFETCH(int, day);
    gSettings.timing.specified.day = day;
    formSettings dialog;
    QCOMPARE(control<QComboBox>(&dialog, "cboTimingSpecified")->currentText(), QStringLiteral("Day"));
    QCOMPARE(dialog.workingSets(), gSyncSets);
}

void TestFormSettings::windowHasNoCloseCommand()
{
    formSettings dialog;
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCloseEvent request;
    QSpontaneKeyEvent::setSpontaneous(&request);
    qApp->notify(&dialog, &request);
    QVERIFY(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestFormSettings::clickingATabSwitchesAndRefreshesThePage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("list");
    QTest::newRow("Sources and Destinations") << 1 << "lstSD";
    QTest::newRow("Revisions") << 2 << "lstRev";
    QTest::newRow("Filters") << 3 << "lstFilter";
    QTest::newRow("Timing") << 4 << "";
}

void TestFormSettings::clickingATabSwitchesAndRefreshesThePage()
{
    QFETCH(int, tab);
    QFETCH(QString, list);
    formSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.AddNewSet(m_tree->path("docs/"), "/elsewhere/");

    auto *tabs = control<QTabWidget>(&dialog, "TabStrip1");
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    QCOMPARE(dialog.currentPage(), tab);
    QVERIFY(tabs->widget(tab)->isVisible());
    QVERIFY(tabs->widget(tab)->isEnabled());
    QVERIFY(!tabs->widget(0)->isVisible());
    QVERIFY(!tabs->widget(0)->isEnabled());
    if (!list.isEmpty())
        QCOMPARE(columnTexts(control<QTreeWidget>(&dialog, list), 0), QStringList({"1", "2", "3"}));
}

void TestFormSettings::ctrlTabWrapsAround_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("to");
    QTest::newRow("next") << 0 << false << 1;
    QTest::newRow("next after the last is the first") << 5 << false << 0;
    QTest::newRow("previous") << 3 << true << 2;
    QTest::newRow("previous before the first is the last") << 0 << true << 5;
}

void TestFormSettings::ctrlTabWrapsAround()
{
    QFETCH(int, from);
    QFETCH(bool, backwards);
    QFETCH(int, to);
    formSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tabs = control<QTabWidget>(&dialog, "TabStrip1");
    tabs->setCurrentIndex(from);
    // The key goes to a control on the page, which must not keep it from the dialog.
    QWidget *target = tabs->currentWidget()->findChildren<QWidget *>().constLast();
    if (backwards)
        QTest::keyClick(target, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    else
        QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), to);
    QCOMPARE(dialog.currentPage(), to);
    QVERIFY(tabs->widget(to)->isEnabled());
}

void TestFormSettings::f1OpensTheHelpOfThePage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("context");
    for (int tab = 0; tab < 6; ++tab)
        QTest::addRow("tab %d", tab + 1) << tab << tab + 6;
}

void TestFormSettings::f1OpensTheHelpOfThePage()
{
    QFETCH(int, tab);
    QFETCH(int, context);
    HelpRequests help;
    formSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    control<QTabWidget>(&dialog, "TabStrip1")->setCurrentIndex(tab);
    QTest::keyClick(control<QPushButton>(&dialog, "cmdCancel"), Qt::Key_F1);
    QCOMPARE(help.numbers, QList<qint32>{context});
}

void TestFormSettings::timingEnablingRule()
{
    formSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    control<QTabWidget>(&dialog, "TabStrip1")->setCurrentIndex(4);
    const QStringList recursiveParts{"frmTimingRecursive", "lblTimingRecursive1", "lblTimingRecursive2",
                                     "txtTimingRecursive"};
    const QStringList specifiedParts{"frmTimingSpecified",     "lblTimingSpecified1",
                                     "lblTimingSpecified2",    "cboTimingSpecified",
                                     "txtTimingSpecifiedHour", "txtTimingSpecifiedMinute"};
    const auto check = [&](bool recursive) {
        for (const QString &name : recursiveParts)
            QVERIFY2(control<QWidget>(&dialog, name)->isEnabled() == recursive, qPrintable(name));
        for (const QString &name : specifiedParts)
            QVERIFY2(control<QWidget>(&dialog, name)->isEnabled() != recursive, qPrintable(name));
        QVERIFY(control<QRadioButton>(&dialog, "optTimingRecursive")->isEnabled());
        QVERIFY(control<QRadioButton>(&dialog, "optTimingSpecified")->isEnabled());
        const QPalette standard = QApplication::palette();
        auto *minutes = control<QLineEdit>(&dialog, "txtTimingRecursive");
        QCOMPARE(minutes->palette().color(QPalette::Disabled, QPalette::Base),
                 standard.color(recursive ? QPalette::Base : QPalette::Button));
    };
    check(true);

    QTest::mouseClick(control<QRadioButton>(&dialog, "optTimingSpecified"), Qt::LeftButton);
    check(false);
    QCOMPARE(control<QLineEdit>(&dialog, "txtTimingRecursive")->text(), QStringLiteral("15"));

    dialog.timingdisableRecursiveSpecified(false);
    check(true);
}

void TestFormSettings::timingBoxesTakeDigitsOnly_data()
{
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QString>("box");
    QTest::newRow("minutes") << true << "txtTimingRecursive";
    QTest::newRow("hour") << false << "txtTimingSpecifiedHour";
    QTest::newRow("minute") << false << "txtTimingSpecifiedMinute";
}

void TestFormSettings::timingBoxesTakeDigitsOnly()
{
    QFETCH(bool, recursive);
    QFETCH(QString, box);
    gSettings.timing.recursive = recursive;
    formSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    control<QTabWidget>(&dialog, "TabStrip1")->setCurrentIndex(4);
    auto *edit = control<QLineEdit>(&dialog, box);
    edit->setText(QStringLiteral("12"));
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, QStringLiteral("a-."));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QTest::keyClicks(edit, QStringLiteral("3"));
    QCOMPARE(edit->text(), QStringLiteral("123"));
}

void TestFormSettings::enterDoesNotPressOK()
{
    formSettings dialog;
    QSignalSpy spy(&dialog, &formSettings::syncStateChanged);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    control<QTabWidget>(&dialog, "TabStrip1")->setCurrentIndex(4);
    QTest::keyClick(control<QLineEdit>(&dialog, "txtTimingRecursive"), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(spy.count(), 0);
}

void TestFormSettings::okWritesSettingsSetsAndSchedule()
{
    formSettings dialog;
    QSignalSpy told(&dialog, &formSettings::syncStateChanged);
    dialog.show();
    control<QTabWidget>(&dialog, "TabStrip1")->setCurrentIndex(4);
    control<QLineEdit>(&dialog, "txtTimingRecursive")->setText(QStringLiteral("30"));
    control<QComboBox>(&dialog, "cboTimingSpecified")->setCurrentIndex(7);
    control<QLineEdit>(&dialog, "txtTimingSpecifiedHour")->setText(QStringLiteral("18"));
    control<QCheckBox>(&dialog, "chkWarningDFull")->setChecked(true);
    control<QCheckBox>(&dialog, "chkWarningS04")->setChecked(false);
    dialog.AddNewSet(m_tree->path("docs/"), "/third/");

    QTest::mouseClick(control<QPushButton>(&dialog, "cmdOK"), Qt::LeftButton);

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

    const QStringList stored{"1", "1", "30", "7", "18", "5", "1", "1", "0"};
    for (qsizetype i = 0; i < nineSettings.size(); ++i)
        QCOMPARE(getSetting(nineSettings.at(i), QStringLiteral("missing")), stored.at(i));

    QList<SyncSet> fromFile;
    QCOMPARE(loadSyncSets(fromFile), 0);
    QCOMPARE(fromFile, gSyncSets);

    QCOMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toBool(), true);
    QCOMPARE(gNextSync, m_clock->now().addSecs(30 * 60));
}

void TestFormSettings::okSavesHoursAndMinutesAsTyped()
{
    formSettings dialog;
    control<QTabWidget>(&dialog, "TabStrip1")->setCurrentIndex(4);
    control<QRadioButton>(&dialog, "optTimingSpecified")->click();
    control<QLineEdit>(&dialog, "txtTimingSpecifiedHour")->setText(QStringLiteral("25"));
    control<QLineEdit>(&dialog, "txtTimingSpecifiedMinute")->setText(QStringLiteral("75"));
    control<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(getSetting("timrecb", "missing"), QStringLiteral("0"));
    QCOMPARE(getSetting("timspeh", "missing"), QStringLiteral("25"));
    QCOMPARE(getSetting("timspem", "missing"), QStringLiteral("75"));
}

void TestFormSettings::okWithoutSetsAsksFirst_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("enabled, answered No") << true << false << true << false;
    QTest::newRow("enabled, answered Yes") << true << true << true << true;
    QTest::newRow("disabled") << false << false << false << true;
}

void TestFormSettings::okWithoutSetsAsksFirst()
{
    QFETCH(bool, enabled);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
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
    QCOMPARE(getSetting("folvexe", "missing"), closed ? QString(enabled ? "1" : "0") : QString("missing"));
    if (closed) {
        QList<SyncSet> fromFile;
        QCOMPARE(loadSyncSets(fromFile), 53);
        QVERIFY(gSyncSets.isEmpty());
    }
}

void TestFormSettings::okRefusesAnUnusableTimingBox_data()
{
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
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
    QTest::newRow("empty hour while disabled") << true << "txtTimingSpecifiedHour"
                                               << "" << hour << "optTimingSpecified";
}

void TestFormSettings::okRefusesAnUnusableTimingBox()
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
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    control<QLineEdit>(&dialog, box)->setText(text);
    dialog.AddNewSet(m_tree->path("docs/"), "/third/");
    control<QPushButton>(&dialog, "cmdOK")->click();

    QCOMPARE(m_boxes->texts(), QStringList{message});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.currentPage(), 4);
    QCOMPARE(dialog.focusWidget(), control<QWidget>(&dialog, focused));
    QCOMPARE(gSettings.timing.recursiveMinutes, before.timing.recursiveMinutes);
    QCOMPARE(gSyncSets, setsBefore);
    QVERIFY(!QFileInfo::exists(m_config->settingsFile()));
    QVERIFY(!QFileInfo::exists(m_config->setFile()));
    QCOMPARE(told.count(), 0);
}

void TestFormSettings::failedSetFileSave_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("answered No: the dialog stays open") << false;
    QTest::newRow("answered Yes: it goes on as if saved") << true;
}

void TestFormSettings::failedSetFileSave()
{
    QFETCH(bool, answerYes);
    makeSetFileUnwritable();
    m_boxes->answerNext(answerYes ? MessageAnswer::Yes : MessageAnswer::No);
    formSettings dialog;
    QSignalSpy told(&dialog, &formSettings::syncStateChanged);
    dialog.show();
    control<QRadioButton>(&dialog, "optFolvexDisabled")->click();
    dialog.AddNewSet(m_tree->path("docs/"), "/third/");
    control<QPushButton>(&dialog, "cmdOK")->click();

    const QList<ScriptedMessageBoxes::Shown> shown = m_boxes->shown();
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown.at(0).text.startsWith(QStringLiteral("An unexpected error has occured. ")));
    QCOMPARE(shown.at(1).text, setFileQuestion);
    QCOMPARE(shown.at(1).icon, MessageIcon::Warning);
    QCOMPARE(shown.at(1).buttons, MessageButtons::YesNo);
    QCOMPARE(dialog.isVisible(), !answerYes);
    QCOMPARE(told.count(), answerYes ? 1 : 0);
    // What came before the set file is written either way, and a Cancel does not undo it.
    QCOMPARE(gSyncSets.size(), 3);
    QVERIFY(!gSettings.enabled);
    QCOMPARE(getSetting("folvexe", "missing"), QStringLiteral("0"));
    if (answerYes) {
        QCOMPARE(gNextSync, m_clock->now().addSecs(15 * 60));
        return;
    }
    control<QPushButton>(&dialog, "cmdCancel")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(getSetting("folvexe", "missing"), QStringLiteral("0"));
    QCOMPARE(gSyncSets.size(), 3);
}

void TestFormSettings::cancelDropsEverything_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

void TestFormSettings::cancelDropsEverything()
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
        if (escape)
            QTest::keyClick(control<QRadioButton>(&dialog, "optFolvexDisabled"), Qt::Key_Escape);
        else
            control<QPushButton>(&dialog, "cmdCancel")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(told.count(), 0);
    }
    QCOMPARE(gSettings.enabled, before.enabled);
    QCOMPARE(gSettings.timing.recursiveMinutes, before.timing.recursiveMinutes);
    QCOMPARE(gSettings.warnDestinationNotFound, before.warnDestinationNotFound);
    QCOMPARE(gSyncSets, setsBefore);
    QVERIFY(!QFileInfo::exists(m_config->settingsFile()));
    QVERIFY(!QFileInfo::exists(m_config->setFile()));

    formSettings again;
    QCOMPARE(again.workingSets(), setsBefore);
    QVERIFY(control<QRadioButton>(&again, "optFolvexEnabled")->isChecked());
    QCOMPARE(control<QLineEdit>(&again, "txtTimingRecursive")->text(), QStringLiteral("15"));
}

QTEST_MAIN(TestFormSettings)
#include "test_formsettings.moc"
