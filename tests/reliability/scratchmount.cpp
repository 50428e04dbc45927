/*
 * Mounts throwaway file systems for the tests: private tmpfs folders laid over real paths, and
 * disk images of several types in a temporary folder, mounted through a loop device or through
 * FUSE. The mounts first pass through keepMountsPrivate, which gives the process its own mount
 * namespace, so nothing mounted here shows up on the machine. ScratchMount records the image path,
 * type and options when it mounts, so that unmount, remount and remountAt can redo the mount.
 * External tools run through run, which keeps a failed tool's output in m_error. Two helpers fill
 * a folder's free space or its free inodes to the brim.
 */
#include "scratchmount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>

bool keepMountsPrivate()
{
    // Done once per process and cached: unshare gives the process a new mount namespace, and
    // making / recursively private stops mounts from propagating back. The result is false if
    // either step fails, as it does without root.
    static const bool isPrivate =
        ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return isPrivate;
}

PrivateFolder::PrivateFolder(const QString &folder, const char *options, unsigned long flags)
    : m_folder(QFile::encodeName(folder))
{
    QDir().mkpath(folder);
    // Mounted only when the namespace is private; MS_NOSUID and MS_NODEV are always added to the
    // caller's flags, such as MS_RDONLY.
    m_mounted = keepMountsPrivate() && ::mount("folvex-test", m_folder.constData(), "tmpfs",
                                               MS_NOSUID | MS_NODEV | flags, options) == 0;
}

PrivateFolder::~PrivateFolder()
{
    // A detaching unmount, so that a file still open in the folder does not keep it mounted.
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

namespace {

QString homeOfThisUser()
{
    const passwd *user = ::getpwuid(::geteuid());
    // Empty when the user or its home is unknown; whyNot reports that case.
    return user && user->pw_dir ? QFile::decodeName(user->pw_dir) : QString();
}

} // namespace

// Lays three tmpfs folders: an empty one over /run/user, one owned by uid 65534 with mode 0700 at
// the per-user name in /tmp, and a read-only one over the home's .cache.
NoRuntimeFolder::NoRuntimeFolder()
    : m_runUser(QStringLiteral("/run/user"), "mode=0755"),
      m_squatted(QStringLiteral("/tmp/folvex-") + QString::number(::geteuid()), "mode=0700,uid=65534"),
      m_readOnlyCache(homeOfThisUser() + QStringLiteral("/.cache"), "mode=0755", MS_RDONLY)
{}

// An empty text means the folders can be laid. Call it before constructing, since the constructor
// reports nothing.
QString NoRuntimeFolder::whyNot()
{
    if (::geteuid() != 0)
        return QStringLiteral(
            "needs root to lay private folders over /run/user, /tmp and the home (CI runs as root)");
    if (!QFileInfo(QStringLiteral("/run/user")).isDir())
        return QStringLiteral("this system has no /run/user");
    if (homeOfThisUser().isEmpty())
        return QStringLiteral("this user has no home folder");
    return QString();
}

bool NoRuntimeFolder::ready() const
{
    // False if any one of the three mounts failed.
    return m_runUser.mounted() && m_squatted.mounted() && m_readOnlyCache.mounted();
}

ScratchMount::ScratchMount() : m_mountPoint(m_dir.path() + QStringLiteral("/mnt"))
{
    // Makes the namespace private before any mount, so even a failed test leaves no mount on the
    // machine.
    keepMountsPrivate();
    QDir().mkpath(m_mountPoint);
}

ScratchMount::~ScratchMount()
{
    // A lazy unmount as a last resort, so that a file still open never leaves the mount
    // behind on the machine.
    if (m_mounted && !unmount())
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

bool ScratchMount::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Fails on a 60-second timeout, a crash or a nonzero exit; the output read then carries the
    // tool's message, merged from stdout and stderr.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                  QString::fromLocal8Bit(process.readAll()) + process.errorString();
        return false;
    }
    // Output is handed back only on success; dumpe2fs and losetup callers read it.
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return true;
}

bool ScratchMount::mountTmpfs(const QString &options)
{
    m_mounted =
        run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      options, QStringLiteral("scratch"), m_mountPoint});
    return m_mounted;
}

bool ScratchMount::makeImage(const QString &folder, int sizeMiB, const QStringList &mkfs)
{
    m_image = folder + QStringLiteral("/scratch.img");
    QFile image(m_image);
    // The shift converts MiB to bytes: 16 gives 16777216.
    if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(sizeMiB) << 20)) {
        m_error = QStringLiteral("cannot make the image ") + m_image;
        return false;
    }
    image.close();
    // The first entry is the program, and the image path is appended as the last argument, for
    // example mkfs.exfat followed by the path of scratch.img.
    return run(mkfs.first(), mkfs.mid(1) + QStringList{m_image});
}

bool ScratchMount::mountExt4(int sizeMiB, const QStringList &mkfsOptions, const QString &options,
                             const QString &imageFolder)
{
    const QStringList mkfs =
        QStringList{QStringLiteral("mkfs.ext4"), QStringLiteral("-q"), QStringLiteral("-F")} + mkfsOptions;
    // The image goes in the scratch folder unless imageFolder names another; type and options are
    // stored so that remount can redo the mount.
    if (!makeImage(imageFolder.isEmpty() ? m_dir.path() : imageFolder, sizeMiB, mkfs))
        return false;
    m_type = QStringLiteral("ext4");
    m_options = options;
    return mountImage();
}

// -m 0 reserves no blocks for root, so every free block of the new file system is listed as free
// and gets punched below.
bool ScratchMount::mountExt4FailingFreeBlocks(int sizeMiB, const QString &imageFolder)
{
    // A long commit interval keeps the journal's own writes out of the way of the test.
    if (!makeImage(imageFolder, sizeMiB,
                   {QStringLiteral("mkfs.ext4"), QStringLiteral("-q"), QStringLiteral("-F"),
                    QStringLiteral("-m"), QStringLiteral("0")}) ||
        !punchFreeBlocks())
        return false;
    m_type = QStringLiteral("ext4");
    m_options = QStringLiteral("commit=300");
    return mountImage();
}

// Turns every block the new file system lists as free into a hole in the image file, so writing
// there later needs fresh space in the folder that holds the image.
bool ScratchMount::punchFreeBlocks()
{
    QString layout;
    if (!run(QStringLiteral("dumpe2fs"), {m_image}, &layout))
        return false;
    static const QRegularExpression blockSize(QStringLiteral("^Block size:\\s+(\\d+)$"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression freeRanges(QStringLiteral("^\\s+Free blocks: (\\S.*)$"),
                                               QRegularExpression::MultilineOption);
    // The block size in bytes from dumpe2fs, such as 1024 or 4096; it is 0 when the line is
    // missing, which stops everything below.
    const qint64 size = blockSize.match(layout).captured(1).toLongLong();
    const int fd = ::open(QFile::encodeName(m_image).constData(), O_RDWR | O_CLOEXEC);
    // mkfs leaves much of what it wrote as holes (zeroes it never stored): all is stored first.
    bool done = size > 0 && fd >= 0 && ::fallocate(fd, 0, 0, QFileInfo(m_image).size()) == 0;
    for (auto ranges = freeRanges.globalMatch(layout); done && ranges.hasNext();) {
        // Each group's line lists ranges like "1025-2047, 3000"; a lone number is a one-block
        // range.
        for (const QString &range : ranges.next().captured(1).split(QStringLiteral(", "))) {
            const qint64 first = range.section(QLatin1Char('-'), 0, 0).toLongLong();
            const qint64 last =
                range.contains(QLatin1Char('-')) ? range.section(QLatin1Char('-'), 1).toLongLong() : first;
            // Block numbers become byte offsets: with 4096-byte blocks, "10-12" punches 12288
            // bytes at offset 40960. KEEP_SIZE leaves the image's length as it is.
            done = done && ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, first * size,
                                       (last - first + 1) * size) == 0;
        }
    }
    if (fd >= 0)
        ::close(fd);
    if (!done)
        m_error = QStringLiteral("cannot make the free blocks of %1 holes").arg(m_image);
    return done;
}

bool ScratchMount::mountExfat(int sizeMiB)
{
    if (!makeImage(m_dir.path(), sizeMiB, {QStringLiteral("mkfs.exfat")}))
        return false;
    m_type = QStringLiteral("exfat-fuse");
    return mountImage();
}

bool ScratchMount::mountFat(int sizeMiB)
{
    if (!makeImage(m_dir.path(), sizeMiB, {QStringLiteral("mkfs.fat")}))
        return false;
    m_type = QStringLiteral("fusefat");
    m_mounted =
        run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), m_image, m_mountPoint});
    return m_mounted;
}

bool ScratchMount::mountBindfs()
{
    // Mirrors a plain folder in the scratch area and makes no image.
    const QString below = m_dir.path() + QStringLiteral("/below");
    if (!QDir().mkpath(below)) {
        m_error = QStringLiteral("cannot make ") + below;
        return false;
    }
    m_type = QStringLiteral("bindfs");
    m_mounted = run(QStringLiteral("bindfs"), {below, m_mountPoint});
    return m_mounted;
}

bool ScratchMount::mountNtfs(int sizeMiB, const QString &driver, const QString &options)
{
    if (!makeImage(
            m_dir.path(), sizeMiB,
            {QStringLiteral("mkfs.ntfs"), QStringLiteral("-q"), QStringLiteral("-Q"), QStringLiteral("-F")}))
        return false;
    // The driver name becomes the mount type, and options such as ignore_case are passed after
    // loop.
    m_type = driver;
    m_options = options;
    return mountImage();
}

bool ScratchMount::mountImageOfType(const QString &type, int sizeMiB)
{
    // The mkfs program is named after type; xfs, for example, gives mkfs.xfs.
    if (!makeImage(m_dir.path(), sizeMiB,
                   {QStringLiteral("mkfs.") + type, QStringLiteral("-q"), QStringLiteral("-f")}))
        return false;
    m_type = type;
    return mountImage();
}

bool ScratchMount::mountFusefat(int sizeMiB)
{
    if (!makeImage(m_dir.path(), sizeMiB, {QStringLiteral("mkfs.fat")}))
        return false;
    m_type = QStringLiteral("fusefat");
    return mountImage();
}

bool ScratchMount::mountImage()
{
    // fusefat has no mount helper; it mounts the image itself, writable with "rw+".
    if (m_type == QStringLiteral("fusefat")) {
        m_mounted = run(m_type, {QStringLiteral("-o"), QStringLiteral("rw+"), m_image, m_mountPoint});
        return m_mounted;
    }
    // With m_options "commit=300" this gives "loop,commit=300"; with no options it is just "loop".
    QString options = QStringLiteral("loop");
    if (!m_options.isEmpty())
        options += QLatin1Char(',') + m_options;
    m_mounted = run(QStringLiteral("mount"),
                    {QStringLiteral("-t"), m_type, QStringLiteral("-o"), options, m_image, m_mountPoint});
    return m_mounted;
}

bool ScratchMount::unmount()
{
    if (!m_mounted)
        return true;
    // A failed umount leaves m_mounted true, so the destructor can still detach lazily.
    m_mounted = !run(QStringLiteral("umount"), {m_mountPoint});
    return !m_mounted;
}

bool ScratchMount::remountAt(const QString &mountPoint)
{
    // Needs an image attached through a loop device, which fusefat does not use.
    if (m_image.isEmpty() || m_type == QStringLiteral("fusefat"))
        return false;
    // Looked for while the first loop device still holds the image, a free one is another.
    QString device;
    if (!run(QStringLiteral("losetup"), {QStringLiteral("--find")}, &device) || !unmount())
        return false;
    // cleanPath drops a trailing slash and doubled slashes from the new mount point.
    m_mountPoint = QDir::cleanPath(mountPoint);
    QDir().mkpath(m_mountPoint);
    // Attached by mount, the device lets go of the image when it is unmounted.
    QString options = QStringLiteral("loop=") + device.trimmed();
    if (!m_options.isEmpty())
        options += QLatin1Char(',') + m_options;
    m_mounted = run(QStringLiteral("mount"),
                    {QStringLiteral("-t"), m_type, QStringLiteral("-o"), options, m_image, m_mountPoint});
    return m_mounted;
}

bool ScratchMount::remount()
{
    // Unmounts and mounts the same image at the same point with the stored type and options;
    // fusefat is handled by its own branch in mountImage.
    return !m_image.isEmpty() && unmount() && mountImage();
}

void fillFreeSpace(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder) + "/filler-space";
    // Appends to one fixed name, so a second call adds to the same filler file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot make %s", path.constData());
    const QByteArray chunk(1 << 20, 'f');
    // Halving the chunk after each refusal fills the last partial blocks too.
    for (qsizetype size = chunk.size(); size > 0;) {
        const ssize_t written = ::write(fd, chunk.constData(), std::size_t(size));
        // An interrupted write is retried at the same size.
        if (written < 0 && errno == EINTR)
            continue;
        // Any shorter write, a failed one included, halves the size: 1 MiB, 512 KiB and so on down
        // to 1 byte, after which 0 ends the loop.
        if (written < size)
            size /= 2;
    }
    ::close(fd);
}

int fillFreeInodes(const QString &folder)
{
    const QByteArray prefix = QFile::encodeName(folder) + "/filler-inode-";
    int made = 0;
    for (;; ++made) {
        const QByteArray path = prefix + QByteArray::number(made);
        // O_EXCL makes each open create a new file; the first failure of any kind ends the loop,
        // and made is then the number of files created.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return made;
        ::close(fd);
    }
}
