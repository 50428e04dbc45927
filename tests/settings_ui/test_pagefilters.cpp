/*
 * Tests the filter page of the settings dialog, whose two buttons open a formSetFilters editor for
 * the set selected in lstFilter. init builds four sets: a folder set with no filters, a set whose
 * source is a file, a folder set with exclusion filters and a folder set with inclusion filters.
 * Each test opens the dialog, selects a row by its id text, and either scripts the editor through
 * answerFilterEditor or uses NoModalExpected to show it never opened. Edits land in the dialog's
 * working sets while gSyncSets stays as it was, so comparing the two shows what an edit touched.
 */
#include "formsetfilters.h"
#include "modaldialogs.h"
#include "settingsdialogfixture.h"

#include <QLineEdit>
#include <QListWidget>

namespace {

// Shown as an information box when the other kind of filter already exists; compared whole.
const QString exclusionAlreadySet =
    QStringLiteral("Exclusion filters have already been set for the selected set. "
                   "You can only set one type of filter per synchronization set.");
const QString inclusionAlreadySet =
    QStringLiteral("Inclusion filters have already been set for the selected set. "
                   "You can only set one type of filter per synchronization set.");

// Snapshot of what the scripted editor displayed, filled inside the modal handler; opened stays
// false if the editor never appeared.
struct FilterEditorSeen {
    bool opened = false;
    QStringList header;
    QString source;
    QString destination;
    QString listCaption;
    QStringList filters;
};

// Answers the filter editor: adds the given filters after removing every line when asked,
// then presses OK (or Cancel), and records what the editor showed.
void answerFilterEditor(FilterEditorSeen &seen, const QStringList &added, bool removeAll = false,
                        bool ok = true)
{
    // seen is captured by reference, so it must outlive the click that opens the editor; the other
    // arguments are copied into the handler. The list is read before any removal, so filters
    // records what the editor opened with.
    whenModalOpens<formSetFilters>([&seen, added, removeAll, ok](formSetFilters *editor) {
        seen.opened = true;
        seen.header = headerTexts(editor);
        seen.source = control<QLineEdit>(editor, "txtSource")->text();
        seen.destination = control<QLineEdit>(editor, "txtDestination")->text();
        seen.listCaption = control<QGroupBox>(editor, "frmFilters")->title();
        auto *list = control<QListWidget>(editor, "lstFilters");
        for (int row = 0; row < list->count(); ++row)
            seen.filters.append(list->item(row)->text());
        if (removeAll)
            list->clear();
        // Each filter goes through txtAdd and cmdAdd one at a time, as a user would enter them.
        for (const QString &filter : added) {
            control<QLineEdit>(editor, "txtAdd")->setText(filter);
            control<QPushButton>(editor, "cmdAdd")->click();
        }
        control<QPushButton>(editor, ok ? "cmdOK" : "cmdCancel")->click();
    });
}

} // namespace

class TestPageFilters : public QObject, private SettingsDialogFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setButtonOpensThePreparedEditor_data();
    void setButtonOpensThePreparedEditor();
    void oneKindOfFilterPerSet_data();
    void oneKindOfFilterPerSet();
    void removingEveryFilterFreesTheOtherKind();
    void cancelLeavesTheFilters();
    void fileSourceHasNoFilters_data();
    void fileSourceHasNoFilters();
    void noSetsInList_data();
    void noSetsInList();
    void rowClickEnablesTheSetButtons_data();
    void rowClickEnablesTheSetButtons();
    void sortedRowEditsItsOwnSet();
    void semicolonSplitsAFilter();
    void folderPatternsOnlyInTheExclusionEditor_data();
    void folderPatternsOnlyInTheExclusionEditor();

private:
    // Passes the filter page's tab index, 3, to the fixture.
    void openDialog() { SettingsDialogFixture::openDialog(3); }
    QTreeWidget *lstFilter() const { return list("lstFilter"); }
};

void TestPageFilters::init()
{
    setUpFixture();
    // Set 3's source folder is "gone/", which the rows of rowClickEnablesTheSetButtons treat as a
    // folder that no longer exists; sets 1 and 4 share docs/.
    SyncSet excluding = makeSet(3, m_tree->path("gone/"), "/backup/c/");
    excluding.exclusionFilters = QStringList{"*.tmp"};
    SyncSet including = makeSet(4, m_tree->path("docs/"), "/backup/d/");
    including.inclusionFilters = QStringList{"*.txt", "*.doc"};
    gSyncSets = {makeSet(1, m_tree->path("docs/"), "/backup/a/"),
                 makeSet(2, m_tree->path("single.txt"), "/backup/b.txt"), excluding, including};
}

void TestPageFilters::cleanup()
{
    tearDownFixture();
}

void TestPageFilters::setButtonOpensThePreparedEditor_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("listCaption");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("column");
    // The four header texts in the order headerTexts returns them, ending with the icon's resource
    // path.
    const QStringList inclusionHeader{"Set Inclusion Filters", "Set Inclusion Filters",
                                      "Set inclusion filters for this synchronization set.",
                                      ":/icons/filter-include.svg"};
    const QStringList exclusionHeader{"Set Exclusion Filters", "Set Exclusion Filters",
                                      "Set exclusion filters for this synchronization set.",
                                      ":/icons/filter-exclude.svg"};
    // column is the lstFilter column that shows each kind: 3 for inclusion, 4 for exclusion.
    QTest::newRow("inclusion, none yet")
        << "cmdFilterInc"
        << "1" << inclusionHeader << "Inclusion Filters" << QStringList() << 3;
    QTest::newRow("inclusion, two already")
        << "cmdFilterInc"
        << "4" << inclusionHeader << "Inclusion Filters" << QStringList{"*.txt", "*.doc"} << 3;
    QTest::newRow("exclusion, none yet")
        << "cmdFilterExc"
        << "1" << exclusionHeader << "Exclusion Filters" << QStringList() << 4;
}

void TestPageFilters::setButtonOpensThePreparedEditor()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, id);
    QFETCH(QStringList, header);
    QFETCH(QString, listCaption);
    QFETCH(QStringList, shown);
    QFETCH(int, column);
    openDialog();
    selectRowShowing(lstFilter(), 0, id);
    // Ids are 1-based, so id 4 is index 3 in both set lists.
    const SyncSet before = gSyncSets.at(id.toInt() - 1);
    FilterEditorSeen seen;
    answerFilterEditor(seen, {"*.a", "*.b"});
    button(buttonName)->click();

    QVERIFY(seen.opened);
    QCOMPARE(seen.header, header);
    QCOMPARE(seen.source, before.source);
    QCOMPARE(seen.destination, before.destination);
    QCOMPARE(seen.listCaption, listCaption);
    QCOMPARE(seen.filters, shown);

    // Worked example for set 4: {"*.txt", "*.doc"} plus the added {"*.a", "*.b"} gives four
    // filters, shown in the column as "*.txt;*.doc;*.a;*.b".
    const QStringList expected = shown + QStringList{"*.a", "*.b"};
    const SyncSet &after = m_dialog->workingSets().at(id.toInt() - 1);
    QCOMPARE(column == 3 ? after.inclusionFilters : after.exclusionFilters, expected);
    selectRowShowing(lstFilter(), 0, id);
    QCOMPARE(lstFilter()->currentItem()->text(column), expected.join(';'));

    // Opened again, the editor lists them in the same order.
    FilterEditorSeen again;
    // Opened again and cancelled, so only the listing is read and nothing changes.
    answerFilterEditor(again, {}, false, false);
    button(buttonName)->click();
    QCOMPARE(again.filters, expected);
}

void TestPageFilters::oneKindOfFilterPerSet_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::newRow("inclusion while excluding") << "cmdFilterInc"
                                               << "3" << exclusionAlreadySet;
    QTest::newRow("exclusion while including") << "cmdFilterExc"
                                               << "4" << inclusionAlreadySet;
}

void TestPageFilters::oneKindOfFilterPerSet()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, id);
    QFETCH(QString, message);
    openDialog();
    selectRowShowing(lstFilter(), 0, id);
    // Records whether an editor appears, so a refusal can be checked not to open one.
    NoModalExpected<formSetFilters> noEditor;
    button(buttonName)->click();
    QCOMPARE(m_boxes->texts(), QStringList{message});
    QCOMPARE(m_boxes->shown().first().icon, MessageIcon::Information);
    QVERIFY(!noEditor.opened());
    QCOMPARE(m_dialog->workingSets(), gSyncSets);
}

void TestPageFilters::removingEveryFilterFreesTheOtherKind()
{
    openDialog();
    selectRowShowing(lstFilter(), 0, "4");
    FilterEditorSeen emptied;
    answerFilterEditor(emptied, {}, true);
    button("cmdFilterInc")->click();
    // Emptying every line stores a list holding one empty string. That shows as an empty column
    // and no longer blocks exclusion filters.
    QCOMPARE(m_dialog->workingSets().at(3).inclusionFilters, QStringList{QString()});
    selectRowShowing(lstFilter(), 0, "4");
    QCOMPARE(lstFilter()->currentItem()->text(3), QString());

    FilterEditorSeen other;
    answerFilterEditor(other, {"*.bak"});
    button("cmdFilterExc")->click();
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(m_dialog->workingSets().at(3).exclusionFilters, QStringList{"*.bak"});
}

void TestPageFilters::cancelLeavesTheFilters()
{
    openDialog();
    selectRowShowing(lstFilter(), 0, "4");
    FilterEditorSeen seen;
    // The editor removes every line and adds one before Cancel; none of this may reach the working
    // sets.
    answerFilterEditor(seen, {"*.new"}, true, false);
    button("cmdFilterInc")->click();
    QVERIFY(seen.opened);
    QCOMPARE(m_dialog->workingSets(), gSyncSets);
}

void TestPageFilters::fileSourceHasNoFilters_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::newRow("inclusion") << "cmdFilterInc";
    QTest::newRow("exclusion") << "cmdFilterExc";
}

void TestPageFilters::fileSourceHasNoFilters()
{
    QFETCH(QString, buttonName);
    openDialog();
    selectRowShowing(lstFilter(), 0, "2");
    NoModalExpected<formSetFilters> noEditor;
    button(buttonName)->click();
    QCOMPARE(m_boxes->texts(),
             QStringList{"You can only set filters for synchronization sets where the source is a folder."});
    QVERIFY(!noEditor.opened());
}

void TestPageFilters::noSetsInList_data()
{
    // Uses the same two button rows as fileSourceHasNoFilters.
    fileSourceHasNoFilters_data();
}

void TestPageFilters::noSetsInList()
{
    QFETCH(QString, buttonName);
    // With no sets, this message comes before the file-source check and before any editor.
    gSyncSets.clear();
    openDialog();
    NoModalExpected<formSetFilters> noEditor;
    button(buttonName)->click();
    QCOMPARE(m_boxes->texts(), QStringList{"No sets in list."});
    QVERIFY(!noEditor.opened());
}

void TestPageFilters::rowClickEnablesTheSetButtons_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("an existing folder") << "1" << true;
    QTest::newRow("a file") << "2" << false;
    QTest::newRow("a folder that is gone") << "3" << false;
}

void TestPageFilters::rowClickEnablesTheSetButtons()
{
    QFETCH(QString, id);
    QFETCH(bool, enabled);
    openDialog();
    // Before any row is clicked, both buttons start enabled.
    QVERIFY(button("cmdFilterInc")->isEnabled());
    QVERIFY(button("cmdFilterExc")->isEnabled());
    // From the other state first, so that the click has something to change.
    selectRowShowing(lstFilter(), 0, enabled ? "2" : "1");
    // The click lands at the centre of the selected row's rectangle, so it hits that row.
    QTest::mouseClick(lstFilter()->viewport(), Qt::LeftButton, {},
                      lstFilter()->visualItemRect(lstFilter()->currentItem()).center());
    QCOMPARE(button("cmdFilterInc")->isEnabled(), !enabled);

    selectRowShowing(lstFilter(), 0, id);
    QTest::mouseClick(lstFilter()->viewport(), Qt::LeftButton, {},
                      lstFilter()->visualItemRect(lstFilter()->currentItem()).center());
    QCOMPARE(button("cmdFilterInc")->isEnabled(), enabled);
    QCOMPARE(button("cmdFilterExc")->isEnabled(), enabled);

    // A refill or a sort leaves them as they are.
    m_dialog->redrawLstFilter();
    clickHeader(lstFilter(), 1);
    QCOMPARE(button("cmdFilterInc")->isEnabled(), enabled);
    QCOMPARE(button("cmdFilterExc")->isEnabled(), enabled);
}

void TestPageFilters::sortedRowEditsItsOwnSet()
{
    openDialog();
    // By destination, descending: d, c, b, a.
    clickHeader(lstFilter(), 2);
    clickHeader(lstFilter(), 2);
    QCOMPARE(columnTexts(lstFilter(), 0), QStringList({"4", "3", "2", "1"}));
    // After the descending sort, the last row shows set 1, so the edit must reach index 0, leave
    // set 4 unchanged and keep the row order.
    lstFilter()->setCurrentItem(lstFilter()->topLevelItem(3));
    FilterEditorSeen seen;
    answerFilterEditor(seen, {"*.x"});
    button("cmdFilterInc")->click();
    QCOMPARE(seen.source, gSyncSets.at(0).source);
    QCOMPARE(m_dialog->workingSets().at(0).inclusionFilters, QStringList{"*.x"});
    QCOMPARE(m_dialog->workingSets().at(3), gSyncSets.at(3));
    QCOMPARE(columnTexts(lstFilter(), 0), QStringList({"4", "3", "2", "1"}));
}

void TestPageFilters::semicolonSplitsAFilter()
{
    openDialog();
    selectRowShowing(lstFilter(), 0, "1");
    FilterEditorSeen seen;
    answerFilterEditor(seen, {"*.a;*.b"});
    button("cmdFilterExc")->click();
    // "*.a;*.b" entered as one line is split at the semicolon into two filters.
    QCOMPARE(m_dialog->workingSets().at(0).exclusionFilters, QStringList({"*.a", "*.b"}));
}

void TestPageFilters::folderPatternsOnlyInTheExclusionEditor_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<bool>("exclusion");
    QTest::newRow("inclusion") << "cmdFilterInc" << false;
    QTest::newRow("exclusion") << "cmdFilterExc" << true;
}

void TestPageFilters::folderPatternsOnlyInTheExclusionEditor()
{
    QFETCH(QString, buttonName);
    QFETCH(bool, exclusion);
    openDialog();
    selectRowShowing(lstFilter(), 0, "1");
    FilterEditorSeen seen;
    answerFilterEditor(seen, {"node_modules/"});
    button(buttonName)->click();
    QVERIFY(seen.opened);
    const SyncSet &set = m_dialog->workingSets().at(0);
    // A pattern ending in "/" is refused by the inclusion editor with one box and saved by the
    // exclusion editor. A set without filters holds a list with one empty string.
    QCOMPARE(m_boxes->texts().size(), exclusion ? 0 : 1);
    QCOMPARE(set.inclusionFilters, QStringList{QString()});
    QCOMPARE(set.exclusionFilters, exclusion ? QStringList{"node_modules/"} : QStringList{QString()});
}

QTEST_MAIN(TestPageFilters)
#include "settingsrecord.h"
#include "test_pagefilters.moc"
