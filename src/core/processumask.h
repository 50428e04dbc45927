#pragma once

#include <optional>
#include <sys/types.h>

// The process's file creation mask as it is now, read without changing it (the usual
// umask() round trip sets it to another value for a moment, under every other thread's
// feet). Empty where the kernel does not tell it (no /proc).
std::optional<mode_t> currentUmask();
