/*
 * Drives the advanced-settings dialog through three run options, two checkboxes and a quiet-time
 * spin box. For each, it checks the value the dialog shows, what OK or Cancel leaves in gSettings,
 * and what readRemainingSettings later reads back from the store. Each test sets the global before
 * building the dialog, and the check right after construction shows the dialog takes its values
 * from gSettings when built. init and cleanup bracket every test row, so values saved by one row
 * never reach the next.
 */
#include "autostart.h"
#include "formadvsettings.h"
#include "globals.h"
#include "settingsrecord.h"
#include "settingsstore.h"
#include "tempconfig.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

// The advanced options of how a run goes about its work: shown from the settings, saved by
// OK, left alone by Cancel.
class TestAdvRunOptions : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A fresh temporary config for each test function and data row, so a key saved by an
        // earlier row is never read back by a later one.
        m_config = std::make_unique<TempConfig>();
        // The autostart code needs an executable path, and this fixed one is in place whenever the
        // dialog's OK runs.
        setAutostartExecutable("/opt/folvex/folvex");
        // Resets the global record to a default-built SettingsRecord, so every row starts from the
        // same values apart from the one it sets.
        gSettings = SettingsRecord();
    }
    void cleanup() { m_config.reset(); }

    void lowPriorityShowsAndSaves_data();
    void lowPriorityShowsAndSaves();
    void batteryShowsAndSaves_data();
    void batteryShowsAndSaves();
    void quietTimeShowsAndSaves_data();
    void quietTimeShowsAndSaves();

private:
    std::unique_ptr<TempConfig> m_config;
};

// The stored value differs from the ticked one in every row, so a change, or the lack of one after
// Cancel, is always visible.
void TestAdvRunOptions::lowPriorityShowsAndSaves_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("ok");
    QTest::newRow("ticked, OK") << false << true << true;
    QTest::newRow("cleared, OK") << true << false << true;
    QTest::newRow("ticked, Cancel") << false << true << false;
}

void TestAdvRunOptions::lowPriorityShowsAndSaves()
{
    QFETCH(bool, stored);
    QFETCH(bool, ticked);
    QFETCH(bool, ok);
    gSettings.advanced.lowPriority = stored;
    formAdvSettings dialog;
    auto *box = dialog.findChild<QCheckBox *>("chkLowPriority");
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Copy at &low priority"));
    QVERIFY(dialog.findChild<QFrame *>("frmAdvSettings_0")->isAncestorOf(box));
    QCOMPARE(box->isChecked(), stored);

    box->setChecked(ticked);
    QTest::mouseClick(dialog.findChild<QPushButton *>(ok ? "cmdOK" : "cmdCancel"), Qt::LeftButton);
    // Cancel leaves the global at its stored value. For example, stored false and ticked true with
    // Cancel gives false.
    const bool kept = ok ? ticked : stored;
    QCOMPARE(gSettings.advanced.lowPriority, kept);
    // The "none" fallback tells an absent key apart from a stored "0", so Cancel must leave the
    // key unwritten rather than write the old value.
    QCOMPARE(getSetting("advlowp", "none"),
             ok ? (ticked ? QStringLiteral("1") : QStringLiteral("0")) : QStringLiteral("none"));
    SettingsRecord read;
    readRemainingSettings(read, QDateTime::currentDateTime());
    // A fresh record read from the store is true only when OK saved a tick. After Cancel nothing
    // was written, so reading gives false.
    QCOMPARE(read.advanced.lowPriority, ok && ticked);
}

void TestAdvRunOptions::batteryShowsAndSaves_data()
{
    // Reuses the same three rows, since the battery checkbox must follow the same show, OK and
    // Cancel rules.
    lowPriorityShowsAndSaves_data();
}

void TestAdvRunOptions::batteryShowsAndSaves()
{
    QFETCH(bool, stored);
    QFETCH(bool, ticked);
    QFETCH(bool, ok);
    gSettings.advanced.holdOnBattery = stored;
    formAdvSettings dialog;
    auto *box = dialog.findChild<QCheckBox *>("chkBattery");
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Do not start scheduled runs on &battery"));
    QVERIFY(dialog.findChild<QFrame *>("frmAdvSettings_0")->isAncestorOf(box));
    QCOMPARE(box->isChecked(), stored);

    box->setChecked(ticked);
    QTest::mouseClick(dialog.findChild<QPushButton *>(ok ? "cmdOK" : "cmdCancel"), Qt::LeftButton);
    QCOMPARE(gSettings.advanced.holdOnBattery, ok ? ticked : stored);
    SettingsRecord read;
    readRemainingSettings(read, QDateTime::currentDateTime());
    QCOMPARE(read.advanced.holdOnBattery, ok && ticked);
}

void TestAdvRunOptions::quietTimeShowsAndSaves_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kept");
    QTest::newRow("changed, OK") << 60 << 15 << true << 15;
    QTest::newRow("changed, Cancel") << 60 << 15 << false << 60;
    // Typing 0 and pressing OK must end as 1, both in the global and in the store.
    QTest::newRow("0 is no quiet time: 1") << 60 << 0 << true << 1;
}

void TestAdvRunOptions::quietTimeShowsAndSaves()
{
    QFETCH(int, stored);
    QFETCH(int, typed);
    QFETCH(bool, ok);
    QFETCH(int, kept);
    gSettings.advanced.quietSeconds = stored;
    formAdvSettings dialog;
    auto *box = dialog.findChild<QSpinBox *>("txtQuietTime");
    QVERIFY(box);
    QVERIFY(dialog.findChild<QFrame *>("frmAdvSettings_0")->isAncestorOf(box));
    QCOMPARE(box->value(), stored);

    box->setValue(typed);
    QTest::mouseClick(dialog.findChild<QPushButton *>(ok ? "cmdOK" : "cmdCancel"), Qt::LeftButton);
    QCOMPARE(gSettings.advanced.quietSeconds, kept);
    SettingsRecord read;
    readRemainingSettings(read, QDateTime::currentDateTime());
    // After Cancel nothing was saved, so reading back gives 60, the value readRemainingSettings
    // yields when the key is absent.
    QCOMPARE(read.advanced.quietSeconds, ok ? kept : 60);
}

QTEST_MAIN(TestAdvRunOptions)
#include "test_advrunoptions.moc"
