#pragma once

#include <QByteArray>

// Whether closing a handle of a file in a folder can tell of a write that did not reach
// the file system. Network and FUSE file systems may write at a close and report there
// what failed; the local disk file systems named in the code write only when flushed, so
// a close there never tells anything. Remembers the last folder asked about: the copies
// of a set go folder after folder. One per set, as a folder's file system may change
// between runs (another stick at the same mount point).
class CloseChecks
{
public:
    bool mayReportLostWrites(const QByteArray &folderPrefix);

private:
    QByteArray m_folder;
    bool m_answer = true;
};

// For tests that make a close fail where no real one could: every close counts.
void checkEveryClose(bool on);
