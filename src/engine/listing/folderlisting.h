#pragma once

#include "runerror.h"

#include <QList>
#include <QString>

#include <functional>
#include <string_view>

class SetFolders;

// A modification time as the file system reports it.
struct FileTime {
    qint64 seconds = 0; // since the epoch, UTC
    qint32 nanoseconds = 0;
};

// One file of a folder listing.
struct ListedFile {
    QString name;
    qint64 size = 0;     // of the file a link points to, for a link; -1 while not yet asked
    FileTime modified;   // read with the size, from the same call (of the file a link points to)
    bool hidden = false; // the name begins with "."
    bool link = false;   // the entry itself is a symbolic link (to a regular file)
};

// The files directly in folder: regular files and links to regular files, never folders,
// FIFOs, sockets, devices, broken links or the copier's temporary files. Sorted by name,
// letter case ignored, equal names by their exact text. A folder that does not exist
// gives error 76. Each listing opens its folder through within where given (below a set's
// top folder, never through a link), else as it is named.
RunError listFolderFiles(const QString &folder, QList<ListedFile> &files, SetFolders *within = nullptr);

// The same listing in the order the folder hands out its entries, which spares the sorting
// where the files are only looked up by name.
RunError listFolderFilesUnsorted(const QString &folder, QList<ListedFile> &files,
                                 SetFolders *within = nullptr);

// An entry of a folder that is not a file and not a folder, which a listing leaves out:
// kind says what it is ("a named pipe", "a link to nothing").
struct UncopiedEntry {
    QString name;
    QString kind;
};

// One file of a folder as it is read, before any text is made of its name.
struct FolderEntry {
    std::string_view rawName;
    bool ascii = true; // every byte of the name is plain ASCII
    qint64 size = 0;
    FileTime modified;
    bool link = false;

    QString name() const;
    bool hidden() const { return rawName.front() == '.'; }
};

// The files of listFolderFilesUnsorted handed to take one at a time, for a caller that
// keeps less of each than a listing does. On an error, take may have had some of the
// files. sawTemporary, when given, is set where the folder holds a copier's temporary file.
RunError visitFolderFiles(const QString &folder, const std::function<void(const FolderEntry &file)> &take,
                          bool *sawTemporary = nullptr, SetFolders *within = nullptr);

// The same listing without the sizes of the plain regular files (size -1): the folder's
// own entries tell their type, so no file is asked for its size. Links and entries of an
// unknown type are still looked at, to leave out what is not a regular file. leftOut, where
// given, receives the entries left out that are neither files nor folders.
RunError listFolderFilesUnsized(const QString &folder, QList<ListedFile> &files, SetFolders *within = nullptr,
                                QList<UncopiedEntry> *leftOut = nullptr);

// Asks the files that are still unsized (size -1) for their sizes. A file that went away
// since the listing counts as empty: its copy then fails and is reported.
void sizeListedFiles(const QString &folder, QList<ListedFile> &files, SetFolders *within = nullptr);
