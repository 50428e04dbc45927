/*
 * Decides whether a copy can be skipped because the destination already has the same size and, as
 * finely as its file system keeps times, the same modification time. The destination's statfs type
 * selects a TimeKeeping, which gives a precision and whether FAT's limited time range applies.
 * changeRuleFor pairs that keeping with the current time, and isUnchanged applies it.
 * UnchangedFiles scans the destination's names once at construction for revision names. After
 * that, sameAs compares each source with the highest-numbered revision of its name instead of the
 * plain name.
 */
#include "unchangedfiles.h"

#include "filenames.h"
#include "nativepaths.h"
#include "syncdestinations.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>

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
    return {precisionNs, true};
}

// How far apart two times are, in nanoseconds, or -1 when they are seconds apart.
qint64 distanceNs(const FileTime &a, const FileTime &b)
{
    const qint64 seconds = a.seconds - b.seconds;
    // Past two seconds the exact gap is not needed, since no keeping is coarser than
    // CoarsestPrecisionNs. For example, 10 s 0 ns against 9 s 999999999 ns gives seconds 1 and ns
    // 1.
    if (seconds > 2 || seconds < -2)
        return -1;
    const qint64 ns = seconds * NanosecondsPerSecond + (a.nanoseconds - b.nanoseconds);
    return ns < 0 ? -ns : ns;
}

bool isLater(const FileTime &a, const FileTime &b)
{
    // This compares seconds first and nanoseconds only on a tie.
    return a.seconds > b.seconds || (a.seconds == b.seconds && a.nanoseconds > b.nanoseconds);
}

bool statFile(const QString &path, int flags, struct statx &st)
{
    // Only type, size and modification time are requested. AT_STATX_SYNC_AS_STAT makes the call
    // behave as stat does.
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

bool isDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // An empty text is not digits, so "report_.doc" cannot parse.
    return !text.isEmpty();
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
    case SMB2_SUPER_MAGIC: return {100, false};
    // Measured: exfat-fuse keeps whole seconds only, not exFAT's hundredths.
    case FUSE_SUPER_MAGIC: return fatKeeping(CoarsestPrecisionNs);
    // The default keeping has a precision of 1 ns and no range limit, so times must match exactly.
    default: return {};
    }
}

TimeKeeping timeKeepingOf(const QString &folder)
{
    struct statfs fs;
    // A statfs failure falls back to exact, nanosecond comparison.
    if (::statfs(nativePath(folder).constData(), &fs) != 0)
        return {};
    return timeKeepingOfType(qint64(fs.f_type));
}

ChangeRule changeRuleFor(const QString &folder)
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return {timeKeepingOf(folder), {qint64(now.tv_sec), qint32(now.tv_nsec)}};
}

bool isUnchanged(const ListedFile &source, const ListedFile &destination, const ChangeRule &rule)
{
    // A source of negative size always counts as changed, as does a destination that is a link.
    if (destination.link || source.size < 0 || source.size != destination.size)
        return false;
    // A copy never takes a time from the future: a destination from there was not ours.
    if (isLater(destination.modified, rule.now))
        return false;
    // Only keepings marked from1980 check the source time against the range the file system can
    // hold.
    if (rule.keeping.from1980 &&
        (source.modified.seconds < FirstKeptSecond || source.modified.seconds > LastKeptSecond))
        return false;
    // Example with FAT's 2 s precision: a source at 100 s 500000000 ns and a destination at 101 s
    // 0 ns are 500000000 ns apart, so the file is unchanged. A gap of three seconds gives -1, so
    // the file is changed.
    const qint64 distance = distanceNs(source.modified, destination.modified);
    return distance >= 0 && distance < rule.keeping.precisionNs;
}

bool isUnchangedFile(const QString &source, const QString &destination, const ChangeRule &rule)
{
    struct statx sourceStat;
    struct statx destinationStat;
    // The source is followed through links and the destination is not, so a link at the
    // destination fails the regular-file test.
    if (!statFile(source, 0, sourceStat) || !S_ISREG(sourceStat.stx_mode) ||
        !statFile(destination, AT_SYMLINK_NOFOLLOW, destinationStat) || !S_ISREG(destinationStat.stx_mode))
        return false;
    return isUnchanged(stampOf(sourceStat), stampOf(destinationStat), rule);
}

bool parseRevisionName(const QString &name, QString &plainName, qint32 &number)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype stemEnd = dot < 0 ? name.size() : dot;
    // A name that starts with its last dot, such as ".doc", has no stem.
    if (stemEnd == 0)
        return false;
    // The search starts just before the dot, so only an underscore inside the stem counts.
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'), stemEnd - 1);
    if (underscore < 0 || stemEnd <= underscore + 1)
        return false;
    const QStringView digits = QStringView(name).mid(underscore + 1, stemEnd - underscore - 1);
    if (!isDigits(digits))
        return false;
    bool ok = false;
    number = digits.toInt(&ok);
    // toInt fails on a number too large for qint32, and 0 and 1 are rejected as revision numbers.
    if (!ok || number < 2)
        return false;
    // Example: "report_3.doc" has its dot at 8 and its underscore at 6, so digits is "3" and
    // plainName is "report" + ".doc".
    plainName = name.left(underscore) + name.mid(stemEnd);
    // Only the exact form the copies are given: no leading zeros, no other shape.
    return revisionFileName(plainName, number) == name;
}

UnchangedFiles::UnchangedFiles(const DestinationFolder &existing, const ChangeRule *rule, bool revisions)
    : m_existing(existing), m_rule(rule), m_revisions(revisions)
{
    // Without a rule or without revisions the map stays empty, so comparedName always gives the
    // plain name.
    if (!m_rule || !m_revisions)
        return;
    QString plainName;
    qint32 number = 0;
    for (auto it = existing.files.cbegin(); it != existing.files.cend(); ++it) {
        if (!parseRevisionName(it.key(), plainName, number))
            continue;
        // operator[] inserts 0 for a new name, so the first number found becomes the newest.
        qint32 &newest = m_newestRevision[plainName];
        newest = std::max(newest, number);
    }
}

QString UnchangedFiles::comparedName(const QString &name) const
{
    const qint32 newest = m_revisions ? m_newestRevision.value(name, 0) : 0;
    return newest > 0 ? revisionFileName(name, newest) : name;
}

QString UnchangedFiles::sameAs(const ListedFile &source) const
{
    if (!m_rule)
        return QString();
    const QString name = comparedName(source.name);
    const auto destination = m_existing.files.constFind(name);
    // A compared name the destination does not hold means the file must be copied.
    if (destination == m_existing.files.cend() || !isUnchanged(source, *destination, *m_rule))
        return QString();
    return name;
}
