/*
 * Lists the regular files of one folder, and links to them, by reading its entries with readdir.
 * Each entry that passes the type, dot-name and temporary-file checks is looked up with statx
 * relative to the open folder's descriptor, so links are followed. An entry that vanished or is a
 * broken link is skipped, and any other lookup failure ends the listing. Kept entries are gathered
 * with a case-folded key and sorted once at the end. Only then is files filled, so it is left
 * empty on any error.
 */
#include "folderlisting.h"

#include "filecopier.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Owns the DIR handle and closes it when destroyed, so every return from listFolderFiles, early or
// not, closes the folder. Copying is deleted so that it is closed only once.
class FolderStream
{
public:
    explicit FolderStream(DIR *dir) : m_dir(dir) {}
    ~FolderStream()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    FolderStream(const FolderStream &) = delete;
    FolderStream &operator=(const FolderStream &) = delete;
    DIR *get() const { return m_dir; }

private:
    DIR *m_dir;
};

bool isSpecialType(unsigned char type)
{
    // DT_LNK and DT_UNKNOWN are not special here: such entries go on to statx, which decides by
    // the entry a link leads to.
    return type == DT_DIR || type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK;
}

bool isAscii(const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

// The name as text, and whether the text leads back to the same bytes on disk.
ListedFile describe(const char *rawName, std::size_t length, qint64 size)
{
    ListedFile file;
    file.name = QFile::decodeName(QByteArray::fromRawData(rawName, qsizetype(length)));
    file.hidden = rawName[0] == '.';
    file.size = size;
    // Plain ASCII needs no check. For other names the decoded text is encoded again and the bytes
    // are compared, so a name the text cannot reproduce is marked invalid.
    file.nameIsValid = isAscii(rawName, length) ||
                       QFile::encodeName(file.name) == QByteArray::fromRawData(rawName, qsizetype(length));
    return file;
}

// An entry that vanished since it was read, or a link that leads nowhere usable (broken,
// looping, or into a folder we may not enter): not a file of this folder.
bool isUnusableEntry(int dirFd, const char *name, int err)
{
    // Any other error, such as EACCES, makes the entry unusable only when the entry itself is a
    // link, which fstatat checks without following it. Otherwise the caller reports the error.
    if (err == ENOENT || err == ENOTDIR || err == ELOOP)
        return true;
    struct stat st;
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

QString joinedPath(const QString &folder, const QString &name)
{
    // Avoids a doubled slash: "/tmp/" and "a" give "/tmp/a", as do "/tmp" and "a".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

struct SortableFile {
    QString key; // the name with letter case folded away, compared once per pair
    ListedFile file;
};

} // namespace

RunError listFolderFiles(const QString &folder, QList<ListedFile> &files)
{
    files.clear();
    const FolderStream dir(::opendir(QFile::encodeName(folder).constData()));
    if (!dir.get()) {
        // errno is read straight after opendir, before any other call can change it.
        if (errno == ENOENT || errno == ENOTDIR)
            return runError(ErrorNumber::PathNotFound, folder);
        return errorFromErrno(errno, folder);
    }
    const int dirFd = ::dirfd(dir.get());
    std::vector<SortableFile> found;
    for (;;) {
        // readdir returns null both at the end and on failure, so errno is cleared first and only
        // a nonzero value afterwards means an error.
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return errorFromErrno(errno, folder);
            break;
        }
        const char *name = entry->d_name;
        const std::size_t length = std::strlen(name);
        // The length test skips only "." and "..", so ".hidden" and "..x" are still listed.
        if (isSpecialType(entry->d_type) ||
            (name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.'))) ||
            isCopierTemporaryRawName(name, length))
            continue;
        // Follows links: a link to a regular file is a file.
        struct statx st;
        if (::statx(dirFd, name, AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE, &st) != 0) {
            // errno is saved first, because isUnusableEntry calls fstatat, which may overwrite it.
            const int err = errno;
            if (isUnusableEntry(dirFd, name, err))
                continue;
            return errorFromErrno(err, joinedPath(folder, QFile::decodeName(name)));
        }
        // This leaves out links to folders or devices, and entries of unknown type that are not
        // regular files.
        if (!S_ISREG(st.stx_mode))
            continue;
        ListedFile file = describe(name, length, qint64(st.stx_size));
        QString key = file.name.toCaseFolded();
        found.push_back({std::move(key), std::move(file)});
    }
    // "b.txt", "B.txt" and "a.txt" sort as "a.txt", "B.txt", "b.txt". The folded keys tie for the
    // last two, and the exact text breaks the tie because 'B' (0x42) is less than 'b' (0x62).
    std::sort(found.begin(), found.end(), [](const SortableFile &a, const SortableFile &b) {
        if (a.key != b.key)
            return a.key < b.key;
        return a.file.name < b.file.name;
    });
    files.reserve(qsizetype(found.size()));
    for (SortableFile &entry : found)
        files.append(std::move(entry.file));
    return {};
}
