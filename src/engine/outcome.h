#pragma once

#include "runstate.h"

#include <QList>
#include <QString>

#include <utility>

// Outcome codes of a synchronization run; any other value is the number of the run-time
// error that stopped it.
namespace Outcome {
constexpr int Success = 0;
constexpr int Cancelled = 1;
constexpr int NoSets = 2;
constexpr int FilesFailed = 3; // every set was processed, but some files could not be copied
constexpr int WarningDeclined = -1;
constexpr int DriveCheckDeclined = -2;
constexpr int DriveMissing = -3;
} // namespace Outcome

// A copy that failed: the run goes on with the next file and reports these at the end.
struct FailedCopy {
    QString source;
    QString destination;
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
    SyncOutcome(int outcomeCode, QList<FailedCopy> failedCopies)
        : code(outcomeCode), failures(std::move(failedCopies))
    {}

    int code = Outcome::Success;
    QList<FailedCopy> failures;
    bool changedOnly = false; // the run compared files with their copies
    FileCounts files;
    QList<SetRunFacts> sets; // of each set the run reached, in order; none for a dry run
};

// A few words for the result of a run, as the history shows it: "Completed successfully".
QString outcomeSummary(int code);

// How the synchronize command reports an outcome: the message box text (empty for none),
// the event code (16 or 64) and the event text.
struct OutcomeReport {
    QString message;
    int eventCode = 0;
    QString eventText;
};
OutcomeReport outcomeReport(int code);

// The extra text of the code-64 line logged for each failed copy.
QString failedCopyLogText(const FailedCopy &failure);

// The line logged at the end of a run that copied only new and changed files; empty for a
// run that copied everything.
QString fileCountsLogText(const SyncOutcome &outcome);

// The failed copies, one a line with destination and reason, for the details of the
// errors box: at most maxLines of them, then how many more there are.
QString failedCopiesDetails(const QList<FailedCopy> &failures, int maxLines = 300);
