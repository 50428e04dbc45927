#pragma once

#include "syncset.h"

#include <QList>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

// The columns the set lists choose theirs from.
enum class SetColumn { Id, Source, Destination, SaveRevisions, InclusionFilters, ExclusionFilters };

QStringList setColumnHeaders(const QList<SetColumn> &columns);

// "Yes" or "No", as the lists show the save-revisions flag.
QString revisionsCell(bool saveRevisions);

// One of the settings dialog's set lists in report mode; its columns start as wide as their
// headers plus a margin.
QTreeWidget *createSetList(const QString &objectName, const QStringList &headers, QWidget *parent);

// What a refill keeps of the list as the user left it.
enum class RefillPlace {
    FirstRow, // the first row is selected
    Kept      // the row of the set selected before stays selected, and the list stays scrolled as it was
};

// Refills a set list with one row per set, each row remembering which set it shows. The first
// fittedColumns columns become as wide as their widest text plus a margin (left as they are
// when there are no sets). Rows keep the user's sort order.
void refillSetList(QTreeWidget *list, const QList<SyncSet> &sets,
                   const std::function<QStringList(const SyncSet &)> &cellsOf, int fittedColumns,
                   RefillPlace place = RefillPlace::FirstRow);

// The position of the set that the selected row shows; -1 when no row is selected.
int selectedSetIndex(const QTreeWidget *list);
// The positions of the sets in the order the list shows them.
QList<int> displayedSetOrder(const QTreeWidget *list);
