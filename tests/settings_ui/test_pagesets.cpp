/*
 * Drives the synchronization-set page of the settings dialog through the fixture. init rebuilds
 * gSyncSets before each test. Each test then opens the dialog on page 1 and clicks Add, Modify or
 * Remove, or presses Delete. It checks the dialog's working sets, the rows of lstSD and the
 * message boxes shown. The editor and the boxes are modal, so their answers must be set up before
 * the click that opens them: answerSetEditor registers a callback with whenModalOpens, and
 * m_boxes->answerNext queues a box answer.
 */
#include "formnewset.h"
#include "modaldialogs.h"
#include "settingsdialogfixture.h"

#include <QCheckBox>
#include <QLineEdit>

#include <optional>

namespace {

// Compared with headerTexts(editor) as a list of four texts, the last an icon resource path, to
// tell the Add editor from the Modify editor.
const QStringList newSetHeader{"New Synchronization Set", "New Synchronization Set",
                               "Defines a new synchronization set.", ":/icons/set-new.svg"};
const QStringList modifySetHeader{"Modify Synchronization Set", "Modify Synchronization Set",
                                  "Modifies a current synchronization set.", ":/icons/set-modify.svg"};
// The same question is expected whether Remove is clicked or Delete is pressed on the list.
const QString removeQuestion =
    QStringLiteral("Are you sure you wish to remove the selected synchronization set?");

// Holds what the editor showed when it opened, before answerSetEditor changed anything; if no
// editor opens, every field keeps its default.
struct EditorSeen {
    QStringList header;
    QString source;
    QString destination;
    bool subfolders = false;
    bool soon = false;
};

// Answers the set editor with a source and destination (OK), or cancels it when source is
// null, and records what the editor showed. With subfolders given, the user clicks
// "Include subfolders" when it is not in that state yet, and the same with soon for "Copy soon
// after its files change".
void answerSetEditor(EditorSeen &seen, const QString &source, const QString &destination,
                     std::optional<bool> subfolders = std::nullopt, std::optional<bool> soon = std::nullopt)
{
    // Everything but seen is captured by value because the callback runs later, when a button
    // click opens the editor and answerSetEditor has already returned; references to the
    // arguments, often temporaries such as m_tree->path(...), would dangle by then.
    whenModalOpens<formNewSet>([&seen, source, destination, subfolders, soon](formNewSet *editor) {
        // All the controls are read before any of them is set, so seen reports what the dialog put
        // into the editor, not the answer.
        seen.header = headerTexts(editor);
        seen.source = control<QLineEdit>(editor, "txtSource")->text();
        seen.destination = control<QLineEdit>(editor, "txtDestination")->text();
        auto *box = control<QCheckBox>(editor, "chkSubfolders");
        seen.subfolders = box->isChecked();
        auto *soonBox = control<QCheckBox>(editor, "chkSoon");
        seen.soon = soonBox->isChecked();
        // Only a null QString cancels; an empty but non-null string is typed in and OK is clicked.
        if (source.isNull()) {
            control<QPushButton>(editor, "cmdCancel")->click();
            return;
        }
        control<QLineEdit>(editor, "txtSource")->setText(source);
        control<QLineEdit>(editor, "txtDestination")->setText(destination);
        // A click toggles the box, so it is clicked only when its state differs from the wanted
        // one; with nullopt the box keeps the state the editor gave it.
        if (subfolders && box->isChecked() != *subfolders)
            box->click();
        if (soon && soonBox->isChecked() != *soon)
            soonBox->click();
        control<QPushButton>(editor, "cmdOK")->click();
    });
}

// Appended to a set's text only in the Source column; the set's own source path never carries it.
const QString subfoldersMarker = QStringLiteral(" (with subfolders)");

} // namespace

class TestPageSets : public QObject, private SettingsDialogFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addGivesTheNextId_data();
    void addGivesTheNextId();
    void addCancelledChangesNothing();
    void modifyKeepsIdRevisionsAndFilters();
    void modifyActsOnTheSetItsRowShows();
    void editorCarriesSubfoldersIntoTheSet_data();
    void editorCarriesSubfoldersIntoTheSet();
    void editorCarriesSoonIntoTheSet_data();
    void editorCarriesSoonIntoTheSet();
    void sourceColumnMarksSubfolders();
    void removeRenumbers();
    void removeAfterSortingFollowsTheShownOrder();
    void removeAnsweredNoKeepsTheSet();
    void deleteKeyAsksLikeRemove();
    void emptyListSaysNoSets_data();
    void emptyListSaysNoSets();
    void noSelectedRowDoesNothing_data();
    void noSelectedRowDoesNothing();
    void idsSortAsText();
    void columnsFitTheirTexts();
    void focusReturnsToTheOpeningButton_data();
    void focusReturnsToTheOpeningButton();

private:
    // Page index 1 holds the set list.
    void openDialog() { SettingsDialogFixture::openDialog(1); }
    QTreeWidget *lstSD() const { return list("lstSD"); }
    // Ids in the dialog's working order, not the list's shown order, so renumbering can be checked
    // after sorting.
    QList<qint32> ids() const;
};

// Three sets with ids 1 to 3, of which only the first saves revisions and has inclusion filters,
// so tests can see whether those survive Modify and renumbering; the second set's source is a
// file.
void TestPageSets::init()
{
    setUpFixture();
    SyncSet first = makeSet(1, m_tree->path("docs/"), "/backup/b/");
    first.saveRevisions = true;
    first.inclusionFilters = QStringList{"*.txt", "*.doc"};
    gSyncSets = {first, makeSet(2, m_tree->path("single.txt"), "/backup/c/single.txt"),
                 makeSet(3, m_tree->path("docs/a.txt"), "/backup/a/")};
}

void TestPageSets::cleanup()
{
    tearDownFixture();
}

QList<qint32> TestPageSets::ids() const
{
    QList<qint32> result;
    for (const SyncSet &set : m_dialog->workingSets())
        result.append(set.id);
    return result;
}

void TestPageSets::addGivesTheNextId_data()
{
    QTest::addColumn<int>("setsBefore");
    QTest::newRow("to an empty list") << 0;
    QTest::newRow("to a list of three") << 3;
}

// The expected new id is setsBefore + 1: with three sets the new set gets id 4 and lands in row
// index 3; with none it gets id 1 in row 0.
void TestPageSets::addGivesTheNextId()
{
    QFETCH(int, setsBefore);
    gSyncSets.resize(setsBefore);
    openDialog();
    EditorSeen seen;
    answerSetEditor(seen, m_tree->path("docs/"), "/new/");
    button("cmdSDAdd")->click();

    QCOMPARE(seen.header, newSetHeader);
    // Add opens the editor with null source and destination fields.
    QCOMPARE(seen.source, QString());
    QCOMPARE(seen.destination, QString());

    QCOMPARE(m_dialog->workingSets().size(), setsBefore + 1);
    const SyncSet &added = m_dialog->workingSets().constLast();
    QCOMPARE(added, makeSet(setsBefore + 1, m_tree->path("docs/"), "/new/"));
    QCOMPARE(columnTexts(lstSD(), 0).constLast(), QString::number(setsBefore + 1));
    QTreeWidgetItem *row = lstSD()->topLevelItem(setsBefore);
    // A new set shows "No" under Save Revisions and empty filter cells.
    QCOMPARE(row->text(3), QStringLiteral("No"));
    QCOMPARE(row->text(4), QString());
    QCOMPARE(row->text(5), QString());
    // Adding does not move the current item away from the first row.
    QCOMPARE(lstSD()->currentItem(), lstSD()->topLevelItem(0));
}

void TestPageSets::addCancelledChangesNothing()
{
    openDialog();
    EditorSeen seen;
    answerSetEditor(seen, QString(), QString());
    button("cmdSDAdd")->click();
    QCOMPARE(seen.header, newSetHeader);
    // A cancelled editor leaves both the working sets and the three rows as they were.
    QCOMPARE(m_dialog->workingSets(), gSyncSets);
    QCOMPARE(lstSD()->topLevelItemCount(), 3);
}

void TestPageSets::modifyKeepsIdRevisionsAndFilters()
{
    openDialog();
    selectRowShowing(lstSD(), 0, "1");
    EditorSeen seen;
    answerSetEditor(seen, m_tree->path("docs/"), "/changed/");
    button("cmdSDModify")->click();

    QCOMPARE(seen.header, modifySetHeader);
    QCOMPARE(seen.source, m_tree->path("docs/"));
    QCOMPARE(seen.destination, QStringLiteral("/backup/b/"));

    // Only the destination differs: the id, saved revisions and filters come from the stored set.
    SyncSet expected = gSyncSets.at(0);
    expected.destination = QStringLiteral("/changed/");
    QCOMPARE(m_dialog->workingSets().at(0), expected);
    QCOMPARE(m_dialog->workingSets().mid(1), gSyncSets.mid(1));
    QCOMPARE(lstSD()->topLevelItem(0)->text(2), QStringLiteral("/changed/"));
}

void TestPageSets::modifyActsOnTheSetItsRowShows()
{
    openDialog();
    // Two clicks on the Destination header sort it descending, so the rows show ids 2, 1, 3
    // (/backup/c/, /backup/b/, /backup/a/).
    clickHeader(lstSD(), 2);
    clickHeader(lstSD(), 2);
    QCOMPARE(columnTexts(lstSD(), 0), QStringList({"2", "1", "3"}));
    // The row showing "1" is now the second row, so Modify must edit set 1 by the id its row
    // shows, not by row position.
    selectRowShowing(lstSD(), 0, "1");
    EditorSeen seen;
    answerSetEditor(seen, m_tree->path("docs/"), "/changed/");
    button("cmdSDModify")->click();
    QCOMPARE(seen.destination, QStringLiteral("/backup/b/"));
    // Working sets keep their order; only set 1's destination changes.
    QCOMPARE(m_dialog->workingSets().at(0).destination, QStringLiteral("/changed/"));
    QCOMPARE(m_dialog->workingSets().at(1).destination, QStringLiteral("/backup/c/single.txt"));
}

// modify chooses between editing set 1 and adding a set, stored is set 1's flag before the editor
// opens, chosen is the box state clicked in, and kept is the expected result. A file source such
// as single.txt drops the flag even when it is chosen.
void TestPageSets::editorCarriesSubfoldersIntoTheSet_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("kept");
    QTest::newRow("new set, chosen") << false << false << "docs/" << true << true;
    QTest::newRow("new set, not chosen") << false << false << "docs/" << false << false;
    QTest::newRow("new set, a file source") << false << false << "single.txt" << true << false;
    QTest::newRow("modified, on and left on") << true << true << "docs/" << true << true;
    QTest::newRow("modified, on and turned off") << true << true << "docs/" << false << false;
    QTest::newRow("modified, off and turned on") << true << false << "docs/" << true << true;
    QTest::newRow("modified, off and left off") << true << false << "docs/" << false << false;
    QTest::newRow("modified, on, the source now a file") << true << true << "single.txt" << true << false;
}

void TestPageSets::editorCarriesSubfoldersIntoTheSet()
{
    QFETCH(bool, modify);
    QFETCH(bool, stored);
    QFETCH(QString, source);
    QFETCH(bool, chosen);
    QFETCH(bool, kept);
    gSyncSets[0].includeSubfolders = stored;
    openDialog();
    // When adding, the new set takes index 3 (the current set count) and id 4.
    const int index = modify ? 0 : int(gSyncSets.size());
    SyncSet expected = modify ? gSyncSets.at(0) : makeSet(index + 1, QString(), "/backup/b/");
    expected.source = m_tree->path(source);
    expected.includeSubfolders = kept;
    EditorSeen seen;
    // Only the subfolders box is driven; the soon box keeps the editor's state.
    answerSetEditor(seen, expected.source, expected.destination, chosen);
    button(modify ? "cmdSDModify" : "cmdSDAdd")->click();

    // On Add, stored is false in every row, so the box must start unchecked.
    QCOMPARE(seen.subfolders, stored);
    QCOMPARE(m_dialog->workingSets().at(index), expected);
    // Without subfolders the set is written just as before the option existed: six fields.
    const QString line = syncSetLine(m_dialog->workingSets().at(index));
    // kept adds one separator: 6 separators with subfolders, 5 without.
    QCOMPARE(line.count(QChar(0x19)), kept ? 6 : 5);
    // With the flag off before and after and the source unchanged, the written line must be byte
    // for byte the stored set's line.
    if (modify && !stored && !kept && source == QLatin1String("docs/"))
        QCOMPARE(line.toUtf8(), syncSetLine(gSyncSets.at(0)).toUtf8());
    // The marker follows the set's stored flag, not the box as clicked: a file source clicked on
    // shows no marker.
    QCOMPARE(lstSD()->topLevelItem(index)->text(1), expected.source + (kept ? subfoldersMarker : QString()));
}

// subfolders is also forced in the editor, so the separator count can be checked with and without
// the subfolders field.
void TestPageSets::editorCarriesSoonIntoTheSet_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("new set, chosen") << false << false << "docs/" << false << true;
    QTest::newRow("new set, chosen, with subfolders") << false << false << "docs/" << true << true;
    QTest::newRow("new set, a file source, chosen") << false << false << "single.txt" << false << true;
    QTest::newRow("new set, not chosen") << false << false << "docs/" << false << false;
    QTest::newRow("modified, on and left on") << true << true << "docs/" << false << true;
    QTest::newRow("modified, on and turned off") << true << true << "docs/" << true << false;
    QTest::newRow("modified, off and turned on") << true << false << "docs/" << false << true;
}

void TestPageSets::editorCarriesSoonIntoTheSet()
{
    QFETCH(bool, modify);
    QFETCH(bool, stored);
    QFETCH(QString, source);
    QFETCH(bool, subfolders);
    QFETCH(bool, chosen);
    gSyncSets[0].copySoonAfterChange = stored;
    openDialog();
    const int index = modify ? 0 : int(gSyncSets.size());
    SyncSet expected = modify ? gSyncSets.at(0) : makeSet(index + 1, QString(), "/backup/b/");
    expected.source = m_tree->path(source);
    expected.includeSubfolders = subfolders;
    expected.copySoonAfterChange = chosen;
    EditorSeen seen;
    // Both boxes are driven, so the subfolders state is set too and not left as the editor gave
    // it.
    answerSetEditor(seen, expected.source, expected.destination, subfolders, chosen);
    button(modify ? "cmdSDModify" : "cmdSDAdd")->click();

    QCOMPARE(seen.soon, stored);
    QCOMPARE(m_dialog->workingSets().at(index), expected);
    // The option is the tenth field, written only when it is on.
    const QString line = syncSetLine(m_dialog->workingSets().at(index));
    // Soon on gives 9 separators whatever the subfolders flag; soon off falls back to the
    // subfolders count. For example, "modified, on and turned off" with subfolders gives 6.
    QCOMPARE(line.count(QChar(0x19)), chosen ? 9 : (subfolders ? 6 : 5));
}

void TestPageSets::sourceColumnMarksSubfolders()
{
    // Only set 1 gets the flag, so only the first Source cell may carry the marker.
    gSyncSets[0].includeSubfolders = true;
    openDialog();
    QCOMPARE(columnTexts(lstSD(), 1), QStringList({gSyncSets.at(0).source + subfoldersMarker,
                                                   gSyncSets.at(1).source, gSyncSets.at(2).source}));
    QCOMPARE(columnTexts(lstSD(), 2), QStringList({"/backup/b/", "/backup/c/single.txt", "/backup/a/"}));
    QStringList headers;
    for (int column = 0; column < lstSD()->columnCount(); ++column)
        headers << lstSD()->headerItem()->text(column);
    QCOMPARE(headers, QStringList({"Folvex ID#", "Source", "Destination", "Save Revisions",
                                   "Inclusion Filters", "Exclusion Filters"}));
    // The set itself keeps its path: Modify starts from it, not from the marked cell.
    selectRowShowing(lstSD(), 0, "1");
    EditorSeen seen;
    // A null source cancels the editor once its fields have been recorded.
    answerSetEditor(seen, QString(), QString());
    button("cmdSDModify")->click();
    QCOMPARE(seen.source, gSyncSets.at(0).source);
    QVERIFY(seen.subfolders);
    // Nor does Remove rebuild the remaining sets from the marked cells.
    selectRowShowing(lstSD(), 0, "2");
    m_boxes->answerNext(MessageAnswer::Yes);
    button("cmdSDRemove")->click();
    QCOMPARE(m_dialog->workingSets().at(0), gSyncSets.at(0));
}

// Removing set 2 moves set 3 down to id 2. The box must ask a question with Yes and No, and set 1
// must keep its filters and revisions.
void TestPageSets::removeRenumbers()
{
    openDialog();
    selectRowShowing(lstSD(), 0, "2");
    m_boxes->answerNext(MessageAnswer::Yes);
    button("cmdSDRemove")->click();

    QCOMPARE(m_boxes->texts(), QStringList{removeQuestion});
    QCOMPARE(m_boxes->shown().first().icon, MessageIcon::Question);
    QCOMPARE(m_boxes->shown().first().buttons, MessageButtons::YesNo);
    QCOMPARE(ids(), QList<qint32>({1, 2}));
    QCOMPARE(m_dialog->workingSets().at(0).inclusionFilters, QStringList({"*.txt", "*.doc"}));
    QVERIFY(m_dialog->workingSets().at(0).saveRevisions);
    QCOMPARE(m_dialog->workingSets().at(1).source, gSyncSets.at(2).source);
    QCOMPARE(columnTexts(lstSD(), 0), QStringList({"1", "2"}));
}

// After the descending sort the row showing "2" holds /backup/c/single.txt. Removing it leaves
// /backup/b/ and /backup/a/ as ids 1 and 2.
void TestPageSets::removeAfterSortingFollowsTheShownOrder()
{
    openDialog();
    // By destination, descending: /backup/c/, /backup/b/, /backup/a/.
    clickHeader(lstSD(), 2);
    clickHeader(lstSD(), 2);
    selectRowShowing(lstSD(), 0, "2");
    m_boxes->answerNext(MessageAnswer::Yes);
    button("cmdSDRemove")->click();

    QCOMPARE(ids(), QList<qint32>({1, 2}));
    QCOMPARE(m_dialog->workingSets().at(0).destination, QStringLiteral("/backup/b/"));
    QCOMPARE(m_dialog->workingSets().at(1).destination, QStringLiteral("/backup/a/"));
    QCOMPARE(m_dialog->workingSets().at(0).inclusionFilters, QStringList({"*.txt", "*.doc"}));
}

// No row is picked here, so Remove acts on the row the dialog made current when it opened;
// answering No keeps every set.
void TestPageSets::removeAnsweredNoKeepsTheSet()
{
    openDialog();
    m_boxes->answerNext(MessageAnswer::No);
    button("cmdSDRemove")->click();
    QCOMPARE(m_boxes->texts(), QStringList{removeQuestion});
    QCOMPARE(m_dialog->workingSets(), gSyncSets);
    QCOMPARE(lstSD()->topLevelItemCount(), 3);
}

// Deleting the last set needs no renumbering, so the first two sets stay exactly as stored.
void TestPageSets::deleteKeyAsksLikeRemove()
{
    openDialog();
    selectRowShowing(lstSD(), 0, "3");
    m_boxes->answerNext(MessageAnswer::Yes);
    QTest::keyClick(lstSD(), Qt::Key_Delete);
    QCOMPARE(m_boxes->texts(), QStringList{removeQuestion});
    QCOMPARE(ids(), QList<qint32>({1, 2}));
    QCOMPARE(m_dialog->workingSets(), gSyncSets.mid(0, 2));
}

void TestPageSets::emptyListSaysNoSets_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::newRow("Modify") << "cmdSDModify";
    QTest::newRow("Remove") << "cmdSDRemove";
}

// With no sets, both Modify and Remove show an information box instead of an editor or a question.
void TestPageSets::emptyListSaysNoSets()
{
    QFETCH(QString, buttonName);
    gSyncSets.clear();
    openDialog();
    // Set up before the click so that any editor opening during it is recorded.
    NoModalExpected<formNewSet> noEditor;
    button(buttonName)->click();
    QCOMPARE(m_boxes->texts(), QStringList{"No sets in list."});
    QCOMPARE(m_boxes->shown().first().icon, MessageIcon::Information);
    QVERIFY(!noEditor.opened());
}

void TestPageSets::noSelectedRowDoesNothing_data()
{
    // Uses the same two button rows as the empty-list test.
    emptyListSaysNoSets_data();
}

void TestPageSets::noSelectedRowDoesNothing()
{
    QFETCH(QString, buttonName);
    openDialog();
    // Unlike an empty list, a list whose rows are all unselected shows no message at all.
    lstSD()->clearSelection();
    NoModalExpected<formNewSet> noEditor;
    button(buttonName)->click();
    QVERIFY(m_boxes->texts().isEmpty());
    QVERIFY(!noEditor.opened());
    QCOMPARE(m_dialog->workingSets(), gSyncSets);
}

// Ids 1 to 11 are compared as text: ascending puts "10" and "11" before "2"; the second click
// sorts descending and puts "9" first.
void TestPageSets::idsSortAsText()
{
    gSyncSets.clear();
    for (int id = 1; id <= 11; ++id)
        gSyncSets.append(makeSet(id, m_tree->path("docs/"), QStringLiteral("/b%1/").arg(id)));
    openDialog();
    clickHeader(lstSD(), 0);
    QCOMPARE(columnTexts(lstSD(), 0).mid(0, 4), QStringList({"1", "10", "11", "2"}));
    clickHeader(lstSD(), 0);
    QCOMPARE(columnTexts(lstSD(), 0).mid(0, 3), QStringList({"9", "8", "7"}));
}

void TestPageSets::columnsFitTheirTexts()
{
    // A fourth set whose source is 60 characters longer than docs/, too wide to show in full
    // beside the other columns.
    gSyncSets.append(makeSet(4, m_tree->path("docs/") + QString(60, QLatin1Char('x')) + "/", "/b/"));
    openDialog();
    const QFontMetrics metrics = lstSD()->fontMetrics();
    // The source is fitted to its text; too wide to show whole beside the others, it gives up
    // width (its middle shown as "...") so that the destination stays in sight.
    const int fitted = metrics.horizontalAdvance(gSyncSets.last().source) + metrics.horizontalAdvance("1234");
    // The list records each column's wanted width in this property; index 1 is Source.
    QCOMPARE(lstSD()->property("folvexWantedWidths").toList().value(1).toInt(), fitted);
    QVERIFY(lstSD()->columnWidth(1) < fitted);
    QVERIFY(lstSD()->header()->sectionViewportPosition(2) + lstSD()->columnWidth(2) <=
            lstSD()->viewport()->width());
    QCOMPARE(lstSD()->textElideMode(), Qt::ElideMiddle);
    QCOMPARE(lstSD()->columnWidth(0),
             metrics.horizontalAdvance("Folvex ID#") + metrics.horizontalAdvance("1234"));
}

void TestPageSets::focusReturnsToTheOpeningButton_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("Add Set, clicked") << "cmdSDAdd" << true;
    QTest::newRow("Modify Set, Space on the focused button") << "cmdSDModify" << false;
}

void TestPageSets::focusReturnsToTheOpeningButton()
{
    QFETCH(QString, buttonName);
    QFETCH(bool, byMouse);
    openDialog();
    // The dialog must be the active window before keys and focus can be tested.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QPushButton *opener = button(buttonName);
    bool editorOpened = false;
    // Escape goes to the editor's focus widget, or to the editor itself when it has none, and the
    // test fails if the editor is still visible afterwards.
    whenModalOpens<formNewSet>([&editorOpened](formNewSet *editor) {
        editorOpened = true;
        QWidget *focus = editor->focusWidget() ? editor->focusWidget() : editor;
        QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_Escape, QStringLiteral("\x1b"), Qt::NoModifier);
        if (editor->isVisible())
            QFAIL("Escape did not close the editor");
    });
    // The button is opened by a mouse click or, from the keyboard, by giving it Tab focus and
    // pressing Space.
    if (byMouse) {
        QTest::mouseClick(opener, Qt::LeftButton);
    } else {
        opener->setFocus(Qt::TabFocusReason);
        QTest::sendKeyEvent(QTest::Click, opener, Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier);
    }
    QTRY_VERIFY(editorOpened);
    // QTRY waits until focus is back on the button that opened the editor.
    QTRY_COMPARE(m_dialog->focusWidget(), opener);
    // The focus mark shows: the window draws where the keyboard is.
    QVERIFY(m_dialog->testAttribute(Qt::WA_KeyboardFocusChange));
}

QTEST_MAIN(TestPageSets)
#include "settingsrecord.h"
#include "test_pagesets.moc"
