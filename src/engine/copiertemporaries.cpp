/*
 * Makes, recognizes and clears the hidden temporary files the copier writes beside destinations. A
 * name is a fixed prefix, 12 characters drawn from a 62-character alphabet, and a fixed suffix.
 * The recognizer checks exactly that shape byte by byte, so removeStaleTemporaries deletes only
 * regular files whose names could have come from newCopierTemporaryName.
 */
#include "copiertemporaries.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Prefix[] = ".folvex-";
constexpr char Suffix[] = ".tmp";
constexpr std::size_t PrefixLength = sizeof Prefix - 1;
constexpr std::size_t SuffixLength = sizeof Suffix - 1;
constexpr std::size_t RandomLength = 12;
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isAlphanumeric(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isRegularFile(DIR *dir, const dirent *entry)
{
    // Some file systems leave d_type unknown. The entry is then asked with fstatat without
    // following a symlink, so a link named like a temporary is never removed.
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_REG;
    struct stat st;
    return ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

} // namespace

QByteArray newCopierTemporaryName()
{
    QByteArray name(Prefix);
    for (std::size_t i = 0; i < RandomLength; ++i)
        name.append(Alphabet[QRandomGenerator::global()->bounded(int(sizeof Alphabet - 1))]);
    return name + Suffix;
}

bool isCopierTemporaryRawName(const char *name, std::size_t length)
{
    // The prefix is 8 bytes, the random part 12 and the suffix 4, so only names of exactly 24
    // bytes pass, before memcmp reads any byte.
    if (length != PrefixLength + RandomLength + SuffixLength)
        return false;
    if (std::memcmp(name, Prefix, PrefixLength) != 0 ||
        std::memcmp(name + length - SuffixLength, Suffix, SuffixLength) != 0)
        return false;
    for (std::size_t i = PrefixLength; i < PrefixLength + RandomLength; ++i) {
        if (!isAlphanumeric(name[i]))
            return false;
    }
    return true;
}

bool isCopierTemporaryName(const QString &name)
{
    const QByteArray raw = QFile::encodeName(name);
    return isCopierTemporaryRawName(raw.constData(), std::size_t(raw.size()));
}

int removeStaleTemporaries(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    // A folder that cannot be opened counts as having had nothing removed.
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (isCopierTemporaryRawName(entry->d_name, std::strlen(entry->d_name)) &&
            isRegularFile(dir, entry) && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
