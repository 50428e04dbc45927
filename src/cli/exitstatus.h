#pragma once

#include "runresults.h"

// The exit statuses of folvex-sync.
namespace ExitStatus {
constexpr int Success = 0;
constexpr int Cancelled = 1;
constexpr int NoSets = 2;
constexpr int WarningDeclined = 3;
constexpr int Errors = 4;
constexpr int RunInProgress = 5;
constexpr int StaleCopies = 6; // --status: a set has not been copied completely for too long
constexpr int Usage = 64;
} // namespace ExitStatus

// The exit status that tells a script how a run ended.
int exitStatusFor(const RunEnd &end);
