/*
 * Lists every working set with its two filter columns and opens the filter editor for one kind.
 * FilterKind carries the captions and two member pointers, so a single editFilters serves both
 * kinds: edited chooses the list that is written and other the list that must be empty. The
 * editor's answer comes back in its "Tag" property, is parsed into the set in the shared working
 * list, and the list is redrawn. Clicking a row enables both buttons only when its source looks
 * like a folder and exists.
 */
#include "pagefilters.h"

#include "formsetfilters.h"
#include "listcolumns.h"
#include "messageboxservice.h"
#include "setlists.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

// What differs between editing inclusion and exclusion filters.
struct FilterKind {
    QString caption;
    QString description;
    QString iconPath;
    QString listCaption;
    QString otherKindSetMessage;
    // Pointers to members of SyncSet: edited is the list this kind writes, and other is the list
    // whose content blocks editing.
    QStringList SyncSet::*edited;
    QStringList SyncSet::*other;
    // Only exclusion lists take folder patterns: a whole folder can be left out, not picked.
    bool folderPatternsAllowed;
};

namespace {

const FilterKind inclusionKind{
    QStringLiteral("Set Inclusion Filters"),
    QStringLiteral("Set inclusion filters for this synchronization set."),
    QStringLiteral(":/icons/filter-include.svg"),
    QStringLiteral("Inclusion Filters"),
    QStringLiteral(
        "Exclusion filters have already been set for the selected set. You can only set one type of "
        "filter per synchronization set."),
    &SyncSet::inclusionFilters,
    &SyncSet::exclusionFilters,
    false};

const FilterKind exclusionKind{
    QStringLiteral("Set Exclusion Filters"),
    QStringLiteral("Set exclusion filters for this synchronization set."),
    QStringLiteral(":/icons/filter-exclude.svg"),
    QStringLiteral("Exclusion Filters"),
    QStringLiteral(
        "Inclusion filters have already been set for the selected set. You can only set one type of "
        "filter per synchronization set."),
    &SyncSet::exclusionFilters,
    &SyncSet::inclusionFilters,
    true};

QStringList filterCells(const SyncSet &set)
{
    // Cells in the order Id, Source, Destination, Inclusion, Exclusion, which matches the headers
    // given in the constructor.
    return {QString::number(set.id), set.source, set.destination,
            convertFilterArray2String(set.inclusionFilters), convertFilterArray2String(set.exclusionFilters)};
}

bool isFolderPath(const QString &path)
{
    // Only a trailing native separator counts. "C:\Data\" is a folder path and "C:\Data" is not,
    // whatever is on disk.
    return path.endsWith(QDir::separator());
}

} // namespace

PageFilters::PageFilters(QList<SyncSet> &workingSets, QWidget *parent)
    : SetListPage(workingSets, QStringLiteral(":/icons/page-filters.svg"),
                  QStringLiteral("Sets inclusion and exclusion filters for different file types."),
                  QStringLiteral("lstFilter"),
                  setColumnHeaders({SetColumn::Id, SetColumn::Source, SetColumn::Destination,
                                    SetColumn::InclusionFilters, SetColumn::ExclusionFilters}),
                  parent),
      m_cmdInclusion(addButton(QStringLiteral("cmdFilterInc"), QStringLiteral("Set I&nclusion Filters"))),
      m_cmdExclusion(addButton(QStringLiteral("cmdFilterExc"), QStringLiteral("Set E&xclusion Filters")))
{
    // The two filter columns, what this page is about, stay in sight beside long paths.
    keepColumnsInSight(list(), {1, 2});
    connect(m_cmdInclusion, &QPushButton::clicked, this, [this] { editFilters(inclusionKind); });
    connect(m_cmdExclusion, &QPushButton::clicked, this, [this] { editFilters(exclusionKind); });
    connect(list(), &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *row) { enableSetButtonsFor(row); });
}

void PageFilters::redrawLstFilter()
{
    // All five cells from filterCells are shown.
    refillSetList(list(), workingSets(), filterCells, 5, RefillPlace::Kept);
}

void PageFilters::enableSetButtonsFor(QTreeWidgetItem *row)
{
    const QString source = row->text(1);
    // Column 1 holds the source. The buttons need both a trailing separator and an existing
    // directory, while editFilters checks only the separator.
    const bool folder = isFolderPath(source) && QFileInfo(source).isDir();
    m_cmdInclusion->setEnabled(folder);
    m_cmdExclusion->setEnabled(folder);
}

void PageFilters::editFilters(const FilterKind &kind)
{
    const int index = targetSet();
    // A negative index means there is no set to act on, and nothing happens.
    if (index < 0)
        return;
    const SyncSet &set = workingSets().at(index);
    if (!isFolderPath(set.source)) {
        showMessage(QStringLiteral(
            "You can only set filters for synchronization sets where the source is a folder."));
        return;
    }
    // The other kind is tested through its string form. When that is not empty, the edit is
    // refused, so this page never gives one set both kinds.
    if (!convertFilterArray2String(set.*kind.other).isEmpty()) {
        showMessage(kind.otherKindSetMessage);
        return;
    }

    formSetFilters editor(window());
    editor.setHeader(kind.caption, kind.description, kind.iconPath);
    editor.setSetInformation(set.source, set.destination);
    editor.setFiltersCaption(kind.listCaption);
    editor.setFolderPatternsAllowed(kind.folderPatternsAllowed);
    // Existing filters go through the string form before they seed the editor.
    const QString current = convertFilterArray2String(set.*kind.edited);
    if (!current.isEmpty()) {
        QStringList filters;
        convertString2FilterArray(current, filters);
        editor.addFilters(filters);
    }
    editor.exec();

    // The editor answers through its "Tag" property with either the cancel tag or the filters as
    // one string, which convertString2FilterArray splits into the edited list.
    const QString tag = editor.property("Tag").toString();
    if (tag == formSetFilters::cancelTag())
        return;
    // The write goes through the non-const workingSets(), because the set reference above is
    // const.
    convertString2FilterArray(tag, workingSets()[index].*kind.edited);
    redrawLstFilter();
}
