#pragma once

// Gives a file opened without a name (O_TMPFILE) the name name in the folder held open as
// folderFd (AT_FDCWD: name is a path), which must be free. Returns 0, or the errno of the
// failure.
int linkOpenFile(int fd, int folderFd, const char *name);

// The same by the handle's path in /proc, the only way older kernels give an unprivileged
// process; linkOpenFile turns to it by itself where it must.
int linkOpenFileThroughProc(int fd, int folderFd, const char *name);

// Whether a file opened without a name can be given one here at all (the usual way goes
// through /proc, which may not be mounted).
bool openFilesCanBeLinked();
