/*
 * Lists every set with its Save Revisions cell and holds a rules frame for the selected set. Each
 * selection change and each redraw pass the selected set, or null, to the frame. The frame calls
 * setRules with new limits, which are written straight into that set. The two buttons set
 * saveRevisions on the set chosen by targetSet and then redraw.
 */
#include "pagerevisions.h"

#include "listcolumns.h"
#include "revisionrulesframe.h"
#include "setlists.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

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
                  parent),
      m_rules(new RevisionRulesFrame([this](qint32 keep, qint32 days) { setRules(keep, days); }, this))
{
    // The Save Revisions column, what this page is about, stays in sight beside long paths.
    keepColumnsInSight(list(), {1, 2});
    connect(addButton(QStringLiteral("cmdRevSave"), QStringLiteral("&Save Revisions")), &QPushButton::clicked,
            this, [this] { setSaveRevisions(true); });
    connect(addButton(QStringLiteral("cmdRevNo"), QStringLiteral("&No Revisions")), &QPushButton::clicked,
            this, [this] { setSaveRevisions(false); });
    body()->addWidget(m_rules);
    connect(list(), &QTreeWidget::itemSelectionChanged, this, [this] { showSelectedRules(); });
}

void PageRevisions::redrawLstRev()
{
    refillSetList(list(), workingSets(), revisionCells, 4, RefillPlace::Kept);
    // A refill can change what is selected, so the frame is told again which set to show.
    showSelectedRules();
}

void PageRevisions::showSelectedRules()
{
    const int index = selectedSetIndex(list());
    // An index outside workingSets gives null, so the frame then shows no set.
    m_rules->showSet(index >= 0 && index < workingSets().size() ? &workingSets().at(index) : nullptr);
}

void PageRevisions::setRules(qint32 keepAtMost, qint32 olderThanDays)
{
    const int index = selectedSetIndex(list());
    // With no selection, or a row beyond the working list, the edit is dropped.
    if (index < 0 || index >= workingSets().size())
        return;
    workingSets()[index].keepRevisionsAtMost = keepAtMost;
    workingSets()[index].removeRevisionsOlderThanDays = olderThanDays;
}

void PageRevisions::setSaveRevisions(bool saveRevisions)
{
    // The target comes from targetSet, whereas the rules follow the list selection.
    const int index = targetSet();
    if (index < 0)
        return;
    workingSets()[index].saveRevisions = saveRevisions;
    redrawLstRev();
}
