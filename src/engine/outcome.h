#pragma once

#include <QList>
#include <QString>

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

struct SyncOutcome {
    int code = Outcome::Success;
    QList<FailedCopy> failures;
};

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
