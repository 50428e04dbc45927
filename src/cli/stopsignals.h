#pragma once

#include <atomic>

// What the user asked for with signals. Ctrl+C asks for a cancel, honoured before the next
// set (in a restore: once the file being written is whole); a second Ctrl+C, SIGTERM or
// SIGHUP stops at once.
struct StopRequests {
    std::atomic<bool> cancel{false};
    std::atomic<bool> stopNow{false};
};

StopRequests &stopRequests();

// What a first Ctrl+C lets finish.
enum class StopAfter { Set, File };

// Installs the handlers of SIGINT, SIGTERM and SIGHUP, and ignores SIGPIPE so a closed
// output pipe never kills a copy halfway. Unless quiet, each Ctrl+C says what it will do.
void installStopSignalHandlers(bool quiet, StopAfter after = StopAfter::Set);
