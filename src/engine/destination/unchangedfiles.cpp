#include "unchangedfiles.h"

#include "filenames.h"
#include "nativepaths.h"
#include "revisionnames.h"
#include "syncdestinations.h"

#include <algorithm>
#include <optional>

#include <ctime>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace {

constexpr qint64 NanosecondsPerSecond = 1000000000;
// The kernel's two NTFS drivers; linux/magic.h names neither.
constexpr qint64 NtfsMagic = 0x5346544e;
constexpr qint64 Ntfs3Magic = 0x7366746e;
// FAT keeps local times from 1980 to 2107. A day's margin at each end covers every time
// zone: a time near either end may not be kept, and so counts as changed.
constexpr qint64 FirstKeptSecond = 315619200; // 1980-01-02 00:00 UTC
constexpr qint64 LastKeptSecond = 4354732800; // 2107-12-31 00:00 UTC
// No file system keeps times more coarsely than this.
constexpr qint64 CoarsestPrecisionNs = 2 * NanosecondsPerSecond;

TimeKeeping fatKeeping(qint64 precisionNs)
{
    return withFatRange({precisionNs, true, std::nullopt, std::nullopt});
}

// A moment of the local calendar in seconds since the epoch.
qint64 localSecond(int year, int month, int day, int hour, int minute, int second)
{
    struct tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return qint64(::mktime(&local));
}

constexpr qint64 Hour = 3600 * NanosecondsPerSecond;
// A local-time driver shifts its times by the change of the UTC offset: daylight saving
// moves them by one hour, a few time zones' rules by two.
constexpr qint64 LargestOffsetChangeHours = 2;

// How far b lies after a, in nanoseconds, or nullopt when it is more than a few hours.
std::optional<qint64> differenceNs(const FileTime &a, const FileTime &b)
{
    const qint64 seconds = b.seconds - a.seconds;
    constexpr qint64 limit = (LargestOffsetChangeHours + 1) * 3600;
    if (seconds > limit || seconds < -limit)
        return std::nullopt;
    return seconds * NanosecondsPerSecond + (b.nanoseconds - a.nanoseconds);
}

bool within(qint64 difference, qint64 precisionNs)
{
    return difference < precisionNs && -difference < precisionNs;
}

// Whether a copy given the time given may show kept: the same within the precision, or
// whole hours off where the driver keeps local times.
bool keptAlike(const FileTime &given, const FileTime &kept, const TimeKeeping &keeping)
{
    const std::optional<qint64> difference = differenceNs(given, kept);
    if (!difference)
        return false;
    const qint64 precision = keeping.precisionNs;
    if (within(*difference, precision))
        return true;
    if (!keeping.localTime)
        return false;
    for (qint64 hours = 1; hours <= LargestOffsetChangeHours; ++hours) {
        if (within(*difference - hours * Hour, precision) || within(*difference + hours * Hour, precision))
            return true;
    }
    return false;
}

bool statFile(const QString &path, int flags, struct statx &st)
{
    return ::statx(AT_FDCWD, nativePath(path).constData(), AT_STATX_SYNC_AS_STAT | flags,
                   STATX_TYPE | STATX_SIZE | STATX_MTIME, &st) == 0;
}

ListedFile stampOf(const struct statx &st)
{
    ListedFile file;
    file.size = qint64(st.stx_size);
    file.modified = {qint64(st.stx_mtime.tv_sec), qint32(st.stx_mtime.tv_nsec)};
    return file;
}

} // namespace

TimeKeeping timeKeepingOfType(qint64 fileSystemType)
{
    switch (fileSystemType) {
    case MSDOS_SUPER_MAGIC: return fatKeeping(2 * NanosecondsPerSecond);
    case EXFAT_SUPER_MAGIC: return fatKeeping(10000000);
    case NtfsMagic:
    case Ntfs3Magic:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC: return {100, false, std::nullopt, std::nullopt};
    // The coarsest of the drivers: fusefat keeps two seconds. Which times one keeps
    // (ntfs-3g and bindfs keep those before 1980) is measured, or not known.
    case FUSE_SUPER_MAGIC: return {CoarsestPrecisionNs, true, std::nullopt, std::nullopt};
    default: return {};
    }
}

TimeKeeping timeKeepingOf(const QString &folder)
{
    struct statfs fs;
    if (::statfs(nativePath(folder).constData(), &fs) != 0)
        return {};
    return timeKeepingOfType(qint64(fs.f_type));
}

ChangeRule changeRuleFor(const QString &folder)
{
    return {timeKeepingOf(folder)};
}

TimeKeeping withFatRange(TimeKeeping keeping)
{
    keeping.earliest = localSecond(1980, 1, 1, 0, 0, 0);
    keeping.latest = localSecond(2107, 12, 31, 23, 59, 58);
    return keeping;
}

FileTime keptTimeOf(const FileTime &time, const TimeKeeping &keeping)
{
    if (keeping.earliest && time.seconds < *keeping.earliest)
        return {*keeping.earliest, 0};
    if (keeping.latest && time.seconds > *keeping.latest)
        return {*keeping.latest, 0};
    return time;
}

bool isUnchanged(const ListedFile &source, const ListedFile &destination, const ChangeRule &rule)
{
    if (destination.link || source.size < 0 || source.size != destination.size)
        return false;
    // A driver may show the time it was given until it writes it out (exfat-fuse does,
    // until unmounted): then the copy holds the source's time as it is.
    return keptAlike(source.modified, destination.modified, rule.keeping) ||
           keptAlike(keptTimeOf(source.modified, rule.keeping), destination.modified, rule.keeping);
}

bool isUnchangedFile(const QString &source, const QString &destination, const ChangeRule &rule)
{
    struct statx sourceStat;
    struct statx destinationStat;
    if (!statFile(source, 0, sourceStat) || !S_ISREG(sourceStat.stx_mode) ||
        !statFile(destination, AT_SYMLINK_NOFOLLOW, destinationStat) || !S_ISREG(destinationStat.stx_mode))
        return false;
    return isUnchanged(stampOf(sourceStat), stampOf(destinationStat), rule);
}

UnchangedFiles::UnchangedFiles(const DestinationFolder &existing, const ChangeRule *rule, bool revisions,
                               bool ignoresCase, const QSet<QString> &ownNames)
    : m_existing(existing), m_rule(rule), m_revisions(revisions), m_ignoresCase(ignoresCase)
{
    if (!m_rule)
        return;
    if (!m_ignoresCase && !m_revisions)
        return;
    const QSet<QString> names = existing.names();
    if (m_ignoresCase) {
        for (const QString &name : names)
            m_byFoldedName.insert(name.toCaseFolded(), name);
    }
    if (!m_revisions)
        return;
    QSet<QString> own;
    own.reserve(ownNames.size());
    for (const QString &name : ownNames)
        own.insert(key(name));
    QString plainName;
    qint32 number = 0;
    for (const QString &name : names) {
        if (!own.contains(key(name)) && parseRevisionName(name, plainName, number))
            m_revisionsHeld[key(plainName)].append(number);
    }
    for (QList<qint32> &numbers : m_revisionsHeld)
        std::sort(numbers.begin(), numbers.end(), std::greater<>());
}

QString UnchangedFiles::key(const QString &name) const
{
    return m_ignoresCase ? name.toCaseFolded() : name;
}

std::optional<ListedFile> UnchangedFiles::find(const QString &name) const
{
    return m_existing.find(m_ignoresCase ? m_byFoldedName.value(name.toCaseFolded()) : name);
}

QString UnchangedFiles::sameAs(const ListedFile &source) const
{
    if (!m_rule)
        return QString();
    const auto sameHere = [&](const QString &name) {
        const std::optional<ListedFile> file = find(name);
        return file && isUnchanged(source, *file, *m_rule) ? file->name : QString();
    };
    if (m_revisions) {
        for (const qint32 number : m_revisionsHeld.value(key(source.name))) {
            if (const QString same = sameHere(revisionFileName(source.name, number)); !same.isEmpty())
                return same;
        }
    }
    return sameHere(source.name);
}
