#pragma once

#include "runerror.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// How putting a finished copy under a name that must be free ended.
enum class Placement { Placed, NameTaken, Failed };

// Gives the whole temporary file temporaryName the name name in the same folder (held open
// as folderFd; its path folder ends with "/"; on device), but only while that name is free
// on the file system
// itself: a file system that ignores letter case counts "Report.txt" as taken by
// "report.txt", whatever a listing compared by text said. Claims the name with a rename
// that never replaces or with a hard link; where the file system has neither (FAT, exFAT
// and other FUSE file systems, SMB shares), asks the file system for the name just before
// a plain rename. On Failed, error says why (destination is its text).
Placement placeWithoutReplacing(int folderFd, const QByteArray &temporaryName, const QByteArray &name,
                                const QByteArray &folder, dev_t device, const QString &destination,
                                RunError &error);

// How a name that must be free is claimed, fastest first: a rename that never replaces, a
// hard link, or a question to the file system just before a plain rename.
enum class NameClaim { RenameNoReplace, Link, CheckThenRename };

// The error of a rename or link of the temporary file temporaryName (in the folder held
// open as folderFd; AT_FDCWD for a path, empty for none) to destination that failed with err. A name the
// destination's file system refuses (FAT and exFAT refuse : * ? " < > | \ and more) is error 52, "Bad file
// name or number", saying so; some file systems report it as a missing file, which is told apart by the
// temporary file that is still there.
RunError placementError(int err, int folderFd, const QByteArray &temporaryName, const QString &destination);
