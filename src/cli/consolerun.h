#pragma once

struct CliOptions;

// One synchronization run over the saved sets, as the synchronize command makes it, on a
// terminal. Returns the exit status.
int runFromConsole(const CliOptions &options);
