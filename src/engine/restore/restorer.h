#pragma once

#include "restoreplan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// What a restore did.
struct RestoreFailure {
    QString path; // the target, or the file that could not be kept
    QString reason;
};

struct RestoreOutcome {
    QStringList restored; // relative paths written
    QStringList kept; // where the replaced files went (revisions in the destination, or beside themselves)
    QList<RestoreFailure> failures;
    bool cancelled = false;
};

// What the caller of a restore can do while it runs.
struct RestoreControl {
    const std::atomic<bool> *abort = nullptr;                      // true stops it between and within files
    std::function<void(qsizetype done, qsizetype total)> progress; // after each file
};

// Carries out plan. Each file is written like a copy: into a hidden temporary beside its
// target, flushed to the disk before it takes its name, never over a file the plan did not
// mean to replace; a file it replaces is kept first (its revision flushed and named before
// the target changes, or renamed beside itself, never over another file). So a kill at
// any moment leaves each target absent (renamed beside itself), as it was, or restored
// whole. The destination gains only the kept revisions. Every read and write goes through
// folder handles below the destination and target folders. Refused items fail as planned.
RestoreOutcome carryOutRestore(const RestorePlan &plan, bool destinationIgnoresCase,
                               const RestoreControl &control = {});
