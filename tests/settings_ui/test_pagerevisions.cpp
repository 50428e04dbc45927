/*
 * Tests the revisions page of the settings dialog, whose buttons set or clear the save-revisions
 * flag of the set selected in lstRev and whose frmRevRules boxes edit that set's retention
 * numbers. init builds three sets: two folder sets, the second already saving revisions with a
 * 90-day age limit, and a set whose source is a file. Changes go to the dialog's working sets; OK
 * writes them to gSyncSets and the set file, while Cancel leaves both as they were.
 */
#include "settingsdialogfixture.h"

#include <QLineEdit>

class TestPageRevisions : public QObject, private SettingsDialogFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buttonsSetTheFlagOfTheSelectedSet_data();
    void buttonsSetTheFlagOfTheSelectedSet();
    void sortedRowChangesItsOwnSet();
    void noSetsInList_data();
    void noSetsInList();
    void noSelectedRowDoesNothing();
    void okStoresTheFlagAndCancelDropsIt_data();
    void okStoresTheFlagAndCancelDropsIt();
    void rulesFollowTheSelectedSet();
    void rulesOkStoresThemAndCancelDropsThem_data();
    void rulesOkStoresThemAndCancelDropsThem();

private:
    // Passes the revisions page's tab index, 2, to the fixture.
    void openDialog() { SettingsDialogFixture::openDialog(2); }
    QTreeWidget *lstRev() const { return list("lstRev"); }
    QLineEdit *box(const char *name) const { return control<QLineEdit>(m_dialog.get(), QLatin1String(name)); }
    QWidget *frmRevRules() const { return control<QWidget>(m_dialog.get(), QStringLiteral("frmRevRules")); }
};

void TestPageRevisions::init()
{
    setUpFixture();
    SyncSet saving = makeSet(2, "/data/b/", "/backup/b/");
    saving.saveRevisions = true;
    saving.removeRevisionsOlderThanDays = 90;
    gSyncSets = {makeSet(1, "/data/a/", "/backup/a/"), saving, makeSet(3, "/data/c.txt", "/backup/c.txt")};
}

void TestPageRevisions::cleanup()
{
    tearDownFixture();
}

void TestPageRevisions::buttonsSetTheFlagOfTheSelectedSet_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("shown");
    // shown is column 3 for sets 1 to 3 after the click. The buttons only set or clear the flag,
    // so pressing the matching one again changes nothing, and the file set takes the flag too.
    QTest::newRow("Save Revisions on No") << "cmdRevSave"
                                          << "1" << QStringList{"Yes", "Yes", "No"};
    QTest::newRow("Save Revisions on Yes stays Yes") << "cmdRevSave"
                                                     << "2" << QStringList{"No", "Yes", "No"};
    QTest::newRow("No Revisions on Yes") << "cmdRevNo"
                                         << "2" << QStringList{"No", "No", "No"};
    QTest::newRow("No Revisions on No stays No") << "cmdRevNo"
                                                 << "3" << QStringList{"No", "Yes", "No"};
    QTest::newRow("on a file set too") << "cmdRevSave"
                                       << "3" << QStringList{"No", "Yes", "Yes"};
}

void TestPageRevisions::buttonsSetTheFlagOfTheSelectedSet()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, id);
    QFETCH(QStringList, shown);
    openDialog();
    selectRowShowing(lstRev(), 0, id);
    button(buttonName)->click();
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(columnTexts(lstRev(), 3), shown);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_dialog->workingSets().at(i).saveRevisions, shown.at(i) == QLatin1String("Yes"));
}

void TestPageRevisions::sortedRowChangesItsOwnSet()
{
    openDialog();
    // Two clicks on column 1 sort it descending, so the top row is set 3 and the flag must land on
    // index 2.
    clickHeader(lstRev(), 1);
    clickHeader(lstRev(), 1);
    QCOMPARE(columnTexts(lstRev(), 0), QStringList({"3", "2", "1"}));
    lstRev()->setCurrentItem(lstRev()->topLevelItem(0));
    button("cmdRevSave")->click();
    QVERIFY(m_dialog->workingSets().at(2).saveRevisions);
    QVERIFY(!m_dialog->workingSets().at(0).saveRevisions);
    QCOMPARE(columnTexts(lstRev(), 3), QStringList({"Yes", "Yes", "No"}));
}

void TestPageRevisions::noSetsInList_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::newRow("Save Revisions") << "cmdRevSave";
    QTest::newRow("No Revisions") << "cmdRevNo";
}

void TestPageRevisions::noSetsInList()
{
    QFETCH(QString, buttonName);
    gSyncSets.clear();
    openDialog();
    button(buttonName)->click();
    QCOMPARE(m_boxes->texts(), QStringList{"No sets in list."});
    QCOMPARE(m_boxes->shown().first().icon, MessageIcon::Information);
    QVERIFY(m_dialog->workingSets().isEmpty());
}

void TestPageRevisions::noSelectedRowDoesNothing()
{
    openDialog();
    // With no row selected, the button does nothing: no box and no change.
    lstRev()->clearSelection();
    button("cmdRevSave")->click();
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(m_dialog->workingSets(), gSyncSets);
}

void TestPageRevisions::okStoresTheFlagAndCancelDropsIt_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestPageRevisions::okStoresTheFlagAndCancelDropsIt()
{
    QFETCH(bool, ok);
    openDialog();
    selectRowShowing(lstRev(), 0, "1");
    button("cmdRevSave")->click();
    button(ok ? "cmdOK" : "cmdCancel")->click();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(gSyncSets.at(0).saveRevisions, ok);
    QList<SyncSet> fromFile;
    // 0 is a successful read; 53 is what loadSyncSets returns when no set file was written, as
    // after Cancel.
    QCOMPARE(loadSyncSets(fromFile), ok ? 0 : 53);
    if (ok)
        QVERIFY(fromFile.at(0).saveRevisions);
}

// The rules shown are those of the selected set, editable only where it keeps numbered
// revisions (a folder set with revisions on); an edit changes that set alone.
void TestPageRevisions::rulesFollowTheSelectedSet()
{
    openDialog();
    selectRowShowing(lstRev(), 0, "2");
    QVERIFY(frmRevRules()->isEnabled());
    QCOMPARE(box("txtRevKeep")->text(), QString());
    QCOMPARE(box("txtRevDays")->text(), QStringLiteral("90"));
    // The letter is dropped, so the box accepts only digits, and each keystroke updates the
    // working set at once.
    QTest::keyClicks(box("txtRevKeep"), "7x");
    QCOMPARE(box("txtRevKeep")->text(), QStringLiteral("7"));
    QCOMPARE(m_dialog->workingSets().at(1).keepRevisionsAtMost, 7);
    box("txtRevDays")->clear();
    // An empty days box stores 0.
    QCOMPARE(m_dialog->workingSets().at(1).removeRevisionsOlderThanDays, 0);

    selectRowShowing(lstRev(), 0, "1");
    QVERIFY(!frmRevRules()->isEnabled());
    QCOMPARE(box("txtRevKeep")->text(), QString());
    selectRowShowing(lstRev(), 0, "3");
    button("cmdRevSave")->click();
    selectRowShowing(lstRev(), 0, "3");
    QVERIFY2(!frmRevRules()->isEnabled(), "a file set overwrites its one copy");
    selectRowShowing(lstRev(), 0, "2");
    QCOMPARE(box("txtRevKeep")->text(), QStringLiteral("7"));
    // The edits to set 2 reached neither set 1 nor set 3.
    QCOMPARE(m_dialog->workingSets().at(0), gSyncSets.at(0));
    QCOMPARE(m_dialog->workingSets().at(2).keepRevisionsAtMost, 0);
}

void TestPageRevisions::rulesOkStoresThemAndCancelDropsThem_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestPageRevisions::rulesOkStoresThemAndCancelDropsThem()
{
    QFETCH(bool, ok);
    openDialog();
    selectRowShowing(lstRev(), 0, "2");
    QTest::keyClicks(box("txtRevKeep"), "5");
    // selectAll makes the typed 30 replace the 90 instead of appending to it.
    box("txtRevDays")->selectAll();
    QTest::keyClicks(box("txtRevDays"), "30");
    button(ok ? "cmdOK" : "cmdCancel")->click();
    QVERIFY(!m_dialog->isVisible());
    // Worked example: OK stores keep 5 and 30 days; Cancel leaves keep at 0 and days at the 90
    // from init.
    QCOMPARE(gSyncSets.at(1).keepRevisionsAtMost, ok ? 5 : 0);
    QCOMPARE(gSyncSets.at(1).removeRevisionsOlderThanDays, ok ? 30 : 90);
    QList<SyncSet> fromFile;
    QCOMPARE(loadSyncSets(fromFile), ok ? 0 : 53);
    if (ok)
        QCOMPARE(fromFile.at(1), gSyncSets.at(1));
}

QTEST_MAIN(TestPageRevisions)
#include "settingsrecord.h"
#include "test_pagerevisions.moc"
