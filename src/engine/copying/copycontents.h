#pragma once

#include "filecopier.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// Moves the bytes of the open regular file in (whose status is source) to out, by the
// fastest method allowed that works between the source's device and the destination
// folder folderPrefix. A source whose size reads as 0 is read to its end: some files
// (those of /proc, for one) have content the file system cannot size in advance.
RunError copyContents(int in, int out, const struct stat &source, const QByteArray &folderPrefix,
                      const CopyControl &control, const QString &destination);

// Whether an error means that a way of copying is not supported where it was tried.
bool meansUnsupported(int err);

// Whether the caller asked the copy to stop, and the error the copy then ends with.
bool copyAborted(const CopyControl &control);
RunError copyCancelled(const QString &destination);
