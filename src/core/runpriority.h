#pragma once

#include <QString>

#include <sys/types.h>

// A copy the user did not ask to be quick should not slow the machine down: its threads take
// the idle I/O class, which reads and writes only while no one else does, and the lowest CPU
// priority. Both are a thread's own on Linux and pass to every thread it starts afterwards,
// so lowering the run's thread before it starts its helpers lowers the whole run.

// Lowers the calling thread. Returns an empty text, or why the system refused.
QString lowerThisThreadsPriority();

// The event-log line of a run that stays at its normal priority because the system refused.
QString lowPriorityRefusedText(const QString &refusal);

// What a thread of this process runs at: its nice value (read from /proc) and its I/O
// scheduling class and level (from the kernel, which /proc does not show).
struct ThreadPriority {
    int nice = 0;
    int ioClass = 0; // 0 none (follows the nice value), 1 real time, 2 best effort, 3 idle
    int ioLevel = 0;
    bool known = false;
};
ThreadPriority threadPriority(pid_t processId, pid_t threadId);

// The idle I/O class, as the kernel numbers it.
constexpr int IdleIoClass = 3;
// The lowest CPU priority a thread can have.
constexpr int LowestNice = 19;
