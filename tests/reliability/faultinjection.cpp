/*
 * Drives libfiu's fault points through symbols looked up at run time, so the tests link without
 * libfiu and change nothing when it is not preloaded.
 */
#include "faultinjection.h"

#include <dlfcn.h>

namespace {

using EnableFunction = int (*)(const char *name, int failnum, void *failinfo, unsigned int flags);
using DisableFunction = int (*)(const char *name);

template <typename Function> Function libraryFunction(const char *name)
{
    // RTLD_DEFAULT searches every loaded object; the result is null when libfiu is absent.
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

} // namespace

bool FaultInjection::available()
{
    return libraryFunction<EnableFunction>("fiu_enable") && libraryFunction<DisableFunction>("fiu_disable");
}

// Does nothing when libfiu is absent, so a caller checks available() first to know that a fault is
// really on.
void FaultInjection::enable(const char *point, int error)
{
    // The POSIX wrappers take the errno to set from the point's failure information.
    if (const auto enableFault = libraryFunction<EnableFunction>("fiu_enable"))
        enableFault(point, 1, reinterpret_cast<void *>(qintptr(error)), 0);
}

// Passes no failure information, so the wrapper gets a null pointer in place of an errno.
void FaultInjection::enableShortening(const char *point)
{
    if (const auto enableFault = libraryFunction<EnableFunction>("fiu_enable"))
        enableFault(point, 1, nullptr, 0);
}

void FaultInjection::disable(const char *point)
{
    if (const auto disableFault = libraryFunction<DisableFunction>("fiu_disable"))
        disableFault(point);
}
