#pragma once

#include "setlistpage.h"

class RevisionRulesFrame;

// The Revisions page: whether each set keeps numbered revisions instead of overwriting.
class PageRevisions : public SetListPage
{
public:
    PageRevisions(QList<SyncSet> &workingSets, QWidget *parent = nullptr);

    void redrawLstRev();

private:
    void setSaveRevisions(bool saveRevisions);
    void showSelectedRules();
    void setRules(qint32 keepAtMost, qint32 olderThanDays);

    RevisionRulesFrame *m_rules;
};
