/*
 * Opens the settings dialog on the Revisions or Filters page with the thirty sets made in init. It
 * checks the list there: where the columns end, what a tab switch keeps of the selection and
 * scrolling, and what tooltip a cell gives. shownList takes the list from the current tab, so it
 * follows whichever page was opened. tooltipOf sends a ToolTip help event to the list and reads
 * QToolTip back, which is why cleanup hides any tooltip first.
 */
#include "settingsdialogfixture.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>

// The Revisions and Filters lists with ordinary paths: the column each page is about stays in
// sight, a refill keeps the user's place, and a path cut short shows itself whole as a tooltip.
class TestSetListColumns : public QObject, private SettingsDialogFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageColumnsAreInSight_data();
    void pageColumnsAreInSight();
    void refillKeepsSelectionAndScrolling_data();
    void refillKeepsSelectionAndScrolling();
    void cutCellShowsItsWholeText();

private:
    void addPageColumns();
    static QString source(int id) { return QStringLiteral("/home/someone/Documents/project-%1/").arg(id); }
    QTreeWidget *shownList() const
    {
        // Takes the first tree widget under the tab page that is current.
        return m_dialog->findChild<QTabWidget *>()->currentWidget()->findChild<QTreeWidget *>();
    }
    // Shows a tooltip for the cell and returns its text, "" for none.
    QString tooltipOf(int row, int column) const;
};

void TestSetListColumns::init()
{
    setUpFixture();
    gSyncSets.clear();
    // Paths of thirty characters and more, as most sets have; more sets than the list shows.
    for (int id = 1; id <= 30; ++id) {
        // Thirty sets, so the list has to scroll.
        SyncSet set = makeSet(id, source(id), QStringLiteral("/media/someone/backup/project-%1/").arg(id));
        set.inclusionFilters = {QStringLiteral("*.odt"), QStringLiteral("*.ods")};
        gSyncSets.append(set);
    }
}

void TestSetListColumns::cleanup()
{
    QToolTip::hideText();
    tearDownFixture();
}

void TestSetListColumns::addPageColumns()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("pageColumns");
    // Revisions is page 2, where column 3 must be in sight; Filters is page 3, with columns 3 and
    // 4.
    QTest::newRow("Revisions") << 2 << QList<int>{3};
    QTest::newRow("Filters") << 3 << QList<int>{3, 4};
}

void TestSetListColumns::pageColumnsAreInSight_data()
{
    addPageColumns();
}

void TestSetListColumns::pageColumnsAreInSight()
{
    QFETCH(int, page);
    QFETCH(QList<int>, pageColumns);
    openDialog(page);
    QTreeWidget *list = shownList();
    const QHeaderView *header = list->header();
    for (const int column : pageColumns) {
        // A column's right edge is its position in the viewport plus its size.
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        QVERIFY2(right <= list->viewport()->width(), qPrintable(QStringLiteral("column %1 ends at %2 of %3")
                                                                    .arg(column)
                                                                    .arg(right)
                                                                    .arg(list->viewport()->width())));
        // Each column is also at least as wide as its header text.
        QVERIFY(header->sectionSize(column) >=
                list->fontMetrics().horizontalAdvance(list->headerItem()->text(column)));
    }
}

void TestSetListColumns::refillKeepsSelectionAndScrolling_data()
{
    addPageColumns();
}

void TestSetListColumns::refillKeepsSelectionAndScrolling()
{
    QFETCH(int, page);
    openDialog(page);
    QTreeWidget *list = shownList();
    list->scrollToBottom();
    const int scrolled = list->verticalScrollBar()->value();
    // The list must actually have scrolled, or keeping the scroll position would prove nothing.
    QVERIFY(scrolled > 0);
    selectRowShowing(list, 0, QStringLiteral("27"));

    // Away to another page and back: the page is refilled.
    auto *tabs = m_dialog->findChild<QTabWidget *>();
    tabs->setCurrentIndex(0);
    // Switching to page 0 and back makes the page refill its list.
    tabs->setCurrentIndex(page);

    QCOMPARE(list->currentItem()->text(0), QStringLiteral("27"));
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->verticalScrollBar()->value(), scrolled);
    QCOMPARE(list->horizontalScrollBar()->value(), 0);

    if (page == 2) {
        // On Revisions, the save button turns row 27's column 3 to "Yes" without losing the
        // selection or the scroll position.
        button("cmdRevSave")->click();
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("27"));
        QCOMPARE(list->currentItem()->text(3), QStringLiteral("Yes"));
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
    }
}

QString TestSetListColumns::tooltipOf(int row, int column) const
{
    QTreeWidget *list = shownList();
    // The cell is the row's rectangle cut to the column's span across the viewport; the large
    // height keeps the whole row.
    const QRect cell = list->visualItemRect(list->topLevelItem(row))
                           .intersected(QRect(list->header()->sectionViewportPosition(column), 0,
                                              list->header()->sectionSize(column), 100000));
    QHelpEvent event(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

void TestSetListColumns::cutCellShowsItsWholeText()
{
    gSyncSets[0].source =
        QStringLiteral("/home/someone/Documents/a folder with a long name that goes on and on/");
    openDialog(2);
    QTreeWidget *list = shownList();
    QVERIFY(list->header()->sectionSize(1) < list->fontMetrics().horizontalAdvance(gSyncSets[0].source));
    // A cell that shows its whole text has no tooltip.
    QCOMPARE(tooltipOf(0, 0), QString());
    // The cut Source cell gives its whole path as its tooltip.
    QCOMPARE(tooltipOf(0, 1), gSyncSets[0].source);
}

QTEST_MAIN(TestSetListColumns)
#include "settingsrecord.h"
#include "test_setlistcolumns.moc"
