#pragma once

#include "runerror.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// Refuses what a copy of the file source (as stat gave it) must not replace under name in
// the folder held open as folderFd (AT_FDCWD: name is a path; destination is its text): a folder, something
// other than a file, the source itself, a read-only file that is not the copy an earlier run made of a
// read-only source, or another user's file this user may not write. A missing destination is fine; a missing
// folder shows when the copy starts. exists tells whether there is something to replace.
RunError checkDestination(int folderFd, const QByteArray &name, const QString &destination,
                          const struct stat &source, bool &exists);
