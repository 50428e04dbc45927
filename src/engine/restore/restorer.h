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

// Where a restore stands, told after each file and while a file is written.
struct RestoreProgress {
    qsizetype filesDone = 0; // files handled: restored, refused or failed
    qsizetype fileCount = 0; // the plan's files
    QString file;            // the relative path of the file being written; empty between files
    qint64 fileBytesDone = 0;
    qint64 fileBytes = 0;
    qint64 bytesDone = 0;  // of all the copies to write
    qint64 bytesTotal = 0; // the sizes of the copies the plan writes
};

// What the caller of a restore can do while it runs.
struct RestoreControl {
    const std::atomic<bool> *abort = nullptr; // true stops it at once, within a file
    // true stops it once the file being written is whole; what is written whole is still
    // put in place.
    const std::atomic<bool> *cancel = nullptr;
    std::function<void(const RestoreProgress &)> progress; // called on the restoring thread
};

// Carries out plan. Each file is written like a copy: into a hidden temporary beside its
// target, flushed to the disk before it takes its name, never over a file the plan did not
// mean to replace; a file it replaces is kept first (its revision flushed and named before
// the target changes, or renamed beside itself, never over another file). So a kill at
// any moment leaves each target absent (renamed beside itself), as it was, or restored
// whole; the temporaries a killed restore leaves are removed by the next one from each
// folder it writes into. The destination gains only the kept revisions. Every read and write goes through
// folder handles below the destination and target folders. Refused items fail as planned.
// Stopped by abort or cancel, the copies already written whole are still flushed and put in
// place, and a target renamed beside itself whose restored copy was not put in place gets
// its name back, so that a stopped restore leaves no target missing.
RestoreOutcome carryOutRestore(const RestorePlan &plan, bool destinationIgnoresCase,
                               const RestoreControl &control = {});

// "Restore of set 2: 5 files restored, 1 kept first, 0 not restored." for the event log and
// both front ends; setNumber counts from 1.
QString restoreSummary(int setNumber, const RestoreOutcome &outcome);
