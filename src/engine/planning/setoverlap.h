#pragma once

#include <QString>

// Why a set whose source is a folder may not run because its destination folder overlaps
// that folder, or an empty text when they are apart. The same folder, under any name
// (links resolved, letter case as the file system compares it), always overlaps: each run
// would copy the copies of the last (with revisions the files double every run). When
// subfolders are entered, a destination inside the source, or a source inside the
// destination, overlaps too. A destination that does not exist yet is placed by the
// nearest folder above it that does.
QString folderOverlapReason(const QString &sourceFolder, const QString &destinationFolder,
                            bool includeSubfolders);
