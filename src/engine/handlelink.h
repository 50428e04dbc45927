#pragma once

// Gives a file opened without a name (O_TMPFILE) the name path, which must be free.
// Returns 0, or the errno of the failure.
int linkOpenFile(int fd, const char *path);

// The same by the handle's path in /proc, the only way older kernels give an unprivileged
// process; linkOpenFile turns to it by itself where it must.
int linkOpenFileThroughProc(int fd, const char *path);

// Whether a file opened without a name can be given one here at all (the usual way goes
// through /proc, which may not be mounted).
bool openFilesCanBeLinked();
