/*
 * Maps how a run ended to the program's exit status; every failing outcome, and any value the
 * switch does not list, becomes Errors.
 */
#include "exitstatus.h"

#include "outcome.h"

int exitStatusFor(const RunEnd &end)
{
    switch (end.outcome) {
    case Outcome::Success: return ExitStatus::Success;
    case Outcome::Cancelled: return ExitStatus::Cancelled;
    case Outcome::NoSets: return ExitStatus::NoSets;
    case Outcome::WarningDeclined: return ExitStatus::WarningDeclined;
    case Outcome::FilesFailed:
    case Outcome::DriveCheckDeclined:
    case Outcome::DriveMissing:
    case Outcome::Failed: return ExitStatus::Errors;
    }
    return ExitStatus::Errors;
}
