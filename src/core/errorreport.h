#pragma once

#include "runerror.h"

// Tells the user about an error no code expected: a warning box with
// "An unexpected error has occured. <number> - <description>", then, unless noLog,
// an event-log line with code 4. Never fails.
void reportUnexpectedError(const RunError &error, bool noLog = false);
