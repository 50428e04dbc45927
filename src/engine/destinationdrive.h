#pragma once

#include "runstate.h"

#include <QString>

// The file system that holds folder (an existing folder): its device, statfs id, the UUID
// of the device it was mounted from where /dev/disk/by-uuid names one, its type and mount
// point. Unknown (empty) when folder cannot be looked at.
FileSystemIdentity
fileSystemIdentityOf(const QString &folder,
                     const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"));

// The mount point of fstabPath under which path lies and which is not mounted now (not in
// mountInfoPath); empty when there is none. "/" and swap never count: such a destination
// is the disk under an empty mount point, not the disk the user set it up on.
QString unmountedFstabMountPoint(const QString &path, const QString &fstabPath = QStringLiteral("/etc/fstab"),
                                 const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"));

// Why a destination that exists is still not the drive its set was copied to; empty when
// it is. remembered is the identity at the set's last complete copy (unknown: not compared).
QString destinationDriveMismatch(const QString &folder, const FileSystemIdentity &remembered,
                                 const FileSystemIdentity &current, const QString &unmountedMountPoint);
