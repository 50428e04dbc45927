#pragma once

#include "runresults.h"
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
    virtual void showPlan(const SetPlan &plan, const QList<CopyResult> &failures) = 0;
    // The old revisions the set's rules would remove once its copies were made.
    virtual void showRemovals(const QStringList &paths) { Q_UNUSED(paths); }
};

// The copies of a plan that would fail for reasons seen without writing anything: a name
// that cannot be opened, a copy the plan refuses, a destination folder that is not there or
// cannot be written, something at a copy's name that it may not replace (a folder, a
// read-only file), a source that cannot be opened for reading, a name that the
// destination's kind of file system refuses, and the copies that no longer fit into the
// free space, in copy order. Only a real write shows the rest: a disk that fails, space
// taken meanwhile or by the file system's own records, names refused beyond those rules.
QList<CopyResult> foreseeFailures(const SetPlan &plan);
