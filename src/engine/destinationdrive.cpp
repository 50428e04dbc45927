/*
 * Identifies the file system that holds a destination folder and says why it is not the drive
 * remembered for a set. fileSystemIdentityOf joins the folder's stat device numbers and statfs id
 * with the deepest mountinfo entry of that device holding the folder, and the by-uuid name of that
 * entry's source. unmountedFstabMountPoint checks fstab's mount points against mountinfo's.
 * destinationDriveMismatch turns both results into one message, an unmounted mount point first.
 * The mountinfo and fstab parsers share the octal unescaping and the prefix test of liesUnder.
 */
#include "destinationdrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstring>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace {

// Mount tables write a space, a tab, a line break and a backslash as octal escapes.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash counts as an escape only when three octal digits follow: "a\040b" becomes "a
        // b"; otherwise it is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

struct Mount {
    QString device; // "major:minor"
    QString mountPoint;
    QString type;
    QString source;
};

QList<Mount> readMountInfo(const QString &path)
{
    QList<Mount> mounts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return mounts;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        // A line needs the six fixed fields before the "-" (ID, parent, device, root, mount point,
        // options) and the type and source after it; shorter lines, such as the empty one after
        // the last line break, are skipped.
        if (fields.size() < 5 || dash < 6 || dash + 2 >= fields.size())
            continue;
        mounts.append({QString::fromLatin1(fields[2]), unescapeMountField(fields[4]),
                       QString::fromLatin1(fields[dash + 1]), unescapeMountField(fields[dash + 2])});
    }
    return mounts;
}

bool liesUnder(const QString &path, const QString &mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The separator keeps /mnt/usb2 from lying under /mnt/usb.
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

QString cleanPath(const QString &path)
{
    return QDir::cleanPath(path);
}

// The UUID under which /dev/disk/by-uuid names the device source.
QString uuidOfDevice(const QString &source)
{
    if (!source.startsWith(QLatin1String("/dev/")))
        return QString();
    // Resolves a link such as a by-label name to the device it points at; empty where the source
    // does not exist, and then no UUID matches.
    const QString device = QFileInfo(source).canonicalFilePath();
    const QDir byUuid(QStringLiteral("/dev/disk/by-uuid"));
    // Each entry's name is a UUID and the entry points at a device; the first one that resolves to
    // the same device gives its name.
    for (const QFileInfo &link : byUuid.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (!device.isEmpty() && link.canonicalFilePath() == device)
            return link.fileName();
    return QString();
}

// How a person tells the file system: where it was mounted, and from what.
QString describe(const FileSystemIdentity &identity)
{
    QString text =
        identity.mountPoint.isEmpty() ? QStringLiteral("device ") + identity.device : identity.mountPoint;
    if (!identity.uuid.isEmpty())
        text += QStringLiteral(", UUID ") + identity.uuid;
    else if (!identity.type.isEmpty())
        text += QStringLiteral(", ") + identity.type;
    return text;
}

} // namespace

FileSystemIdentity fileSystemIdentityOf(const QString &folder, const QString &mountInfoPath)
{
    FileSystemIdentity identity;
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {
    };
    struct statfs fs {
    };
    // Either call failing leaves every field empty.
    if (::stat(name.constData(), &st) != 0 || ::statfs(name.constData(), &fs) != 0)
        return identity;
    identity.device = QStringLiteral("%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));
    // f_fsid is copied out as two ints and written as eight hex digits each: words 1 and 2 give
    // "00000001:00000002". Two zero words leave fsid empty.
    int words[2];
    static_assert(sizeof words == sizeof fs.f_fsid);
    std::memcpy(words, &fs.f_fsid, sizeof words);
    if (words[0] != 0 || words[1] != 0)
        identity.fsid = QStringLiteral("%1:%2")
                            .arg(quint32(words[0]), 8, 16, QLatin1Char('0'))
                            .arg(quint32(words[1]), 8, 16, QLatin1Char('0'));
    // The mount of that device whose mount point holds the folder most closely.
    const QString path = cleanPath(QFileInfo(folder).canonicalFilePath());
    const Mount *best = nullptr;
    const QList<Mount> mounts = readMountInfo(mountInfoPath);
    // Of several mounts of the same device, the longest mount point that holds the folder wins:
    // /mnt/data over /mnt for /mnt/data/sets.
    for (const Mount &mount : mounts)
        if (mount.device == identity.device && liesUnder(path, mount.mountPoint) &&
            (!best || mount.mountPoint.size() > best->mountPoint.size()))
            best = &mount;
    if (best) {
        identity.mountPoint = best->mountPoint;
        identity.type = best->type;
        identity.uuid = uuidOfDevice(best->source);
    }
    return identity;
}

QString unmountedFstabMountPoint(const QString &path, const QString &fstabPath, const QString &mountInfoPath)
{
    QFile fstab(fstabPath);
    if (!fstab.open(QIODevice::ReadOnly))
        return QString();
    QStringList mounted;
    for (const Mount &mount : readMountInfo(mountInfoPath))
        mounted.append(cleanPath(mount.mountPoint));
    const QString destination = cleanPath(path);
    QString found;
    for (const QByteArray &raw : fstab.readAll().split('\n')) {
        // simplified turns tabs and runs of spaces into single spaces, so the split gives fstab's
        // fields: source, mount point, type.
        const QByteArray line = raw.simplified();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields[2] == "swap")
            continue;
        const QString mountPoint = cleanPath(unescapeMountField(fields[1]));
        // Skips entries whose mount point is no absolute path (such as "none") and the root.
        if (!mountPoint.startsWith(QLatin1Char('/')) || mountPoint == QLatin1String("/"))
            continue;
        // The deepest such mount point decides: a mounted one inside an unmounted one is not
        // reached without the outer one anyway.
        if (liesUnder(destination, mountPoint) && mountPoint.size() > found.size())
            found = mountPoint;
    }
    // The deepest mount point holding the destination is reported only while it is absent from
    // mountinfo: fstab's /mnt/backup, not mounted, gives "/mnt/backup" for /mnt/backup/sets.
    return found.isEmpty() || mounted.contains(found) ? QString() : found;
}

QString destinationDriveMismatch(const QString &folder, const FileSystemIdentity &remembered,
                                 const FileSystemIdentity &current, const QString &unmountedMountPoint)
{
    // An unmounted mount point is reported first; the identities are compared only when both are
    // known.
    if (!unmountedMountPoint.isEmpty())
        return QStringLiteral("The disk of %1 is not mounted at %2").arg(folder, unmountedMountPoint);
    if (remembered.isKnown() && current.isKnown() && !remembered.sameAs(current))
        return QStringLiteral(
                   "%1 lies on another file system than at its last complete copy (%2 then, %3 now)")
            .arg(folder, describe(remembered), describe(current));
    return QString();
}
