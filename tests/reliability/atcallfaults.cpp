// Preloaded after libfiu's POSIX wrappers, which know open, rename and unlink but not the
// calls relative to a folder handle that the copier makes: these take the same fault
// points, so that a test enables one point for both ways of making the call.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace {

using FailFunction = int (*)(const char *name);
using FailInfoFunction = void *(*)();

// Whether the point is on now; errno is then set as libfiu's own wrappers set it.
bool failsNow(const char *point)
{
    static const auto fail = reinterpret_cast<FailFunction>(::dlsym(RTLD_DEFAULT, "fiu_fail"));
    static const auto info = reinterpret_cast<FailInfoFunction>(::dlsym(RTLD_DEFAULT, "fiu_failinfo"));
    if (!fail || !fail(point))
        return false;
    const auto err = info ? int(reinterpret_cast<std::intptr_t>(info())) : 0;
    errno = err != 0 ? err : EIO;
    return true;
}

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int openRelative(const char *symbol, int folder, const char *path, int flags, mode_t mode)
{
    if (failsNow("posix/io/oc/open"))
        return -1;
    using Open = int (*)(int, const char *, int, ...);
    static const Open real = next<Open>("openat");
    static const Open real64 = next<Open>("openat64");
    const Open call = symbol[6] == '6' && real64 ? real64 : real;
    return call(folder, path, flags, mode);
}

mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

int openat(int folder, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return openRelative("openat", folder, path, flags, mode);
}

int openat64(int folder, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return openRelative("openat64", folder, path, flags, mode);
}

int renameat(int oldFolder, const char *oldPath, int newFolder, const char *newPath)
{
    if (failsNow("posix/io/dir/rename"))
        return -1;
    static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
    return real(oldFolder, oldPath, newFolder, newPath);
}

int renameat2(int oldFolder, const char *oldPath, int newFolder, const char *newPath, unsigned flags)
{
    if (failsNow("posix/io/dir/rename"))
        return -1;
    static const auto real = next<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    return real(oldFolder, oldPath, newFolder, newPath, flags);
}

int unlinkat(int folder, const char *path, int flags)
{
    if (failsNow("posix/io/dir/unlink"))
        return -1;
    static const auto real = next<int (*)(int, const char *, int)>("unlinkat");
    return real(folder, path, flags);
}
}
