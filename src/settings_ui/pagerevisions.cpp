#include "pagerevisions.h"

#include "listcolumns.h"
#include "setlists.h"

#include <QPushButton>

namespace {

QStringList revisionCells(const SyncSet &set)
{
    return {QString::number(set.id), set.source, set.destination, revisionsCell(set.saveRevisions)};
}

} // namespace

PageRevisions::PageRevisions(QList<SyncSet> &workingSets, QWidget *parent)
    : SetListPage(workingSets, QStringLiteral(":/icons/page-revisions.svg"),
                  QStringLiteral("Specifies if revisions of synchronized files are saved or not."),
                  QStringLiteral("lstRev"),
                  setColumnHeaders(
                      {SetColumn::Id, SetColumn::Source, SetColumn::Destination, SetColumn::SaveRevisions}),
                  parent)
{
    // The Save Revisions column, what this page is about, stays in sight beside long paths.
    keepColumnsInSight(list(), {1, 2});
    connect(addButton(QStringLiteral("cmdRevSave"), QStringLiteral("&Save Revisions")), &QPushButton::clicked,
            this, [this] { setSaveRevisions(true); });
    connect(addButton(QStringLiteral("cmdRevNo"), QStringLiteral("&No Revisions")), &QPushButton::clicked,
            this, [this] { setSaveRevisions(false); });
}

void PageRevisions::redrawLstRev()
{
    refillSetList(list(), workingSets(), revisionCells, 4, RefillPlace::Kept);
}

void PageRevisions::setSaveRevisions(bool saveRevisions)
{
    const int index = targetSet();
    if (index < 0)
        return;
    workingSets()[index].saveRevisions = saveRevisions;
    redrawLstRev();
}
