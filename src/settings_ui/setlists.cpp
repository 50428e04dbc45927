/*
 * Helpers shared by the settings dialog's set lists. Each row keeps, under kSetIndexRole in its
 * first column, the position of the set it shows in the list it was filled from, so the selection
 * and the display order map back to sets however the user has sorted. createSetList makes the tree
 * widget, refillSetList fills it and sizes its columns, and selectedSetIndex and displayedSetOrder
 * read the stored positions back.
 */
#include "setlists.h"

#include "dialoghelpers.h"
#include "listcolumns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

namespace {

// Every read and write of a row's set position uses this role in column 0.
constexpr int kSetIndexRole = Qt::UserRole;

int textWidth(const QWidget *list, const QString &text)
{
    return list->fontMetrics().horizontalAdvance(text);
}

int margin(const QWidget *list)
{
    // The margin is the width of four digits in the list's font, so it grows with the font.
    return textWidth(list, QStringLiteral("1234"));
}

} // namespace

QStringList setColumnHeaders(const QList<SetColumn> &columns)
{
    QStringList headers;
    // Headers follow the order of columns; a column named twice gets two headers.
    for (const SetColumn column : columns) {
        switch (column) {
        case SetColumn::Id: headers.append(QStringLiteral("Folvex ID#")); break;
        case SetColumn::Source: headers.append(QStringLiteral("Source")); break;
        case SetColumn::Destination: headers.append(QStringLiteral("Destination")); break;
        case SetColumn::SaveRevisions: headers.append(QStringLiteral("Save Revisions")); break;
        case SetColumn::InclusionFilters: headers.append(QStringLiteral("Inclusion Filters")); break;
        case SetColumn::ExclusionFilters: headers.append(QStringLiteral("Exclusion Filters")); break;
        }
    }
    return headers;
}

QString revisionsCell(bool saveRevisions)
{
    return saveRevisions ? QStringLiteral("Yes") : QStringLiteral("No");
}

QTreeWidget *createSetList(const QString &objectName, const QStringList &headers, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(objectName);
    list->setColumnCount(int(headers.size()));
    list->setHeaderLabels(headers);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With the last section not stretched, every column keeps the width it is given and the list
    // scrolls sideways instead.
    list->header()->setStretchLastSection(false);
    // A header 80 pixels wide in a font whose four digits take 28 pixels starts at 108.
    for (int column = 0; column < headers.size(); ++column)
        list->setColumnWidth(column, textWidth(list, headers.at(column)) + margin(list));
    showCutCellsAsTooltips(list);
    return list;
}

void refillSetList(QTreeWidget *list, const QList<SyncSet> &sets,
                   const std::function<QStringList(const SyncSet &)> &cellsOf, int fittedColumns,
                   RefillPlace place)
{
    const bool keep = place == RefillPlace::Kept;
    // Only a kept place needs the old selection; the scroll position is read either way but
    // restored only when kept.
    const int selectedSet = keep ? selectedSetIndex(list) : -1;
    const QPoint scrolled(list->horizontalScrollBar()->value(), list->verticalScrollBar()->value());
    // Rows go in unsorted and are sorted once at the end: with sorting on, Qt would only
    // sort them later, after the first row has been selected.
    const bool sorted = list->isSortingEnabled();
    if (sorted)
        list->setSortingEnabled(false);
    list->clear();
    QList<int> widths;
    // Widths start at the header widths, so no fitted column becomes narrower than its header.
    for (int column = 0; column < fittedColumns; ++column)
        widths.append(textWidth(list, list->headerItem()->text(column)));
    for (qsizetype index = 0; index < sets.size(); ++index) {
        const QStringList cells = cellsOf(sets.at(index));
        auto *row = new ListViewItem(cells);
        // The position is that of the set in sets, stored before sorting can move the row.
        row->setData(0, kSetIndexRole, int(index));
        list->addTopLevelItem(row);
        // A row with fewer cells than fitted columns leaves the remaining widths as they are.
        for (int column = 0; column < fittedColumns && column < cells.size(); ++column)
            widths[column] = qMax(widths.at(column), textWidth(list, cells.at(column)));
    }
    if (sorted)
        list->setSortingEnabled(true);
    // With no sets the columns keep their widths and nothing is selected.
    if (sets.isEmpty())
        return;
    for (int column = 0; column < fittedColumns; ++column)
        list->setColumnWidth(column, widths.at(column) + margin(list));
    columnsFitted(list);
    // The first row in displayed order is the default; the loop below replaces it only on a match,
    // and skips entirely when selectedSet is -1.
    QTreeWidgetItem *selected = list->topLevelItem(0);
    for (int row = 0; row < list->topLevelItemCount() && selectedSet >= 0; ++row) {
        if (list->topLevelItem(row)->data(0, kSetIndexRole).toInt() == selectedSet)
            selected = list->topLevelItem(row);
    }
    list->setCurrentItem(selected);
    if (keep) {
        // Selecting scrolls the row's first cell into view; the user's place comes back.
        list->horizontalScrollBar()->setValue(scrolled.x());
        list->verticalScrollBar()->setValue(scrolled.y());
    }
}

int selectedSetIndex(const QTreeWidget *list)
{
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return -1;
    // With several rows selected, the first in the selection list decides.
    return selected.first()->data(0, kSetIndexRole).toInt();
}

QList<int> displayedSetOrder(const QTreeWidget *list)
{
    QList<int> order;
    // Positions come in display order: three sets sorted in reverse give 2, 1, 0.
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        order.append(list->topLevelItem(row)->data(0, kSetIndexRole).toInt());
    return order;
}
