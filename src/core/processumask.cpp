/*
 * Reads the process's umask from the Umask line of /proc/self/status, parsed as octal and cut to
 * the permission bits; the result is empty when the file or that line is missing.
 */
#include "processumask.h"

#include <cstdio>
#include <cstring>

std::optional<mode_t> currentUmask()
{
    FILE *status = std::fopen("/proc/self/status", "re");
    if (!status)
        return std::nullopt;
    std::optional<mode_t> mask;
    char line[256];
    while (!mask && std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::strncmp(line, "Umask:", 6) == 0 && std::sscanf(line + 6, "%o", &value) == 1)
            mask = mode_t(value & 0777);
    }
    std::fclose(status);
    return mask;
}
