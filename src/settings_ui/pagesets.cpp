#include "pagesets.h"

#include "formnewset.h"
#include "messageboxservice.h"
#include "setlists.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Source, destination and their columns; the other three columns only carry data.
constexpr int kVisibleColumns = 3;

QStringList setCells(const SyncSet &set)
{
    return {QString::number(set.id),
            set.source,
            set.destination,
            revisionsCell(set.saveRevisions),
            convertFilterArray2String(set.inclusionFilters),
            convertFilterArray2String(set.exclusionFilters)};
}

// Runs the set editor; true with the accepted source and destination. includeSubfolders:
// the set enters subfolders, so that its folders may not lie inside each other either.
bool editSet(QWidget *owner, const QString &caption, const QString &description, const QString &iconPath,
             QString &source, QString &destination, bool includeSubfolders = false)
{
    formNewSet editor(owner);
    editor.setHeader(caption, description, iconPath);
    editor.setPaths(source, destination);
    editor.setIncludeSubfolders(includeSubfolders);
    editor.exec();
    const QString tag = editor.property("Tag").toString();
    if (tag == formNewSet::cancelTag())
        return false;
    const qsizetype separator = tag.indexOf(syncSetFieldSeparator);
    source = tag.left(separator);
    destination = tag.mid(separator + 1);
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
    for (int column = kVisibleColumns; column < list()->columnCount(); ++column)
        list()->setColumnHidden(column, true);
    connect(addButton(QStringLiteral("cmdSDAdd"), QStringLiteral("&Add Set")), &QPushButton::clicked, this,
            &PageSets::addSet);
    connect(addButton(QStringLiteral("cmdSDModify"), QStringLiteral("&Modify Set")), &QPushButton::clicked,
            this, &PageSets::modifySet);
    connect(addButton(QStringLiteral("cmdSDRemove"), QStringLiteral("&Remove Set")), &QPushButton::clicked,
            this, &PageSets::removeSet);
    list()->installEventFilter(this);
}

void PageSets::redrawLstSD()
{
    refillSetList(list(), workingSets(), setCells, kVisibleColumns);
}

void PageSets::AddNewSet(const QString &source, const QString &destination)
{
    SyncSet set;
    set.source = source;
    set.destination = destination;
    set.id = qint32(workingSets().size() + 1);
    workingSets().append(set);
}

bool PageSets::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list() && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat())
            removeSet();
    }
    return SetListPage::eventFilter(watched, event);
}

void PageSets::addSet()
{
    QString source;
    QString destination;
    if (!editSet(window(), QStringLiteral("New Synchronization Set"),
                 QStringLiteral("Defines a new synchronization set."), QStringLiteral(":/icons/set-new.svg"),
                 source, destination))
        return;
    AddNewSet(source, destination);
    redrawLstSD();
}

void PageSets::modifySet()
{
    const int index = targetSet();
    if (index < 0)
        return;
    QString source = workingSets().at(index).source;
    QString destination = workingSets().at(index).destination;
    if (!editSet(window(), QStringLiteral("Modify Synchronization Set"),
                 QStringLiteral("Modifies a current synchronization set."),
                 QStringLiteral(":/icons/set-modify.svg"), source, destination,
                 workingSets().at(index).includeSubfolders))
        return;
    workingSets()[index].source = source;
    workingSets()[index].destination = destination;
    redrawLstSD();
}

void PageSets::removeSet()
{
    if (targetSet() < 0)
        return;
    if (!askYesNo(QStringLiteral("Are you sure you wish to remove the selected synchronization set?"),
                  MessageIcon::Question))
        return;
    delete list()->selectedItems().constFirst();
    // The remaining sets take the order the list shows them in, and are numbered 1, 2, ...
    QList<SyncSet> remaining;
    for (const int index : displayedSetOrder(list())) {
        SyncSet set = workingSets().at(index);
        set.id = qint32(remaining.size() + 1);
        remaining.append(set);
    }
    workingSets() = remaining;
    redrawLstSD();
}
