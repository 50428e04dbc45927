/*
 * Computes the per-user locations of settings, set files and runtime folders. configFolder and the
 * file paths derive from the XDG config location, which Qt takes from HOME. settleHomeFolder
 * repairs HOME from the password database and needs to run before those paths are asked for.
 */
#include "paths.h"

#include "runtimefolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {
QString withTrailingSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// The home folder the password database names for user; empty when it names none.
QByteArray passwordDatabaseHome(uid_t user)
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit; 16384 bytes is used then.
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd *found = nullptr;
    // A lookup error, no entry for the user, or no home folder all give an empty result.
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return QByteArray();
    return QByteArray(found->pw_dir);
}

} // namespace

void settleHomeFolder()
{
    const char *home = std::getenv("HOME");
    // A non-empty HOME is left untouched.
    if (home && *home)
        return;
    const QByteArray folder = passwordDatabaseHome(::geteuid());
    // An empty database answer leaves HOME as it was.
    if (!folder.isEmpty())
        ::setenv("HOME", folder.constData(), 1);
}

QString appFolder()
{
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Harbelin");
}

QString settingsFilePath()
{
    return configFolder() + QStringLiteral("/Folvex.conf");
}

QString syncSetFilePath()
{
    return configFolder() + QStringLiteral("/Folvex/syncset.data");
}

QString unsettledCopiesFilePath()
{
    return configFolder() + QStringLiteral("/Folvex/unsettled.data");
}

QString runtimeFolder()
{
    return findRuntimeFolder(systemRuntimeFolderPlaces(), ::geteuid());
}

QString existingRuntimeFolder()
{
    return findRuntimeFolder(systemRuntimeFolderPlaces(), ::geteuid(), false);
}
