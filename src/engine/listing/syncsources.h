#pragma once

#include "folderlisting.h"
#include "runerror.h"

#include <QList>
#include <QString>
#include <QStringList>

// A set's source or destination names a folder when its text ends with the separator.
bool namesFolder(const QString &sPath);

// The test a set's file source must pass: a regular file (or a link to one) whose name is
// not hidden. Relative paths never pass: they would depend on the working folder.
bool existsAsNormalFile(const QString &sPath);

// The size of a regular file, or the error met reading it (53 for anything but a file).
RunError regularFileSize(const QString &sPath, qint64 &size);

// The files directly inside a folder source; a relative path is a folder that is not found.
// Their sizes are not read yet (see sizeListedFiles): most may be filtered out.
// leftOut, where given, receives what is neither a file nor a folder.
RunError listSourceFolder(const QString &folder, QList<ListedFile> &files,
                          QList<UncopiedEntry> *leftOut = nullptr);

// A folder source passes the source test when it holds a file that is not hidden.
bool holdsNormalFile(const QList<ListedFile> &listing);

// The listed files a folder set copies, in copy order: every file without filters; the
// listing less one entry per match of each exclusion pattern; or, per inclusion pattern in
// turn, the files it matches (so a file matching two patterns comes twice). Patterns only
// ever match files that are not hidden.
QList<ListedFile> filterListing(const QList<ListedFile> &listing, const QStringList &inclusionFilters,
                                const QStringList &exclusionFilters);
