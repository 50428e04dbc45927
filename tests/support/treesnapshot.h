#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

// Everything below a folder that a write could change: every entry, hidden ones and
// folders too, with its type, size, modification time to the nanosecond and, for a file,
// its bytes.
struct TreeEntry {
    mode_t mode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    QByteArray bytes;

    bool operator==(const TreeEntry &) const = default;
};

inline QMap<QString, TreeEntry> treeSnapshot(const QString &folder)
{
    QMap<QString, TreeEntry> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {
        };
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        TreeEntry entry{
            st.st_mode, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, {}};
        QFile file(path);
        if (S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly))
            entry.bytes = file.readAll();
        tree.insert(path.mid(folder.size()), entry);
    }
    return tree;
}

// Sets a file's modification time (and access time) to the nanosecond; false on failure.
inline bool setModified(const QString &path, qint64 seconds, long nanoseconds = 0)
{
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
