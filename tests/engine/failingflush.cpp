/*
 * Replaces syncfs for the linked test program: each call is numbered from 1 after reset(), and
 * from the call set by failFrom() on it fails with the chosen errno; earlier calls reach the next
 * syncfs found by the dynamic linker.
 */
#include "failingflush.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<int> callCount{0};
std::atomic<int> firstFailing{0}; // 0: none fails
std::atomic<int> failingError{EIO};

using SyncfsFunction = int (*)(int);

} // namespace

int FailingFlush::calls()
{
    return callCount;
}

void FailingFlush::failFrom(int nth, int error)
{
    // The error is stored before the threshold, so a call that sees the new threshold also sees
    // its error.
    failingError = error;
    firstFailing = nth;
}

void FailingFlush::reset()
{
    firstFailing = 0;
    callCount = 0;
}

extern "C" int syncfs(int fd) noexcept
{
    const int call = ++callCount;
    const int from = firstFailing;
    if (from > 0 && call >= from) {
        errno = failingError;
        return -1;
    }
    // The real function is looked up once; without it, calls fail with ENOSYS.
    static const auto real = reinterpret_cast<SyncfsFunction>(::dlsym(RTLD_NEXT, "syncfs"));
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd);
}
