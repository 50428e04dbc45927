/*
 * Sorts the file system that holds a folder into FAT, exFAT, NTFS or Other. volumeKindOf decides
 * by the statfs type alone, except for a FUSE mount. There kindBehindFuse finds the folder's
 * device in /proc/self/mountinfo, then tries the driver's subtype name, the first 512 bytes of the
 * mount's source, and udev's record of the source's block device, in that order. Any step that
 * fails or finds nothing known ends in Other.
 */
#include "volumekind.h"

#include "nativepaths.h"

#include <QFile>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace {

constexpr qint64 NtfsMagic = 0x5346544e;
constexpr qint64 Ntfs3Magic = 0x7366746e;

// The mount of device (major, minor) as /proc/self/mountinfo shows it: the file system
// type and the source.
bool mountOf(quint32 major, quint32 minor, QByteArray &type, QByteArray &source)
{
    QFile mountinfo(QStringLiteral("/proc/self/mountinfo"));
    if (!mountinfo.open(QIODevice::ReadOnly))
        return false;
    // The key as mountinfo's third field writes it: major 8 and minor 17 give "8:17".
    const QByteArray device = QByteArray::number(major) + ':' + QByteArray::number(minor);
    for (const QByteArray &line : mountinfo.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The optional fields vary in number, so type and source are read after the "-" separator:
        // "36 25 0:52 / /media/usb rw shared:1 - fuseblk /dev/sdb1 rw" gives fuseblk and
        // /dev/sdb1. The first line for the device wins.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 3 || fields.at(2) != device || dash < 0 || dash + 2 >= fields.size())
            continue;
        type = fields.at(dash + 1);
        source = fields.at(dash + 2);
        return true;
    }
    return false;
}

VolumeKind kindOfName(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    if (lower == "exfat")
        return VolumeKind::Exfat;
    if (lower == "vfat" || lower == "msdos" || lower == "fat" || lower == "fusefat")
        return VolumeKind::Fat;
    if (lower.startsWith("ntfs"))
        return VolumeKind::Ntfs;
    return VolumeKind::Other;
}

// The kind written in a volume's boot sector.
VolumeKind kindOfBootSector(const QByteArray &sector)
{
    // The name at byte 3 is eight bytes padded with spaces; FAT's type label sits at 54 (FAT12/16)
    // or 82 (FAT32), so 90 bytes cover every field read.
    if (sector.size() < 90)
        return VolumeKind::Other;
    if (sector.mid(3, 8) == "EXFAT   ")
        return VolumeKind::Exfat;
    if (sector.mid(3, 8) == "NTFS    ")
        return VolumeKind::Ntfs;
    if (sector.mid(54, 3) == "FAT" || sector.mid(82, 5) == "FAT32")
        return VolumeKind::Fat;
    return VolumeKind::Other;
}

// The kind of the volume behind a FUSE mount.
VolumeKind kindBehindFuse(quint32 major, quint32 minor)
{
    QByteArray type;
    QByteArray source;
    if (!mountOf(major, minor, type, source))
        return VolumeKind::Other;
    // A mount typed "fuse.exfat" names its driver and gives Exfat; "fuseblk" has no subtype and
    // goes on to the volume.
    if (type.startsWith("fuse.")) {
        if (const VolumeKind kind = kindOfName(type.mid(5)); kind != VolumeKind::Other)
            return kind;
    }
    QFile volume(pathFromNative(source));
    if (volume.open(QIODevice::ReadOnly)) {
        if (const VolumeKind kind = kindOfBootSector(volume.read(512)); kind != VolumeKind::Other)
            return kind;
    }
    // udev files its records under the source's own device numbers, so only a source that is a
    // block device can be looked up.
    struct stat st;
    if (::stat(source.constData(), &st) != 0 || !S_ISBLK(st.st_mode))
        return VolumeKind::Other;
    QFile udev(QStringLiteral("/run/udev/data/b%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev)));
    if (!udev.open(QIODevice::ReadOnly))
        return VolumeKind::Other;
    for (const QByteArray &line : udev.readAll().split('\n')) {
        // The prefix is 13 bytes: "E:ID_FS_TYPE=vfat" gives Fat.
        if (line.startsWith("E:ID_FS_TYPE="))
            return kindOfName(line.mid(13));
    }
    return VolumeKind::Other;
}

} // namespace

bool ignoresCaseByKind(VolumeKind kind)
{
    return kind == VolumeKind::Fat || kind == VolumeKind::Exfat;
}

VolumeKind volumeKindOf(const QString &folder)
{
    const QByteArray path = nativePath(folder);
    struct statfs fs;
    // A failed statfs becomes type 0 and so falls to Other.
    switch (::statfs(path.constData(), &fs) == 0 ? qint64(fs.f_type) : 0) {
    case MSDOS_SUPER_MAGIC: return VolumeKind::Fat;
    case EXFAT_SUPER_MAGIC: return VolumeKind::Exfat;
    case NtfsMagic:
    case Ntfs3Magic: return VolumeKind::Ntfs;
    case FUSE_SUPER_MAGIC: break;
    default: return VolumeKind::Other;
    }
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return VolumeKind::Other;
    return kindBehindFuse(major(st.st_dev), minor(st.st_dev));
}

bool refusesWindowsNames(const QString &folder)
{
    return ignoresCaseByKind(volumeKindOf(folder));
}
