#pragma once

#include <QByteArray>

#include <optional>

#include <sys/types.h>

// What the copier may leave out in a destination folder, by the folder's file system.
// Remembers the last folder asked about: the copies of a set go folder after folder. One
// per set, as a folder's file system may change between runs (another stick at the same
// mount point).
class FolderTraits
{
public:
    // Whether closing a handle of a file in the folder can tell of a write that did not
    // reach the file system. Network and FUSE file systems may write at a close and
    // report there what failed; the local disk file systems named in the code write only
    // when flushed, so a close there never tells anything.
    bool mayReportLostWrites(const QByteArray &folderPrefix);
    // Whether a file made in the folder with the permission bits mode gets exactly those:
    // on a local disk file system, with a creation mask that clears none of them and no
    // default access list on the folder to narrow them. Then the copy needs no chmod.
    bool givesNewFilesTheirMode(const QByteArray &folderPrefix, mode_t mode);
    // Whether a file renamed in the folder keeps its times: the local disk file systems do;
    // a FUSE driver may not (fusefat gives it the time of the rename).
    bool keepsTimesThroughRename(const QByteArray &folderPrefix);

private:
    void learn(const QByteArray &folderPrefix);

    QByteArray m_folder;
    bool m_localDisk = false;
    // The bits a new file of the folder can lose; all of them when that is not known.
    mode_t m_narrowedBits = 07777;
    bool m_umaskRead = false;
    std::optional<mode_t> m_umask;
};
