/*
 * Collects what a dry run shows into plain lists that tests compare.
 */
#pragma once

#include "syncpreview.h"

#include <QStringList>

// Records what a dry run shows, set by set.
class RecordingPreview : public SyncPreview
{
public:
    // Set numbers in the order beginSet() was called.
    QList<int> sets;
    QStringList copies;    // "source -> destination"
    QStringList unchanged; // "source = destination"
    QStringList failing;   // "source -> destination"
    QStringList failingReasons;

    void beginSet(int number, const SyncSet &) override { sets.append(number); }
    // Each failure adds one entry to failing and one to failingReasons, so an index in one list
    // matches the same index in the other.
    void showPlan(const SetPlan &plan, const QList<CopyResult> &failures) override
    {
        for (const CopyJob &job : plan.jobs)
            copies.append(job.source + QStringLiteral(" -> ") + job.destination);
        for (const CopyJob &job : plan.unchanged)
            unchanged.append(job.source + QStringLiteral(" = ") + job.destination);
        for (const CopyResult &failure : failures) {
            failing.append(failure.source + QStringLiteral(" -> ") + failure.destination);
            failingReasons.append(failure.reason);
        }
    }
};
