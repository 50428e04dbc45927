#pragma once

#include "setlistpage.h"

// The Sources and Destinations page: adds, modifies and removes sets through the set editor.
class PageSets : public SetListPage
{
public:
    PageSets(QList<SyncSet> &workingSets, QWidget *parent = nullptr);

    void redrawLstSD();
    // Appends a set with the next id, no revisions and no filters.
    void AddNewSet(const QString &source, const QString &destination, bool includeSubfolders = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addSet();
    void modifySet();
    void removeSet();
};
