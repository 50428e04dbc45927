/*
 * Shows the kept run history in a dialog: a warning row for stale sets, a list of sync sets with
 * their last complete copy and last failure, and a list of runs whose child rows are the files
 * each run could not copy. reload reads the saved run state again and refills both lists from
 * scratch. placeOf and restorePlace wrap that refill so the current row, the opened runs and the
 * scroll offsets survive it. A minute timer calls reload, so the relative times grow older, and it
 * runs only while the dialog is shown.
 */
#include "formrunhistory.h"

#include "boldheading.h"
#include "clock.h"
#include "fontscale.h"
#include "globals.h"
#include "historytexts.h"
#include "listcolumns.h"
#include "outcome.h"
#include "relativetime.h"
#include "runstate.h"
#include "settingsrecord.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The first size at the font the windows are drawn for; a larger font makes it larger.
constexpr QSize InitialSize(760, 520);
// One minute in milliseconds, the interval of the refresh timer.
constexpr int MinuteMs = 60 * 1000;
// Beside a cell's text: the view's margins and the focus frame.
constexpr int CellRoom = 16;
// Where a row is found again after a refill: the set it shows, or the run's start.
constexpr int KeyRole = Qt::UserRole;

// What the user has done to a list: the row he selected, the runs he opened, how far he
// scrolled. A refill puts it back.
struct ListPlace {
    QString current; // the key of the current row; a file line's is its run's key, "/" and its position
    // The keys of the top-level rows that were expanded.
    QStringList expanded;
    // x holds the horizontal scroll bar's value and y the vertical one's.
    QPoint scrolled;
};

// Only top-level rows store a key in KeyRole. A child row's key is built from its parent's key and
// its index, so the third file under the run keyed K becomes "K/2".
QString keyOf(QTreeWidgetItem *item)
{
    if (const QTreeWidgetItem *parent = item->parent())
        return parent->data(0, KeyRole).toString() + QLatin1Char('/') +
               QString::number(parent->indexOfChild(item));
    return item->data(0, KeyRole).toString();
}

ListPlace placeOf(const QTreeWidget *tree)
{
    ListPlace place;
    if (QTreeWidgetItem *current = tree->currentItem())
        place.current = keyOf(current);
    // Only top-level rows are checked, because file lines never have children of their own.
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = tree->topLevelItem(row);
        if (item->isExpanded())
            place.expanded.append(keyOf(item));
    }
    place.scrolled = QPoint(tree->horizontalScrollBar()->value(), tree->verticalScrollBar()->value());
    return place;
}

void restorePlace(QTreeWidget *tree, const ListPlace &place)
{
    // Rows are matched by key. A key that no longer exists after the refill matches nothing, so
    // that row stays collapsed and, since clear() left no current item, nothing is selected. When
    // keys repeat, the last matching row becomes current.
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = tree->topLevelItem(row);
        if (place.expanded.contains(keyOf(item)))
            item->setExpanded(true);
        if (keyOf(item) == place.current)
            tree->setCurrentItem(item);
        for (int child = 0; child < item->childCount(); ++child) {
            if (keyOf(item->child(child)) == place.current)
                tree->setCurrentItem(item->child(child));
        }
    }
    // Selecting scrolls the row into view; the user's place comes back.
    tree->horizontalScrollBar()->setValue(place.scrolled.x());
    // QScrollBar clamps each value to its new range, so a list that has become shorter scrolls to
    // its end.
    tree->verticalScrollBar()->setValue(place.scrolled.y());
}

// Shared setup for both lists. Uniform row heights let the view skip measuring each row, and the
// last column stretches to fill the spare width.
QTreeWidget *list(const QString &name, const QStringList &columns, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderLabels(columns);
    tree->setAlternatingRowColors(true);
    tree->setUniformRowHeights(true);
    tree->header()->setStretchLastSection(true);
    return tree;
}

// A time as people say it in the cell, exactly in its tip.
void setTime(QTreeWidgetItem *item, int column, const QDateTime &moment, const QDateTime &now)
{
    // Callers pass an invalid QDateTime for "never" and leave the text it gets to these two
    // helpers.
    item->setText(column, relativeTimeText(moment, now));
    item->setToolTip(column, exactTimeText(moment));
}

} // namespace

// Builds the widgets, the layout and the timer, then scales the layout to the font and fills both
// lists once. The timer is only started when the dialog is shown.
formRunHistory::formRunHistory(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formRunHistory"));
    setWindowTitle(QStringLiteral("Folvex Run History"));
    setSizeGripEnabled(true);

    m_lblStale = new QLabel(this);
    m_lblStale->setObjectName(QStringLiteral("lblHistoryStale"));
    m_lblStale->setWordWrap(true);
    // The stale text holds paths, so it is shown as plain text and never read as markup.
    m_lblStale->setTextFormat(Qt::PlainText);
    auto *staleIcon = new QLabel(this);
    staleIcon->setObjectName(QStringLiteral("imgHistoryStale"));
    // The pixmap is 32×32 logical pixels, drawn at the device pixel ratio so it stays sharp on
    // high-density screens.
    staleIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(QSize(32, 32), devicePixelRatioF()));
    auto *staleRow = new QWidget(this);
    staleRow->setObjectName(QStringLiteral("frmHistoryStale"));
    auto *staleLayout = new QHBoxLayout(staleRow);
    staleLayout->setContentsMargins(0, 0, 0, 0);
    staleLayout->addWidget(staleIcon, 0, Qt::AlignTop);
    staleLayout->addWidget(m_lblStale, 1);

    m_lstSets = list(QStringLiteral("lstHistorySets"),
                     {QStringLiteral("Source"), QStringLiteral("Destination"),
                      QStringLiteral("Last complete copy"), QStringLiteral("Last failure")},
                     this);
    // Set rows never have children, so no branch space is reserved for them.
    m_lstSets->setRootIsDecorated(false);
    // Long paths and reasons give up width, showing their middle as "...", so that every
    // column stays in sight; the whole text is in the tooltip.
    keepColumnsInSight(m_lstSets, {0, 1, 3});
    m_lstRuns = list(QStringLiteral("lstHistoryRuns"),
                     {QStringLiteral("Started"), QStringLiteral("Ended"), QStringLiteral("Started by"),
                      QStringLiteral("Result"), QStringLiteral("Copied"), QStringLiteral("Unchanged"),
                      QStringLiteral("Failed")},
                     this);
    keepColumnsInSight(m_lstRuns, {0, 3});

    auto *cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // As the default button, Enter closes the dialog through accept.
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(staleRow);
    layout->addWidget(boldHeading(QStringLiteral("S&ets"), m_lstSets, this));
    // The stretch factors 2 and 3 split any spare height 2:3 between the set list and the run
    // list.
    layout->addWidget(m_lstSets, 2);
    layout->addWidget(boldHeading(
        QStringLiteral("R&uns, newest first (open one for the files it could not copy)"), m_lstRuns, this));
    layout->addWidget(m_lstRuns, 3);
    layout->addLayout(buttons);
    // "2 minutes ago" grows older while the window stands open.
    m_minute = new QTimer(this);
    m_minute->setObjectName(QStringLiteral("tmrHistoryMinute"));
    m_minute->setInterval(MinuteMs);
    connect(m_minute, &QTimer::timeout, this, &formRunHistory::reload);
    // The layouts are scaled to the font before the first size is applied.
    scaleLayoutsToFont(this);
    resize(firstSize());
    reload();
}

QSize formRunHistory::firstSize() const
{
    return firstSizeOnScreen(this, InitialSize);
}

// History may have changed while the dialog was hidden, so every show reloads it and restarts the
// minute countdown; hideEvent stops the timer so nothing reloads while hidden.
void formRunHistory::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    reload();
    m_minute->start();
}

void formRunHistory::hideEvent(QHideEvent *event)
{
    m_minute->stop();
    QDialog::hideEvent(event);
}

// Both places must be taken before either fill, because clear() deletes the items they describe;
// they are restored only after both lists are full again.
void formRunHistory::reload()
{
    const ListPlace sets = placeOf(m_lstSets);
    const ListPlace runs = placeOf(m_lstRuns);
    fillSets();
    fillRuns();
    restorePlace(m_lstSets, sets);
    restorePlace(m_lstRuns, runs);
}

void formRunHistory::fillSets()
{
    // One moment is taken per fill, so every relative time in the list counts from the same
    // instant.
    const QDateTime now = currentMoment();
    const RunState state = loadRunState(now, nullptr, false);
    // The stale list feeds both the warning text above and the warning icons on the matching rows
    // below.
    const QList<StaleSet> stale = staleSets(state, gSyncSets, gSettings.advanced.staleDays, now);
    QStringList staleLines;
    for (const StaleSet &old : stale)
        staleLines.append(staleSetText(old));
    m_lblStale->setText(staleLines.join(QLatin1Char('\n')));
    // The label's parent is the row that also holds the icon, so the whole row hides when no set
    // is stale.
    m_lblStale->parentWidget()->setVisible(!stale.isEmpty());

    m_lstSets->clear();
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const SyncSet &set : std::as_const(gSyncSets)) {
        auto *item = new QTreeWidgetItem(m_lstSets);
        // The key joins source and destination with a newline, so the same pair finds its row
        // again after a reload; two sets with the same pair would share a key.
        item->setData(0, KeyRole, set.source + QLatin1Char('\n') + set.destination);
        item->setText(0, set.source);
        item->setToolTip(0, set.source);
        item->setText(1, set.destination);
        item->setToolTip(1, set.destination);
        // findSet gives null for a set that has no history yet; then both times are passed as
        // invalid QDateTime.
        const SetHistory *history = state.findSet(set.source, set.destination);
        setTime(item, 2, history ? history->lastComplete : QDateTime(), now);
        // The cell shows the relative time followed by ": " and the reason, and the tooltip the
        // exact time followed by ": " and the reason.
        if (history && history->lastFailure.isValid()) {
            item->setText(3, relativeTimeText(history->lastFailure, now) + QStringLiteral(": ") +
                                 history->failureReason);
            item->setToolTip(3, exactTimeText(history->lastFailure) + QStringLiteral(": ") +
                                    history->failureReason);
        } else {
            setTime(item, 3, QDateTime(), now);
        }
        // A stale set is matched by source and destination. Its "Last complete copy" cell gets the
        // warning icon and a tooltip with the exact time plus a line giving how long it has been
        // stale.
        for (const StaleSet &old : stale)
            if (old.source == set.source && old.destination == set.destination) {
                item->setIcon(2, warning);
                item->setToolTip(2, exactTimeText(history ? history->lastComplete : QDateTime()) +
                                        QStringLiteral("\n") + staleForText(old.days));
            }
    }
    // Only columns 0 to 2 are sized; column 3 is the last one and stretches.
    for (int column = 0; column < 3; ++column)
        m_lstSets->resizeColumnToContents(column);
    columnsFitted(m_lstSets);
}

void formRunHistory::fillRuns()
{
    const QDateTime now = currentMoment();
    const RunState state = loadRunState(now, nullptr, false);
    m_lstRuns->clear();
    for (const RunHistoryEntry &run : state.runs) {
        auto *item = new QTreeWidgetItem(m_lstRuns);
        // A run's key is its exact start time as text, so two runs with the same text share a key.
        item->setData(0, KeyRole, exactTimeText(run.start));
        setTime(item, 0, run.start, now);
        setTime(item, 1, run.end, now);
        item->setText(2, startedByText(run));
        item->setText(3, outcomeSummary(runEndOfHistoryCode(run.outcome)));
        item->setText(4, QString::number(run.copied));
        item->setText(5, QString::number(run.unchanged));
        item->setText(6, QString::number(run.failed));
        // The three counts are aligned right so that their digits line up.
        for (int column = 4; column <= 6; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        for (const QString &line : run.failedFiles) {
            auto *file = new QTreeWidgetItem(item);
            file->setText(0, line);
            file->setToolTip(0, line);
            file->setFirstColumnSpanned(true);
        }
    }
    // The width the runs want, not their file lines, which span the row. The first column
    // holds the branch that opens a run besides its text.
    for (int column = 0; column < 6; ++column) {
        // Column 0 also holds the branch that opens a run, so the tree's indentation is added to
        // it, but only while the root is decorated.
        const int branch = column == 0 && m_lstRuns->rootIsDecorated() ? m_lstRuns->indentation() : 0;
        // Starting from the header's hint keeps a column at least as wide as its title.
        int wanted = m_lstRuns->header()->sectionSizeHint(column);
        for (int row = 0; row < m_lstRuns->topLevelItemCount(); ++row)
            wanted = qMax(wanted, branch +
                                      m_lstRuns->fontMetrics().horizontalAdvance(
                                          m_lstRuns->topLevelItem(row)->text(column)) +
                                      CellRoom);
        // For example, in column 0 an indentation of 20 and a widest text of 120 give 20 + 120 +
        // 16 = 156. Column 6 is left out of the loop because it is the last column and stretches.
        m_lstRuns->setColumnWidth(column, wanted);
    }
    columnsFitted(m_lstRuns);
}
