#pragma once

#include <QList>

class QTreeWidget;

// Keeps the columns a page is about in sight: whenever the list's columns are fitted to their
// texts or the list changes its size, the shrinkable columns (the paths) give up width, down to
// their headers' width, until every column fits into the visible width. A path so cut shows its
// middle as "..." and its whole text as a tooltip.
void keepColumnsInSight(QTreeWidget *list, const QList<int> &shrinkable);
// Takes the widths just fitted to the texts as the ones the columns would like to have.
void columnsFitted(QTreeWidget *list);

// A cell whose text is wider than its column shows the whole text as a tooltip.
void showCutCellsAsTooltips(QTreeWidget *list);
