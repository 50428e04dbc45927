/*
 * Tests the advanced-settings dialog as a whole. It opens on its first page with values from
 * gSettings and greys controls that depend on a checkbox. It writes the settings store, gSettings
 * and the autostart entry only on OK or accept, and it handles page switching, F1 help, the file
 * picker and closing. The AdvDialog helper owns one dialog and looks up its controls by object
 * name when built, so every test reaches them the same way. init gives each test function a fresh
 * TempConfig, scripted message boxes, a help observer filling m_help and an autostart path.
 * cleanup undoes the globals, requires that no message box was shown, and frees both objects.
 */
#include "autostart.h"
#include "formadvsettings.h"
#include "globals.h"
#include "helpviewer.h"
#include "modaldialogs.h"
#include "scriptedmessageboxes.h"
#include "settingsrecord.h"
#include "settingsstore.h"
#include "settingstesting.h"
#include "tempconfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

// Lets Qt::KeyboardModifiers serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// The five store keys OK writes, in the order they must appear in the settings file.
const QStringList advancedValueNames{"advstar", "advstsp", "advquis", "advevlo", "advevfi"};

// The dialog under test, with handles on its controls.
struct AdvDialog {
    // Declared first, so the handle members below, which are initialised in declaration order,
    // find their controls in an already-built dialog.
    formAdvSettings dialog;
    QTabBar *tabs = dialog.findChild<QTabBar *>("TabStrip1");
    QCheckBox *startup = dialog.findChild<QCheckBox *>("chkSUSU");
    QCheckBox *splash = dialog.findChild<QCheckBox *>("chkSUSplash");
    QLabel *splashImage = dialog.findChild<QLabel *>("imgSUSplash");
    QCheckBox *quickSync = dialog.findChild<QCheckBox *>("chkQS");
    QCheckBox *logging = dialog.findChild<QCheckBox *>("chkEL");
    QLabel *fileLabel = dialog.findChild<QLabel *>("lblELFilenameText");
    QLabel *fileImage = dialog.findChild<QLabel *>("imgELFilename");
    QLineEdit *fileName = dialog.findChild<QLineEdit *>("txtELFilename");
    QPushButton *select = dialog.findChild<QPushButton *>("cmdELSelect");
    QPushButton *ok = dialog.findChild<QPushButton *>("cmdOK");
    QPushButton *cancel = dialog.findChild<QPushButton *>("cmdCancel");

    // The pages are frames named by index. findChild gives null for an index without a page.
    QFrame *page(int index) const
    {
        return dialog.findChild<QFrame *>(QString("frmAdvSettings_%1").arg(index));
    }
    // isVisibleTo the dialog works whether or not the dialog itself is on screen, so the test can
    // check pages before show.
    QList<int> visiblePages() const
    {
        QList<int> shown;
        for (int index = 0; index < 3; ++index) {
            if (page(index)->isVisibleTo(&dialog))
                shown.append(index);
        }
        return shown;
    }
    // Shows the dialog with a page selected and the tab strip focused.
    void showAndFocusTabs(int tab = 0)
    {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        tabs->setCurrentIndex(tab);
        tabs->setFocus();
    }
    // Whether a control takes input once its page is shown.
    bool isEnabledOnItsPage(const QWidget *control) const
    {
        for (int index = 0; index < 3; ++index) {
            if (page(index)->isAncestorOf(control))
                return control->isEnabledTo(page(index));
        }
        // A control outside the three pages falls back to plain isEnabled.
        return control->isEnabled();
    }
};

} // namespace

class TestFormAdvSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithTheStoredSettings_data();
    void opensWithTheStoredSettings();
    void opensOnTheStartupPage();
    void startupRuleGreysTheSplashOption();
    void loggingRuleGreysTheFileName();
    void okSavesTheFiveValuesInOrder_data();
    void okSavesTheFiveValuesInOrder();
    void okRegistersOrRemovesTheSessionStart();
    void nothingIsWrittenWithoutOk_data();
    void nothingIsWrittenWithoutOk();
    void enterDoesNotClose();
    void tabClickSwitchesThePage();
    void ctrlTabWrapsAround_data();
    void ctrlTabWrapsAround();
    void ctrlTabWorksFromAnyControl_data();
    void ctrlTabWorksFromAnyControl();
    void f1OnTheTabStripOpensTheTabsHelp_data();
    void f1OnTheTabStripOpensTheTabsHelp();
    void f1OnTheDialogItselfOpens12();
    void selectPutsThePickedNameIntoTheBox();
    void cancelledPickerKeepsTheBox();
    void pickerOpensAtTheLogsFolder();
    void quickSyncPictureIsDrawnForTheScreen();
    void doubleClickSelectsTheWholeFileName();
    void closesOnlyThroughItsButtons();
    void runOptionsShowAndSave_data();
    void runOptionsShowAndSave();
    void answerWaitShowsAndSaves_data();
    void answerWaitShowsAndSaves();

private:
    // The help numbers the dialog asked for, in order.
    QList<qint32> m_help;
    TempConfig *m_config = nullptr;
    ScriptedMessageBoxes *m_boxes = nullptr;
};

void TestFormAdvSettings::init()
{
    m_config = new TempConfig;
    m_boxes = new ScriptedMessageBoxes;
    m_help.clear();
    // Records every help number the dialog requests, so tests compare the numbers.
    setHelpObserver([this](QWidget *, qint32 number) { m_help.append(number); });
    setAutostartExecutable("/opt/folvex/folvex");
}

void TestFormAdvSettings::cleanup()
{
    // Clears the globals set in init, so later tests start with no autostart path and no observer.
    setAutostartExecutable(QString());
    setHelpObserver(nullptr);
    // Fails the test if the scripted message boxes report anything shown.
    QVERIFY(m_boxes->shown().isEmpty());
    delete m_boxes;
    delete m_config;
}

void TestFormAdvSettings::opensWithTheStoredSettings_data()
{
    QTest::addColumn<bool>("startup");
    QTest::addColumn<bool>("splash");
    QTest::addColumn<bool>("quickSync");
    QTest::addColumn<bool>("logging");
    QTest::addColumn<QString>("fileName");
    // The third row keeps splash ticked while startup is off, so the tick must load even though
    // its box is greyed.
    QTest::newRow("defaults") << true << false << false << false << "";
    QTest::newRow("all on") << true << true << true << true << "/var/log/folvex events.log";
    QTest::newRow("splash kept while start is off") << false << true << false << true << "";
}

void TestFormAdvSettings::opensWithTheStoredSettings()
{
    QFETCH(bool, startup);
    QFETCH(bool, splash);
    QFETCH(bool, quickSync);
    QFETCH(bool, logging);
    QFETCH(QString, fileName);
    gSettings.advanced.startWithWindows = startup;
    gSettings.advanced.showSplash = splash;
    gSettings.advanced.quickSync = quickSync;
    gSettings.advanced.eventLog.enabled = logging;
    gSettings.advanced.eventLog.fileName = fileName;

    AdvDialog d;

    QCOMPARE(d.startup->isChecked(), startup);
    QCOMPARE(d.splash->isChecked(), splash);
    QCOMPARE(d.quickSync->isChecked(), quickSync);
    QCOMPARE(d.logging->isChecked(), logging);
    QCOMPARE(d.fileName->text(), fileName);
    // The splash box takes input only when startup is ticked, and the file name and Select button
    // only when logging is. Checking against the page ignores the page's own disabled state.
    QCOMPARE(d.isEnabledOnItsPage(d.splash), startup);
    QCOMPARE(d.isEnabledOnItsPage(d.fileName), logging);
    QCOMPARE(d.isEnabledOnItsPage(d.select), logging);
}

void TestFormAdvSettings::opensOnTheStartupPage()
{
    AdvDialog d;
    QCOMPARE(d.dialog.windowTitle(), QString("Folvex Advanced Settings"));
    QCOMPARE(d.tabs->count(), 3);
    QCOMPARE(d.tabs->tabText(0), QString("Startup"));
    QCOMPARE(d.tabs->tabText(1), QString("QuickSync"));
    QCOMPARE(d.tabs->tabText(2), QString("Event Logging"));
    // Only the first page is shown and enabled. The other pages are hidden and disabled, which the
    // page-switch tests rely on.
    QCOMPARE(d.tabs->currentIndex(), 0);
    QCOMPARE(d.dialog.currentPage(), 0);
    QCOMPARE(d.visiblePages(), QList<int>{0});
    QVERIFY(d.page(0)->isEnabled());
    QVERIFY(!d.page(1)->isEnabled() && !d.page(2)->isEnabled());
    QVERIFY(d.page(0)->isAncestorOf(d.startup) && d.page(1)->isAncestorOf(d.quickSync) &&
            d.page(2)->isAncestorOf(d.fileName));
    QCOMPARE(d.ok->text(), QString("OK"));
    QCOMPARE(d.cancel->text(), QString("Cancel"));
    QCOMPARE(d.select->text(), QString("Select..."));
}

void TestFormAdvSettings::startupRuleGreysTheSplashOption()
{
    AdvDialog d;
    d.showAndFocusTabs(0);
    d.splash->setChecked(true);

    // Clicks 8 pixels in at mid-height, which lands on the checkbox and toggles it.
    QTest::mouseClick(d.startup, Qt::LeftButton, {}, QPoint(8, d.startup->height() / 2));
    QVERIFY(!d.startup->isChecked());
    QVERIFY(!d.splash->isEnabled());
    QVERIFY(!d.splashImage->isEnabled());
    // Greying keeps the splash tick, and accept saves it: splash 1 with startup 0.
    QVERIFY(d.splash->isChecked());

    d.dialog.accept();
    QCOMPARE(getSetting("advstsp", "?"), QString("1"));
    QCOMPARE(getSetting("advstar", "?"), QString("0"));

    // A new dialog built from the saved values starts with splash greyed. Ticking startup enables
    // it and its picture again.
    AdvDialog again;
    again.showAndFocusTabs(0);
    QVERIFY(!again.splash->isEnabled());
    QTest::mouseClick(again.startup, Qt::LeftButton, {}, QPoint(8, again.startup->height() / 2));
    QVERIFY(again.splash->isEnabled());
    QVERIFY(again.splashImage->isEnabled());
}

void TestFormAdvSettings::loggingRuleGreysTheFileName()
{
    gSettings.advanced.eventLog.enabled = true;
    gSettings.advanced.eventLog.fileName = "/tmp/folvex.log";
    AdvDialog d;
    d.showAndFocusTabs(2);
    for (QWidget *control : QList<QWidget *>{d.fileLabel, d.fileImage, d.fileName, d.select})
        QVERIFY(control->isEnabled());

    // Clearing logging greys the label, picture, box and Select button, but keeps the name, which
    // accept still saves.
    QTest::mouseClick(d.logging, Qt::LeftButton, {}, QPoint(8, d.logging->height() / 2));

    for (QWidget *control : QList<QWidget *>{d.fileLabel, d.fileImage, d.fileName, d.select})
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QCOMPARE(d.fileName->text(), QString("/tmp/folvex.log"));
    // The greyed box's base matches the button colour of its palette.
    QCOMPARE(d.fileName->palette().color(QPalette::Base), d.fileName->palette().color(QPalette::Button));
    d.dialog.accept();
    QCOMPARE(getSetting("advevlo", "?"), QString("0"));
    QCOMPARE(getSetting("advevfi", "?"), QString("/tmp/folvex.log"));
}

void TestFormAdvSettings::okSavesTheFiveValuesInOrder_data()
{
    // Each row sets all four checkboxes one way, and the file name is saved exactly as typed,
    // including a space and an empty name.
    QTest::addColumn<bool>("value");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("all ticked") << true << "/home/ann/folvex events.log";
    QTest::newRow("all cleared, empty name") << false << "";
}

void TestFormAdvSettings::okSavesTheFiveValuesInOrder()
{
    QFETCH(bool, value);
    QFETCH(QString, fileName);
    // Two globals start opposite to the value, so for them the store and the signal must show a
    // change.
    gSettings.advanced.startWithWindows = !value;
    gSettings.advanced.quickSync = !value;
    AdvDialog d;
    // Counts quickSyncImageChanged. OK must emit it once, with the new QuickSync state as its
    // argument.
    QSignalSpy trayImage(&d.dialog, &formAdvSettings::quickSyncImageChanged);
    d.dialog.show();
    for (QCheckBox *box : {d.startup, d.splash, d.quickSync, d.logging})
        box->setChecked(value);
    d.fileName->setText(fileName);

    QTest::mouseClick(d.ok, Qt::LeftButton);

    QVERIFY(!d.dialog.isVisible());
    QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    const QString flag = value ? "1" : "0";
    QCOMPARE(getSetting("advstar", "?"), flag);
    QCOMPARE(getSetting("advstsp", "?"), flag);
    QCOMPARE(getSetting("advquis", "?"), flag);
    QCOMPARE(getSetting("advevlo", "?"), flag);
    QCOMPARE(getSetting("advevfi", "?"), fileName);
    // Reads the raw settings file so the order of the keys can be checked, not just their values.
    const QString stored = QString::fromUtf8(TempConfig::readFile(m_config->settingsFile()));
    // Each key must first appear after the one before it. indexOf must rise strictly from -1, so a
    // missing key, which gives -1, also fails.
    qsizetype previous = -1;
    for (const QString &name : advancedValueNames) {
        const qsizetype at = stored.indexOf(name + "=");
        QVERIFY2(at > previous, qPrintable(name));
        previous = at;
    }

    QCOMPARE(gSettings.advanced.startWithWindows, value);
    QCOMPARE(gSettings.advanced.showSplash, value);
    QCOMPARE(gSettings.advanced.quickSync, value);
    QCOMPARE(gSettings.advanced.eventLog.enabled, value);
    QCOMPARE(gSettings.advanced.eventLog.fileName, fileName);
    QCOMPARE(trayImage.size(), 1);
    QCOMPARE(trayImage.first().first().toBool(), value);
}

void TestFormAdvSettings::okRegistersOrRemovesTheSessionStart()
{
    // With startup ticked, accepting a dialog writes the autostart entry for the path set in init.
    gSettings.advanced.startWithWindows = true;
    {
        // Scoped, so the first dialog is destroyed before the second one is built.
        AdvDialog d;
        d.dialog.accept();
    }
    QCOMPARE(TempConfig::readFile(autostartEntryPath()), autostartEntryText("/opt/folvex/folvex"));

    AdvDialog d;
    d.startup->setChecked(false);
    d.dialog.accept();
    // Clearing startup and accepting removes the autostart entry.
    QVERIFY(!QFile::exists(autostartEntryPath()));
}

void TestFormAdvSettings::nothingIsWrittenWithoutOk_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape") << true;
}

void TestFormAdvSettings::nothingIsWrittenWithoutOk()
{
    QFETCH(bool, escape);
    // A copy of the whole record, so the advanced fields can be compared after the dialog closes.
    const SettingsRecord before = gSettings;
    AdvDialog d;
    QSignalSpy trayImage(&d.dialog, &formAdvSettings::quickSyncImageChanged);
    // Page 2 is shown, so the logging checkbox sits on a visible, enabled page and can receive the
    // Escape key.
    d.showAndFocusTabs(2);
    for (QCheckBox *box : {d.startup, d.splash, d.quickSync, d.logging})
        box->toggle();
    d.fileName->setText("/tmp/changed.log");

    // Escape goes to a control inside the dialog, so it must reach the dialog from there.
    if (escape)
        QTest::keyClick(d.logging, Qt::Key_Escape);
    else
        QTest::mouseClick(d.cancel, Qt::LeftButton);

    QVERIFY(!d.dialog.isVisible());
    QCOMPARE(d.dialog.result(), int(QDialog::Rejected));
    // Neither the settings file nor the autostart entry exists, and the signal never fired.
    QVERIFY(!QFile::exists(m_config->settingsFile()));
    QVERIFY(!QFile::exists(autostartEntryPath()));
    QCOMPARE(trayImage.size(), 0);
    QCOMPARE(gSettings.advanced.startWithWindows, before.advanced.startWithWindows);
    QCOMPARE(gSettings.advanced.showSplash, before.advanced.showSplash);
    QCOMPARE(gSettings.advanced.quickSync, before.advanced.quickSync);
    QCOMPARE(gSettings.advanced.eventLog.enabled, before.advanced.eventLog.enabled);
    QCOMPARE(gSettings.advanced.eventLog.fileName, before.advanced.eventLog.fileName);
}

void TestFormAdvSettings::enterDoesNotClose()
{
    AdvDialog d;
    d.showAndFocusTabs();
    // OK is neither default nor auto-default, so Return and Enter have no button to press.
    QVERIFY(!d.ok->isDefault() && !d.ok->autoDefault());

    // Return and Enter are tried on the tab strip and on a checkbox. The dialog stays open after
    // each, and nothing is saved.
    for (QWidget *target : QList<QWidget *>{d.tabs, d.startup}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        QVERIFY2(d.dialog.isVisible(), qPrintable(target->objectName()));
    }
    QVERIFY(!QFile::exists(m_config->settingsFile()));
}

void TestFormAdvSettings::tabClickSwitchesThePage()
{
    AdvDialog d;
    d.showAndFocusTabs(0);

    // Clicking a tab's centre switches to its page, shows only that page, enables it and disables
    // the page left behind.
    QTest::mouseClick(d.tabs, Qt::LeftButton, {}, d.tabs->tabRect(2).center());
    QCOMPARE(d.dialog.currentPage(), 2);
    QCOMPARE(d.visiblePages(), QList<int>{2});
    QVERIFY(d.page(2)->isEnabled() && !d.page(0)->isEnabled());

    QTest::mouseClick(d.tabs, Qt::LeftButton, {}, d.tabs->tabRect(1).center());
    QCOMPARE(d.dialog.currentPage(), 1);
    QCOMPARE(d.visiblePages(), QList<int>{1});
    QVERIFY(d.page(1)->isEnabled() && !d.page(2)->isEnabled());
}

void TestFormAdvSettings::ctrlTabWrapsAround_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("to");
    // Pages wrap at both ends: forward from 2 goes to 0, and back from 0 goes to 2. Backtab with
    // Ctrl and Shift counts as back, and adding Alt to Ctrl changes nothing.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Startup to QuickSync") << 0 << int(Qt::Key_Tab) << ctrl << 1;
    QTest::newRow("QuickSync to Event Logging") << 1 << int(Qt::Key_Tab) << ctrl << 2;
    QTest::newRow("Event Logging wraps to Startup") << 2 << int(Qt::Key_Tab) << ctrl << 0;
    QTest::newRow("back from Startup wraps to Event Logging") << 0 << int(Qt::Key_Tab) << ctrlShift << 2;
    QTest::newRow("back from Event Logging") << 2 << int(Qt::Key_Tab) << ctrlShift << 1;
    QTest::newRow("back as Backtab") << 1 << int(Qt::Key_Backtab) << ctrlShift << 0;
    QTest::newRow("Alt is not looked at") << 2 << int(Qt::Key_Tab) << (ctrl | Qt::AltModifier) << 0;
}

void TestFormAdvSettings::ctrlTabWrapsAround()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, to);
    AdvDialog d;
    d.showAndFocusTabs(from);

    QTest::keyClick(d.tabs, Qt::Key(key), modifiers);

    QCOMPARE(d.tabs->currentIndex(), to);
    QCOMPARE(d.dialog.currentPage(), to);
    QCOMPARE(d.visiblePages(), QList<int>{to});
    QVERIFY(d.page(to)->isEnabled());
    // Focus stays on the tab strip after the switch.
    QVERIFY(d.tabs->hasFocus());
}

void TestFormAdvSettings::ctrlTabWorksFromAnyControl_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("to");
    QTest::newRow("Ctrl+Tab") << false << 1;
    QTest::newRow("Ctrl+Shift+Tab") << true << 2;
}

void TestFormAdvSettings::ctrlTabWorksFromAnyControl()
{
    QFETCH(bool, backwards);
    QFETCH(int, to);
    AdvDialog d;
    d.showAndFocusTabs();
    // Focus is on a checkbox inside page 0, so the keys must switch pages without the tab strip
    // having focus.
    d.startup->setFocus();

    // As a keyboard sends them: Ctrl+Tab with its tab character, Ctrl+Shift+Tab as Backtab.
    if (backwards)
        QTest::sendKeyEvent(QTest::Click, d.startup, Qt::Key_Backtab, QString(),
                            Qt::ControlModifier | Qt::ShiftModifier);
    else
        QTest::sendKeyEvent(QTest::Click, d.startup, Qt::Key_Tab, QStringLiteral("\t"), Qt::ControlModifier);

    QCOMPARE(d.tabs->currentIndex(), to);
    QCOMPARE(d.visiblePages(), QList<int>{to});
    QVERIFY(d.page(to)->isEnabled());
}

void TestFormAdvSettings::f1OnTheTabStripOpensTheTabsHelp_data()
{
    // Each tab has its own help number, and F1 must report exactly that one.
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("context");
    QTest::newRow("Startup") << 0 << 13;
    QTest::newRow("QuickSync") << 1 << 14;
    QTest::newRow("Event Logging") << 2 << 15;
}

void TestFormAdvSettings::f1OnTheTabStripOpensTheTabsHelp()
{
    QFETCH(int, tab);
    QFETCH(int, context);
    AdvDialog d;
    d.showAndFocusTabs(tab);

    QTest::keyClick(d.tabs, Qt::Key_F1);

    // Exactly one request, carrying that tab's number.
    QCOMPARE(m_help, QList<qint32>{context});
}

void TestFormAdvSettings::f1OnTheDialogItselfOpens12()
{
    AdvDialog d;
    d.showAndFocusTabs();
    // Focus on the dialog itself, not on any child, makes F1 ask for the dialog's own number.
    d.dialog.setFocus();
    QCOMPARE(QApplication::focusWidget(), &d.dialog);
    QTest::keyClick(&d.dialog, Qt::Key_F1);
    QCOMPARE(m_help, QList<qint32>{12});

    // A key of a control other than the tab strip stays with that control.
    m_help.clear();
    d.tabs->setCurrentIndex(1);
    d.quickSync->setFocus();
    QVERIFY(d.quickSync->hasFocus());
    QTest::keyClick(d.quickSync, Qt::Key_F1);
    QVERIFY(m_help.isEmpty());
}

void TestFormAdvSettings::selectPutsThePickedNameIntoTheBox()
{
    gSettings.advanced.eventLog.enabled = true;
    AdvDialog d;
    d.showAndFocusTabs(2);
    const QString chosen = m_config->root() + "/events.log";
    QString title;
    // The handler passed to whenModalOpens gets the picker. It records the title, types the chosen
    // path into the picker's name field and accepts, so no user input is needed.
    whenModalOpens<QFileDialog>([&](QFileDialog *picker) {
        title = picker->windowTitle();
        picker->findChild<QLineEdit *>("fileNameEdit")->setText(chosen);
        static_cast<QDialog *>(picker)->accept();
    });

    QTest::mouseClick(d.select, Qt::LeftButton);

    QCOMPARE(title, QString("Select an event log file..."));
    QCOMPARE(d.fileName->text(), chosen);
}

void TestFormAdvSettings::cancelledPickerKeepsTheBox()
{
    gSettings.advanced.eventLog.enabled = true;
    gSettings.advanced.eventLog.fileName = "/tmp/old.log";
    AdvDialog d;
    d.showAndFocusTabs(2);
    bool pickerShown = false;
    whenModalOpens<QFileDialog>([&](QFileDialog *picker) {
        pickerShown = true;
        // Rejecting the picker must leave the old name in the box.
        picker->reject();
    });

    QTest::mouseClick(d.select, Qt::LeftButton);

    QVERIFY(pickerShown);
    QCOMPARE(d.fileName->text(), QString("/tmp/old.log"));
}

void TestFormAdvSettings::pickerOpensAtTheLogsFolder()
{
    gSettings.advanced.eventLog.enabled = true;
    // The stored name lies in a logs folder created first, so the picker can open in that folder.
    gSettings.advanced.eventLog.fileName = m_config->root() + "/logs/events.log";
    QDir().mkpath(m_config->root() + "/logs");
    AdvDialog d;
    d.showAndFocusTabs(2);
    QString openedAt;
    whenModalOpens<QFileDialog>([&](QFileDialog *picker) { openedAt = picker->directory().absolutePath(); });

    QTest::mouseClick(d.select, Qt::LeftButton);

    // Both sides are compared as clean absolute paths.
    QCOMPARE(openedAt, QDir::cleanPath(m_config->root() + "/logs"));
}

void TestFormAdvSettings::quickSyncPictureIsDrawnForTheScreen()
{
    AdvDialog d;
    d.showAndFocusTabs(1);
    const QString text = d.dialog.findChild<QLabel *>("lblQSInfo")->text();
    const QImage picture = inlinePictureOf(text);
    // The picture must be 16 logical pixels times the dialog's ratio, rounded: 24 at a ratio of
    // 1.5.
    const int pixels = qRound(16 * d.dialog.devicePixelRatioF());
    QCOMPARE(picture.size(), QSize(pixels, pixels));
    QVERIFY(text.startsWith("To access QuickSync, simply double click on Folvex's icon"));
}

void TestFormAdvSettings::doubleClickSelectsTheWholeFileName()
{
    gSettings.advanced.eventLog.enabled = true;
    gSettings.advanced.eventLog.fileName = "/home/ann/logs/folvex events.log";
    AdvDialog d;
    d.showAndFocusTabs(2);

    // A double click 20 pixels in would select one word in a plain QLineEdit. Here it must select
    // the whole name, spaces and slashes included.
    QTest::mouseDClick(d.fileName, Qt::LeftButton, {}, QPoint(20, d.fileName->height() / 2));

    QCOMPARE(d.fileName->selectedText(), QString("/home/ann/logs/folvex events.log"));
}

void TestFormAdvSettings::closesOnlyThroughItsButtons()
{
    AdvDialog d;
    // The close-button hint is gone, and Alt+F4 sent to the dialog leaves it open.
    QVERIFY(!(d.dialog.windowFlags() & Qt::WindowCloseButtonHint));
    d.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
    QTest::keyClick(&d.dialog, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(d.dialog.isVisible());
}

void TestFormAdvSettings::runOptionsShowAndSave_data()
{
    // Each row stores the opposite tick and days plus 3, so both controls must change before OK.
    QTest::addColumn<bool>("missed");
    QTest::addColumn<int>("days");
    QTest::newRow("defaults: off") << false << 0;
    QTest::newRow("both on") << true << 14;
}

void TestFormAdvSettings::runOptionsShowAndSave()
{
    QFETCH(bool, missed);
    QFETCH(int, days);
    gSettings.advanced.makeUpMissedRuns = !missed;
    gSettings.advanced.staleDays = days + 3;
    AdvDialog d;
    auto *missedBox = d.dialog.findChild<QCheckBox *>("chkMissedRuns");
    auto *daysBox = d.dialog.findChild<QSpinBox *>("txtStaleDays");
    QVERIFY(missedBox && daysBox);
    // Each on the page whose subject it shares, with a key of its own there.
    QVERIFY(d.page(0)->isAncestorOf(missedBox));
    QVERIFY(d.page(2)->isAncestorOf(daysBox));
    QCOMPARE(missedBox->text(), QStringLiteral("Run a &missed synchronization as soon as possible"));
    QCOMPARE(d.dialog.findChild<QLabel *>("lblStaleDays")->text(),
             QStringLiteral("&Warn when a set has not been copied completely for"));
    // The label is the spin box's buddy, so the label's access key moves focus to the box.
    QCOMPARE(d.dialog.findChild<QLabel *>("lblStaleDays")->buddy(), daysBox);
    QCOMPARE(missedBox->isChecked(), !missed);
    QCOMPARE(daysBox->value(), days + 3);

    missedBox->setChecked(missed);
    daysBox->setValue(days);
    QTest::mouseClick(d.ok, Qt::LeftButton);
    QCOMPARE(getSetting("advmiss", "?"), missed ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(getSetting("advstal", "?"), QString::number(days));
    QCOMPARE(gSettings.advanced.makeUpMissedRuns, missed);
    QCOMPARE(gSettings.advanced.staleDays, days);
    SettingsRecord read;
    readRemainingSettings(read, QDateTime::currentDateTime());
    QCOMPARE(read.advanced.makeUpMissedRuns, missed);
    // Read back from the store into a fresh record, the saved tick and day count match what was
    // typed.
    QCOMPARE(read.advanced.staleDays, days);
}

void TestFormAdvSettings::answerWaitShowsAndSaves_data()
{
    QTest::addColumn<QString>("stored"); // "" for none
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("typed");
    // The first row writes nothing, so the box shows 10. A stored "-5" shows as 0.
    QTest::newRow("nothing stored: 10, kept") << "" << 10 << 10;
    QTest::newRow("0 waits for ever") << "25" << 25 << 0;
    QTest::newRow("45 minutes") << "0" << 0 << 45;
    QTest::newRow("negative stored reads as 0") << "-5" << 0 << 7;
}

void TestFormAdvSettings::answerWaitShowsAndSaves()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    QFETCH(int, typed);
    // The test requires saveSetting to return 0 before going on.
    if (!stored.isEmpty())
        QCOMPARE(saveSetting(QStringLiteral("advwait"), stored), 0);
    // Loads gSettings from the store, so the dialog shows what reading made of the stored text.
    readRemainingSettings(gSettings, QDateTime::currentDateTime());
    AdvDialog d;
    auto *box = d.dialog.findChild<QSpinBox *>("txtAnswerWait");
    QVERIFY(box);
    QVERIFY(d.page(0)->isAncestorOf(box));
    QCOMPARE(d.dialog.findChild<QLabel *>("lblAnswerWait")->text(),
             QStringLiteral("Wait for an &answer at most"));
    QCOMPARE(d.dialog.findChild<QLabel *>("lblAnswerWaitUnit")->text(), QStringLiteral("minutes"));
    QCOMPARE(box->value(), shown);
    // Its access key reaches the box.
    d.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
    // Alt+A, the access key of the label, must move focus to the spin box.
    QTest::keyClick(&d.dialog, Qt::Key_A, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), box);

    box->setValue(typed);
    QTest::mouseClick(d.ok, Qt::LeftButton);
    // Every typed value, 0 included, is stored as its decimal text and read back unchanged.
    QCOMPARE(getSetting("advwait", "?"), QString::number(typed));
    QCOMPARE(gSettings.advanced.answerWaitMinutes, typed);
    SettingsRecord read;
    readRemainingSettings(read, QDateTime::currentDateTime());
    QCOMPARE(read.advanced.answerWaitMinutes, typed);
}

QTEST_MAIN(TestFormAdvSettings)
#include "test_formadvsettings.moc"
