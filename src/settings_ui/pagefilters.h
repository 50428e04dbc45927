#pragma once

#include "setlistpage.h"

class QTreeWidgetItem;
struct FilterKind;

// The Filters page: inclusion or exclusion filters, one kind per folder set, edited in the
// filter editor.
class PageFilters : public SetListPage
{
public:
    PageFilters(QList<SyncSet> &workingSets, QWidget *parent = nullptr);

    void redrawLstFilter();

private:
    void enableSetButtonsFor(QTreeWidgetItem *row);
    void editFilters(const FilterKind &kind);

    QPushButton *m_cmdInclusion;
    QPushButton *m_cmdExclusion;
};
