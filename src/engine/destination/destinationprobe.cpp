#include "destinationprobe.h"

#include "copiertemporaries.h"
#include "nativepaths.h"

#include <QFile>
#include <QSet>

#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr qint64 Second = 1000000000;
// 2023-05-06 07:08:09.123456789 UTC: an odd second and a fraction that no coarser step
// divides, so that the time read back shows the step it was kept to.
constexpr qint64 FineProbeSeconds = 1683356889;
constexpr long FineProbeNanoseconds = 123456789;
// Times far outside what any file system keeps, two on each side: where both come back as
// the same time, the file system clamps to it. (Years 1000 and 1500, 3000 and 5000.)
constexpr std::array<qint64, 2> FarBefore{-30610224000, -14831769600};
constexpr std::array<qint64, 2> FarAfter{32503680000, 95617584000};
// ext2, ext3 and ext4 with 128-byte inodes keep whole seconds in 32 bits.
constexpr qint64 SmallInodeEarliest = -2147483648LL;
constexpr qint64 SmallInodeLatest = 2147483647LL;
// A driver that clamps to the start of 1980 in some time zone keeps nothing before this.
constexpr qint64 Before1980AnywhereSeconds = 315446400; // 1979-12-31 00:00 UTC

// The steps in which file systems keep times, coarsest first: FAT, whole seconds (ext3,
// ext4 with small inodes, exfat-fuse), exFAT, milliseconds, microseconds (some network
// file systems), NTFS and SMB, and the nanosecond.
constexpr std::array<qint64, 7> Steps{2 * Second, Second, 10000000, 1000000, 1000, 100, 1};

qint64 totalNs(const struct statx_timestamp &t)
{
    return qint64(t.tv_sec) * Second + t.tv_nsec;
}

bool statAt(int folder, const char *name, struct statx &st)
{
    return ::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &st) == 0;
}

// name with the letter case of each ASCII letter turned over; empty when it has none.
QByteArray otherCase(const QByteArray &name)
{
    QByteArray turned = name;
    bool changed = false;
    for (char &c : turned) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
            changed = true;
        } else if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
            changed = true;
        }
    }
    return changed ? turned : QByteArray();
}

// Whether the file system finds the entry name of folder under its other letter case, a
// name that no entry of its own has: true or false when that tells, nothing when name has
// no letters or the lookup failed. (A FUSE driver may give one file other inode numbers
// under two names, so the numbers are not compared.)
std::optional<bool> findsOtherCase(int folder, const QByteArray &name)
{
    const QByteArray turned = otherCase(name);
    struct statx st;
    if (turned.isEmpty())
        return std::nullopt;
    if (statAt(folder, turned.constData(), st))
        return true;
    if (errno == ENOENT)
        return false;
    return std::nullopt;
}

// Letter case told without writing: by an entry the folder holds, else by the folder's
// own name in its parent, else by the kind of file system.
bool ignoresCaseWithoutWriting(const QByteArray &folder)
{
    if (DIR *dir = ::opendir(folder.constData())) {
        QSet<QByteArray> names;
        while (const dirent *entry = ::readdir(dir))
            names.insert(QByteArray(entry->d_name));
        std::optional<bool> answer;
        for (const QByteArray &name : std::as_const(names)) {
            if (!names.contains(otherCase(name)) && (answer = findsOtherCase(::dirfd(dir), name)))
                break;
        }
        ::closedir(dir);
        if (answer)
            return *answer;
    }
    QByteArray path = folder;
    while (path.endsWith('/') && path.size() > 1)
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0) {
        const QByteArray parent = path.left(slash);
        struct statx parentStat;
        struct statx folderStat;
        const int dir = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            std::optional<bool> answer;
            // The folder's own name tells only when its parent is on the same file system.
            if (statAt(dir, ".", parentStat) && statAt(AT_FDCWD, folder.constData(), folderStat) &&
                parentStat.stx_dev_major == folderStat.stx_dev_major &&
                parentStat.stx_dev_minor == folderStat.stx_dev_minor)
                answer = findsOtherCase(dir, path.mid(slash + 1));
            ::close(dir);
            if (answer)
                return *answer;
        }
    }
    return ignoresCaseByKind(volumeKindOf(pathFromNative(folder)));
}

qint64 largestFileOf(VolumeKind kind)
{
    return kind == VolumeKind::Fat ? FatLargestFile : std::numeric_limits<qint64>::max();
}

qint64 typeOf(const QByteArray &folder)
{
    struct statfs fs;
    return ::statfs(folder.constData(), &fs) == 0 ? qint64(fs.f_type) : 0;
}

// The times by type (a FUSE driver of FAT or exFAT as FAT), coarsened to whole seconds
// where the folder's own times (set by the file system from the clock, never copied) hold
// no fraction of a second.
TimeKeeping timesWithoutWriting(const QByteArray &folder, qint64 type)
{
    const bool fuseFat = type == FUSE_SUPER_MAGIC && ignoresCaseByKind(volumeKindOf(pathFromNative(folder)));
    TimeKeeping keeping = timeKeepingOfType(fuseFat ? MSDOS_SUPER_MAGIC : type);
    struct statx st;
    if (keeping.precisionNs < Second && statAt(AT_FDCWD, folder.constData(), st) &&
        st.stx_mtime.tv_nsec == 0 && st.stx_ctime.tv_nsec == 0 && st.stx_atime.tv_nsec == 0) {
        keeping.precisionNs = Second;
        // ext4 keeps whole seconds only in small inodes, and those only in 32 bits.
        if (type == EXT4_SUPER_MAGIC) {
            keeping.earliest = SmallInodeEarliest;
            keeping.latest = SmallInodeLatest;
        }
    }
    return keeping;
}

// Gives the file time and reads back what was kept; nothing when it cannot be set.
std::optional<qint64> keptTime(int fd, qint64 seconds, long nanoseconds)
{
    // Both times, as a copy sets them: bindfs ignores a change that leaves one alone.
    const struct timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
    struct statx st;
    if (::futimens(fd, times) != 0 || ::statx(fd, "", AT_EMPTY_PATH, STATX_MTIME, &st) != 0)
        return std::nullopt;
    return totalNs(st.stx_mtime);
}

// The time the file system clamps the times beyond far to, both given in turn on the
// open file: nothing where it keeps them, or where they do not come back as one time
// between them and the range (a driver that writes another year).
std::optional<qint64> clampedEdge(int fd, const std::array<qint64, 2> &far, qint64 precisionNs)
{
    std::optional<qint64> edge;
    for (const qint64 seconds : far) {
        // In seconds: a time after 2262 is beyond nanoseconds in 64 bits.
        const struct timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
        struct statx st;
        if (::futimens(fd, times) != 0 || ::statx(fd, "", AT_EMPTY_PATH, STATX_MTIME, &st) != 0 ||
            st.stx_mtime.tv_nsec != 0)
            return std::nullopt;
        const qint64 kept = st.stx_mtime.tv_sec;
        const bool keptAsGiven = kept >= seconds - 1 && kept <= seconds + 1 &&
                                 (kept - seconds) * Second < precisionNs &&
                                 (seconds - kept) * Second < precisionNs;
        const bool between = seconds < 0 ? kept > seconds && kept < FineProbeSeconds
                                         : kept < seconds && kept > FineProbeSeconds;
        if (keptAsGiven || !between || (edge && *edge != kept))
            return std::nullopt;
        edge = kept;
    }
    return edge;
}

bool isLocalTimeDriver(qint64 type, VolumeKind kind, const TimeKeeping &times)
{
    // A FUSE driver that keeps whole seconds or coarser serves FAT or exFAT here.
    return ignoresCaseByKind(kind) || (times.earliest && *times.earliest >= Before1980AnywhereSeconds) ||
           type == MSDOS_SUPER_MAGIC || type == EXFAT_SUPER_MAGIC ||
           (type == FUSE_SUPER_MAGIC && times.precisionNs >= Second);
}

// The range measured, and where a side could not be measured, FAT's for a FAT or exFAT
// volume: exfat-fuse shows the time it was given until it is unmounted, then the one it
// clamped to.
void fillRange(TimeKeeping &times, std::optional<qint64> earliest, std::optional<qint64> latest,
               VolumeKind kind)
{
    if (ignoresCaseByKind(kind))
        times = withFatRange(times);
    if (earliest)
        times.earliest = earliest;
    if (latest)
        times.latest = latest;
}

// The traits measured with a temporary file in folder; nothing when it cannot be written.
std::optional<DestinationTraits> measure(const QByteArray &folder, qint64 type)
{
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    QByteArray path;
    int claim = -1;
    const int fd = createCopierTemporary(AT_FDCWD, prefix, path, claim);
    if (fd < 0)
        return std::nullopt;
    DestinationTraits traits;
    const std::optional<qint64> fine = keptTime(fd, FineProbeSeconds, FineProbeNanoseconds);
    if (fine)
        traits.times.precisionNs =
            precisionFromReadBack(FineProbeSeconds * Second + FineProbeNanoseconds, *fine);
    const std::optional<qint64> earliest = clampedEdge(fd, FarBefore, traits.times.precisionNs);
    const std::optional<qint64> latest = clampedEdge(fd, FarAfter, traits.times.precisionNs);
    const int dir = ::open(prefix.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::optional<bool> ignoresCase =
        dir >= 0 ? findsOtherCase(dir, path.mid(path.lastIndexOf('/') + 1)) : std::nullopt;
    if (dir >= 0)
        ::close(dir);
    ::unlink(path.constData());
    ::close(fd);
    if (claim >= 0)
        ::close(claim);
    if (!fine || !ignoresCase)
        return std::nullopt;
    traits.ignoresCase = *ignoresCase;
    const VolumeKind kind = volumeKindOf(pathFromNative(folder));
    fillRange(traits.times, earliest, latest, kind);
    traits.times.localTime = isLocalTimeDriver(type, kind, traits.times);
    traits.largestFile = largestFileOf(kind);
    traits.measured = true;
    return traits;
}

} // namespace

qint64 precisionFromReadBack(qint64 writtenNs, qint64 readNs)
{
    const qint64 apart = writtenNs > readNs ? writtenNs - readNs : readNs - writtenNs;
    for (const qint64 step : Steps) {
        if (readNs % step == 0 && apart < step)
            return step;
    }
    return 0;
}

DestinationTraits learnDestinationTraits(const QString &folder, bool mayWrite)
{
    const QByteArray path = nativePath(folder);
    const qint64 type = typeOf(path);
    if (mayWrite) {
        if (const std::optional<DestinationTraits> measured = measure(path, type))
            return *measured;
    }
    DestinationTraits traits;
    traits.times = timesWithoutWriting(path, type);
    traits.ignoresCase = ignoresCaseWithoutWriting(path);
    traits.largestFile = largestFileOf(volumeKindOf(folder));
    return traits;
}

DestinationTraits DestinationProbes::traitsOf(const QString &folder)
{
    struct statx st;
    if (!statAt(AT_FDCWD, nativePath(folder).constData(), st))
        return learnDestinationTraits(folder, false);
    const quint64 device = (quint64(st.stx_dev_major) << 32) | st.stx_dev_minor;
    if (const auto known = m_byDevice.constFind(device); known != m_byDevice.cend())
        return *known;
    const DestinationTraits traits = learnDestinationTraits(folder, m_mayWrite);
    // A folder that could not be written leaves the question open for the next one.
    if (traits.measured || !m_mayWrite)
        m_byDevice.insert(device, traits);
    return traits;
}
