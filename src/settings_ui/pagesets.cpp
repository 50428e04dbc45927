/*
 * Lists every set in three visible columns and three hidden data columns, and edits sets through a
 * modal set editor. Add and Modify copy the editable fields into an EditedSet, run the editor, and
 * on success write the fields back and redraw. Remove, whether from its button or from releasing
 * Delete on the list, deletes the row. It then rebuilds the working list in the order the rows now
 * show and renumbers ids from 1.
 */
#include "pagesets.h"

#include "formnewset.h"
#include "listcolumns.h"
#include "messageboxservice.h"
#include "setlists.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Source, destination and their columns; the other three columns only carry data.
constexpr int kVisibleColumns = 3;

// The source as the list shows it: a set that enters subfolders says so after its folder.
QString sourceCell(const SyncSet &set)
{
    return set.includeSubfolders ? set.source + QStringLiteral(" (with subfolders)") : set.source;
}

QStringList setCells(const SyncSet &set)
{
    // These six cells match the six headers, and redrawLstSD passes kVisibleColumns as the column
    // count.
    return {QString::number(set.id),
            sourceCell(set),
            set.destination,
            revisionsCell(set.saveRevisions),
            convertFilterArray2String(set.inclusionFilters),
            convertFilterArray2String(set.exclusionFilters)};
}

// What the set editor edits of a set.
struct EditedSet {
    QString source;
    QString destination;
    bool includeSubfolders = false;
    bool copySoonAfterChange = false;
};

// Runs the set editor on set; false when the user cancelled.
bool editSet(QWidget *owner, const QString &caption, const QString &description, const QString &iconPath,
             EditedSet &set)
{
    formNewSet editor(owner);
    editor.setHeader(caption, description, iconPath);
    editor.setPaths(set.source, set.destination);
    editor.setIncludeSubfolders(set.includeSubfolders);
    editor.setCopySoonAfterChange(set.copySoonAfterChange);
    editor.exec();
    // The editor answers through its "Tag" property with either the cancel tag or up to four
    // fields joined by syncSetFieldSeparator.
    const QString tag = editor.property("Tag").toString();
    if (tag == formNewSet::cancelTag())
        return false;
    const QStringList fields = tag.split(syncSetFieldSeparator);
    set.source = fields.at(0);
    // value() returns an empty string for a missing field, so a tag holding only a source leaves
    // the destination empty and both flags false.
    set.destination = fields.value(1);
    set.includeSubfolders = fields.value(2) == formNewSet::subfoldersMark();
    set.copySoonAfterChange = fields.value(3) == formNewSet::soonMark();
    return true;
}

} // namespace

PageSets::PageSets(QList<SyncSet> &workingSets, QWidget *parent)
    : SetListPage(workingSets, QStringLiteral(":/icons/page-sets.svg"),
                  QStringLiteral("Designate source and destination files and folders for synchronization."),
                  QStringLiteral("lstSD"),
                  setColumnHeaders({SetColumn::Id, SetColumn::Source, SetColumn::Destination,
                                    SetColumn::SaveRevisions, SetColumn::InclusionFilters,
                                    SetColumn::ExclusionFilters}),
                  parent)
{
    // With six headers, this hides columns 3, 4 and 5.
    for (int column = kVisibleColumns; column < list()->columnCount(); ++column)
        list()->setColumnHidden(column, true);
    // Long paths give up width, so the id and the other path stay in sight.
    keepColumnsInSight(list(), {1, 2});
    connect(addButton(QStringLiteral("cmdSDAdd"), QStringLiteral("&Add Set")), &QPushButton::clicked, this,
            &PageSets::addSet);
    connect(addButton(QStringLiteral("cmdSDModify"), QStringLiteral("&Modify Set")), &QPushButton::clicked,
            this, &PageSets::modifySet);
    connect(addButton(QStringLiteral("cmdSDRemove"), QStringLiteral("&Remove Set")), &QPushButton::clicked,
            this, &PageSets::removeSet);
    // The list's events now pass through eventFilter below.
    list()->installEventFilter(this);
}

void PageSets::redrawLstSD()
{
    refillSetList(list(), workingSets(), setCells, kVisibleColumns);
}

void PageSets::AddNewSet(const QString &source, const QString &destination, bool includeSubfolders)
{
    SyncSet set;
    set.source = source;
    set.destination = destination;
    set.includeSubfolders = includeSubfolders;
    // The next id is size + 1 because removeSet renumbers the sets 1..n. For example, sets with
    // ids 1, 2 and 3 mean a new set gets 4.
    set.id = qint32(workingSets().size() + 1);
    workingSets().append(set);
}

bool PageSets::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list() && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Acting on the release and skipping auto-repeats means holding Delete down asks only
        // once.
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat())
            removeSet();
    }
    // The event is never consumed here; the base class filter still sees it.
    return SetListPage::eventFilter(watched, event);
}

void PageSets::addSet()
{
    EditedSet edited;
    if (!editSet(window(), QStringLiteral("New Synchronization Set"),
                 QStringLiteral("Defines a new synchronization set."), QStringLiteral(":/icons/set-new.svg"),
                 edited))
        return;
    AddNewSet(edited.source, edited.destination, edited.includeSubfolders);
    // AddNewSet does not take this flag, so it is set on the set just appended at the end.
    workingSets().last().copySoonAfterChange = edited.copySoonAfterChange;
    redrawLstSD();
}

void PageSets::modifySet()
{
    const int index = targetSet();
    if (index < 0)
        return;
    const SyncSet &before = workingSets().at(index);
    // Only these four fields are edited; the id, revisions and filters stay as they were.
    EditedSet edited{before.source, before.destination, before.includeSubfolders, before.copySoonAfterChange};
    if (!editSet(window(), QStringLiteral("Modify Synchronization Set"),
                 QStringLiteral("Modifies a current synchronization set."),
                 QStringLiteral(":/icons/set-modify.svg"), edited))
        return;
    // The set is fetched again by index because before is a const reference.
    SyncSet &set = workingSets()[index];
    set.source = edited.source;
    set.destination = edited.destination;
    set.includeSubfolders = edited.includeSubfolders;
    set.copySoonAfterChange = edited.copySoonAfterChange;
    redrawLstSD();
}

void PageSets::removeSet()
{
    if (targetSet() < 0)
        return;
    if (!askYesNo(QStringLiteral("Are you sure you wish to remove the selected synchronization set?"),
                  MessageIcon::Question))
        return;
    // Deleting the item removes its row, and the rebuild below takes the surviving sets from the
    // rows that remain.
    delete list()->selectedItems().constFirst();
    // The remaining sets take the order the list shows them in, and are numbered 1, 2, ...
    QList<SyncSet> remaining;
    // displayedSetOrder gives working-set indexes in row order. For example, removing the second
    // of three sets leaves indexes 0 and 2, which become ids 1 and 2.
    for (const int index : displayedSetOrder(list())) {
        SyncSet set = workingSets().at(index);
        set.id = qint32(remaining.size() + 1);
        remaining.append(set);
    }
    workingSets() = remaining;
    redrawLstSD();
}
