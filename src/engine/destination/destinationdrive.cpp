#include "destinationdrive.h"

#include "mountorigin.h"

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
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

QString cleanPath(const QString &path)
{
    return QDir::cleanPath(path);
}

// A device node's name is no mark of a drive: the kernel hands out sdb, sdc, loop0, loop1
// in the order the drives come.
bool namesDrive(const QString &source)
{
    return !source.isEmpty() && !source.startsWith(QLatin1String("/dev/"));
}

// "what then, what now", for one thing in which two identities differ.
QString thenAndNow(const QString &what, const QString &then, const QString &now)
{
    return QStringLiteral("%1%2 then, %3 now").arg(what, then, now);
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
    if (::stat(name.constData(), &st) != 0 || ::statfs(name.constData(), &fs) != 0)
        return identity;
    identity.device = QStringLiteral("%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));
    int words[2];
    static_assert(sizeof words == sizeof fs.f_fsid);
    std::memcpy(words, &fs.f_fsid, sizeof words);
    if (words[0] != 0 || words[1] != 0)
        identity.fsid = QStringLiteral("%1:%2")
                            .arg(quint32(words[0]), 8, 16, QLatin1Char('0'))
                            .arg(quint32(words[1]), 8, 16, QLatin1Char('0'));
    // The mount that holds the folder, of those whose mount point lies above it: one of the
    // folder's device first (a mount over a parent folder hides the mounts below it), then
    // the deepest, then the last mounted. None may have that device: a btrfs subvolume has a
    // device number of its own.
    const QString path = cleanPath(QFileInfo(folder).canonicalFilePath());
    const Mount *holder = nullptr;
    const QList<Mount> mounts = readMountInfo(mountInfoPath);
    for (const Mount &mount : mounts) {
        if (!liesUnder(path, mount.mountPoint))
            continue;
        const bool own = mount.device == identity.device;
        const bool holderOwn = holder && holder->device == identity.device;
        if (!holder || (own && !holderOwn) ||
            (own == holderOwn && mount.mountPoint.size() >= holder->mountPoint.size()))
            holder = &mount;
    }
    if (holder) {
        identity.mountPoint = holder->mountPoint;
        identity.type = holder->type;
        const MountOrigin origin = originOfMount(holder->source, holder->type, holder->mountPoint);
        identity.source = origin.source;
        identity.uuid = origin.uuid;
    }
    return identity;
}

QString fileSystemDifference(const FileSystemIdentity &then, const FileSystemIdentity &now)
{
    // A UUID is read from the file system itself: the same one is the same drive, on
    // whichever device it is mounted now; another is another drive, or the same reformatted.
    if (!then.uuid.isEmpty() && !now.uuid.isEmpty())
        return then.uuid.compare(now.uuid, Qt::CaseInsensitive) == 0
                   ? QString()
                   : thenAndNow(QStringLiteral("UUID "), then.uuid, now.uuid);
    // Without two UUIDs only what stays the same over a remount is compared; device
    // numbers and statfs ids do not, so they never tell a difference.
    QStringList differences;
    if (!then.mountPoint.isEmpty() && !now.mountPoint.isEmpty() && then.mountPoint != now.mountPoint)
        differences.append(thenAndNow(QStringLiteral("mounted at "), then.mountPoint, now.mountPoint));
    if (!then.type.isEmpty() && !now.type.isEmpty() && then.type != now.type)
        differences.append(thenAndNow(QString(), then.type, now.type));
    // Where one side has a UUID its source was resolved to an image and the other's maybe
    // not, so sources are compared only between two file systems that carry none.
    if (then.uuid.isEmpty() && now.uuid.isEmpty() && namesDrive(then.source) && namesDrive(now.source) &&
        then.source != now.source)
        differences.append(thenAndNow(QStringLiteral("mounted from "), then.source, now.source));
    return differences.join(QStringLiteral("; "));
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
        const QByteArray line = raw.simplified();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields[2] == "swap")
            continue;
        const QString mountPoint = cleanPath(unescapeMountField(fields[1]));
        if (!mountPoint.startsWith(QLatin1Char('/')) || mountPoint == QLatin1String("/"))
            continue;
        // The deepest such mount point decides: a mounted one inside an unmounted one is not
        // reached without the outer one anyway.
        if (liesUnder(destination, mountPoint) && mountPoint.size() > found.size())
            found = mountPoint;
    }
    return found.isEmpty() || mounted.contains(found) ? QString() : found;
}

QString destinationDriveMismatch(const QString &folder, const FileSystemIdentity &remembered,
                                 const FileSystemIdentity &current, const QString &unmountedMountPoint)
{
    if (!unmountedMountPoint.isEmpty())
        return QStringLiteral("The disk of %1 is not mounted at %2").arg(folder, unmountedMountPoint);
    if (!remembered.isKnown() || !current.isKnown())
        return QString();
    const QString difference = fileSystemDifference(remembered, current);
    if (difference.isEmpty())
        return QString();
    return QStringLiteral("%1 lies on another file system than at its last complete copy (%2)")
        .arg(folder, difference);
}
