#include "autostart.h"
#include "formadvsettings.h"
#include "globals.h"
#include "settingsstore.h"
#include "tempconfig.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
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
        m_config = std::make_unique<TempConfig>();
        setAutostartExecutable("/opt/folvex/folvex");
        gSettings = SettingsRecord();
    }
    void cleanup() { m_config.reset(); }

    void lowPriorityShowsAndSaves_data();
    void lowPriorityShowsAndSaves();

private:
    std::unique_ptr<TempConfig> m_config;
};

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
    const bool kept = ok ? ticked : stored;
    QCOMPARE(gSettings.advanced.lowPriority, kept);
    QCOMPARE(getSetting("advlowp", "none"),
             ok ? (ticked ? QStringLiteral("1") : QStringLiteral("0")) : QStringLiteral("none"));
    SettingsRecord read;
    readRemainingSettings(read, QDateTime::currentDateTime());
    QCOMPARE(read.advanced.lowPriority, ok && ticked);
}

QTEST_MAIN(TestAdvRunOptions)
#include "test_advrunoptions.moc"
