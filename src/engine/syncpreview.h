#pragma once

#include "outcome.h"
#include "syncplan.h"
#include "syncset.h"

#include <QList>

// What a dry run shows instead of making copies: set by set, what the run would copy and
// under which names, and what it would leave alone. The questions go to the run's host as
// in any run.
class SyncPreview
{
public:
    virtual ~SyncPreview() = default;
    // The set numbered number (from 1) is about to be checked.
    virtual void beginSet(int number, const SyncSet &set) = 0;
    // What the set would do; failures are the copies that would fail for certain.
    virtual void showPlan(const SetPlan &plan, const QList<FailedCopy> &failures) = 0;
    // The old revisions the set's rules would remove once its copies were made.
    virtual void showRemovals(const QStringList &paths) { Q_UNUSED(paths); }
};

// The copies of a plan that would fail for reasons seen without writing anything: a name
// that cannot be opened, a destination folder that is not there, something other than a
// file or a link at a copy's name.
QList<FailedCopy> foreseeFailures(const SetPlan &plan);
