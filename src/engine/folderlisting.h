#pragma once

#include "runerror.h"

#include <QList>
#include <QString>

// One file of a folder listing.
struct ListedFile {
    QString name;
    bool hidden = false; // the name begins with "."
    qint64 size = 0;     // of the file a link points to, for a link
    bool nameIsValid =
        true; // false when the name on disk is not valid UTF-8 and so cannot be addressed by name
};

// The files directly in folder: regular files and links to regular files, never folders,
// FIFOs, sockets, devices, broken links or the copier's temporary files. Sorted by name,
// letter case ignored, equal names by their exact text. A folder that does not exist
// gives error 76.
RunError listFolderFiles(const QString &folder, QList<ListedFile> &files);
