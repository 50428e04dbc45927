#pragma once

#include "descriptor.h"
#include "runerror.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <dirent.h>
#include <memory>
#include <mutex>

// A folder held open. Its files are reached by name relative to it, never by a path walked
// again, so that a folder swapped for a symbolic link after it was opened is never
// followed. Shared: the copies of one folder hold the same handle.
using FolderHandle = std::shared_ptr<const Descriptor>;

// Reads the entries of one folder. Every read clears errno first, so that an error left by
// an earlier call (a broken link looked at, say) is never taken for a failed read.
class FolderReader
{
public:
    // Opens the folder at path; a link on the way is followed.
    explicit FolderReader(const QByteArray &path);
    // Reads the folder held open as folder, from its start, without moving the handle.
    explicit FolderReader(const FolderHandle &folder);
    ~FolderReader();
    FolderReader(const FolderReader &) = delete;
    FolderReader &operator=(const FolderReader &) = delete;

    bool isOpen() const { return m_dir != nullptr; }
    // The errno of a failed opening or read (0: none).
    int error() const { return m_error; }
    int fd() const { return m_fd; }
    // The next entry other than "." and ".."; null at the end or on a failed read.
    const dirent *next();

private:
    void adopt(int fd);

    DIR *m_dir = nullptr;
    int m_fd = -1;
    int m_error = 0;
};

// Opens the folder relative (a path of names separated by "/", "" for root itself) below
// the folder held open as root, never through a symbolic link and never above root. shown
// names the folder in errors; a link met on the way fails naming itself.
RunError openFolderBelow(const FolderHandle &root, const QByteArray &relative, const QString &shown,
                         FolderHandle &folder);

// The folders of one side of a set (its source or its destination), reached from the set's
// top folder: the top folder's own path may hold links (the user chose it so), nothing below
// it may. Keeps the last few folders open, as copies come folder by folder. Thread-safe:
// copies made ahead open their folders on a thread of their own.
class SetFolders
{
public:
    // top: the set's top folder, a path ending with "/".
    explicit SetFolders(const QString &top);
    const QString &top() const { return m_top; }
    // The folder at path (top itself or a folder below it, ending with "/" or not); one
    // outside top is opened as it is named, links followed.
    RunError open(const QString &path, FolderHandle &folder);
    // Opens top now, where it is there; else it is opened when first asked for.
    void holdTop();

private:
    RunError openTop();

    QString m_top;
    std::mutex m_mutex;
    FolderHandle m_topHandle;
    QList<QPair<QString, FolderHandle>> m_recent; // the newest first
};

// Opens the folder at path, links followed: for callers that were given no set's folders.
RunError openFolderAt(const QString &path, FolderHandle &folder);
