/*
 * Checks the main settings dialog with Qt Test. It checks that the dialog opens showing the stored
 * settings and sync sets, switches and refreshes its six tab pages by mouse and Ctrl+Tab, and
 * opens per-page help on F1. It also checks that the timing controls are enabled by the chosen
 * mode, that the timing boxes filter keys, and that the window has no close command. The fixture
 * is set up and torn down around each test, and init stores sample values into gSettings and
 * gSyncSets. Tests that vary a setting change gSettings before building the dialog, since the
 * shown state follows those globals. Only the current page is enabled; every other page is
 * disabled.
 */
#include "settingsdialogfixture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTabBar>

// Private inheritance gives the tests the fixture's helpers, such as control, columnTexts and
// m_tree, without making them part of the test object.
class TestFormSettings : public QObject, private SettingsDialogFixture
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
    void timingBoxesLetControlKeysThrough_data();
    void timingBoxesLetControlKeysThrough();
    void enterDoesNotPressOK();
    void opensAtTheSetsPage();
    void tabIntoTheEnabledGroupLandsOnTheCheckedButton_data();
    void tabIntoTheEnabledGroupLandsOnTheCheckedButton();
};

void TestFormSettings::init()
{
    setUpFixture();
    // The expected values in openingShowsTheStoredState come from these samples, such as 15
    // minutes, Wednesday at 9:05 and two sync sets.
    storeSampleSettings();
}

void TestFormSettings::cleanup()
{
    tearDownFixture();
}

void TestFormSettings::opensAtTheSetsPage()
{
    formSettings dialog;
    // Called before show, so the dialog opens on that page. That page is enabled and page 0 is
    // disabled.
    dialog.showPage(formSettings::SetsPage);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tabs = control<QTabWidget>(&dialog, "TabStrip1");
    QCOMPARE(tabs->tabText(dialog.currentPage()), QStringLiteral("Sources and Destinations"));
    QVERIFY(control<QTreeWidget>(&dialog, "lstSD")->isVisible());
    QVERIFY(tabs->widget(formSettings::SetsPage)->isEnabled());
    QVERIFY(!tabs->widget(0)->isEnabled());
}

void TestFormSettings::openingShowsTheStoredState()
{
    formSettings dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Folvex Settings"));
    QVERIFY(control<QRadioButton>(&dialog, "optFolvexEnabled")->isChecked());
    QVERIFY(control<QRadioButton>(&dialog, "optTimingRecursive")->isChecked());
    QCOMPARE(control<QLineEdit>(&dialog, "txtTimingRecursive")->text(), QStringLiteral("15"));
    QCOMPARE(control<QComboBox>(&dialog, "cboTimingSpecified")->currentText(), QStringLiteral("Wednesday"));
    QCOMPARE(control<QLineEdit>(&dialog, "txtTimingSpecifiedHour")->text(), QStringLiteral("9"));
    QCOMPARE(control<QLineEdit>(&dialog, "txtTimingSpecifiedMinute")->text(), QStringLiteral("5"));
    QVERIFY(control<QCheckBox>(&dialog, "chkWarningD04")->isChecked());
    QVERIFY(!control<QCheckBox>(&dialog, "chkWarningDFull")->isChecked());
    QVERIFY(control<QCheckBox>(&dialog, "chkWarningS04")->isChecked());
    // Opening must leave the working copy of the sets equal to the stored gSyncSets.
    QCOMPARE(dialog.workingSets(), gSyncSets);

    auto *lstSD = control<QTreeWidget>(&dialog, "lstSD");
    QCOMPARE(columnTexts(lstSD, 0), QStringList({"1", "2"}));
    QCOMPARE(columnTexts(lstSD, 3), QStringList({"Yes", "No"}));
    QCOMPARE(columnTexts(lstSD, 5), QStringList({"*.tmp;*.bak", ""}));
    // Columns 3 to 5 of lstSD hold data, as the checks above show, but are hidden from view.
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
    // Only the current page is enabled, and the others are disabled until selected.
    QVERIFY(!tabs->widget(1)->isEnabled());
}

void TestFormSettings::openingShowsAnUnknownDayAsDay_data()
{
    QTest::addColumn<int>("day");
    // Days -1 and 8 lie just outside 0 to 7. The combo must fall back to its "Day" entry, and the
    // sets must stay untouched.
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
    // Marking the close event spontaneous makes it look like a request from the window system. The
    // dialog must ignore it and stay open.
    QSpontaneKeyEvent::setSpontaneous(&request);
    qApp->notify(&dialog, &request);
    QVERIFY(dialog.isVisible());
    // Escape is still a way out: it hides the dialog with the Rejected result.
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
    // A third set is added after the dialog opens, so lists showing "1","2","3" prove the page was
    // refreshed when its tab was clicked.
    dialog.AddNewSet(m_tree->path("docs/"), "/elsewhere/");

    auto *tabs = control<QTabWidget>(&dialog, "TabStrip1");
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    QCOMPARE(dialog.currentPage(), tab);
    QVERIFY(tabs->widget(tab)->isVisible());
    QVERIFY(tabs->widget(tab)->isEnabled());
    QVERIFY(!tabs->widget(0)->isVisible());
    QVERIFY(!tabs->widget(0)->isEnabled());
    // The Timing page has no list, so its empty name skips the column check.
    if (!list.isEmpty())
        QCOMPARE(columnTexts(control<QTreeWidget>(&dialog, list), 0), QStringList({"1", "2", "3"}));
}

void TestFormSettings::ctrlTabWrapsAround_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("to");
    QTest::newRow("next") << 0 << false << 1;
    // Wrapping: forward from the last page, 5, goes to 0, and backward from 0 goes to 5.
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
    // The help number is the tab index plus 6, so tab 0 asks for 6 and tab 5 asks for 11.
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
    // F1 goes to the Cancel button, so the help number follows the current page, not the focused
    // control.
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
    // The rule: the recursive parts are enabled exactly when recursive timing is chosen, and the
    // specified parts are the opposite. Both radio buttons are always enabled. The disabled base
    // colour of the minutes box is the standard Base when recursive and Button otherwise.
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
    // Switching modes keeps the value typed in the disabled minutes box.
    QCOMPARE(control<QLineEdit>(&dialog, "txtTimingRecursive")->text(), QStringLiteral("15"));

    // Passing false returns to recursive timing, which is expected to restore the first state.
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
    // The timing mode is chosen so that the box under test is enabled and can take keys.
    gSettings.timing.recursive = recursive;
    formSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    control<QTabWidget>(&dialog, "TabStrip1")->setCurrentIndex(4);
    auto *edit = control<QLineEdit>(&dialog, box);
    edit->setText(QStringLiteral("12"));
    edit->setCursorPosition(2);
    // The box starts at "12" with the cursor at its end. After "a-." and a Backspace it must still
    // read "12", and a typed 3 must then give "123".
    QTest::keyClicks(edit, QStringLiteral("a-."));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QTest::keyClicks(edit, QStringLiteral("3"));
    QCOMPARE(edit->text(), QStringLiteral("123"));
}

void TestFormSettings::timingBoxesLetControlKeysThrough_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    // The text a keyboard gives the key; QTest gives none by itself.
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");
    // Four keys for each of the three boxes gives twelve rows named "box, key". The effect string
    // picks the branch checked in the test.
    for (const char *box : {"txtTimingRecursive", "txtTimingSpecifiedHour", "txtTimingSpecifiedMinute"}) {
        const auto row = [box](const char *what) -> QTestData & {
            return QTest::addRow("%s, %s", box, what);
        };
        row("Delete") << box << int(Qt::Key_Delete) << "\x7f" << int(Qt::NoModifier) << "deletes";
        row("Tab") << box << int(Qt::Key_Tab) << "\t" << int(Qt::NoModifier) << "moves the focus";
        row("Shift+Tab") << box << int(Qt::Key_Backtab) << "\t" << int(Qt::ShiftModifier)
                         << "moves the focus";
        row("Escape") << box << int(Qt::Key_Escape) << "\x1b" << int(Qt::NoModifier) << "cancels";
    }
}

void TestFormSettings::timingBoxesLetControlKeysThrough()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(QString, keyText);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    // The recursive setting is chosen so the box under test is the enabled one.
    gSettings.timing.recursive = box == QLatin1String("txtTimingRecursive");
    formSettings dialog;
    QSignalSpy cancelled(&dialog, &QDialog::rejected);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    control<QTabWidget>(&dialog, "TabStrip1")->setCurrentIndex(4);
    auto *edit = control<QLineEdit>(&dialog, box);
    edit->setText(QStringLiteral("12"));
    edit->setFocus();
    // The cursor is put at the start so that Delete removes the "1" and leaves "2".
    edit->setCursorPosition(0);
    QCOMPARE(dialog.focusWidget(), edit);

    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), keyText, Qt::KeyboardModifiers(modifiers));
    if (effect == QLatin1String("deletes")) {
        QCOMPARE(edit->text(), QStringLiteral("2"));
        QVERIFY(dialog.isVisible());
    } else if (effect == QLatin1String("moves the focus")) {
        QVERIFY(dialog.focusWidget() != edit);
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QVERIFY(dialog.isVisible());
    } else {
        // Escape from inside the box must reach the dialog: rejected is emitted once and the
        // dialog hides.
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!dialog.isVisible());
    }
}

void TestFormSettings::enterDoesNotPressOK()
{
    formSettings dialog;
    QSignalSpy spy(&dialog, &formSettings::syncStateChanged);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    control<QTabWidget>(&dialog, "TabStrip1")->setCurrentIndex(4);
    // Return in a timing box must neither close the dialog nor emit syncStateChanged, since no
    // default button takes it.
    QTest::keyClick(control<QLineEdit>(&dialog, "txtTimingRecursive"), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(spy.count(), 0);
}

void TestFormSettings::tabIntoTheEnabledGroupLandsOnTheCheckedButton_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Enabled checked, Tab") << true << false;
    QTest::newRow("Disabled checked, Tab") << false << false;
    QTest::newRow("Disabled checked, Shift+Tab") << false << true;
    QTest::newRow("Enabled checked, Shift+Tab") << true << true;
}

void TestFormSettings::tabIntoTheEnabledGroupLandsOnTheCheckedButton()
{
    QFETCH(bool, enabled);
    QFETCH(bool, backwards);
    gSettings.enabled = enabled;
    formSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *tabs = control<QTabWidget>(&dialog, "TabStrip1");
    auto *checked = control<QRadioButton>(&dialog, enabled ? "optFolvexEnabled" : "optFolvexDisabled");
    // From the tab strip forwards, or from the check box under the group backwards.
    QWidget *from = backwards ? static_cast<QWidget *>(control<QCheckBox>(&dialog, "chkChangedOnly"))
                              : tabs->findChild<QTabBar *>();
    from->setFocus(Qt::TabFocusReason);
    QVERIFY(from->hasFocus());
    if (backwards)
        QTest::sendKeyEvent(QTest::Click, from, Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    else
        QTest::sendKeyEvent(QTest::Click, from, Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier);
    // Entering the group in either direction must land on whichever radio button is checked, not
    // on the first or last one in the group.
    QCOMPARE(QApplication::focusWidget(), checked);
}

QTEST_MAIN(TestFormSettings)
#include "settingsrecord.h"
#include "test_formsettings.moc"
