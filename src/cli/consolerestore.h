#pragma once

struct CliOptions;

// A restore of one set's copies (--restore) on a terminal, under the run lock. Returns the
// exit status.
int restoreFromConsole(const CliOptions &options);
