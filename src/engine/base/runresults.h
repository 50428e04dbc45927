#pragma once

#include "runstate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// How a synchronization run ended.
enum class Outcome {
    Success,
    Cancelled,
    NoSets,
    // every set was processed or skipped, but some files could not be copied or some sets
    // were skipped because their sources could not be found
    FilesFailed,
    WarningDeclined,
    DriveCheckDeclined,
    DriveMissing,
    Failed, // a run-time error stopped the run: RunEnd::errorNumber tells which
};

// How a run, or the processing of one set, ended: Outcome::Success after a set lets the run
// go on with the next one.
struct RunEnd {
    RunEnd(Outcome how = Outcome::Success) : outcome(how) {}
    static RunEnd failed(int number)
    {
        RunEnd end(Outcome::Failed);
        end.errorNumber = number;
        return end;
    }
    bool goesOn() const { return outcome == Outcome::Success; }
    friend bool operator==(const RunEnd &, const RunEnd &) = default;

    Outcome outcome;
    int errorNumber = 0; // of Outcome::Failed
};

// The number the run history keeps for an outcome: 0 success, 1 cancelled, 2 no sets, 3 files
// failed, -1 to -3 the questions declined and the missing drive, else the error's number.
int historyCodeOf(const RunEnd &end);
RunEnd runEndOfHistoryCode(int code);

// What became of one file of a run. A failed copy does not stop the run: it goes on with the
// next file and reports these at the end.
struct CopyResult {
    enum class Kind {
        Failed,        // not copied, for reason
        Copied,        // in place at destination (which may be another revision name)
        RemovalFailed, // no copy: the old revision at destination could not be removed
    };
    static CopyResult copied(const QString &source, const QString &destination)
    {
        return {source, destination, QString(), Kind::Copied};
    }

    QString source;
    QString destination;
    QString reason;
    Kind kind = Kind::Failed;
};

// A set the run went past: its source could not be found, and the user chose to go on; or
// nobody answered a question about it in time.
struct SkippedSet {
    int number = 0; // counted from 1, as the progress counts the sets
    QString source;
    QString reason;
    bool unanswered = false; // reason is the question nobody answered
};

// A folder a run left alone, and why.
struct FolderLeftOut {
    QString path;
    QString reason;
};

// How many files a run copied, and how many it left alone because their copies were the
// same already.
struct FileCounts {
    int copied = 0;
    int unchanged = 0;
};

struct SyncOutcome {
    SyncOutcome() = default;
    SyncOutcome(RunEnd runEnd, QList<CopyResult> failedCopies)
        : end(runEnd), failures(std::move(failedCopies))
    {}

    RunEnd end;
    QList<CopyResult> failures;
    QList<SkippedSet> skippedSets;
    bool changedOnly = false; // the run compared files with their copies
    FileCounts files;
    bool revisionRules = false;   // some set lets old revisions go by its rules
    QStringList removedRevisions; // the old revisions removed (by a dry run: to be removed)
    QList<SetRunFacts> sets;      // of each set the run reached, in order; none for a dry run
    // Folders inside a source tree that the run did not enter (links to folders, mount
    // points), with why; they do not fail the run.
    QList<FolderLeftOut> notEntered;
    // What a source holds that is neither a file nor a folder (named pipes, sockets,
    // devices, links to nothing), with what it is; never copied, not a failure either.
    QList<FolderLeftOut> filesLeftOut;
    // Old revisions the rules let go of that could not be removed: the copies are whole
    // all the same, so these never count as files not copied.
    QList<CopyResult> failedRemovals;
};
