#pragma once

// Test helpers that make and read files with POSIX calls, so that names may hold any
// bytes, also ones that are not valid UTF-8.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

inline QByteArray rawPath(const QString &folder, const QByteArray &name)
{
    return QFile::encodeName(folder) + '/' + name;
}

inline void writeRawFile(const QByteArray &path, const QByteArray &data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, data.constData(), std::size_t(data.size())) != data.size() || ::close(fd) != 0)
        qFatal("cannot write test file %s: %s", path.constData(), std::strerror(errno));
}

inline QByteArray readRawFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray("<unreadable>");
    QFile file;
    QByteArray data;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        data = file.readAll();
    else
        ::close(fd);
    return data;
}

// Bytes that do not repeat with any short period, so a misplaced block shows.
inline QByteArray sampleBytes(qsizetype size, quint32 seed = 1)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1;
    char *bytes = data.data();
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state);
    }
    return data;
}

inline void makeFifo(const QByteArray &path)
{
    if (::mkfifo(path.constData(), 0644) != 0)
        qFatal("cannot make FIFO %s", path.constData());
}

// A bound UNIX socket leaves its node in the folder; the descriptor is closed again.
inline void makeSocketNode(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        qFatal("socket path too long: %s", path.constData());
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        qFatal("cannot make socket %s", path.constData());
    ::close(fd);
}

// Every name in folder but "." and "..", as the bytes on disk.
inline QList<QByteArray> rawNamesIn(const QString &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

inline int copierTemporariesIn(const QString &folder)
{
    int count = 0;
    for (const QByteArray &name : rawNamesIn(folder))
        count += name.startsWith(".folvex-") ? 1 : 0;
    return count;
}

// A temporary folder whose contents go with it also when their names are not valid
// UTF-8, which QTemporaryDir cannot remove.
class ScratchFolder
{
public:
    ~ScratchFolder()
    {
        const auto removeEntry = [](const char *path, const struct stat *, int, FTW *where) {
            return where->level == 0 ? 0 : ::remove(path);
        };
        ::nftw(QFile::encodeName(m_dir.path()).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    QString path() const { return m_dir.path(); }
    // The folder as the program writes folder paths: ending with "/".
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QByteArray raw(const QByteArray &name) const { return rawPath(m_dir.path(), name); }

private:
    QTemporaryDir m_dir;
};
