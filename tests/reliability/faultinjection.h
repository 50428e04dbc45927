#pragma once

#include <QString>

// The fault points of libfiu's POSIX preload library (Debian's fiu-utils), reached through
// the library this process was started with (LD_PRELOAD). Without it nothing is injected
// and available() is false.
class FaultInjection
{
public:
    static bool available();
    // Every later call of the point's function fails with error until disable().
    static void enable(const char *point, int error);
    // Every later call of a ".../reduce" point reads or writes fewer bytes than asked.
    static void enableShortening(const char *point);
    static void disable(const char *point);
};

// Turns a fault point off however the test ends.
class FaultOffAtEnd
{
public:
    explicit FaultOffAtEnd(const char *point) : m_point(point) {}
    ~FaultOffAtEnd() { FaultInjection::disable(m_point); }
    FaultOffAtEnd(const FaultOffAtEnd &) = delete;
    FaultOffAtEnd &operator=(const FaultOffAtEnd &) = delete;

private:
    const char *m_point;
};
