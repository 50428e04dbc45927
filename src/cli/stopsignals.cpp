#include "stopsignals.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

StopRequests requests;
volatile std::sig_atomic_t noNotes = 0;
volatile std::sig_atomic_t afterFile = 0;

static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers need lock-free flags");

// Only async-signal-safe calls here: atomics and write(2).
void note(const char *text)
{
    if (noNotes)
        return;
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void onInterrupt(int)
{
    if (!requests.cancel.exchange(true)) {
        note(afterFile ? "\nStopping after the current file. Press Ctrl+C again to stop at once.\n"
                       : "\nStopping after the current set. Press Ctrl+C again to stop at once.\n");
    } else {
        requests.stopNow = true;
        note("\nStopping now.\n");
    }
}

void onTerminate(int)
{
    requests.stopNow = true;
}

void install(int signalNumber, void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep a copy in progress from failing with EINTR; the question
    // prompt waits in poll(), which returns at every signal anyway.
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

} // namespace

StopRequests &stopRequests()
{
    return requests;
}

void installStopSignalHandlers(bool quiet, StopAfter after)
{
    noNotes = quiet ? 1 : 0;
    afterFile = after == StopAfter::File ? 1 : 0;
    install(SIGINT, onInterrupt);
    install(SIGTERM, onTerminate);
    install(SIGHUP, onTerminate);
    install(SIGPIPE, SIG_IGN);
}
