#include "mountorigin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <blkid.h>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only images and block devices carry a file system that can be read; a folder (bindfs),
// a character device or a name that is no path carry none.
bool isImageOrDevice(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

QString linkTarget(const QString &link)
{
    char target[PATH_MAX];
    const ssize_t size = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    return size > 0 && size < ssize_t(sizeof target) ? QFile::decodeName(QByteArray(target, size))
                                                     : QString();
}

// The file a loop device reads from, as the kernel names it; empty for any other device.
QString backingFileOfLoop(const QString &device)
{
    const QString name = QFileInfo(device).fileName();
    if (!device.startsWith(QLatin1String("/dev/")) || !name.startsWith(QLatin1String("loop")))
        return QString();
    QFile file(QStringLiteral("/sys/block/%1/loop/backing_file").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray path = file.readAll();
    if (path.endsWith('\n'))
        path.chop(1);
    return QFile::decodeName(path);
}

// The UUID under which udev's /dev/disk/by-uuid names device: the one way to learn it when
// the device cannot be read (a user who is not in the disk group).
QString uuidUdevGave(const QString &device)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return QString();
    const QDir byUuid(QStringLiteral("/dev/disk/by-uuid"));
    for (const QFileInfo &link : byUuid.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (link.canonicalFilePath() == device)
            return link.fileName();
    return QString();
}

QStringList commandLineOf(const QString &process)
{
    QFile file(process + QStringLiteral("/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList arguments;
    for (const QByteArray &argument : file.readAll().split('\0'))
        arguments.append(QFile::decodeName(argument));
    if (!arguments.isEmpty() && arguments.last().isEmpty())
        arguments.removeLast();
    return arguments;
}

// Whether a FUSE driver's command line mounts at mountPoint: its last operand (what is
// neither an option nor the value of -o) names it. The driver has left the folder it was
// started in, so a relative operand is matched by its last name alone.
bool mountsAt(const QStringList &arguments, const QString &mountPoint)
{
    QString last;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-o"))
            ++i;
        else if (!arguments[i].startsWith(QLatin1Char('-')))
            last = QDir::cleanPath(arguments[i]);
    }
    if (last.isEmpty())
        return false;
    if (last.startsWith(QLatin1Char('/')))
        return last == mountPoint || QFileInfo(last).canonicalFilePath() == mountPoint;
    return QFileInfo(last).fileName() == QFileInfo(mountPoint).fileName();
}

// Whether process holds its file descriptor fd open for reading: a driver reads its image,
// while a log it was handed by whoever started it is only written.
bool heldForReading(const QString &process, const QString &fd)
{
    QFile info(QStringLiteral("%1/fdinfo/%2").arg(process, fd));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : info.readAll().split('\n'))
        if (line.startsWith("flags:"))
            return (line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE) != O_WRONLY;
    return false;
}

// The image or block device that process holds open to read; of several, the one that
// carries a file system. Empty when that does not single one out.
QString imageHeldBy(const QString &process)
{
    const QString fds = process + QStringLiteral("/fd");
    QStringList held;
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (const QString link = fds + QLatin1Char('/') + fd;
            isImageOrDevice(link) && heldForReading(process, fd))
            held.append(link);
    if (held.size() > 1)
        held.removeIf([](const QString &link) { return fileSystemUuidAt(link).isEmpty(); });
    return held.size() == 1 ? linkTarget(held.first()) : QString();
}

// The image that the FUSE driver mounted at mountPoint serves, for drivers that name none
// in the mount table (fusefat's source is only "fusefat"): the driver is the one process of
// that program whose command line mounts there, and the image the one file it holds open.
QString imageServedByFuseDriver(const QString &source, const QString &type, const QString &mountPoint)
{
    const QString subtype = type.section(QLatin1Char('.'), 1);
    QString image;
    int drivers = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit())
            continue;
        const QString process = QStringLiteral("/proc/") + pid;
        const QStringList arguments = commandLineOf(process);
        if (arguments.isEmpty())
            continue;
        const QString program = QFileInfo(arguments.first()).fileName();
        if ((program != subtype && program != source) || !mountsAt(arguments, mountPoint))
            continue;
        ++drivers;
        image = imageHeldBy(process);
    }
    // Two drivers that both seem to mount there cannot be told apart.
    return drivers == 1 ? image : QString();
}

bool isFuse(const QString &type)
{
    return type == QLatin1String("fuse") || type == QLatin1String("fuseblk") ||
           type.startsWith(QLatin1String("fuse."));
}

} // namespace

QString fileSystemUuidAt(const QString &path)
{
    if (!isImageOrDevice(path))
        return QString();
    const blkid_probe probe = blkid_new_probe_from_filename(QFile::encodeName(path).constData());
    if (!probe)
        return QString();
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
    QString uuid;
    const char *value = nullptr;
    // A safe probe gives nothing where two file systems' signatures are found: then neither
    // can be trusted to be the one mounted.
    if (blkid_do_safeprobe(probe) == 0 && blkid_probe_lookup_value(probe, "UUID", &value, nullptr) == 0 &&
        value)
        uuid = QString::fromUtf8(value);
    blkid_free_probe(probe);
    return uuid;
}

MountOrigin originOfMount(const QString &source, const QString &type, const QString &mountPoint)
{
    MountOrigin origin{source, QString()};
    const QString named = !source.startsWith(QLatin1Char('/')) && isFuse(type)
                              ? imageServedByFuseDriver(source, type, mountPoint)
                              : source;
    if (named.isEmpty() || !isImageOrDevice(named))
        return origin;
    const QString path = QFileInfo(named).canonicalFilePath();
    const QString backing = backingFileOfLoop(path);
    origin.source = backing.isEmpty() ? path : backing;
    // A loop device that only root may read often has an image its user may.
    for (const QString &readable : {path, backing})
        if (origin.uuid.isEmpty())
            origin.uuid = fileSystemUuidAt(readable);
    if (origin.uuid.isEmpty())
        origin.uuid = uuidUdevGave(path);
    return origin;
}
