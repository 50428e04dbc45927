#include "runresults.h"

namespace {

struct HistoryCode {
    Outcome outcome;
    int code;
};

// The numbers are those of the history already kept on users' disks: never renumber them.
constexpr HistoryCode historyCodes[] = {
    {Outcome::Success, 0},       {Outcome::Cancelled, 1},        {Outcome::NoSets, 2},
    {Outcome::FilesFailed, 3},   {Outcome::WarningDeclined, -1}, {Outcome::DriveCheckDeclined, -2},
    {Outcome::DriveMissing, -3},
};

} // namespace

int historyCodeOf(const RunEnd &end)
{
    for (const HistoryCode &known : historyCodes) {
        if (known.outcome == end.outcome)
            return known.code;
    }
    return end.errorNumber;
}

RunEnd runEndOfHistoryCode(int code)
{
    for (const HistoryCode &known : historyCodes) {
        if (known.code == code)
            return known.outcome;
    }
    return RunEnd::failed(code);
}
