/*
 * Opens folders as handles so that what lies below a set's top is reached without following
 * symbolic links or leaving the top. openFolderBelow first tries one openat2 call that refuses
 * links and climbing out. When the kernel lacks openat2, or the call fails in a way whose cause
 * must be named, openBelowByNames walks the path one name at a time. SetFolders holds its top open
 * and caches the last eight folders below it under one mutex. FolderReader turns a handle into a
 * directory stream that skips "." and "..".
 */
#include "openfolder.h"

#include "nativepaths.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// Folders kept open by one side of a set.
constexpr qsizetype RecentFolders = 8;

// Matches only "." and "..", not names such as ".hidden" or "..x".
bool isDotEntry(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Kernels before 5.6 have no openat2; the folder is then walked name by name.
std::atomic<bool> openat2Missing{false};

// RESOLVE_BENEATH makes an escape above root fail with EXDEV, and RESOLVE_NO_SYMLINKS makes any
// link on the way fail with ELOOP; the result is a handle, or -1 with errno set.
int openBelowAtOnce(int root, const char *relative)
{
    struct open_how how = {};
    how.flags = FolderFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return int(::syscall(SYS_openat2, root, relative, &how, sizeof how));
}

// The separator is added only when missing: "/set" and "a/b" give "/set/a/b".
QString joined(const QString &shown, const QByteArray &walked)
{
    QString path = shown;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + pathFromNative(walked);
}

RunError linkMet(const QString &path)
{
    return runError(
        ErrorNumber::PathFileAccess,
        QStringLiteral("a symbolic link stands where a folder was listed, and is not followed: ") +
            displayedPath(path));
}

// Walks relative name by name, refusing links; the error names the first name that fails.
RunError openBelowByNames(int root, const QByteArray &relative, const QString &shownTop, int &result)
{
    // A duplicate, so that each step can replace current without ever closing the caller's root.
    Descriptor current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (current.fd() < 0)
        return errorFromErrno(errno, shownTop);
    const QList<QByteArray> names = relative.split('/');
    QByteArray walked;
    for (const QByteArray &name : names) {
        if (name.isEmpty() || name == ".")
            continue;
        // Collects the names walked so far, so an error names the path up to the failing one, such
        // as "a/b".
        walked += walked.isEmpty() ? name : '/' + name;
        // ".." is refused with the same EXDEV as openat2's escape, even where it would stay below
        // root.
        if (name == "..")
            return errorFromErrno(EXDEV, joined(shownTop, walked));
        // With O_NOFOLLOW a link fails with ELOOP or ENOTDIR; fstatat without following then tells
        // a link from a name that is not a folder.
        const int next = ::openat(current.fd(), name.constData(), FolderFlags | O_NOFOLLOW);
        if (next < 0) {
            const int err = errno;
            struct stat st;
            if ((err == ELOOP || err == ENOTDIR) &&
                ::fstatat(current.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                return linkMet(joined(shownTop, walked));
            return err == ENOENT || err == ENOTDIR
                       ? runError(ErrorNumber::PathNotFound, joined(shownTop, walked))
                       : errorFromErrno(err, joined(shownTop, walked));
        }
        // Closes the previous level's handle; only the deepest stays open.
        current.reset(next);
    }
    result = current.take();
    return {};
}

} // namespace

FolderReader::FolderReader(const QByteArray &path)
{
    adopt(::open(path.constData(), FolderFlags));
}

FolderReader::FolderReader(const FolderHandle &folder)
{
    // A handle of its own: reading through the shared one would move where it reads.
    adopt(folder ? ::openat(folder->fd(), ".", FolderFlags) : -1);
    // With no folder, adopt kept whatever errno held; EBADF replaces it.
    if (!folder)
        m_error = EBADF;
}

void FolderReader::adopt(int fd)
{
    if (fd < 0) {
        m_error = errno;
        return;
    }
    // On success the stream owns fd and closedir closes it; on failure fd is closed here.
    m_dir = ::fdopendir(fd);
    if (!m_dir) {
        m_error = errno;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FolderReader::~FolderReader()
{
    if (m_dir)
        ::closedir(m_dir);
}

const dirent *FolderReader::next()
{
    if (!m_dir)
        return nullptr;
    for (;;) {
        // readdir returns null both at the end and on an error; errno left at 0 tells the end.
        errno = 0;
        const dirent *entry = ::readdir(m_dir);
        if (!entry) {
            m_error = errno;
            return nullptr;
        }
        if (!isDotEntry(entry->d_name))
            return entry;
    }
}

RunError openFolderBelow(const FolderHandle &root, const QByteArray &relative, const QString &shown,
                         FolderHandle &folder)
{
    // "a/b//" becomes "a/b"; an empty or all-slash path names root, whose shared handle is
    // returned.
    QByteArray trimmed = relative;
    while (trimmed.endsWith('/'))
        trimmed.chop(1);
    if (trimmed.isEmpty()) {
        folder = root;
        return {};
    }
    if (!openat2Missing.load(std::memory_order_relaxed)) {
        const int fd = openBelowAtOnce(root->fd(), trimmed.constData());
        if (fd >= 0) {
            folder = std::make_shared<const Descriptor>(fd);
            return {};
        }
        // ENOSYS is remembered for every thread. Links, escapes and missing names fall through to
        // the walk, which finds the culprit; other errors are returned at once.
        if (errno == ENOSYS)
            openat2Missing.store(true, std::memory_order_relaxed);
        else if (errno != ELOOP && errno != EXDEV && errno != ENOENT && errno != ENOTDIR)
            return errorFromErrno(errno, shown);
        // Walked again name by name, to name what failed.
    }
    // Recovers top's shown path: shown "/set/a/b/" and relative "a/b" give "/set/".
    QString top = shown;
    const QString relativeText = pathFromNative(trimmed);
    if (top.endsWith(QLatin1Char('/')))
        top.chop(1);
    if (top.endsWith(relativeText))
        top.chop(relativeText.size());
    int fd = -1;
    if (const RunError error = openBelowByNames(root->fd(), trimmed, top, fd); error.isError())
        return error;
    folder = std::make_shared<const Descriptor>(fd);
    return {};
}

RunError openFolderAt(const QString &path, FolderHandle &folder)
{
    const int fd = ::open(nativePath(path).constData(), FolderFlags);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? runError(ErrorNumber::PathNotFound, displayedPath(path))
                                                   : errorFromErrno(errno, displayedPath(path));
    folder = std::make_shared<const Descriptor>(fd);
    return {};
}

// The trailing "/" makes the prefix test in open match "/set/a" but not "/settings".
SetFolders::SetFolders(const QString &top) : m_top(top)
{
    if (!m_top.endsWith(QLatin1Char('/')))
        m_top += QLatin1Char('/');
}

RunError SetFolders::openTop()
{
    // Callers hold m_mutex. A failed opening leaves m_topHandle empty, so the next call tries
    // again.
    if (m_topHandle)
        return {};
    return openFolderAt(m_top, m_topHandle);
}

void SetFolders::holdTop()
{
    const std::lock_guard lock(m_mutex);
    // A failure is dropped here; open reports it when the top is first needed.
    openTop();
}

RunError SetFolders::open(const QString &path, FolderHandle &folder)
{
    // "/set/a" and "/set/a/" share one cache entry.
    QString key = path;
    if (!key.endsWith(QLatin1Char('/')))
        key += QLatin1Char('/');
    // Folders outside top are neither locked nor cached.
    if (!key.startsWith(m_top))
        return openFolderAt(path, folder);
    const std::lock_guard lock(m_mutex);
    for (const auto &recent : std::as_const(m_recent)) {
        if (recent.first == key) {
            folder = recent.second;
            return {};
        }
    }
    if (const RunError error = openTop(); error.isError())
        return error;
    // The relative part is key after top: "/set/a/b/" gives "a/b/", and top itself gives "", which
    // yields the top handle.
    if (const RunError error = openFolderBelow(m_topHandle, nativePath(key.mid(m_top.size())), key, folder);
        error.isError())
        return error;
    // When the list exceeds eight, the oldest entry is dropped; callers still holding its handle
    // keep it open.
    m_recent.prepend({key, folder});
    if (m_recent.size() > RecentFolders)
        m_recent.removeLast();
    return {};
}
