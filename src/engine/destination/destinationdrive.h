#pragma once

#include "runstate.h"

#include <QString>

// The file system that holds folder (an existing folder): the UUID it carries where its
// device or image can be read (through a loop device or a FUSE driver too), what it was
// mounted from, its type and mount point as mountInfoPath lists them, its device and statfs
// id. Unknown (empty) when folder cannot be looked at.
FileSystemIdentity
fileSystemIdentityOf(const QString &folder,
                     const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"));

// The mount point of fstabPath under which path lies and which is not mounted now (not in
// mountInfoPath); empty when there is none. "/" and swap never count: such a destination
// is the disk under an empty mount point, not the disk the user set it up on.
QString unmountedFstabMountPoint(const QString &path, const QString &fstabPath = QStringLiteral("/etc/fstab"),
                                 const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"));

// What tells the file system then from the one now, as "UUID A then, B now" (parts joined by
// "; "); empty where nothing proves a difference. Two UUIDs decide alone: the same drive on
// another loop device or device number is the same, a reformatted one another. Otherwise
// the mount point, the type and, between two file systems without a UUID, the mount source
// (a device node's name excepted) are compared; device numbers and statfs ids never are.
QString fileSystemDifference(const FileSystemIdentity &then, const FileSystemIdentity &now);

// Why a destination that exists is still not the drive its set was copied to; empty when
// it is. remembered is the identity at the set's last complete copy (unknown: not compared).
QString destinationDriveMismatch(const QString &folder, const FileSystemIdentity &remembered,
                                 const FileSystemIdentity &current, const QString &unmountedMountPoint);
