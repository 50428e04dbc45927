#pragma once

#include "runerror.h"

#include <QByteArray>
#include <QString>

// Writes data to path so that the file is either the old one or the complete new one:
// a temporary file in the same folder, every write's byte count checked, synced, then
// renamed over the old file. Missing parent folders are created. A symbolic link at path
// stays: the save goes to the file its chain of links finally names (made when missing,
// provided its folder exists). Returns no error (number 0) on success; on failure the old
// file is untouched and the temporary file removed.
RunError saveFileSafely(const QString &path, const QByteArray &data);

// Removes the file a save to path would write: path itself, or the file its chain of
// links names, so that a kept link stays (and a later save makes its file again). A file
// that is not there is no error.
RunError removeSavedFile(const QString &path);

// Reads a whole file. A missing file gives error 53.
RunError readWholeFile(const QString &path, QByteArray &data);
