/*
 * Chooses the per-user runtime folder by trying fixed places in order. A folder is accepted only
 * when it is a directory the user owns and that group and others cannot write.
 * systemRuntimeFolderPlaces gathers the candidate places for the effective user. findRuntimeFolder
 * walks them, using serves to check an existing folder and, when makeMissing is set,
 * makePrivateFolder to create or take over one in the shared root or the home cache.
 */
#include "runtimefolder.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t OthersMayWrite = S_IWGRP | S_IWOTH;

bool isOwnUnshared(const struct stat &st, uid_t user)
{
    // Only group and other write bits disqualify a folder; read and search access for others is
    // allowed.
    return S_ISDIR(st.st_mode) && st.st_uid == user && (st.st_mode & OthersMayWrite) == 0;
}

bool serves(const QString &folder, uid_t user, bool followLink)
{
    struct stat st {
    };
    const QByteArray path = QFile::encodeName(folder);
    // With followLink, stat lets a link to a good folder pass; otherwise lstat makes any link fail
    // S_ISDIR.
    const int result = followLink ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st);
    return result == 0 && isOwnUnshared(st, user);
}

// Makes folder (mode 0700) or takes the one there when it is the user's own. Someone else
// may have made it first to read or steal the locks, or put a link there: that one is
// refused. Opened without following a link, so the folder checked is the folder closed.
bool makePrivateFolder(const QString &folder, uid_t user)
{
    const QByteArray path = QFile::encodeName(folder);
    // EEXIST is accepted so that a folder already there is checked below rather than refused.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {
    };
    bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == user;
    // A folder the user owns with any group or other bits, e.g. mode 0755, is narrowed to 0700; if
    // that fails, the folder is refused.
    if (own && (st.st_mode & 077) != 0)
        own = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return own;
}

} // namespace

RuntimeFolderPlaces systemRuntimeFolderPlaces()
{
    RuntimeFolderPlaces places;
    places.fromEnvironment = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    places.perUserRoot = QStringLiteral("/run/user");
    places.sharedRoot = QStringLiteral("/tmp");
    if (const passwd *entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        places.home = QFile::decodeName(entry->pw_dir);
    return places;
}

QString findRuntimeFolder(const RuntimeFolderPlaces &places, uid_t user, bool makeMissing)
{
    const auto takeFolder = [makeMissing](const QString &folder, uid_t owner) {
        return makeMissing ? makePrivateFolder(folder, owner) : serves(folder, owner, false);
    };
    const QString fromEnvironment = places.fromEnvironment;
    // Only an absolute value counts, and a link to a suitable folder is accepted.
    if (fromEnvironment.startsWith(QLatin1Char('/')) && serves(fromEnvironment, user, true))
        return fromEnvironment;
    const QString uid = QString::number(user);
    const QString perUser = places.perUserRoot + QLatin1Char('/') + uid;
    // Checked without following links and never made: it is used only if it already exists.
    if (!places.perUserRoot.isEmpty() && serves(perUser, user, false))
        return perUser;
    const QString shared = places.sharedRoot + QStringLiteral("/folvex-") + uid;
    if (!places.sharedRoot.isEmpty() && takeFolder(shared, user))
        return shared;
    if (places.home.isEmpty())
        return QString();
    const QString cache = places.home + QStringLiteral("/.cache");
    const QString inHome = cache + QStringLiteral("/folvex-") + uid;
    // Without makeMissing, .cache is not created and the folder must already exist to be used.
    if ((!makeMissing || QDir().mkpath(cache)) && takeFolder(inHome, user))
        return inHome;
    return QString();
}
