#include "folderlisting.h"

#include "copiertemporaries.h"
#include "nativepaths.h"
#include "openfolder.h"
#include "rawlisting.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

bool isSpecialType(unsigned char type)
{
    return type == DT_DIR || type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK;
}

// What an entry that is neither a file nor a folder is, as people call it; empty for a
// folder (which a listing of files leaves out without a word).
QString kindOfType(unsigned char type)
{
    switch (type) {
    case DT_FIFO: return QStringLiteral("a named pipe");
    case DT_SOCK: return QStringLiteral("a socket");
    case DT_CHR:
    case DT_BLK: return QStringLiteral("a device");
    default: return QString();
    }
}

QString kindOfMode(mode_t mode)
{
    if (S_ISFIFO(mode))
        return kindOfType(DT_FIFO);
    if (S_ISSOCK(mode))
        return kindOfType(DT_SOCK);
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return kindOfType(DT_CHR);
    return QString();
}

QString kindOfBrokenLink(int err)
{
    if (err == ELOOP)
        return QStringLiteral("a link that leads back to itself");
    if (err == ENOENT || err == ENOTDIR)
        return QStringLiteral("a link to nothing");
    return QStringLiteral("a link that cannot be followed");
}

bool isAscii(const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

// The name as text, and whether the text leads back to the same bytes on disk (plain
// ASCII always does).

// An entry that vanished since it was read, or a link that leads nowhere usable (broken,
// looping, or into a folder we may not enter): not a file of this folder.
bool isUnusableEntry(int dirFd, const char *name, int err)
{
    if (err == ENOENT || err == ENOTDIR || err == ELOOP)
        return true;
    struct stat st;
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

QString joinedPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

FileTime modificationTime(const struct statx &st)
{
    return {qint64(st.stx_mtime.tv_sec), qint32(st.stx_mtime.tv_nsec)};
}

// What a listing asks of a file: its type, size and modification time, in one call.
constexpr unsigned StatFields = STATX_TYPE | STATX_SIZE | STATX_MTIME;

bool isPlainRegularFile(unsigned char type)
{
    return type == DT_REG;
}

// Hands each file of folder to keep(name, length, size, modified, link), in the order the
// folder hands out its entries.
// Opens folder for reading, through within where given.
RunError openListed(const QString &folder, SetFolders *within, FolderHandle &handle)
{
    return within ? within->open(folder, handle) : openFolderAt(folder, handle);
}

// Hands each file of folder to keep(name, length, size, modified, link), in the order the
// folder hands out its entries.
template <typename Keep>
RunError readFolder(const QString &folder, SetFolders *within, bool withSizes, Keep &&keep,
                    bool *sawTemporary = nullptr, QList<UncopiedEntry> *leftOut = nullptr)
{
    const auto tell = [leftOut](const char *name, const QString &kind) {
        if (leftOut && !kind.isEmpty())
            leftOut->append({pathFromNative(name, qsizetype(std::strlen(name))), kind});
    };
    FolderHandle handle;
    if (const RunError error = openListed(folder, within, handle); error.isError())
        return error;
    FolderReader dir(handle);
    if (!dir.isOpen())
        return errorFromErrno(dir.error(), folder);
    const int dirFd = dir.fd();
    for (;;) {
        const dirent *entry = dir.next();
        if (!entry) {
            if (dir.error() != 0)
                return errorFromErrno(dir.error(), folder);
            break;
        }
        const char *name = entry->d_name;
        const std::size_t length = std::strlen(name);
        if (isSpecialType(entry->d_type)) {
            tell(name, kindOfType(entry->d_type));
            continue;
        }
        if (isCopierTemporaryRawName(name, length)) {
            if (sawTemporary)
                *sawTemporary = true;
            continue;
        }
        if (!withSizes && isPlainRegularFile(entry->d_type)) {
            keep(name, length, Unsized, FileTime(), false);
            continue;
        }
        struct statx st;
        bool link = entry->d_type == DT_LNK;
        // An entry of unknown type is asked about itself first, so that a link is known as
        // one; a plain file then needs no second call.
        int result =
            ::statx(dirFd, name, AT_STATX_SYNC_AS_STAT | (link ? 0 : AT_SYMLINK_NOFOLLOW), StatFields, &st);
        if (result == 0 && !link && S_ISLNK(st.stx_mode)) {
            link = true;
            result = ::statx(dirFd, name, AT_STATX_SYNC_AS_STAT, StatFields, &st);
        }
        // Follows links: a link to a regular file is a file.
        if (result != 0) {
            const int err = errno;
            if (isUnusableEntry(dirFd, name, err)) {
                if (link)
                    tell(name, kindOfBrokenLink(err));
                continue;
            }
            return errorFromErrno(err, joinedPath(folder, pathFromNative(name)));
        }
        if (!S_ISREG(st.stx_mode)) {
            const QString kind = kindOfMode(st.stx_mode);
            tell(name, link && !kind.isEmpty() ? QStringLiteral("a link to ") + kind : kind);
            continue;
        }
        keep(name, length, qint64(st.stx_size), modificationTime(st), link);
    }
    return {};
}

RunError listFolder(const QString &folder, SetFolders *within, QList<ListedFile> &files, bool withSizes,
                    bool sorted = true, QList<UncopiedEntry> *leftOut = nullptr)
{
    files.clear();
    RawListing found;
    bool overflow = false;
    const RunError error = readFolder(
        folder, within, withSizes,
        [&found, &overflow](const char *name, std::size_t length, qint64 size, FileTime modified, bool link) {
            const bool ascii = isAscii(name, length);
            found.allAscii = found.allAscii && ascii;
            std::int32_t sized = -1;
            if (size != Unsized) {
                sized = std::int32_t(found.sizes.size());
                found.sizes.push_back({size, modified});
            }
            overflow = overflow || found.names.size() + length > std::numeric_limits<std::uint32_t>::max() ||
                       found.sizes.size() > std::size_t(std::numeric_limits<std::int32_t>::max());
            found.entries.push_back(
                {std::uint32_t(found.names.size()), std::uint16_t(length), ascii, link, sized});
            found.names.append(name, length);
        },
        nullptr, leftOut);
    if (error.isError())
        return error;
    // More names than one listing can tell apart (some gigabytes of them): refused rather
    // than mixed up.
    if (overflow)
        return errorFromErrno(EOVERFLOW, folder);
    files = sorted ? sortedByName(found) : inOrderFound(found);
    return {};
}

} // namespace

RunError listFolderFiles(const QString &folder, QList<ListedFile> &files, SetFolders *within)
{
    return listFolder(folder, within, files, true);
}

RunError listFolderFilesUnsorted(const QString &folder, QList<ListedFile> &files, SetFolders *within)
{
    return listFolder(folder, within, files, true, false);
}

QString FolderEntry::name() const
{
    return nameFromRaw(rawName.data(), rawName.size(), ascii);
}

RunError visitFolderFiles(const QString &folder, const std::function<void(const FolderEntry &file)> &take,
                          bool *sawTemporary, SetFolders *within)
{
    return readFolder(
        folder, within, true,
        [&take](const char *name, std::size_t length, qint64 size, FileTime modified, bool link) {
            take(FolderEntry{std::string_view(name, length), isAscii(name, length), size, modified, link});
        },
        sawTemporary);
}

RunError listFolderFilesUnsized(const QString &folder, QList<ListedFile> &files, SetFolders *within,
                                QList<UncopiedEntry> *leftOut)
{
    return listFolder(folder, within, files, false, true, leftOut);
}

void sizeListedFiles(const QString &folder, QList<ListedFile> &files, SetFolders *within)
{
    FolderHandle handle;
    const bool opened = !openListed(folder, within, handle).isError();
    const int dirFd = opened ? handle->fd() : -1;
    for (ListedFile &file : files) {
        if (file.size != Unsized)
            continue;
        struct statx st;
        const bool sized =
            dirFd >= 0 &&
            ::statx(dirFd, NativeName(file.name).get(), AT_STATX_SYNC_AS_STAT, StatFields, &st) == 0 &&
            S_ISREG(st.stx_mode);
        file.size = sized ? qint64(st.stx_size) : 0;
        if (sized)
            file.modified = modificationTime(st);
    }
}
