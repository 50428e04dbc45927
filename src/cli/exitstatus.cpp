#include "exitstatus.h"

#include "outcome.h"

int exitStatusFor(int outcome)
{
    switch (outcome) {
    case Outcome::Success: return ExitStatus::Success;
    case Outcome::Cancelled: return ExitStatus::Cancelled;
    case Outcome::NoSets: return ExitStatus::NoSets;
    case Outcome::WarningDeclined: return ExitStatus::WarningDeclined;
    default: return ExitStatus::Errors;
    }
}
