#pragma once

#include "runerror.h"

// Tells the user about an error no code expected: a warning box with
// "An unexpected error has occured. <number> - <description>", then, unless noLog,
// an event-log line with code 4. Never fails.
void reportUnexpectedError(const RunError &error, bool noLog = false);

// The same, logged, but the box does not wait to be closed: what reported the error goes on
// at once. A later such error takes the place of one whose box is still open.
void reportUnexpectedErrorWithoutWaiting(const RunError &error);
