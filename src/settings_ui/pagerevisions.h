#pragma once

#include "setlistpage.h"

// The Revisions page: whether each set keeps numbered revisions instead of overwriting.
class PageRevisions : public SetListPage
{
public:
    PageRevisions(QList<SyncSet> &workingSets, QWidget *parent = nullptr);

    void redrawLstRev();

private:
    void setSaveRevisions(bool saveRevisions);
};
