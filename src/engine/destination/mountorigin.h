#pragma once

#include <QString>

// What a mount was made from, told by what stays the same when the same drive is mounted
// again: not the loop device or device number it got this time, but the image behind it,
// and the UUID its file system carries.
struct MountOrigin {
    // The image file behind a loop device or behind a FUSE driver that names none in the
    // mount table (fusefat says only "fusefat"); else the source as the mount table gives
    // it: a device node, a share such as "host:/export", "tmpfs".
    QString source;
    // The UUID read from the file system itself (FAT and exFAT: the volume serial, NTFS: its
    // serial number); where the device cannot be read, the one udev gave it in
    // /dev/disk/by-uuid. Empty for file systems that carry none (tmpfs, shares) and where
    // nothing can be read.
    QString uuid;
};

// source and type as in a line of /proc/self/mountinfo, mountPoint where it is mounted.
MountOrigin originOfMount(const QString &source, const QString &type, const QString &mountPoint);

// The UUID that the file-system image or block device at path carries; empty when it
// carries none or cannot be read.
QString fileSystemUuidAt(const QString &path);
